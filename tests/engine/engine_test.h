// The fixture of the engine suite: a headless platform with a 1024 x 640 frame, the game's
// 512 x 320 show-all design resolution, a running empty scene, seeded random and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stage/director.h"
#include "stage/headless/headless.h"
#include "stage/image.h"
#include "stage/log.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/sprite_frame.h"
#include "stage/texture.h"
#include "stage/view.h"
#include "test_support/assert_guard.h"

namespace stage::testing {

using test_support::expectAssert;

constexpr float kFrame = 1.0f / 60;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSink_ = setLogSink([this](LogLevel, const std::string&, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
    platform_ = std::make_unique<HeadlessPlatform>(frameWidth(), frameHeight());
    platform_->surfaceReady();
    view()->setDesignResolutionSize(512, 320, ResolutionPolicy::ShowAll);
    setRandomSeed(7);
    platform_->tick(0);  // the first scene enters
  }

  void TearDown() override {
    platform_.reset();
    resetRandomSource();
    setLogSink(std::move(previousSink_));
  }

  virtual int frameWidth() const { return 1024; }
  virtual int frameHeight() const { return 640; }

  Director* director() const { return Director::getInstance(); }
  View* view() const { return platform_->view(); }
  Scene* scene() const { return director()->getRunningScene(); }
  HeadlessPlatform& platform() { return *platform_; }

  /// Runs `frames` steps of `dt` seconds.
  void tick(int frames = 1, float dt = kFrame) { platform_->tick(dt, frames); }

  /// True when a captured log line contains `text`.
  bool logged(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  /// An opaque texture made in memory (autoreleased).
  static Texture* makeTexture(int w, int h, const std::string& name, float scale = 1) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    return Texture::createWithImage(std::move(image), name, scale);
  }

  /// A frame of `texture` covering (x, y, w, h) pixels, untrimmed (autoreleased).
  static SpriteFrame* makeFrame(Texture* texture, float x, float y, float w, float h,
                                const std::string& name) {
    return SpriteFrame::create(texture, Rect(x, y, w, h), false, Vec2(), Size(w, h), name);
  }

 private:
  std::unique_ptr<HeadlessPlatform> platform_;
  LogSink previousSink_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace stage::testing
