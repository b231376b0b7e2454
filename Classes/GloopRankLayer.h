/// The common base of the game's screens: the back key's quit confirmation, and one type by
/// which the ranking client recognises the screen on the running scene.
///
/// Every screen's factory puts its layer into a fresh scene at z-order 0 with tag 0. The
/// confirmation is drawn over the screen at z-order 99 and pauses nothing.
#pragma once

#include "stage/layer.h"

namespace stage {
class Label;
class Menu;
class Sprite;
}  // namespace stage

/// A screen layer with the back-key quit confirmation.
class GloopRankLayer : public stage::Layer {
 public:
  /// Z-order of the quit confirmation's three nodes.
  static constexpr int kQuitZ = 99;

  /// Builds the initialised layer (design size) with back-key events enabled and no
  /// confirmation shown.
  GloopRankLayer();
  ~GloopRankLayer() override;

  /// Opens the quit confirmation (a fresh one when one is already shown) and asks the host for
  /// the "gameexit" advertisement. Screens do not override it, so every screen behaves alike.
  void onBackKey() override;

  /// Does nothing here; the main menu declares its own.
  void setRank();

  /// The yes button: ends the director, then asks the host to close the activity.
  void quitGame();

  /// The first step of a rebuild: removes whichever confirmation nodes exist, with cleanup, and
  /// forgets them.
  void clearMenu();

  /// The no button: `clearMenu` here and on every screen layer beneath this one, whose
  /// confirmation this screen covers.
  void dismissQuit();

  /// Dump support: whether the quit confirmation is shown.
  void describe(stage::FieldWriter& fields) const override;

  /// The confirmation panel picture; nullptr while no confirmation is shown.
  stage::Sprite* quitBoard = nullptr;
  /// The menu of the yes and no buttons; nullptr while no confirmation is shown.
  stage::Menu* quitMenu = nullptr;
  /// The confirmation question; nullptr while no confirmation is shown.
  stage::Label* quitLabel = nullptr;
};
