/// Item selection: buy or give back the power-ups of the coming games of one mode.
///
/// Five items, each bought for the next three games of the mode; at most three on at a time.
/// Coins move at the moment of the touch and the profile is written on every switch. Start runs
/// the game of the mode, back returns to the main menu.
#pragma once

#include <array>

#include "GloopRankLayer.h"
#include "GloopScene.h"

namespace stage {
class Label;
class Node;
class Scene;
class Sprite;
class SpriteBatchNode;
}  // namespace stage

/// The item screen of one mode; a screen layer, so the back key opens the quit confirmation.
class GloopItem : public GloopRankLayer {
 public:
  /// Number of items.
  static constexpr int kItemCount = 5;
  /// Games of the mode an item covers once bought.
  static constexpr int kGamesPerPurchase = 3;
  /// At most this many items may be on at once.
  static constexpr int kMaxItemsOn = 3;

  /// A new scene holding the item screen of `mode` (layer at z-order 0, tag 0).
  static stage::Scene* sceneWithMode(tagGameMode mode);

  /// Price in coins of item `item` (1 to 5).
  static int priceOf(int item);

  /// Builds the screen for `mode` from the profile's counters and coins.
  explicit GloopItem(tagGameMode mode);
  ~GloopItem() override;

  /// Switches item `item` (1 to 5) on (buy) or off (refund), or shows the refusal popup.
  void toggleItem(int item);
  /// Shows the profile's coins in the coins line.
  void setCoin();
  /// Back button: a new main menu.
  void doBack();
  /// Start button: the game scene of the mode.
  void doStart();
  /// Refusal: three items are on already.
  void moreThan3ItemPopUp();
  /// Refusal: too few coins for the item.
  void showNotEnoughPopUp();
  /// Refusal: the item is in use by a game of its batch and cannot be given back.
  void showUseAllPopUp();
  /// End of a refusal popup: removes the board and takes touches again.
  void removePopup(stage::Node* board);

  /// Looks at the first ended touch and toggles the item whose touch rectangle holds it.
  void onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* event) override;

  /// True when item `item` (1 to 5) is on.
  bool isChosen(int item) const;

  /// Dump support: the mode and every item's chosen flag.
  void describe(stage::FieldWriter& fields) const override;

 private:
  /// One item row's live parts.
  struct ItemSlot {
    stage::Sprite* icon = nullptr;
    stage::Label* countLabel = nullptr;
    bool chosen = false;
  };

  /// The profile counter of item `item` (1 to 5) in this screen's mode.
  int& counter(int item) const;
  /// Shows the on or off frame of item `item` on its icon.
  void showIconFrame(int item, bool on);
  /// Shows a refusal popup with the text of `key` at `fontSize`; touches stay off until it ends.
  void showRefusal(const char* key, int fontSize);

  stage::SpriteBatchNode* batch = nullptr;
  std::array<ItemSlot, kItemCount> slots{};
  tagGameMode mode = kGameModeTimed;
  stage::Label* coinLabel = nullptr;
};
