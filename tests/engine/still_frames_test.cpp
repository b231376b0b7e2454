// A still screen is not drawn again, and skipping it changes nothing the player sees: the same
// scene run once drawing every frame and once as a still-skipping player runs it (no draw while
// nothing changed, no steps at all while idle until the next timer or a touch) shows the same
// picture at every frame, fires the same timers with the same times at the same frames, and
// ends in the same state.
#include <cmath>
#include <limits>
#include <sstream>

#include "engine_test.h"
#include "stage/actions.h"
#include "stage/label.h"
#include "stage/layer.h"
#include "stage/platform.h"
#include "stage/sprite.h"

namespace stage::testing {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
using Clock = Director::Clock;

Clock::time_point at(double seconds) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// What a frame of the running scene would show: every drawn property of every node.
void describeTree(const Node* node, std::ostringstream& out) {
  out << '(' << node->getPositionX() << ',' << node->getPositionY() << " s" << node->getScaleX() << ','
      << node->getScaleY() << " r" << node->getRotation() << " v" << node->isVisible() << " o"
      << int(node->getOpacity()) << " z" << node->getZOrder() << " '" << node->describeText() << "' "
      << node->describeImage();
  for (const Node* child : node->getChildren()) describeTree(child, out);
  out << ')';
}

std::string picture() {
  std::ostringstream out;
  if (const Scene* scene = Director::getInstance()->getRunningScene()) describeTree(scene, out);
  return out.str();
}

class StillFramesTest : public EngineTest {
 protected:
  // The scene of both runs: a panel that slides in (0.5 s), a summary that fills its lines in
  // one by one (1.0 .. 3.0 s), a 0.3 s blink repeated 4 times after 3.2 s, a per-frame update
  // that is paused (a paused game), and a button that grows under a touch (0.2 s).
  void build() {
    Node* panel = Node::create();
    panel->setPosition(0, 320);
    scene()->addChild(panel);
    panel->runAction(MoveTo::create(0.5f, Vec2(0, 0)));
    const float delays[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    for (int i = 0; i < 5; ++i) {
      Label* line = Label::create("", "missing.ttf", 12);
      panel->addChild(line);
      const std::string key = "line" + std::to_string(i);
      panel->scheduleOnce([this, line, key](float dt) {
        fired(key, dt);
        line->setString(key);
      }, delays[i], key);
    }
    Sprite* badge = Sprite::createWithTexture(makeTexture(8, 8, "badge"));
    panel->addChild(badge);
    badge->schedule([this, badge](float dt) {
      fired("blink", dt);
      badge->setVisible(!badge->isVisible());
    },
                    "blink", 0.3f, 3, 3.2f);
    Node* game = Node::create();
    scene()->addChild(game);
    game->scheduleUpdate();
    game->pauseSchedulerAndActions();
    button_ = Sprite::createWithTexture(makeTexture(8, 8, "button"));
    scene()->addChild(button_);
  }

  void fired(const std::string& key, float dt) {
    std::ostringstream line;
    line << key << " dt=" << dt << " frame=" << frame_;
    firings_.push_back(line.str());
  }

  // A finger on the button at this frame: it grows.
  void touchAt(int frame) {
    if (frame != kTouchFrame) return;
    platform().touch("began", Vec2(10, 10));
    button_->runAction(ScaleTo::create(0.2f, 2.0f));
    platform().touch("ended", Vec2(10, 10));
  }

  static constexpr int kFrames = 360;      // 6 s at 60 fps
  static constexpr int kTouchFrame = 290;  // well after the last timer: the player sleeps then
  Sprite* button_ = nullptr;
  int frame_ = 0;
  std::vector<std::string> firings_;
};

TEST_F(StillFramesTest, ASkippingRunShowsTheSamePictureFiresTheSameTimersAndEndsTheSame) {
  // Every frame drawn, as a phone's GL view or a test steps it.
  build();
  std::vector<std::string> shown;
  for (frame_ = 1; frame_ <= kFrames; ++frame_) {
    touchAt(frame_);
    tick();
    ASSERT_TRUE(director()->wasFrameDrawn());
    shown.push_back(picture());
  }
  const std::vector<std::string> drawingFirings = firings_;
  ASSERT_EQ(drawingFirings.size(), 5u + 4u);

  // Again, as the still-skipping player runs it: frames quantised to 1/60 s of a clock that
  // only the player reads. After a step with nothing to change soon, it sleeps until the frame
  // in which the next timer falls due (or the touch), and its idle time goes to the timers.
  TearDown();
  SetUp();
  firings_.clear();
  build();
  director()->setSkipsStillFrames(true);
  std::string onScreen;
  int drawn = 0, stepped = 0;
  int wakeFrame = 0;  // 0: awake
  for (frame_ = 1; frame_ <= kFrames; ++frame_) {
    const Clock::time_point frameStart = at((frame_ - 1) * double(kFrame));
    const bool touched = frame_ == kTouchFrame;
    if (wakeFrame != 0 && frame_ < wakeFrame && !touched) {
      EXPECT_EQ(onScreen, shown[frame_ - 1]) << "frame " << frame_ << ": asleep on a picture that is out of date";
      continue;
    }
    if (wakeFrame != 0) {
      // The input ends the idle span itself (the view does); a timer's wake is the player's.
      if (!touched) {
        EXPECT_EQ(director()->endIdle(frameStart), frameStart);
      }
      wakeFrame = 0;
    }
    if (touched) {
      // The view ends the span at the real time of the touch; here that is the frame's start.
      if (director()->isIdle()) director()->endIdle(frameStart);
      touchAt(frame_);
    }
    tick();
    ++stepped;
    if (director()->wasFrameDrawn()) {
      onScreen = picture();
      ++drawn;
    }
    EXPECT_EQ(onScreen, shown[frame_ - 1]) << "frame " << frame_ << ": the screen is stale";
    const double still = director()->secondsUntilChange();
    if (still > 0) {
      director()->beginIdle(at(frame_ * double(kFrame)));
      wakeFrame = still == kNever ? kFrames + 1 : frame_ + int(std::ceil(still / kFrame - 1e-6));
    }
  }
  EXPECT_EQ(firings_, drawingFirings);
  EXPECT_EQ(picture(), shown.back());
  // Drawn: the slide, each line, each blink, the touch and the growth; the rest is still.
  EXPECT_LT(drawn, 80) << "frames drawn of " << kFrames;
  EXPECT_LT(stepped, 100) << "frames stepped of " << kFrames;
}

TEST_F(StillFramesTest, EveryChangeOfWhatIsDrawnAsksForAFrameAndTheSameValueDoesNot) {
  Sprite* sprite = Sprite::createWithTexture(makeTexture(8, 8, "a"));
  Label* label = Label::create("1", "missing.ttf", 12);
  Node* parent = Node::create();
  scene()->addChild(parent);
  parent->addChild(sprite);
  parent->addChild(label);
  const RefPtr<SpriteFrame> other(makeFrame(makeTexture(8, 8, "b"), 0, 0, 8, 8, "b"));
  const RefPtr<Node> extra(Node::create());
  director()->setSkipsStillFrames(true);
  tick();
  ASSERT_TRUE(director()->wasFrameDrawn()) << "a new child is drawn";
  tick();
  ASSERT_FALSE(director()->wasFrameDrawn()) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"position", [&] { sprite->setPosition(3, 4); }},
      {"x", [&] { sprite->setPositionX(5); }},
      {"anchor", [&] { sprite->setAnchorPoint(Vec2(0, 0)); }},
      {"scale", [&] { sprite->setScale(2); }},
      {"scale x", [&] { sprite->setScaleX(3); }},
      {"scale y", [&] { sprite->setScaleY(3); }},
      {"rotation", [&] { sprite->setRotation(90); }},
      {"hidden", [&] { sprite->setVisible(false); }},
      {"shown", [&] { sprite->setVisible(true); }},
      {"opacity", [&] { sprite->setOpacity(100); }},
      {"colour", [&] { sprite->setColor(Color3B{255, 0, 0}); }},
      {"z", [&] { sprite->setZOrder(5); }},
      {"frame", [&] { sprite->setSpriteFrame(other.get()); }},
      {"flip", [&] { sprite->setFlipX(true); }},
      {"content size", [&] { parent->setContentSize(Size(4, 4)); }},
      {"text of the same size", [&] { label->setString("2"); }},
      {"child added", [&] { parent->addChild(extra.get()); }},
      {"child removed", [&] { parent->removeChild(extra.get(), true); }},
      {"touch",
       [&] {
         platform().touch("began", Vec2(1, 1));
         platform().touch("ended", Vec2(1, 1));
       }},
      {"back key", [&] { view()->handleBackKey(); }},
      {"view resized", [&] { view()->setFrameSize(1024, 640); }},
      {"scene replaced", [&] { director()->replaceScene(Scene::create()); }},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(director()->secondsUntilChange(), 0) << change.what;
    tick();
    EXPECT_TRUE(director()->wasFrameDrawn()) << change.what;
    tick();
    EXPECT_FALSE(director()->wasFrameDrawn()) << change.what << ": drawn once";
  }
  // Values a node already has ask for nothing (the HUD sets its numbers every frame).
  Sprite* still = Sprite::createWithTexture(makeTexture(8, 8, "c"));
  scene()->addChild(still);
  still->setPosition(7, 7);
  still->setScale(2);
  tick();
  still->setPosition(7, 7);
  still->setScale(2);
  still->setVisible(true);
  still->setOpacity(255);
  still->setRotation(0);
  tick();
  EXPECT_FALSE(director()->wasFrameDrawn());
  EXPECT_EQ(director()->secondsUntilChange(), kNever);
}

TEST_F(StillFramesTest, WhatRunsKeepsTheNextFrameDueAndTimersTellWhenTheyAre) {
  director()->setSkipsStillFrames(true);
  tick();
  EXPECT_EQ(director()->secondsUntilChange(), kNever) << "an empty scene waits for input";

  Node* node = Node::create();
  scene()->addChild(node);
  node->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
  tick();
  EXPECT_EQ(director()->secondsUntilChange(), 0) << "a running action";
  tick(10);
  EXPECT_EQ(director()->secondsUntilChange(), kNever) << "the action ended";

  node->scheduleUpdate();
  EXPECT_EQ(director()->secondsUntilChange(), 0) << "a per-frame update";
  node->pauseSchedulerAndActions();
  EXPECT_EQ(director()->secondsUntilChange(), kNever) << "a paused per-frame update";
  node->resumeSchedulerAndActions();
  node->unscheduleUpdate();

  node->schedule([](float) {}, "every frame");
  EXPECT_EQ(director()->secondsUntilChange(), 0) << "a per-frame timer";
  node->unschedule("every frame");

  node->schedule([](float) {}, "tick", 0.5f, kRepeatForever, 2.0f);
  EXPECT_NEAR(director()->secondsUntilChange(), 2.0, 1e-9) << "a delay";
  tick(30);
  EXPECT_NEAR(director()->secondsUntilChange(), 1.5, 1e-4);
  director()->getScheduler()->setTimeScale(0.5f);
  EXPECT_NEAR(director()->secondsUntilChange(), 3.0, 1e-3) << "slow motion: the timer is further off";
  director()->getScheduler()->setTimeScale(0);
  EXPECT_EQ(director()->secondsUntilChange(), kNever) << "frozen time";
  director()->getScheduler()->setTimeScale(1);

  director()->replaceScene(Scene::create());
  EXPECT_EQ(director()->secondsUntilChange(), 0) << "a scene change waits";
  director()->stopAnimation();
  EXPECT_EQ(director()->secondsUntilChange(), kNever) << "stopped";
  director()->startAnimation();
}

TEST_F(StillFramesTest, AnIdleSpanReachesTheTimersWholeAndNotTheUpdates) {
  int updates = 0;
  std::vector<float> ticks;
  Node* node = Node::create();
  scene()->addChild(node);
  node->schedule([&](float dt) { ticks.push_back(dt); }, "tick", 0.25f);
  tick();
  director()->beginIdle(at(10.0));
  EXPECT_TRUE(director()->isIdle());
  EXPECT_EQ(director()->endIdle(at(11.1)), at(11.1));
  EXPECT_FALSE(director()->isIdle());
  ASSERT_EQ(ticks.size(), 4u) << "1.1 s of 0.25 s intervals";
  for (float dt : ticks) EXPECT_FLOAT_EQ(dt, 0.25f);
  EXPECT_EQ(director()->endIdle(at(20.0)), at(11.1)) << "ended once";
  EXPECT_EQ(ticks.size(), 4u);
  EXPECT_NEAR(director()->secondsUntilChange(), 0.25 - (0.1 + kFrame), 1e-4) << "the span's rest carried over";

  // A per-frame update scheduled while idle (from outside input) does not take the span.
  director()->beginIdle(at(20.0));
  struct Counter : Node {
    int* count;
    void update(float dt) override {
      *count += 1;
      EXPECT_LT(dt, 1.0f);
    }
  };
  auto* counter = make<Counter>();
  counter->count = &updates;
  scene()->addChild(counter);
  counter->scheduleUpdate();
  director()->endIdle(at(25.0));
  EXPECT_EQ(updates, 0);
  tick();
  EXPECT_EQ(updates, 1);
}

// The real-time clock of the desktop player and the phone: a 2 s sleep until a timer is not
// clamped to one 0.1 s frame, and input during a sleep ends it before the handlers run.
TEST_F(StillFramesTest, TheFrameClockHandsASleepToTheTimersAndInputEndsIt) {
  std::vector<float> fired;
  Node* node = Node::create();
  scene()->addChild(node);
  node->scheduleOnce([&](float dt) { fired.push_back(dt); }, 2.0f, "late");
  FrameClock clock;
  clock.tick(at(100.0));
  director()->mainLoop(clock.tick(at(100.0 + kFrame)));
  clock.sleep();
  EXPECT_TRUE(director()->isIdle());
  const float dt = clock.tick(at(100.0 + kFrame + 2.0));
  EXPECT_EQ(fired.size(), 1u) << "the timer is due on waking, not 19 frames later";
  EXPECT_FLOAT_EQ(dt, 0) << "the frame after the wake counts from it";
  director()->mainLoop(dt);

  // A touch after a 3 s sleep: the action it starts begins from zero, not 3 s into itself.
  struct Button : Layer {
    void onTouchesBegan(const std::vector<Touch*>&, Event*) override {
      runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    }
  };
  auto* button = make<Button>();
  button->setTouchEnabled(true);
  scene()->addChild(button);
  director()->mainLoop(clock.tick(at(103.0)));
  clock.sleep();
  const Clock::time_point touchTime = Clock::now();
  platform().touch("began", Vec2(10, 10));
  EXPECT_FALSE(director()->isIdle()) << "the touch ended the sleep";
  const float afterTouch = clock.tick(touchTime + std::chrono::milliseconds(16));
  EXPECT_NEAR(afterTouch, 0.016f, 0.002f);
  director()->mainLoop(afterTouch);
  EXPECT_LT(button->getPositionX(), 5.0f) << "the action took the sleep as its first step";

  // Without a sleep a stall is clamped as before.
  EXPECT_FLOAT_EQ(clock.tick(touchTime + std::chrono::seconds(5)), kMaxFrameSeconds);
}

}  // namespace
}  // namespace stage::testing
