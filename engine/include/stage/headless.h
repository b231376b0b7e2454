/// The headless platform and the script runner behind a program's headless mode.
///
/// The headless platform is a real backend without a screen, a test target like any other: a
/// frame size given by the caller, the null renderer, the recording audio backend, and main-loop
/// steps of a fixed dt that the caller gives. It starts the game the way a device does: through
/// the surface-ready entry (`SurfaceEntry`), which creates the view. Until a game installs its
/// entry, the platform's own default gives the director a view of the frame size (design size =
/// frame size) and runs an empty scene. Tests drive the platform directly; the runner drives it
/// from JSON lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

#include <json/value.h>

#include "stage/audio.h"
#include "stage/geometry.h"

namespace stage {

class Node;
class View;

/// A screenless platform: fixed time steps, null renderer, recording audio.
class HeadlessPlatform {
 public:
  /// Starts from a fresh engine (`resetEngine`: null renderer, recording audio, empty caches,
  /// the file utilities' first configuration). The surface is `frameWidth` x `frameHeight`
  /// pixels; nothing starts before `surfaceReady`.
  HeadlessPlatform(int frameWidth, int frameHeight);
  /// Leaves a fresh engine behind (`resetEngine`), so that the next platform or test starts clean.
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  /// The surface-ready call: the game's entry when installed, else the default start (first
  /// call: a view and an empty scene; later calls: device objects invalidated and the
  /// identity's foreground notification posted).
  void surfaceReady();
  /// The director's view (null before the first `surfaceReady`).
  View* view() const;
  /// Runs `frames` main-loop steps of `dt` seconds each.
  void tick(float dt, int frames = 1);
  /// A finger event at design point `point`, turned into frame pixels and sent through the
  /// view like a device touch. `phase` is "began", "moved", "ended" or "cancelled". Returns an
  /// error text ("" on success): unknown phase, or no view yet.
  std::string touch(const std::string& phase, Vec2 point, int id = 0);
  /// The back key.
  void backKey();
  /// The menu key.
  void menuKey();
  /// The host pauses the application: its background handler, or (no application) the
  /// director's animation stops.
  void enterBackground();
  /// The host resumes the application: its foreground handler when a view exists, or (no
  /// application) the director's animation starts.
  void enterForeground();
  /// Frames stepped so far (background frames included).
  long frames() const { return frames_; }
  /// Seconds stepped so far.
  double time() const { return time_; }
  /// Frame width in pixels.
  int frameWidth() const { return frameWidth_; }
  /// Frame height in pixels.
  int frameHeight() const { return frameHeight_; }

 private:
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  long frames_ = 0;
  double time_ = 0;
};

/// The JSON description of `node` and its subtree, as the runner's dump shows it:
/// class, tag, z, pos, anchor, size, scale, rotation, visible, image, text, fields, children.
Json::Value describeTree(const Node* node);

/// The fields `node` writes about itself (`Node::describe`) as one JSON object: the dump's
/// "fields" of that node.
Json::Value describeFields(const Node* node);

/// The recording backend's calls as the runner's dump shows them: one object a call,
/// `{"op", "file", "loop", "volume", "id"}` with only the parts the call has.
Json::Value describeAudioCalls(const std::vector<AudioCall>& calls);

/// The demangled C++ class name of `node` ("stage::Sprite", or a game's own class).
std::string className(const Node* node);

/// Settings of one runner run.
struct RunnerOptions {
  int frameWidth = 1024;  ///< frame size in pixels
  int frameHeight = 640;  ///< frame size in pixels
  bool seeded = false;    ///< true when `seed` was given
  uint32_t seed = 0;      ///< random seed
};

/// Runs a script of JSON lines: starts the platform (one surface-ready call), then reads
/// `input` line by line until its end, writes one JSON line per `dump` to `output` (flushed at
/// once) and error and log lines to `errors`. Returns the number of lines that failed; a failed
/// line gets one "<prefix>: line N: reason" on `errors` (the identity's `runnerPrefix`) and the run goes on. Blank lines are skipped.
///
/// Commands (one JSON object a line):
/// - `{"cmd":"tick","dt":0.0166667,"frames":60}`: main-loop steps (defaults 1/60 s, 1 frame);
/// - `{"cmd":"touch","phase":"began","x":176,"y":200,"id":0}`: a finger at a design point
///   (phases began, moved, ended, cancelled; `id` optional), sent through the view as pixels;
/// - `{"cmd":"key","key":"back"}` (or "menu"); `{"cmd":"background"}`; `{"cmd":"foreground"}`;
///   `{"cmd":"surface"}` (a further surface-ready call);
/// - `{"cmd":"dump"}`: `{"frame","time","scenes","tree","audio","host","log", ...}` with the
///   tree of `describeTree`, the audio calls, host calls and log lines since the last dump, and
///   every section registered with `DumpSections`;
/// - any command registered with `RunnerCommands`.
int runScript(std::istream& input, std::FILE* output, std::FILE* errors, const RunnerOptions& options);

}  // namespace stage
