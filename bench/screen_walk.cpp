// Walks every screen of the game offscreen with the real GLES2 renderer (Mesa llvmpipe through
// EGL, no display) and prints the draw calls and texture binds of each: the main menu, the
// options layer, the tutorial, the item screen (with a popup), a whole timed game with a throw
// at the basket whenever a ball rests, the pause panel in the middle of it, and the result
// summary; and the back key's quit confirmation over each of them ("quit/..."). Every frame of a
// screen is counted; each prints its minimum, median and maximum.
//
//   screen_walk [--frame WxH] [--batches]
//
// --batches also prints, for the busiest frame of each screen, its draw calls in order with their
// quads and the textures each drew from: what to regroup when a screen needs more calls than it
// should.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "GameApp.h"
#include "GloopBasket.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopUser.h"
#include "bench_engine.h"
#include "gloop/settings.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/identity.h"
#include "stage/log.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/texture.h"
#include "stage/view.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kMaxGameFrames = 7000;

// Forwards to the GLES2 renderer and remembers which textures each batch of the frame drew
// from: the renderer's own rule (`QuadBatcher`) decides them.
class BatchRecorder : public stage::Renderer, private stage::QuadBatcher::Sink {
 public:
  void beginFrame(const stage::View& view) override {
    inner_.beginFrame(view);
    batcher_.beginFrame();
    batches_.clear();
  }
  void drawQuad(const stage::Texture& texture, const stage::Quad& quad, stage::BlendMode blend) override {
    batcher_.add(texture, blend);
    inner_.drawQuad(texture, quad, blend);
  }
  void endFrame() override {
    batcher_.endFrame();
    inner_.endFrame();
    lastStats_ = inner_.lastFrameStats();
  }
  void invalidateDeviceObjects() override { inner_.invalidateDeviceObjects(); }
  const std::vector<std::string>& batches() const { return batches_; }

 private:
  void drawBatch(const stage::QuadBatcher::Batch& batch) override {
    const std::string& root = stage::FileUtils::getInstance()->getResourceRoot();
    std::string line = batch.texture->getPath().empty() ? "(made in code)" : batch.texture->getPath();
    if (line.compare(0, root.size(), root) == 0) line = line.substr(root.size());
    if (batch.blend == stage::BlendMode::Additive) line += " (additive)";
    batches_.push_back(std::to_string(batch.quads) + " quads: " + line);
  }

  stage::Gles2Renderer inner_;
  stage::QuadBatcher batcher_{this};
  std::vector<std::string> batches_;
};

// The figures of one screen: every frame's draw calls and binds, and the busiest frame's batches.
struct ScreenFigures {
  std::vector<int> drawCalls;
  std::vector<int> binds;
  std::vector<std::string> busiest;
  int busiestCalls = 0;
  int busiestBinds = 0;
};

class Walk {
 public:
  Walk(BatchRecorder& renderer, bool listBatches) : renderer_(renderer), listBatches_(listBatches) {}

  // Runs `frames` frames and counts each under `screen`.
  void run(const std::string& screen, int frames) {
    for (int i = 0; i < frames; ++i) step(screen);
  }

  // Runs one frame, counted under `screen` (not counted when empty).
  void step(const std::string& screen) {
    stage::Director::getInstance()->mainLoop(kFrame);
    if (screen.empty()) return;
    if (!figures_.count(screen)) order_.push_back(screen);
    ScreenFigures& f = figures_[screen];
    const stage::DrawStats& stats = renderer_.lastFrameStats();
    // The busiest frame: the most draw calls, and of those the most binds.
    if (f.drawCalls.empty() || stats.drawCalls > f.busiestCalls ||
        (stats.drawCalls == f.busiestCalls && stats.textureSwitches > f.busiestBinds)) {
      f.busiest = renderer_.batches();
      f.busiestCalls = stats.drawCalls;
      f.busiestBinds = stats.textureSwitches;
    }
    f.drawCalls.push_back(stats.drawCalls);
    f.binds.push_back(stats.textureSwitches);
  }

  // The back key's quit confirmation over the running screen for `frames` frames, counted under
  // `screen`, then its no button.
  void quitConfirmation(const std::string& screen, int frames = 30) {
    stage::Director::getInstance()->getView()->handleBackKey();
    run(screen, frames);
    tap(221, 140);
  }

  // A finger down and up at a design point, then one uncounted frame for the handler to act.
  void tap(float x, float y) {
    touch(&stage::View::handleTouchesBegin, x, y);
    touch(&stage::View::handleTouchesEnd, x, y);
    step("");
  }

  static void touch(void (stage::View::*phase)(std::size_t, const int*, const float*, const float*), float x,
                    float y) {
    stage::View* view = stage::Director::getInstance()->getView();
    const stage::Vec2 pixel = view->designToPixels(stage::Vec2(x, y));
    const int id = 1;
    (view->*phase)(1, &id, &pixel.x, &pixel.y);
  }

  void print() const {
    std::printf("%-10s %7s %7s %7s %7s | %9s %9s %9s\n", "screen", "frames", "calls", "", "", "binds", "",
                "");
    std::printf("%-10s %7s %7s %7s %7s | %9s %9s %9s\n", "", "", "min", "median", "max", "min", "median",
                "max");
    for (const std::string& screen : order_) {
      const ScreenFigures& f = figures_.at(screen);
      const auto [callMin, callMedian, callMax] = spread(f.drawCalls);
      const auto [bindMin, bindMedian, bindMax] = spread(f.binds);
      std::printf("%-10s %7zu %7d %7d %7d | %9d %9d %9d\n", screen.c_str(), f.drawCalls.size(), callMin,
                  callMedian, callMax, bindMin, bindMedian, bindMax);
    }
    if (!listBatches_) return;
    for (const std::string& screen : order_) {
      std::printf("\n%s, busiest frame, one line a draw call:\n", screen.c_str());
      for (const std::string& batch : figures_.at(screen).busiest) std::printf("  %s\n", batch.c_str());
    }
  }

 private:
  struct Spread {
    int min, median, max;
  };
  static Spread spread(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
  }

  BatchRecorder& renderer_;
  bool listBatches_;
  std::map<std::string, ScreenFigures> figures_;
  std::vector<std::string> order_;
};

GloopScene* runningGame() {
  stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<GloopScene*>(scene->getChildByTag(0)) : nullptr;
}

// Where to let go of a ball so that it comes down on the basket (the forward phase drifts it
// 9 points right while the basket glides on).
float aim(const GloopScene* game) {
  return game->basket->getPositionX() - 9 + 10.0f * static_cast<float>(game->basket->direction);
}

void setUpEngine(int width, int height) {
  bench::prepareEngine(width, height, stage::LogLevel::Warning);
  stage::setRandomSeed(7);
  GloopUser::sharedUser()->coin = 1000;  // the item screen's purchases are part of the walk
}

}  // namespace

int main(int argc, char** argv) {
  int width = 960, height = 640;
  bool listBatches = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
      ++i;
    } else if (std::strcmp(argv[i], "--batches") == 0) {
      listBatches = true;
    } else {
      std::fprintf(stderr, "usage: screen_walk [--frame WxH] [--batches]\n");
      return 2;
    }
  }
  std::string error;
  auto context = stage::OffscreenContext::create(width, height, &error);
  if (!context) {
    std::fprintf(stderr, "no offscreen GLES2 context: %s\n", error.c_str());
    return 1;
  }
  std::printf("screen_walk: %dx%d on %s (EGL %s)\n", width, height, context->rendererName().c_str(),
              context->platformName().c_str());
  BatchRecorder renderer;
  stage::Director* director = stage::Director::getInstance();
  // After the engine's start, which puts the director back as a fresh process has it.
  setUpEngine(width, height);
  director->setRenderer(&renderer);
  Walk walk(renderer, listBatches);

  // Design points of the buttons (512 x 320).
  director->runWithScene(GloopMenu::scene());
  walk.run("menu", 120);
  walk.tap(121, 70);  // options
  walk.run("options", 60);
  walk.tap(121, 70);
  walk.tap(391, 70);  // tutorial, every page
  walk.run("tutorial", 30);
  walk.quitConfirmation("quit/tutor");
  for (int page = 2; page <= 7; ++page) {
    walk.tap(454, 50);
    walk.run("tutorial", 30);
  }
  walk.tap(58, 50);
  walk.run("menu", 30);
  walk.quitConfirmation("quit/menu");
  walk.tap(176, 200);  // timed mode: the item screen
  walk.run("item", 60);
  for (const float y : {240.0f, 190.0f, 140.0f}) {  // three items bought, each with its texts
    walk.tap(50, y);
    walk.run("item", 30);
  }
  walk.tap(260, 240);  // a fourth item is refused with a popup
  walk.run("item", 100);
  walk.quitConfirmation("quit/item");
  walk.tap(454, 54);  // start

  GloopScene* game = runningGame();
  if (game == nullptr) {
    std::fprintf(stderr, "screen_walk: the game did not start\n");
    return 1;
  }
  bool holding = false, pausedOnce = false;
  int frames = 0;
  for (; !game->summaryLayer && frames < kMaxGameFrames; ++frames) {
    if (!pausedOnce && frames == 2400) {
      pausedOnce = true;
      walk.tap(20, GloopScene::floorHeight() + 18);  // the pause button
      walk.run("pause", 60);
      walk.tap(178, 195);  // resume
      continue;
    }
    if (frames == 3000) {
      walk.quitConfirmation("quit/game");  // the game runs on beneath it
      continue;
    }
    if (holding) {
      Walk::touch(&stage::View::handleTouchesEnd, aim(game), 120);
      holding = false;
    } else if (!game->paused) {
      Walk::touch(&stage::View::handleTouchesBegin, aim(game), 120);
      holding = game->heldBall != nullptr;
    }
    walk.step("gameplay");
  }
  if (!game->summaryLayer) {
    std::fprintf(stderr, "screen_walk: the game did not reach its summary in %d frames\n", frames);
    return 1;
  }
  walk.run("summary", 180);
  walk.quitConfirmation("quit/summ");
  walk.print();
  return 0;
}
