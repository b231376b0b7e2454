/// The desktop player: `gloop` with no `--headless`. A resizable SDL window with a GLES2
/// context, the GLES2 renderer, real sound, and the frame loop a phone would run. The options
/// are read by the program (desktop_player.cpp); the player runs in desktop_player_loop.cpp.
#pragma once

#include <string>

namespace gloop {

/// What the player can be asked on the command line.
struct DesktopOptions {
  int frameWidth = 960;                                 ///< Window width (`--frame WxH`), window units.
  int frameHeight = 640;                                ///< Window height.
  /// Where F12 writes (`--screenshot FILE`); empty: a new `screenshot-<date>-<time>.png` in the
  /// writable directory, beside the profile, so that a shot never lands in a source tree.
  std::string screenshotPath;
  bool traceInput = false;  ///< Log every touch with its pixel and design point (`--trace-input`).
  bool vsync = true;        ///< Swap at the display's refresh (`--no-vsync` turns it off).
  /// Log once a second the frames drawn and not drawn, and the frame times (`--frame-stats`).
  bool frameStats = false;
};

/// Reads one player flag at `argv[i]` (advancing `i` past its value). Returns false with
/// `error` filled for a flag it does not know or a malformed value.
bool parseDesktopOption(int argc, char** argv, int& i, DesktopOptions& options, std::string& error);

/// Parses `WxH` (both 1..16384); false when malformed.
bool parseFrameSize(const std::string& text, int& width, int& height);

/// Opens the window, starts the game through its surface-ready entry (an empty scene when no
/// game is installed) and runs until the window is closed or the director ends. Returns the
/// process exit code: 0 after a clean close, 1 when no window or GL context could be had (logged).
int runDesktopPlayer(const DesktopOptions& options);

}  // namespace gloop
