/// The headless platform and the script runner behind a program's headless mode.
///
/// The headless platform is a real backend without a screen, a test target like any other: a
/// frame size given by the caller, the null renderer, the recording audio backend, and main-loop
/// steps of a fixed dt that the caller gives. It starts
/// the game the way a device does, through the platform contract (`Platform::surfaceReady`),
/// which makes the view and calls the game's launch entry; without one it runs an empty scene
/// (design size = frame size). Tests drive the platform directly; the runner drives it from
/// JSON lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>

#include <json/value.h>

#include "stage/audio.h"
#include "stage/geometry.h"

namespace stage {

class Node;
class View;

/// A screenless platform: fixed time steps, null renderer, recording audio. Surface and
/// lifecycle are the platform contract's (stage/platform.h), as on every platform.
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

  /// The surface-ready call at the current frame size (`Platform::surfaceReady`: first call, the
  /// game's launch entry or an empty scene; later calls, a recreated surface).
  void surfaceReady();
  /// The surface-ready call with a new frame size, as a second surface-ready call of a phone's
  /// renderer after a rotation: the view is resized and the letterbox laid out again.
  void surfaceReady(int width, int height);
  /// Work of the backend's device before every surface-ready call (an offscreen context that
  /// is made again at the new size, say); none by default.
  void setBeforeSurface(std::function<void(int width, int height)> hook) { beforeSurface_ = std::move(hook); }
  /// The director's view (null before the first `surfaceReady`).
  View* view() const;
  /// Runs `frames` main-loop steps of `dt` seconds each, as given (a test may step as it
  /// likes; the runner clamps what a script asks for).
  void tick(float dt, int frames = 1);
  /// A finger event at design point `point`, turned into frame pixels and sent through the
  /// view like a device touch. `phase` is "began", "moved", "ended" or "cancelled". Returns an
  /// error text ("" on success): unknown phase, or no view yet.
  std::string touch(const std::string& phase, Vec2 point, int id = 0);
  /// The back key.
  void backKey();
  /// The menu key.
  void menuKey();
  /// The host pauses the application (`Platform::enterBackground`).
  void enterBackground();
  /// The host resumes the application (`Platform::enterForeground`: only with a view).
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
  std::function<void(int width, int height)> beforeSurface_;
  long frames_ = 0;
  double time_ = 0;
};

/// The JSON description of `node` and its subtree, as the runner's dump shows it:
/// class, tag, z, pos, anchor, size, scale, rotation, visible, image, text, fields, children.
Json::Value describeTree(const Node* node);

/// The view as the runner's dump shows it: `{"frame":[w,h],"viewport":[x,y,w,h]}` in pixels
/// (the viewport is where the design area lies, the letterbox around it); null without a view.
Json::Value describeView(const View* view);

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
  /// The backend's device work before every surface-ready call (`HeadlessPlatform::setBeforeSurface`).
  std::function<void(int width, int height)> beforeSurface;
};

/// The longest script line `runScript` takes, in bytes (a dump of the largest profile is far less).
constexpr size_t kMaxScriptLineBytes = size_t(4) << 20;

/// Runs a script of JSON lines: starts the platform (one surface-ready call), then reads
/// `input` line by line until its end, writes one JSON line per `dump` to `output` (flushed at
/// once) and error and log lines to `errors`. Returns the number of lines that failed; a failed
/// line gets one "<prefix>: line N: reason" on `errors` (the identity's `runnerPrefix`) and the run goes on.
/// Blank lines are skipped. A line longer than `kMaxScriptLineBytes` is such a failed line, read
/// past without being kept. Input that cannot be read any further (a read error, no memory) ends
/// the run with one such line and counts as a failure: a script never ends early in silence.
///
/// Commands (one JSON object a line):
/// - `{"cmd":"tick","dt":0.0166667,"frames":60}`: main-loop steps (defaults 1/60 s, 1 frame; a
///   negative or non-finite dt is refused, a longer one clamped like every platform's frame);
/// - `{"cmd":"touch","phase":"began","x":176,"y":200,"id":0}`: a finger at a design point
///   (phases began, moved, ended, cancelled; `id` optional; within 1e6 points of the origin),
///   sent through the view as pixels;
/// - `{"cmd":"key","key":"back"}` (or "menu"); `{"cmd":"background"}`; `{"cmd":"foreground"}`;
///   `{"cmd":"surface"}` (a further surface-ready call), `{"cmd":"surface","width":W,"height":H}`
///   (one at a new size, as a phone's renderer after a rotation);
/// - `{"cmd":"dump"}`: `{"frame","time","scenes","tree","view","audio","host","log", ...}` with
///   the tree of `describeTree`, the view of `describeView`, the audio calls, host calls and log
///   lines since the last dump, and every section registered with `DumpSections`;
/// - any command registered with `RunnerCommands`.
int runScript(std::istream& input, std::FILE* output, std::FILE* errors, const RunnerOptions& options);

}  // namespace stage
