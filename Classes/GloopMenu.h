/// The main menu: the first screen after launch and the one every home action returns to.
///
/// Title over a background with seven bouncing balls on their shadows, the two mode buttons
/// (by way of the item screen), two link buttons and a row of four icon buttons (options,
/// Facebook, Weibo, tutorial). Plays the opening music while it is on stage.
#pragma once

#include "GloopRankLayer.h"
#include "GloopSprite.h"

namespace stage {
class MenuItemImage;
class Scene;
}  // namespace stage

class GloopOption;

/// A bouncing ball of the main menu, with the shadow that breathes under it.
class MenuBall : public GloopSprite<MenuBall> {
 public:
  /// A ball of the image file `file` (autoreleased), or nullptr when the image cannot be loaded.
  static MenuBall* create(const char* file) { return GloopSprite<MenuBall>::create(file); }
  ~MenuBall() override;

  /// Dump support: the jump height.
  void describe(stage::FieldWriter& fields) const override;

  /// The shadow under this ball (a child of the menu layer, not owned here).
  stage::Sprite* shadow = nullptr;
  /// Height of each jump, in points.
  int jumpHeight = 0;

 private:
  friend struct stage::Maker;
  MenuBall() = default;
};

/// The main menu screen.
class GloopMenu : public GloopRankLayer {
 public:
  /// A new scene holding a new main menu at z-order 0 with tag 0 (autoreleased).
  static stage::Scene* scene();

  /// Builds the whole menu; the seven balls start their first jump at once.
  GloopMenu();
  ~GloopMenu() override;

  /// Starts the opening music, looping, after the engine's usual handling.
  void onEnter() override;
  /// Stops the background music after the engine's usual handling.
  void onExit() override;

  /// One jump cycle of `ball` and its shadow: a 0.8 s jump, then a pause of 0 to 4 whole
  /// seconds drawn anew, then the next cycle.
  void jumpGloop(MenuBall* ball);

  /// Timed mode: to the item screen of mode 0.
  void doGameMode1();
  /// Survival mode: to the item screen of mode 1.
  void doGameMode2();
  /// Opens the more-games catalogue page outside the game.
  void doMoreGame();
  /// Opens the game's own page in the Google Play store.
  void doLikeUs();
  /// Opens the options panel, or closes it when it is open.
  void doOption();
  /// Opens the maker's Facebook page.
  void doFacebook();
  /// Opens the Weibo page.
  void doWeibo();
  /// Pushes the tutorial over the menu; leaving it pops back here.
  void doTutorial();

  /// Whether the buttons answer; always true.
  bool isClickEnabled() const;

  /// Dump support: whether the options panel is open (and the quit confirmation).
  void describe(stage::FieldWriter& fields) const override;

  /// A ranking reply arrived while the menu runs: logged only, as the menu shows no ranks.
  void setRank();

  /// The options panel while it is open over the menu, else nullptr (a child of this layer).
  stage::RefPtr<GloopOption> optionLayer;
  /// The options icon button; the options panel rises from its position.
  stage::MenuItemImage* optionButton = nullptr;
};
