/// The game test fixture: a fresh engine laid out exactly as the launch handler lays it out,
/// with everything a test of the game needs to drive it and to watch what it does.
///
/// Each test gets: a fresh engine (stage/engine.h) with a view of `frameSize()` pixels (1024 x 640 unless a
/// derived fixture says otherwise), the launch's display configuration (512 x 320 show-all,
/// artwork search paths, content scale, 1/60 s) and the three atlases from the generated
/// resources (`GLOOP_RESOURCES`, else the build's Resources folder), a seeded random source,
/// the recording audio backend, the desktop host recording every call without acting on it, a
/// temporary writable directory holding a fresh profile, and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "stage/geometry.h"
#include "test_support/assert_guard.h"
#include "test_support/temp_dir.h"

namespace stage {
class Node;
class Scene;
class View;
}  // namespace stage

/// The phases of a finger, as `GameTest::touch` sends them.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Base fixture of every game suite.
class GameTest : public ::testing::Test {
 protected:
  /// Seconds of one `step` frame.
  static constexpr float kFrame = 1.0f / 60;

  void SetUp() override;
  void TearDown() override;

  /// The device frame in pixels; override to test another screen.
  virtual stage::Size frameSize() const { return {1024, 640}; }
  /// The seed of the random source.
  virtual uint32_t randomSeed() const { return 20240611; }

  /// Runs the real start-up as in a new process: a fresh engine (the fixture's files and seed
  /// again), then the surface-ready entry with `width` x
  /// `height` (creates or relaunches the application, runs the main menu), then one frame so the
  /// menu is on stage.
  void launch(int width, int height);
  /// `launch` with `frameSize()`.
  void launch();

  /// Runs `scene` as the first scene and steps one frame so it is on stage.
  void runScene(stage::Scene* scene);

  /// Steps the director by whole frames of 1/60 s covering `seconds` (rounded to the nearest
  /// frame; at least one when `seconds` > 0).
  void step(float seconds);
  /// Steps `count` frames of 1/60 s.
  void stepFrames(int count);

  /// One finger event at design point (`x`, `y`), sent through the view as frame pixels.
  void touch(TouchPhase phase, float x, float y, int id = 0);
  /// A finger down and up at (`x`, `y`) in the same frame.
  void tap(float x, float y);
  /// A tap on the centre of `node` (its bounding box mid point in world space).
  void tapNode(const stage::Node* node);
  /// The device's back key.
  void pressBack();

  /// The running scene's child with tag 0 (the screen layer), or nullptr.
  stage::Node* runningLayer() const;
  /// `runningLayer()` as `T`, or nullptr when it is something else.
  template <class T>
  T* runningLayerAs() const {
    return dynamic_cast<T*>(runningLayer());
  }

  /// Every log line so far, oldest first.
  std::vector<std::string> logLines() const;
  /// True when some log line contains `text`.
  bool logContains(const std::string& text) const;
  /// The number of log lines that contain `text`.
  int logCount(const std::string& text) const;
  /// Forgets the captured lines.
  void clearLog();

  /// The audio calls since the last call (a JSON array of `{"op", "file", "loop", "volume"}`).
  Json::Value takeAudio();
  /// The host calls since the last call (a JSON array of `{"call", "args"}`).
  Json::Value takeHostCalls();

  /// Replaces the profile by a fresh one read from `userJson` (written as `user.json` first);
  /// with an empty text there is no file and a new profile is made, as on a first start.
  void resetProfile(const std::string& userJson = "");
  /// The profile file's current content, parsed (null when missing).
  Json::Value readProfileFile() const;
  /// The temporary writable directory of this test (ends with "/").
  const std::string& writablePath() const { return writable_; }

  /// The director's view.
  stage::View* view() const;

  /// A fresh engine started with the game's identity (`startEngine`), with the fixture's resource
  /// root, writable directory and seeded random source; the profile, the host and the captured
  /// log stay.
  void startFreshEngine();

 private:
  void configureEngine();

  test_support::TempDir writableDir_{"gloop-test"};
  std::string writable_ = writableDir_.slashed();
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};
