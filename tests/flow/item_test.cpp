// The item screen: buying, giving back, the limit of three, the refusal popups, the per-mode
// counters and the two buttons.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "GloopItem.h"
#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopUser.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/director.h"
#include "stage/sprite_batch.h"

namespace {

// Middles of the five icons' touch rectangles, in layer coordinates.
constexpr stage::Vec2 kItemTouch[5] = {{50, 240}, {50, 190}, {50, 140}, {260, 240}, {260, 190}};
// Where the five count labels stand at 512 x 320.
constexpr stage::Vec2 kCountAt[5] = {{221, 226}, {221, 176}, {221, 126}, {436, 226}, {436, 176}};

// Opens the item screen on a chosen profile, taps icons by item number and reads the result from
// the scene graph, the profile in memory, user.json and the log. Items count from 1, while the
// arrays of positions and frames count from 0.
class ItemScreenTest : public GameTest {
 protected:
  /// Opens the item screen of `mode` on the profile `userJson` and forgets what opening did.
  GloopItem* open(tagGameMode mode, const std::string& userJson = "{}") {
    // The profile must be in place before the scene is built, as the screen takes its counters and
    // coins from it. Audio and log are emptied last, so a test sees only what its own taps caused.
    resetProfile(userJson);
    flow::show(GloopItem::sceneWithMode(mode));
    takeAudio();
    clearLog();
    return runningLayerAs<GloopItem>();
  }

  // Item 4, for example, uses index 3 and is tapped at (260, 240).
  void tapItem(int item) { tap(kItemTouch[item - 1].x, kItemTouch[item - 1].y); }

  GloopUser* user() const { return GloopUser::sharedUser(); }

  /// Deletes user.json, so that a later write shows up as the file coming back.
  void forgetProfileFile() { std::filesystem::remove(writablePath() + "user.json"); }
  // Meaningful after `forgetProfileFile`: a file that exists then was written by the tap under
  // test.
  bool profileFileExists() const { return std::filesystem::exists(writablePath() + "user.json"); }

  /// The text shown by the only popup on `layer` ("" and a failure when there is not exactly one).
  std::string onlyPopupText(const GloopItem* layer) {
    const auto boards = flow::popupBoards(layer);
    // A non-fatal check, since a fatal one cannot be used in a method that returns a value. The
    // method therefore goes on, and has to cope with an empty list below.
    EXPECT_EQ(boards.size(), 1u);
    return boards.empty() ? std::string() : flow::boardText(boards.front());
  }

  // Looks texts up by key, so expectations follow the language in use instead of repeating its
  // wording.
  static std::string text(const char* key) { return GloopLanguage::sharedLanguage()->getText(key); }

  /// The frame names the five icons show, item 1 first.
  std::vector<std::string> iconFrames(const GloopItem* layer) {
    std::vector<std::string> frames;
    // The icons are not direct children of the layer but hang in a sprite batch. The result relies
    // on their order there: the frame of item n is at index n - 1.
    for (stage::Node* child : layer->getChildren()) {
      if (dynamic_cast<stage::SpriteBatchNode*>(child) == nullptr) continue;
      for (stage::Node* icon : child->getChildren()) frames.push_back(icon->describeImage());
    }
    return frames;
  }
};

TEST_F(ItemScreenTest, BuildsRowsWithPricesCountsAndCoinsOfTheMode) {
  // The survival mode reads the mode2 counters and the timed mode the mode1 ones, so the 3 given
  // for item 3 must have no effect here.
  GloopItem* layer = open(kGameModeSurvival, R"({"coin":1234,"mode2_item2":2,"mode1_item3":3})");
  ASSERT_NE(layer, nullptr);

  // Item 1's texts and icon are the survival ones; item 2 is on from an earlier purchase, item 3
  // is on only in the timed mode.
  EXPECT_EQ(iconFrames(layer), (std::vector<std::string>{"item_s1_off.png", "item_2_on.png", "item_3_off.png",
                                                         "item_4_off.png", "item_5_off.png"}));
  EXPECT_FALSE(layer->isChosen(1));
  EXPECT_TRUE(layer->isChosen(2));
  EXPECT_FALSE(layer->isChosen(3));
  const stage::Label* name1 = flow::labelAt(layer, {256 - 160, 160 + 95});
  ASSERT_NE(name1, nullptr);
  EXPECT_FALSE(name1->getString().empty());
  EXPECT_EQ(name1->getString(), text("item.item1s.text"));

  // Prices in yellow right of their captions, counts right-aligned, coins right-aligned.
  const stage::Label* price4 = flow::labelAt(layer, {256 + 105, 160 + 65});
  ASSERT_NE(price4, nullptr);
  EXPECT_EQ(price4->getString(), "300");
  // Yellow is red and green without blue.
  EXPECT_EQ(price4->getColor().b, 0);
  const stage::Label* price1 = flow::labelAt(layer, {256 - 105, 160 + 65});
  ASSERT_NE(price1, nullptr);
  EXPECT_EQ(price1->getString(), "200");
  const stage::Label* count2 = flow::labelAt(layer, kCountAt[1]);
  ASSERT_NE(count2, nullptr);
  EXPECT_EQ(count2->getString(), "2");
  // An anchor of 1 on the x axis puts the position at the right end of the text, so longer numbers
  // grow to the left.
  EXPECT_EQ(count2->getAnchorPoint(), stage::Vec2(1, 0.5f));
  const stage::Label* coins = flow::labelAt(layer, {256 + 150, 160 - 78});
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->getString(), "1234");
}

// One tap on `item` with `coins` in the profile, and whether the purchase should go through.
struct PurchaseCase {
  int coins;
  int item;
  bool bought;
};

class ItemPurchaseTest : public ItemScreenTest, public ::testing::WithParamInterface<PurchaseCase> {};

// The edges are the price itself and one coin less: 300 coins buy item 4 and leave 0, 299 are
// refused. A refusal leaves coins, choice and file untouched and shows a popup.
TEST_P(ItemPurchaseTest, BuysWhenTheCoinsReachThePrice) {
  const PurchaseCase c = GetParam();
  GloopItem* layer = open(kGameModeTimed, R"({"coin":)" + std::to_string(c.coins) + "}");
  ASSERT_NE(layer, nullptr);
  // Opening needed the profile, so the file is removed only now; after the tap its presence tells
  // whether a purchase was saved.
  forgetProfileFile();

  tapItem(c.item);

  EXPECT_TRUE(logContains("toggleItem " + std::to_string(c.item)));
  // The click is expected for a refused tap as well as for a purchase.
  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>{"sound/click.mp3"});
  const int price = c.item >= 4 ? 300 : 200;
  if (c.bought) {
    EXPECT_TRUE(layer->isChosen(c.item));
    EXPECT_EQ(user()->coin, c.coins - price);
    ASSERT_TRUE(profileFileExists());
    const Json::Value file = readProfileFile();
    EXPECT_EQ(file["coin"].asInt(), c.coins - price);
    // A purchase sets the counter to 3, and starting a game takes one off.
    EXPECT_EQ(file["mode1_item" + std::to_string(c.item)].asInt(), 3);
    // Item 1 has a picture per mode, "t1" here and "s1" on the survival screen; the other items
    // share theirs.
    EXPECT_EQ(iconFrames(layer)[c.item - 1],
              c.item == 1 ? "item_t1_on.png" : "item_" + std::to_string(c.item) + "_on.png");
    const stage::Label* count = flow::labelAt(layer, kCountAt[c.item - 1]);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "3");
    EXPECT_TRUE(flow::popupBoards(layer).empty());
    EXPECT_TRUE(layer->isTouchEnabled());
  } else {
    EXPECT_FALSE(layer->isChosen(c.item));
    EXPECT_EQ(user()->coin, c.coins);
    EXPECT_FALSE(profileFileExists());
    EXPECT_EQ(onlyPopupText(layer), text("common.notenough.text"));
    // The popup turns off the touches of the layer, so the icons stay dead while it shows.
    EXPECT_FALSE(layer->isTouchEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(PriceEdges, ItemPurchaseTest,
                         ::testing::Values(PurchaseCase{200, 1, true}, PurchaseCase{200, 2, true},
                                           PurchaseCase{200, 3, true}, PurchaseCase{199, 1, false},
                                           PurchaseCase{200, 4, false}, PurchaseCase{200, 5, false},
                                           PurchaseCase{299, 4, false}, PurchaseCase{300, 4, true},
                                           PurchaseCase{300, 5, true}, PurchaseCase{-5, 2, false}),
                         [](const ::testing::TestParamInfo<PurchaseCase>& info) {
                           // Test names may hold only letters, digits and underscores, so a
                           // negative amount is spelled out: -5 coins and item 2 give
                           // "Item2WithMinus5Coins".
                           const PurchaseCase& c = info.param;
                           return "Item" + std::to_string(c.item) + "With" +
                                  (c.coins < 0 ? "Minus" + std::to_string(-c.coins) : std::to_string(c.coins)) +
                                  "Coins";
                         });

// The second tap finds the counter still at 3, meaning no game was played on it, and undoes the
// purchase: 300 coins go to 0 and back to 300, and the counter to 0.
TEST_F(ItemScreenTest, GivingBackAtOnceRefundsTheWholePrice) {
  GloopItem* layer = open(kGameModeTimed, R"({"coin":300})");
  tapItem(4);
  ASSERT_EQ(user()->coin, 0);
  forgetProfileFile();

  tapItem(4);

  EXPECT_FALSE(layer->isChosen(4));
  EXPECT_EQ(user()->coin, 300);
  EXPECT_EQ(user()->mode1_item4, 0);
  const Json::Value file = readProfileFile();
  EXPECT_EQ(file["mode1_item4"].asInt(), 0);
  EXPECT_EQ(file["coin"].asInt(), 300);
  EXPECT_EQ(iconFrames(layer)[3], "item_4_off.png");
  EXPECT_EQ(flow::labelAt(layer, kCountAt[3])->getString(), "0");
  EXPECT_EQ(flow::labelAt(layer, {256 + 150, 160 - 78})->getString(), "300");
}

TEST_F(ItemScreenTest, ARefundOnAHugeBalanceSaturatesInsteadOfTurningNegative) {
  // The balance in the file is not bounded; an item bought and not yet used is given back here.
  const struct {
    // The refund is 200. INT_MAX - 200 reaches INT_MAX exactly, INT_MAX - 199 would pass it by one
    // and has to stop there, and -5 becomes 195 by plain addition.
    int64_t coins;
    int expected;
  } cases[] = {{INT_MAX - 200, INT_MAX}, {INT_MAX - 199, INT_MAX}, {INT_MAX, INT_MAX}, {-5, 195}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    GloopItem* layer = open(kGameModeTimed, R"({"mode1_item1":3,"coin":)" + std::to_string(c.coins) + "}");
    ASSERT_TRUE(layer->isChosen(1));
    // The counter of 3 in the profile marks item 1 as unused, so this tap gives it back without a
    // purchase before it.
    tapItem(1);
    EXPECT_FALSE(layer->isChosen(1));
    EXPECT_EQ(user()->coin, c.expected);
    EXPECT_EQ(readProfileFile()["coin"].asInt(), c.expected);
    EXPECT_EQ(flow::labelAt(layer, {256 + 150, 160 - 78})->getString(), std::to_string(c.expected));
  }
}

TEST_F(ItemScreenTest, AFourthItemIsRefusedUntilOneIsGivenBack) {
  GloopItem* layer = open(kGameModeTimed, R"({"coin":1000})");
  tapItem(1);
  tapItem(2);
  tapItem(3);
  // 1000 less three times 200. The remaining 400 would pay for item 5 at 300, so its refusal below
  // can only come from the limit.
  ASSERT_EQ(user()->coin, 400);
  forgetProfileFile();
  clearLog();

  tapItem(5);
  EXPECT_EQ(onlyPopupText(layer), text("common.cannotuse3.text"));
  EXPECT_EQ(user()->coin, 400);
  EXPECT_FALSE(layer->isChosen(5));
  EXPECT_FALSE(profileFileExists());

  // While the popup shows the icons take no touches.
  tapItem(2);
  EXPECT_TRUE(layer->isChosen(2));
  // The log was cleared before the tap on item 5, so that tap is the one entry; the tap on item 2
  // did not get through.
  EXPECT_EQ(logCount("toggleItem"), 1);

  // The popup closes itself after 1.5 s and the icons answer again.
  step(1.5f);
  EXPECT_TRUE(flow::popupBoards(layer).empty());
  EXPECT_TRUE(layer->isTouchEnabled());

  tapItem(2);  // still at 3: given back
  EXPECT_FALSE(layer->isChosen(2));
  // 400 and the refund of 200; item 5 then takes 300 of the 600.
  EXPECT_EQ(user()->coin, 600);
  tapItem(5);
  EXPECT_TRUE(layer->isChosen(5));
  EXPECT_EQ(user()->coin, 300);
  EXPECT_EQ(user()->mode1_item5, 3);
}

// Both refusals apply, as three items are on and 100 coins do not pay for item 4. The message
// about the coins must win.
TEST_F(ItemScreenTest, TooFewCoinsIsToldBeforeTheLimit) {
  GloopItem* layer = open(kGameModeTimed, R"({"coin":100,"mode1_item1":3,"mode1_item2":3,"mode1_item3":3})");
  tapItem(4);
  EXPECT_EQ(onlyPopupText(layer), text("common.notenough.text"));
}

TEST_F(ItemScreenTest, AnItemInUseCannotBeGivenBack) {
  // One game of the batch has been played: the counter stands at 2.
  GloopItem* layer = open(kGameModeTimed, R"({"coin":50,"mode1_item2":2})");
  ASSERT_TRUE(layer->isChosen(2));
  EXPECT_EQ(flow::labelAt(layer, kCountAt[1])->getString(), "2");
  forgetProfileFile();

  tapItem(2);

  EXPECT_EQ(onlyPopupText(layer), text("common.useall.text"));
  EXPECT_TRUE(layer->isChosen(2));
  EXPECT_EQ(user()->coin, 50);
  EXPECT_EQ(user()->mode1_item2, 2);
  EXPECT_FALSE(profileFileExists());
}

// Buying item 2 in both modes costs 200 each, so 500 coins end at 100, and each mode keeps its own
// counter.
TEST_F(ItemScreenTest, CountersBelongToTheirMode) {
  open(kGameModeTimed, R"({"coin":500})");
  tapItem(2);
  ASSERT_EQ(user()->mode1_item2, 3);

  // Shown directly rather than through `open`, which would reset the profile and lose the purchase
  // just made.
  flow::show(GloopItem::sceneWithMode(kGameModeSurvival));
  GloopItem* survival = runningLayerAs<GloopItem>();
  ASSERT_NE(survival, nullptr);
  EXPECT_FALSE(survival->isChosen(2));
  tapItem(2);
  EXPECT_EQ(user()->mode2_item2, 3);
  EXPECT_EQ(user()->mode1_item2, 3);
  EXPECT_EQ(user()->coin, 100);
}

// A rectangle reaches 20 points from its middle to each side, bounds included. Item 1 around (50,
// 240) covers 30 to 70 by 220 to 260, so both corners hit, while (50, 215) falls in the gap above
// item 2, whose top is at 210.
TEST_F(ItemScreenTest, TouchRectanglesIncludeTheirBoundsAndNothingElse) {
  struct Probe {
    stage::Vec2 at;
    int item;  // 0: nothing
  };
  const Probe probes[] = {
      {{70, 260}, 1},  {{30, 220}, 1},  {{75, 240}, 0},  {{50, 215}, 0},  {{30, 210}, 2},  {{70, 170}, 2},
      {{50, 120}, 3},  {{50, 119}, 0},  {{240, 260}, 4}, {{280, 220}, 4}, {{281, 240}, 0}, {{240, 170}, 5},
      {{266, 240}, 4}, {{276, 250}, 4}, {{286, 240}, 0}, {{100, 100}, 0},
  };
  for (const Probe& probe : probes) {
    // Reopened for each probe, because a hit without coins brings up the popup, which would block
    // the touches after it.
    GloopItem* layer = open(kGameModeTimed, R"({"coin":0})");
    tap(probe.at.x, probe.at.y);
    const std::string where = "(" + std::to_string(probe.at.x) + ", " + std::to_string(probe.at.y) + ")";
    if (probe.item == 0) {
      EXPECT_FALSE(logContains("toggleItem")) << where;
    } else {
      EXPECT_EQ(logCount("toggleItem " + std::to_string(probe.item)), 1) << where;
      // Together with the line above: the right item answered, and no second one with it.
      EXPECT_EQ(logCount("toggleItem"), 1) << where;
    }
    (void)layer;
  }
}

TEST_F(ItemScreenTest, StartRunsTheGameOfTheModeWhichSpendsOneCharge) {
  open(kGameModeSurvival, R"({"coin":200})");
  tapItem(2);
  ASSERT_EQ(user()->mode2_item2, 3);

  // The start button at (454, 54). The new scene takes over in the next frame, hence the step
  // before looking at the running layer.
  tap(256 + 198, 160 - 106);
  stepFrames(1);

  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameMode, kGameModeSurvival);
  // Starting the game takes one of the 3 charges and saves the profile, before anything is played.
  EXPECT_EQ(user()->mode2_item2, 2);
  EXPECT_EQ(readProfileFile()["mode2_item2"].asInt(), 2);

  // Back on the item screen the item is in use: shown with 2 games left, not refundable.
  flow::show(GloopItem::sceneWithMode(kGameModeSurvival));
  GloopItem* layer = runningLayerAs<GloopItem>();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->isChosen(2));
  EXPECT_EQ(flow::labelAt(layer, kCountAt[1])->getString(), "2");
  clearLog();
  tapItem(2);
  EXPECT_EQ(flow::boardText(flow::popupBoards(layer).at(0)), text("common.useall.text"));
  // The 200 coins went into the purchase and none came back, since the counter stands at 2.
  EXPECT_EQ(user()->coin, 0);
}

TEST_F(ItemScreenTest, BackReturnsToANewMainMenuWithAClick) {
  open(kGameModeTimed);
  tap(256 - 198, 160 - 106);
  // Taken before the frame that brings in the menu, so this covers the sounds of the tap itself.
  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>{"sound/click.mp3"});
  stepFrames(1);
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
}

// The popup silences the icons but not the back and start buttons, so the player can leave without
// waiting for it to close.
TEST_F(ItemScreenTest, ButtonsWorkWhileAPopupShows) {
  GloopItem* layer = open(kGameModeTimed, R"({"coin":0})");
  tapItem(1);
  ASSERT_EQ(flow::popupBoards(layer).size(), 1u);
  tap(256 - 198, 160 - 106);
  stepFrames(1);
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
}

}  // namespace
