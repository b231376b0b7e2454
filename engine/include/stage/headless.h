/// The headless platform and the `gloop --headless` runner.
///
/// The headless platform is a real backend without a screen: it owns the view (a frame size
/// given by the caller), installs the null renderer and the recording audio backend, and steps
/// the director by a fixed dt that the caller gives. Tests drive it directly; the runner drives
/// it from JSON lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include <json/value.h>

#include "stage/geometry.h"
#include "stage/log.h"
#include "stage/ref.h"

namespace stage {

class Node;
class View;

/// A screenless platform: view, null renderer, recording audio, fixed time steps.
class HeadlessPlatform {
 public:
  /// Resets the director and installs a view of `frameWidth` x `frameHeight` pixels,
  /// the null renderer and a fresh recording audio backend.
  HeadlessPlatform(int frameWidth, int frameHeight);
  /// Resets the director again (scenes purged, view dropped).
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  /// The view the platform owns.
  View* view() const { return view_.get(); }
  /// Runs `frames` main-loop steps of `dt` seconds each.
  void tick(float dt, int frames = 1);
  /// A finger event at design point `point` (turned into frame pixels and sent through the view
  /// like a device touch). `phase` is "began", "moved", "ended" or "cancelled"; false when not.
  bool touch(const std::string& phase, Vec2 point, int id = 0);
  /// The back key.
  void backKey();
  /// The menu key.
  void menuKey();
  /// The application goes to the background (its handler, when an application exists).
  void enterBackground();
  /// The application comes back (its handler, when an application exists).
  void enterForeground();
  /// Frames stepped so far (background frames included).
  long frames() const { return frames_; }
  /// Seconds stepped so far.
  double time() const { return time_; }

 private:
  RefPtr<View> view_;
  long frames_ = 0;
  double time_ = 0;
};

/// The JSON description of `node` and its subtree, as the runner's dump shows it.
Json::Value describeTree(const Node* node);

/// The demangled C++ class name of `node` ("stage::Sprite", "GloopBall").
std::string className(const Node* node);

/// Settings of one runner run.
struct RunnerOptions {
  int frameWidth = 1024;   ///< frame size in pixels
  int frameHeight = 640;   ///< frame size in pixels
  bool seeded = false;     ///< true when `seed` was given
  uint32_t seed = 0;       ///< random seed
};

/// Runs a script of JSON lines: reads `input` line by line until its end, writes one JSON line
/// per `dump` to `output` (flushed at once) and errors and log lines to `errors`.
/// Returns the number of lines that failed.
int runScript(std::istream& input, std::FILE* output, std::FILE* errors, const RunnerOptions& options);

}  // namespace stage
