// A whole timed game, headless: 1.5 s of ready signal, 90 s of play with a throw aimed at the
// basket whenever a ball rests, and the 1.5 s end delay until the summary slides in (about
// 5,600 frames of 1/60 s), drawn by the null renderer. Goal: the whole game in under 50 ms on
// one core. Also counts heap allocations while play runs: on average per frame (events such as
// nets, flashes and bursts make nodes and actions) and in the quietest frame (what every frame
// costs).
#include <benchmark/benchmark.h>

#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopScene.h"
#include "stage/director.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/view.h"

#include "allocation_counter.h"
#include "bench_engine.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kMaxFrames = 7000;

void finger(void (stage::View::*phase)(std::size_t, const int*, const float*, const float*), stage::Vec2 at) {
  stage::View* view = stage::Director::getInstance()->getView();
  const stage::Vec2 pixel = view->designToPixels(at);
  const int id = 1;
  (view->*phase)(1, &id, &pixel.x, &pixel.y);
}

// The x to release a ball at so that it comes down on the basket: the forward phase drifts it
// 9 points right, and the basket glides on for about a second meanwhile.
float aim(const GloopScene* scene) {
  const GloopBasket* basket = scene->basket;
  return basket->getPositionX() - 9 + 10.0f * static_cast<float>(basket->direction);
}

struct GameResult {
  int frames = 0;
  int playFrames = 0;
  long playAllocations = 0;
  long fewestAllocations = -1;  // the quietest play frame: the path every frame takes
  int nets = 0;
  int score = 0;
};

// Plays one timed game from construction until the summary is shown.
GameResult playOneGame(benchmark::State& state) {
  state.PauseTiming();
  stage::setRandomSeed(7);
  stage::Director* director = stage::Director::getInstance();
  stage::Scene* next = GloopScene::sceneWithGameMode(kGameModeTimed);
  if (director->getRunningScene() == nullptr) {
    director->runWithScene(next);
  } else {
    director->replaceScene(next);
  }
  director->mainLoop(kFrame);
  auto* scene = dynamic_cast<GloopScene*>(director->getRunningScene()->getChildByTag(0));
  state.ResumeTiming();

  GameResult result;
  bool holding = false;
  while (!scene->summaryLayer && result.frames < kMaxFrames) {
    if (holding) {
      finger(&stage::View::handleTouchesEnd, stage::Vec2(aim(scene), 120));
      holding = false;
    } else if (!scene->paused) {
      finger(&stage::View::handleTouchesBegin, stage::Vec2(aim(scene), 120));
      holding = scene->heldBall != nullptr;
    }
    const bool playing = !scene->paused && scene->endDelay == 0;
    const long before = bench::allocations();
    director->mainLoop(kFrame);
    if (playing) {
      ++result.playFrames;
      const long made = bench::allocations() - before;
      result.playAllocations += made;
      if (result.fewestAllocations < 0 || made < result.fewestAllocations) result.fewestAllocations = made;
    }
    ++result.frames;
  }
  result.nets = scene->popCount;
  result.score = scene->score;
  return result;
}

void BM_WholeTimedGame(benchmark::State& state) {
  bench::setUpEngine();
  GameResult last;
  for (auto _ : state) last = playOneGame(state);
  state.counters["frames"] = last.frames;
  state.counters["nets"] = last.nets;
  state.counters["score"] = last.score;
  state.counters["allocs_per_play_frame"] =
      last.playFrames > 0 ? static_cast<double>(last.playAllocations) / last.playFrames : 0;
  state.counters["allocs_quietest_frame"] = static_cast<double>(last.fewestAllocations);
  if (last.frames >= kMaxFrames) state.SkipWithError("the game did not reach its summary");
}

BENCHMARK(BM_WholeTimedGame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
