/// The options panel of the main menu and the pause panel of a running game.
///
/// Both panels carry the music and sound switches, which toggle their volume between 0 and 0.5
/// and store it in the player profile. The pause panel adds restart and home (each behind a
/// small confirmation dialog), the tutorial and resume. A plain layer: no back key, and only
/// its menus take touches.
#pragma once

#include <cstdint>

#include "stage/layer.h"

namespace stage {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace stage

/// Which panel a `GloopOption` is.
enum tagOptionType : int32_t {
  kOptionTypeMenu = 0,   ///< options panel over the main menu
  kOptionTypePause = 1,  ///< pause panel over the game scene
};

/// The options or pause panel; its owner adds it at z-order 999.
class GloopOption : public stage::Layer {
 public:
  /// A new panel of `type` over `parent` (autoreleased); the caller adds it to `parent`.
  static GloopOption* create(tagOptionType type, stage::Node* parent);

  /// Builds the options panel for type 0 and the pause panel for any other type. `parent` is
  /// the main menu for type 0, the game scene otherwise; it must outlive the panel.
  GloopOption(tagOptionType type, stage::Node* parent);
  ~GloopOption() override;

  /// Builds the options panel, rising from the main menu's options button.
  void setupMenus0();
  /// Builds the pause panel in the middle of the screen.
  void setupMenus1();

  /// Dump support: the panel type and whether a confirmation dialog is open.
  void describe(stage::FieldWriter& fields) const override;

  /// Music on (0.5) or off (0), stored in the profile and written.
  void doMusicToggle();
  /// Sound effects on (0.5) or off (0), stored in the profile and written.
  void doSoundToggle();
  /// Stops the music and opens the support mail.
  void doSupport();
  /// Opens the restart confirmation unless a dialog is open.
  void doRestartConfirm();
  /// Opens the home confirmation unless a dialog is open.
  void doMenuConfirm();
  /// Stops the music and pushes the tutorial over the paused game.
  void doHelp();
  /// Resume: clears the game's paused flag (pause panel) and removes this panel.
  void doBack();
  /// Home confirmed: stops the music and the game's update, and goes to a new main menu.
  void doMenu();
  /// Restart confirmed: stops the music and starts a new game of the same mode.
  void doRestart();
  /// Closes the confirmation dialog, if one is open.
  void clearMenu();

  /// Which panel this is.
  tagOptionType optionType = kOptionTypeMenu;
  /// The screen this panel lies on (not owned).
  stage::Node* parentNode = nullptr;
  /// Background of the open confirmation dialog, else nullptr.
  stage::Sprite* confirmBoard = nullptr;
  /// Yes and no buttons of the open confirmation dialog, else nullptr.
  stage::Menu* confirmMenu = nullptr;
  /// Question of the open confirmation dialog, else nullptr.
  stage::Label* confirmLabel = nullptr;
  /// The music switch.
  stage::MenuItemImage* musicItem = nullptr;
  /// The sound switch.
  stage::MenuItemImage* soundItem = nullptr;

 private:
  // Builds the music and sound switches with the images of the profile's current volumes.
  void createSwitches();
  // Opens the confirmation dialog whose yes button runs `onYes`.
  void openConfirm(void (GloopOption::*onYes)());
};
