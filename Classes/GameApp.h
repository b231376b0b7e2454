/// The application object and the library's start-up path.
///
/// Every platform starts the game the same way: the host's surface-ready call reaches the
/// engine's platform contract (`stage::Platform`: the Android renderer's native init, the
/// desktop player, the headless runner), which makes the view and calls the game's launch entry
/// (`launch`); that creates the one `GameApp` and runs it. The engine then calls its launch
/// handler, and its background and foreground handlers as the host pauses and resumes. Game
/// thread only.
#pragma once

#include "stage/application.h"
#include "stage/identity.h"

namespace stage {
class View;
}  // namespace stage

/// The one application object; created by the first surface-ready call and never destroyed.
class GameApp : public stage::Application {
 public:
  ~GameApp() override;

  /// Launch: design resolution, artwork folders and content scale, frame rate, the profile's
  /// volumes, the three atlases, the main menu, and the "gamestart" advertisement. Always true.
  bool applicationDidFinishLaunching() override;

  /// Going to the background: writes the profile, stops the animation, pauses music and effects.
  void applicationDidEnterBackground() override;

  /// Coming back: starts the animation, resumes music and effects (the profile is not re-read).
  void applicationWillEnterForeground() override;

  /// The game's launch entry (`stage::Platform::setLaunchEntry`): the platform has given the
  /// director a view of the surface; the first call creates the one `GameApp` and runs it (the
  /// launch handler runs), later calls (after the quit button ended the director, or after an
  /// engine reset) run the launch handler again. A recreated surface is the platform's to
  /// restore: the game only listens for "event_come_to_foreground".
  static void launch();

  /// The display part of the launch: hands `view` to the director, switches depth testing off,
  /// sets the 2D projection, the 512 x 320 show-all design resolution, the artwork search paths
  /// ("imagehd", "image" above 480 pixels on the longer side, else "image"; then "config"), the
  /// content scale factor (2 or 1) and the 1/60 s frame interval. Tests use it too.
  static void configureDisplay(stage::View* view);

  /// Reads the index of the pages the picture files are packed into, then loads the three
  /// sprite atlases every screen uses, in order: "game/images.plist", "item/item.plist",
  /// "game/number.plist".
  static void loadAtlases();

  /// The game's names for the engine: the environment variables GLOOP_RESOURCES and
  /// GLOOP_WRITABLE, the data folder "gloop", the JNI log tag "GloopJni", the window title
  /// "Gloop", the runner prefix "gloop" and the notification "event_come_to_foreground". Every
  /// start-up (the program, the library's load hook, the test fixtures) installs it first.
  static stage::Identity identity();

  /// Packs the glyphs of what the screens show at each label size (the digits and the texts of
  /// the table shown at that size), so that no screen rasterises a glyph on its first frame.
  static void prewarmGlyphs();

  /// Design width of every screen, in points.
  static constexpr float kDesignWidth = 512;
  /// Design height of every screen, in points.
  static constexpr float kDesignHeight = 320;

 private:
  GameApp() = default;
};
