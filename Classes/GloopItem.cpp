/*
 * Screen on which the player spends coins on items before starting a game. The constructor builds
 * five rows from the layout tables and the profile. A touch then goes from `onTouchesEnded` to
 * `toggleItem`, which buys, refunds or shows a refusal popup. Coins and remaining counts live in
 * `GloopUser`, while the slots only mirror them for display, so each change must update the
 * profile, the slot and the labels together. Touches are off while an item is handled and come
 * back on at the end of that path or in `removePopup`.
 */
#include "GloopItem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "GloopCommon.h"
#include "GloopLanguage.h"
#include "GloopUser.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame_cache.h"

namespace {

constexpr const char* kFont = GloopCommon::kFont;

/// Where one item row's parts stand, as offsets from the middle of the screen.
struct RowLayout {
  stage::Vec2 name, description, caption, price, times, icon, count;
};

// Items 1 to 3 fill the left column and 4 and 5 the right, 50 points apart. In a 512 x 320 window
// the middle is (256, 160), so the icon of item 1 stands at (66, 240).
constexpr RowLayout kRows[GloopItem::kItemCount] = {
    {{-160, 95}, {-160, 80}, {-160, 65}, {-105, 65}, {-55, 65}, {-190, 80}, {-35, 66}},
    {{-160, 45}, {-160, 30}, {-160, 15}, {-105, 15}, {-55, 15}, {-190, 30}, {-35, 16}},
    {{-160, -5}, {-160, -20}, {-160, -35}, {-105, -35}, {-55, -35}, {-190, -20}, {-35, -34}},
    {{50, 95}, {50, 80}, {50, 65}, {105, 65}, {160, 65}, {20, 80}, {180, 66}},
    {{50, 45}, {50, 30}, {50, 15}, {105, 15}, {160, 15}, {20, 30}, {180, 16}},
};

/// The icons' touch rectangles in fixed layer coordinates, bounds included. They were laid out
/// for the 512 x 320 design and do not follow the icons.
struct TouchBox {
  float minX, maxX, minY, maxY;
};

// In item order like `kRows`. The boxes do not overlap, so a point matches one item at most.
constexpr TouchBox kTouchBoxes[GloopItem::kItemCount] = {
    {30, 70, 220, 260}, {30, 70, 170, 210}, {30, 70, 120, 160}, {240, 280, 220, 260}, {240, 280, 170, 210},
};

/// Item 1 differs by mode ("t" timed, "s" survival); the others are the same in both modes.
std::string itemKeyName(int item, tagGameMode mode) {
  // The constructor wraps the result as "item." + name + ".text" or ".desc", so timed item 1 reads
  // "item.item1t.text".
  if (item == 1) return mode == kGameModeTimed ? "item1t" : "item1s";
  return "item" + std::to_string(item);
}

// The mode letter comes before the digit here, unlike in the text keys: a lit timed item 1 is
// "item_t1_on.png".
std::string iconFrame(int item, tagGameMode mode, bool on) {
  const std::string stem =
      item == 1 ? (mode == kGameModeTimed ? "item_t1" : "item_s1") : "item_" + std::to_string(item);
  return stem + (on ? "_on.png" : "_off.png");
}

stage::Label* addRowLabel(const std::string& text, int size, stage::Vec2 position, stage::Node* parent,
                          stage::Vec2 anchor) {
  stage::Label* label = GloopCommon::addFont(text, kFont, size, position, parent, 0);
  if (label != nullptr) label->setAnchorPoint(anchor);
  return label;
}

void tint(stage::Label* label, stage::Color3B color) {
  if (label != nullptr) label->setColor(color);
}

}  // namespace

stage::Scene* GloopItem::sceneWithMode(tagGameMode mode) {
  return GloopCommon::sceneWithLayer(stage::make<GloopItem>(mode));
}

// Purchase and refund both use this price, so a refund gives back what was paid: 200 for items 1
// to 3, 300 for 4 and 5.
int GloopItem::priceOf(int item) { return item >= 4 ? 300 : 200; }

GloopItem::GloopItem(tagGameMode mode) : mode(mode) {
  setTouchEnabled(true);

  const stage::Size win = stage::Director::getInstance()->getWinSize();
  const stage::Vec2 middle{win.width / 2, win.height / 2};

  GloopCommon::addSprite("item/item_background.png", middle, this, -99);

  batch = stage::SpriteBatchNode::create("item/item.png", 20);
  if (batch != nullptr) addChild(batch, 0);

  std::vector<stage::MenuItem*> buttons;
  GloopCommon::addButton(buttons, "item/item_back1.png", "item/item_back2.png",
                         middle + stage::Vec2(-198, -106), [this] { doBack(); });
  GloopCommon::addButton(buttons, "item/item_next1.png", "item/item_next2.png",
                         middle + stage::Vec2(198, -106), [this] { doStart(); });
  stage::Menu* menu = stage::Menu::createWithItems(buttons);
  // Button positions are already absolute, so the menu must sit at the origin or they would all
  // shift.
  menu->setPosition(0, 0);
  addChild(menu, 99);

  GloopLanguage* language = GloopLanguage::sharedLanguage();
  const std::string costText = language->getText("item.cost.text");
  const stage::Vec2 left{0, 0.5f};
  const stage::Vec2 centre{0.5f, 0.5f};
  for (int item = 1; item <= kItemCount; ++item) {
    const RowLayout& row = kRows[item - 1];
    const std::string key = "item." + itemKeyName(item, mode);
    addRowLabel(language->getText(key + ".text"), 15, middle + row.name, this, left);
    tint(addRowLabel(language->getText(key + ".desc"), 14, middle + row.description, this, left),
         {255, 156, 0});
    addRowLabel(costText, 15, middle + row.caption, this, left);
    tint(addRowLabel(std::to_string(priceOf(item)), 15, middle + row.price, this, left), {255, 240, 0});
    addRowLabel("X", 15, middle + row.times, this, centre);

    ItemSlot& slot = slots[item - 1];
    // A purchase with games left from an earlier visit shows as lit from the start.
    slot.chosen = counter(item) > 0;
    slot.icon = stage::Sprite::createWithSpriteFrameName(iconFrame(item, mode, slot.chosen));
    if (slot.icon != nullptr) {
      slot.icon->setPosition(middle + row.icon);
      if (batch != nullptr) batch->addChild(slot.icon);
    }
  }
  for (int item = 1; item <= kItemCount; ++item) {
    slots[item - 1].countLabel =
        addRowLabel(std::to_string(counter(item)), 15, middle + kRows[item - 1].count, this, {1, 0.5f});
  }

  addRowLabel(language->getText("item.remaining.text"), 18, {middle.x - 80, middle.y - 78}, this, left);
  addRowLabel("X", 18, {middle.x + 40, middle.y - 78}, this, centre);
  // The "0" is a placeholder until `setCoin` puts in the balance; the right anchor lets longer
  // numbers grow to the left.
  coinLabel = addRowLabel("0", 18, {middle.x + 150, middle.y - 78}, this, {1, 0.5f});
  setCoin();
}

GloopItem::~GloopItem() = default;

// Gives a reference into the profile for this screen's mode. Writing through it changes memory
// only, until `writeFile` is called.
int& GloopItem::counter(int item) const { return GloopUser::sharedUser()->itemCount(mode, item); }

bool GloopItem::isChosen(int item) const { return item >= 1 && item <= kItemCount && slots[item - 1].chosen; }

void GloopItem::setCoin() {
  if (coinLabel != nullptr) coinLabel->setString(std::to_string(GloopUser::sharedUser()->coin));
}

// `item` must be 1 to `kItemCount`, as it is not checked here. An unknown frame leaves the old
// picture standing.
void GloopItem::showIconFrame(int item, bool on) {
  ItemSlot& slot = slots[item - 1];
  if (slot.icon == nullptr) return;
  stage::SpriteFrame* frame =
      stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(iconFrame(item, mode, on));
  if (frame != nullptr) slot.icon->setDisplayFrame(frame);
}

// Switches an item on or off. Touches go off first, so each path past the range check must get
// them on again: purchase and refund do it themselves, refusals through the popup. With 500 coins,
// buying item 4 leaves 200, and switching it off at once restores 500.
void GloopItem::toggleItem(int item) {
  if (item < 1 || item > kItemCount) {
    STAGE_ASSERT(false, "toggleItem: no such item");
    return;
  }
  setTouchEnabled(false);
  GloopCommon::playClick();
  stage::log("toggleItem %d", item);

  GloopUser* user = GloopUser::sharedUser();
  ItemSlot& slot = slots[item - 1];
  int& count = counter(item);
  const int price = priceOf(item);

  // Only a purchase with its full count can be refunded; any other count keeps the item on.
  if (slot.chosen && count != kGamesPerPurchase) {
    showUseAllPopUp();
    return;
  }
  if (slot.chosen) {
    // A balance from the file is not bounded: a refund saturates instead of wrapping negative.
    user->coin = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(user->coin) + price, INT_MAX));
    count = 0;
    user->writeFile();
    slot.chosen = false;
    showIconFrame(item, false);
    if (slot.countLabel != nullptr) slot.countLabel->setString("0");
    setCoin();
    setTouchEnabled(true);
    return;
  }

  // The exact price is enough: 200 coins buy item 1, 199 do not. This test precedes the item
  // limit, so a player failing both sees the coin message.
  if (user->coin <= price - 1) {
    showNotEnoughPopUp();
    return;
  }
  // Counts the profile's items of this mode, leaving out the one being bought; `kMaxItemsOn`
  // others already on means refusal.
  int othersOn = 0;
  for (int other = 1; other <= kItemCount; ++other) {
    if (other != item && counter(other) > 0) ++othersOn;
  }
  if (othersOn > kMaxItemsOn - 1) {
    moreThan3ItemPopUp();
    return;
  }

  // Payment and count both change before the single `writeFile`, so no save falls between them.
  user->coin -= price;
  count = kGamesPerPurchase;
  user->writeFile();
  slot.chosen = true;
  showIconFrame(item, true);
  if (slot.countLabel != nullptr) slot.countLabel->setString(std::to_string(kGamesPerPurchase));
  setCoin();
  setTouchEnabled(true);
}

// Expects touches to be off already. They stay off while the popup shows, and `removePopup` ends
// the wait.
void GloopItem::showRefusal(const char* key, int fontSize) {
  const std::string text = GloopLanguage::sharedLanguage()->getText(key);
  // Without a board there is no popup to end, so the icons would stay dead for good.
  if (GloopCommon::showPopup(text, fontSize, this, this, &GloopItem::removePopup) == nullptr)
    setTouchEnabled(true);
}

void GloopItem::showUseAllPopUp() { showRefusal("common.useall.text", 13); }

void GloopItem::moreThan3ItemPopUp() { showRefusal("common.cannotuse3.text", 14); }

void GloopItem::showNotEnoughPopUp() { showRefusal("common.notenough.text", 15); }

// Runs as the popup's callback, so the board must be removed here; touches return even without a
// board.
void GloopItem::removePopup(stage::Node* board) {
  if (board != nullptr) board->removeFromParentAndCleanup(true);
  setTouchEnabled(true);
}

// The scene changes only at the next frame, so the click can still be played here. Purchases stay
// in the profile and are not refunded.
void GloopItem::doBack() {
  GloopCommon::showMenu();
  GloopCommon::playClick();
}

// Passes on only the mode, not the chosen items. Any mode other than timed starts a survival game.
void GloopItem::doStart() {
  stage::Director::getInstance()->replaceScene(
      GloopScene::sceneWithGameMode(mode == kGameModeTimed ? kGameModeTimed : kGameModeSurvival));
  GloopCommon::playClick();
}

// Only the first touch counts. In layer coordinates (50, 240) toggles item 1, while (50, 215)
// falls between two boxes and does nothing.
void GloopItem::onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* /*event*/) {
  if (touches.empty() || touches.front() == nullptr) return;
  const stage::Vec2 at = convertToNodeSpace(touches.front()->getLocation());
  for (int item = 1; item <= kItemCount; ++item) {
    const TouchBox& box = kTouchBoxes[item - 1];
    if (at.x >= box.minX && at.x <= box.maxX && at.y >= box.minY && at.y <= box.maxY) {
      toggleItem(item);
      return;
    }
  }
}

// The base class's fields come first, then the mode and one unnamed flag per item, in item order.
void GloopItem::describe(stage::FieldWriter& fields) const {
  GloopRankLayer::describe(fields);
  fields.add("mode", static_cast<int>(mode));
  stage::FieldWriter& chosen = fields.list("chosen");
  for (const ItemSlot& slot : slots) chosen.add("", slot.chosen);
}
