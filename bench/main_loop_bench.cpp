// One main-loop step of the director over a scene of 200 sprites that all run actions (moves,
// jumps, rotations, frame animations), headless with the null renderer. Goal: under 20 us per
// frame on one core. Also reports heap allocations per frame, which should be zero.
#include <benchmark/benchmark.h>

#include <string>

#include "stage/actions.h"
#include "stage/director.h"
#include "stage/headless/headless.h"
#include "stage/image.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame.h"
#include "stage/texture.h"
#include "stage/view.h"

#include "allocation_counter.h"

namespace {

using namespace stage;

// Measures the director's main loop over a fixed scene in which every sprite repeats an action
// forever. The benchmark starts a headless platform, fills the running scene with buildScene, runs
// it until its buffers have settled, and only then times bare mainLoop calls. Textures are plain
// filled images made in memory, so no picture files are read. The allocation counter is sampled
// around the timed loop, which makes the warm-up before it part of the measurement's correctness.
Texture* makeTexture(int w, int h, const std::string& name) {
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h * 4, 200);
  return Texture::createWithImage(std::move(image), name, 1);
}

// 200 sprites: 120 loose balls on one texture, 80 digits in a batch node of another.
void buildScene(Scene* scene) {
  Texture* balls = makeTexture(256, 64, "balls.png");
  Texture* digits = makeTexture(160, 16, "digits.png");
  // Four 64-pixel cells fill the 256-pixel texture exactly, the last starting at 192. All share
  // one texture, so animating a ball never changes the texture it draws from.
  std::vector<SpriteFrame*> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back(SpriteFrame::create(balls, Rect(64.0f * i, 0, 64, 64), false, Vec2(), Size(64, 64),
                                         "b" + std::to_string(i)));
  }
  for (int i = 0; i < 120; ++i) {
    Sprite* ball = Sprite::createWithSpriteFrame(frames[0]);
    // Sixteen columns, with integer division giving the row: ball 37 is in column 5, row 2, at
    // (160, 80). Its z order is 37 % 3 = 1, so neighbours fall into different layers.
    ball->setPosition(static_cast<float>(i % 16) * 32, static_cast<float>(i / 16) * 40);
    scene->addChild(ball, i % 3);
    // Thirty balls get each kind of action. Every cycle ends where it began (15 - 30 + 15 degrees,
    // 30 points out and back), so the scene does not drift however many frames are run. The
    // longest cycle is 1 s.
    switch (i % 4) {
      case 0:
        ball->runAction(RepeatForever::create(
            Sequence::create({JumpBy::create(0.8f, Vec2(), 20, 1), DelayTime::create(0.2f)})));
        break;
      case 1:
        ball->runAction(RepeatForever::create(Sequence::create(
            {RotateBy::create(0.3f, 15), RotateBy::create(0.3f, -30), RotateBy::create(0.3f, 15)})));
        break;
      case 2:
        ball->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f))));
        break;
      default:
        ball->runAction(RepeatForever::create(Sequence::create(
            {Spawn::create({MoveBy::create(0.5f, Vec2(30, 0)), ScaleTo::create(0.5f, 1.2f)}),
             Spawn::create({MoveBy::create(0.5f, Vec2(-30, 0)), ScaleTo::create(0.5f, 1.0f)})})));
        break;
    }
  }
  // The capacity equals the number of digits added below. Z order 10 puts the batch above the
  // balls, which use 0 to 2.
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(digits, 80);
  scene->addChild(batch, 10);
  for (int i = 0; i < 80; ++i) {
    // The ten 16-pixel cells repeat: digit 37 takes cell 7, at x = 112. Each sprite gets a frame
    // object of its own, but all of them refer to the batch's texture.
    Sprite* digit = Sprite::createWithSpriteFrame(
        SpriteFrame::create(digits, Rect(16.0f * (i % 10), 0, 16, 16), false, Vec2(), Size(16, 16), "d"));
    digit->setPosition(static_cast<float>(i) * 6, 300);
    batch->addChild(digit);
    digit->runAction(RepeatForever::create(Sequence::create(
        {ScaleTo::create(0.05f, 1.5f), ScaleTo::create(0.05f, 1.0f), DelayTime::create(0.8f)})));
  }
}

void BM_MainLoopStep200Sprites(benchmark::State& state) {
  HeadlessPlatform platform(1024, 640);
  platform.surfaceReady();
  platform.view()->setDesignResolutionSize(512, 320, ResolutionPolicy::ShowAll);
  platform.tick(1.0f / 60);
  // Sprites are added to the scene already running, so the platform has to be set up and ticked
  // before this.
  buildScene(Director::getInstance()->getRunningScene());
  platform.tick(1.0f / 60, 120);  // warm up: every buffer at its steady size
  Director* director = Director::getInstance();
  // Read after the warm-up, so that building the scene and first-time buffer growth are not
  // charged to the timed frames.
  const long before = bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    // Calls the director directly rather than through platform.tick, which keeps the platform's
    // own work out of the timing.
    director->mainLoop(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
  // Quads and actions are read once after the loop and describe the final state, unlike the
  // allocation figure, which is an average over all timed frames.
  state.counters["quads"] = director->getRenderer()->lastFrameStats().quads;
  state.counters["actions"] = static_cast<double>(director->getActionManager()->totalActions());
}
BENCHMARK(BM_MainLoopStep200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
