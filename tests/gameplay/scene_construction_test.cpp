// Building a game: layout, the per-mode differences, items and the frame-dependent floor.
#include <algorithm>
#include <string>

#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopUser.h"
#include "gameplay_fixture.h"
#include "stage/menu.h"
#include "stage/scene.h"
#include "stage/sprite.h"

namespace {

using SceneConstructionTest = GameplayTest;

// The clock's four digits show `digits`.
::testing::AssertionResult clockShows(const GloopScene* scene, const char* digits) {
  // The loop indexes `digits` up to 3, so the string needs at least four characters. The first
  // wrong digit ends the check and names its position, and later digits are then not looked at.
  for (int k = 0; k < 4; ++k) {
    const std::string frameName = std::string("golden_") + digits[k] + ".png";
    if (!shows(scene->timeDigits[k], frameName)) {
      return ::testing::AssertionFailure() << "clock digit " << k << " is not " << digits[k];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SceneConstructionTest, TimedGameLayout) {
  stage::Scene* holder = GloopScene::sceneWithGameMode(kGameModeTimed);
  ASSERT_NE(holder, nullptr);
  runScene(holder);
  // sceneWithGameMode returns a plain holder scene, and the game itself is its child with tag 0.
  // The cast gives null for a missing or different child, so the assertion below has to come
  // before the first use of `scene`.
  auto* scene = dynamic_cast<GloopScene*>(holder->getChildByTag(0));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getZOrder(), 0);

  EXPECT_TRUE(logContains("Initialing GloopScene"));
  EXPECT_TRUE(logContains("ad height 90.000000"));
  // With no items given, each of the five items logs two zeros, and nothing may be added to the
  // game.
  for (int item = 1; item <= 5; ++item) EXPECT_TRUE(logContains("item " + std::to_string(item) + " 0 0"));
  EXPECT_FALSE(logContains("adding item"));

  EXPECT_EQ(scene->gameMode, kGameModeTimed);
  EXPECT_TRUE(scene->paused) << "the ready popup holds the game";
  EXPECT_FLOAT_EQ(scene->timeLeft, 90);
  // The clock reads as two digits of minutes and two of seconds: 90 seconds is 1 minute 30, hence
  // "0130".
  EXPECT_TRUE(clockShows(scene, "0130"));
  EXPECT_EQ(scene->balls.size(), 2u);
  for (const auto& ball : scene->balls) {
    EXPECT_EQ(ball->getZOrder(), 51);
    EXPECT_EQ(ball->getParent(), scene);
  }
  EXPECT_TRUE(std::none_of(scene->heartOn.begin(), scene->heartOn.end(), [](bool on) { return on; }));
  EXPECT_EQ(scene->hearts[0], nullptr);
  EXPECT_EQ(scene->basket->getPosition(), stage::Vec2(256, 230));
  EXPECT_EQ(scene->specialRate, 1.0f);
  EXPECT_EQ(scene->ballSpeed, 1.0f);
  for (int i = 0; i < 4; ++i) {
    // Asserted rather than expected, because the next lines dereference the marker. The four
    // hidden markers go down in steps of 35: y is 220, 185, 150 and 115.
    ASSERT_TRUE(scene->readyMarkers[i]);
    EXPECT_FALSE(scene->readyMarkers[i]->isVisible());
    EXPECT_EQ(scene->readyMarkers[i]->getPosition(), stage::Vec2(20, 220 - 35.0f * i));
  }
  for (stage::Sprite* banner :
       {scene->multiplierIcon, scene->iceIcon, scene->fastenIcon, scene->goldenIcon}) {
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getZOrder(), 100);
  }
  // The boxes exist at x 60, 90 and 120 even when no item is in play. They just have no child,
  // which is how an unused box is told from a filled one.
  for (int m = 0; m < 3; ++m) {
    ASSERT_NE(scene->itemBoxes[m], nullptr);
    EXPECT_EQ(scene->itemBoxes[m]->getPosition(), stage::Vec2(60 + 30.0f * m, 108));
    EXPECT_EQ(scene->itemBoxes[m]->getChildrenCount(), 0u);
  }

  const Json::Value audio = takeAudio();
  bool music = false;
  for (const Json::Value& entry : audio) {
    // One single entry has to carry the right operation, file and loop flag together. It may stand
    // anywhere in the record, so other sounds played during the start do not matter.
    music = music || (entry["op"].asString() == "playBackgroundMusic" &&
                      entry["file"].asString() == "sound/mode_sound.mp3" && entry["loop"].asBool());
  }
  EXPECT_TRUE(music) << audio.toStyledString();
}

// The mirror image of the timed layout: hearts are filled from index 0 while the fourth slot stays
// null, and the time digits are null because no clock is built. Code shared by both modes has to
// check these pointers.
TEST_F(SceneConstructionTest, SurvivalGameHasThreeHeartsAndNoClock) {
  GloopScene* scene = startGame(kGameModeSurvival);
  const stage::Vec2 at[3] = {{437, 305}, {417, 298}, {397, 305}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(scene->heartOn[k]);
    ASSERT_NE(scene->hearts[k], nullptr);
    EXPECT_TRUE(shows(scene->hearts[k], "full_heart.png"));
    EXPECT_EQ(scene->hearts[k]->getPosition(), at[k]);
  }
  EXPECT_FALSE(scene->heartOn[3]);
  EXPECT_EQ(scene->hearts[3], nullptr);
  EXPECT_EQ(scene->timeLeft, 0.0f);
  EXPECT_EQ(scene->timeDigits[0], nullptr);
}

// The same item number has a different effect and a different icon in each mode. The fourth heart
// continues the row, 20 points left of the third (397 to 377), and the clock goes from 90 to 99
// seconds, shown as "0139".
TEST_F(SceneConstructionTest, ItemOneGivesAFourthHeartOrNineMoreSeconds) {
  giveItems(kGameModeSurvival, {1});
  giveItems(kGameModeTimed, {1});
  GloopScene* survival = startGame(kGameModeSurvival);
  EXPECT_TRUE(std::all_of(survival->heartOn.begin(), survival->heartOn.end(), [](bool on) { return on; }));
  ASSERT_NE(survival->hearts[3], nullptr);
  EXPECT_EQ(survival->hearts[3]->getPosition(), stage::Vec2(377, 298));
  EXPECT_TRUE(
      shows(dynamic_cast<stage::Sprite*>(survival->itemBoxes[0]->getChildren().at(0)), "item_s1_on.png"));

  GloopScene* timed = startGame(kGameModeTimed);
  EXPECT_FLOAT_EQ(timed->timeLeft, 99);
  EXPECT_TRUE(clockShows(timed, "0139"));
  EXPECT_TRUE(
      shows(dynamic_cast<stage::Sprite*>(timed->itemBoxes[0]->getChildren().at(0)), "item_t1_on.png"));
}

// Items 2, 4 and 5 land in boxes 0, 1 and 2, so a skipped item leaves no gap. The combined effect
// is measured against the plain timed game: three balls instead of two, special rate 2 instead of
// 1, ball speed 1.2 instead of 1.
TEST_F(SceneConstructionTest, ItemsFillTheBoxesInItemOrderAndSpendOneCharge) {
  giveItems(kGameModeTimed, {2, 4, 5});
  GloopScene* scene = startGame(kGameModeTimed);
  const char* icons[3] = {"item_2_on.png", "item_4_on.png", "item_5_on.png"};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(icons[m]);
    ASSERT_EQ(scene->itemBoxes[m]->getChildrenCount(), 1u);
    auto* icon = dynamic_cast<stage::Sprite*>(scene->itemBoxes[m]->getChildren()[0]);
    EXPECT_TRUE(shows(icon, icons[m]));
    EXPECT_EQ(icon->getPosition(), stage::Vec2(12.5f, 12.5f));
    EXPECT_FLOAT_EQ(icon->getScaleX(), 0.6f);
  }
  EXPECT_EQ(scene->balls.size(), 3u);
  EXPECT_EQ(scene->specialRate, 2.0f);
  EXPECT_FLOAT_EQ(scene->ballSpeed, 1.2f);
  for (int item : {2, 4, 5}) EXPECT_TRUE(logContains("adding item " + std::to_string(item)));

  const GloopUser* user = GloopUser::sharedUser();
  // The count is checked in the shared user first and in the file after it, so a charge spent only
  // in memory fails the second half.
  EXPECT_EQ(user->mode1_item2, 2);
  EXPECT_EQ(user->mode1_item4, 2);
  EXPECT_EQ(user->mode1_item5, 2);
  const Json::Value file = readProfileFile();
  EXPECT_EQ(file["mode1_item2"].asInt(), 2) << "the spent charge is written at once";
  EXPECT_EQ(file["mode1_item4"].asInt(), 2);
  EXPECT_EQ(file["mode1_item5"].asInt(), 2);

  // Restarting builds a fresh game that spends one more charge of every item still in use.
  startGame(kGameModeTimed);
  // The first start left 2 charges, so the second must leave 1. The file is read afresh, since the
  // earlier value was parsed before the restart.
  EXPECT_EQ(readProfileFile()["mode1_item2"].asInt(), 1);
}

// Only the front ball may be changed: it turns golden and runs one action, while the back ball
// must keep a type below 100.
TEST_F(SceneConstructionTest, ItemThreeMakesTheFirstBallGolden) {
  giveItems(kGameModeSurvival, {3});
  GloopScene* scene = startGame(kGameModeSurvival);
  EXPECT_EQ(scene->balls.front()->type, GloopBall::kGolden);
  EXPECT_EQ(scene->balls.front()->numberOfRunningActions(), 1u);
  EXPECT_LT(scene->balls.back()->type, 100);
}

TEST_F(SceneConstructionTest, GameWithoutItemsDoesNotWriteTheProfile) {
  // Emptied first, so that only lines logged by the start itself can fail the check.
  clearLog();
  startGame(kGameModeTimed);
  EXPECT_FALSE(logContains("Writing to file"));
}

// The floor height follows the device frame.
class FloorHeightTest : public GameplayTest,
                        public ::testing::WithParamInterface<std::pair<stage::Size, float>> {
 protected:
  // googletest sets the parameter before it constructs the fixture, so GetParam() is already valid
  // whenever the base class asks for the frame size.
  stage::Size frameSize() const override { return GetParam().first; }
};

TEST_P(FloorHeightTest, PauseButtonAndBallsStandAboveTheBanner) {
  const float floor = GetParam().second;
  GloopScene* scene = startGame(kGameModeTimed);
  EXPECT_EQ(GloopScene::floorHeight(), floor);
  stage::MenuItem* pause = nullptr;
  // The button is the first child of a menu placed directly in the game. A later menu would
  // replace an earlier find, so this relies on the pause menu being the last one among the
  // children.
  for (stage::Node* child : scene->getChildren()) {
    if (auto* menu = dynamic_cast<stage::Menu*>(child))
      pause = dynamic_cast<stage::MenuItem*>(menu->getChildren().at(0));
  }
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->getPosition(), stage::Vec2(20, floor + 18));
  // A ball rests on the floor when its centre is one radius above it.
  for (const auto& ball : scene->balls) EXPECT_FLOAT_EQ(ball->getPositionY(), ball->radius() + floor);
}

// The expected floor goes with the shape of the frame, not its size: the three 4:3 frames, one of
// them upright, give 90, and the two 16:9 frames give 50.
INSTANTIATE_TEST_SUITE_P(Frames, FloorHeightTest,
                         ::testing::Values(std::make_pair(stage::Size(2048, 1536), 90.0f),
                                           std::make_pair(stage::Size(1536, 2048), 90.0f),
                                           std::make_pair(stage::Size(1024, 768), 90.0f),
                                           std::make_pair(stage::Size(1280, 720), 50.0f),
                                           std::make_pair(stage::Size(1920, 1080), 50.0f)),
                         [](const ::testing::TestParamInfo<std::pair<stage::Size, float>>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // sides are cast to int first; a float would print with a decimal
                           // point.
                           const stage::Size frame = info.param.first;
                           return std::to_string(static_cast<int>(frame.width)) + "x" +
                                  std::to_string(static_cast<int>(frame.height));
                         });

}  // namespace
