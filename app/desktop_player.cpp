/*
 * Turns command-line flags into `DesktopOptions`, one flag per call, leaving fields no flag names
 * as they were; a repeated `--frame` or `--screenshot` overwrites the earlier value.
 */
#include "desktop_player.h"

#include <cstdlib>

namespace gloop {

bool parseFrameSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  // "960x640" splits at index 3; "x640" and "960x" fail here, while a second "x" lands in `h` and
  // fails the digit test.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  // Digits only, so signs and spaces fail; five at most keeps `atoi` within 99999, clear of
  // overflow, before the range test.
  if (w.find_first_not_of("0123456789") != std::string::npos ||
      h.find_first_not_of("0123456789") != std::string::npos || w.size() > 5 || h.size() > 5) {
    return false;
  }
  const int pw = std::atoi(w.c_str()), ph = std::atoi(h.c_str());
  if (pw < 1 || ph < 1 || pw > 16384 || ph > 16384) return false;
  // Written only after every check, so a malformed size leaves the caller's values unchanged.
  width = pw;
  height = ph;
  return true;
}

bool parseDesktopOption(int argc, char** argv, int& i, DesktopOptions& options, std::string& error) {
  const std::string arg = argv[i];
  if (arg == "--frame" || arg == "--screenshot") {
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken as it stands, even when it starts with "--".
    const std::string value = argv[++i];
    if (arg == "--screenshot") {
      options.screenshotPath = value;
      return true;
    }
    if (!parseFrameSize(value, options.frameWidth, options.frameHeight)) {
      error = "--frame wants WIDTHxHEIGHT, got \"" + value + "\"";
      return false;
    }
    return true;
  }
  if (arg == "--trace-input") {
    options.traceInput = true;
    return true;
  }
  if (arg == "--frame-stats") {
    options.frameStats = true;
    return true;
  }
  if (arg == "--no-vsync") {
    options.vsync = false;
    return true;
  }
  error = "unknown option " + arg;
  return false;
}

}  // namespace gloop
