/*
 * Drives the engine frame by frame with tick() and checks which timers and per-frame updates run,
 * how often and with what dt. The tests hang nodes under the fixture's scene, schedule lambdas or
 * an Updater on them, and compare counters after a known number of frames. The expected counts
 * rest on a default frame of 1/60 s, on updates running before the timers of the same frame, and
 * on new timers waiting for the next frame.
 */
#include "stage/scheduler.h"
#include "stage/actions.h"
#include "stage/node.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

using SchedulerTest = EngineTest;

// Counts its per-frame updates and can remove itself.
class Updater : public Node {
 public:
  void update(float dt) override {
    ++updates;
    total += dt;
    if (removeSelfAt == updates) removeFromParent();
  }
  int updates = 0;
  double total = 0;
  // Updates count from 1, so -1 never matches and the node does not remove itself.
  int removeSelfAt = -1;
};

Updater* makeUpdater() {
  auto* u = new Updater();
  u->autorelease();
  return u;
}

TEST_F(SchedulerTest, IntervalTimerKeepsItsRhythmAcrossFrames) {
  Node* node = Node::create();
  scene()->addChild(node);
  std::vector<int> firedAt;
  int frame = 0;
  node->schedule(
      [&](float dt) {
        // The callback gets its interval as dt, not the 0.1 s of a frame nor the 0.3 s that passed
        // before the first call.
        EXPECT_FLOAT_EQ(dt, 0.25f);
        firedAt.push_back(frame);
      },
      "beat", 0.25f);
  for (frame = 1; frame <= 10; ++frame) tick(1, 0.1f);
  // 0.3, 0.5, 0.8, 1.0 s: the rest of each frame carries into the next interval.
  EXPECT_EQ(firedAt, (std::vector<int>{3, 5, 8, 10}));
}

TEST_F(SchedulerTest, RepeatDelayAndOnceCountCallsExactly) {
  Node* node = Node::create();
  scene()->addChild(node);
  int repeated = 0, once = 0;
  // A repeat of 2 means two calls after the first, three in all, and the delay replaces the first
  // interval instead of adding to it.
  node->schedule([&](float) { ++repeated; }, "r", 0.1f, 2, 0.5f);  // at 0.5, 0.6, 0.7 s
  node->scheduleOnce([&](float) { ++once; }, 1.0f, "o");
  tick(29);
  EXPECT_EQ(repeated, 0);
  tick(1);
  EXPECT_EQ(repeated, 1);
  tick(30);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(node->isScheduled("r"));
  EXPECT_FALSE(node->isScheduled("o"));
  tick(60);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndRescheduleThemselves) {
  Node* node = Node::create();
  scene()->addChild(node);
  int first = 0, second = 0, added = 0;
  node->schedule(
      [&](float) {
        ++first;
        // Replace this very timer and add another from inside its own callback.
        node->schedule([&](float) { ++second; }, "self");
        node->schedule(
            [&](float) {
              ++added;
              node->unschedule("other");
            },
            "other");
      },
      "self");
  tick();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "a timer scheduled during a frame waits for the next";
  EXPECT_EQ(added, 0);
  tick(3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(added, 1);
}

TEST_F(SchedulerTest, UpdatesStopForNodesRemovedDuringTheFrame) {
  Updater* a = makeUpdater();
  Updater* b = makeUpdater();
  Updater* c = makeUpdater();
  for (Updater* u : {a, b, c}) {
    scene()->addChild(u);
    u->scheduleUpdate();
  }
  // Removal drops the parent's reference, so these keep both nodes alive for the checks after the
  // ticks.
  RefPtr<Updater> keepA(a), keepB(b);
  a->removeSelfAt = 2;
  c->schedule([&](float) { b->removeFromParent(); }, "drop-b", 0, 0, 0.05f);
  tick(5);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(b->updates, 3) << "removed by a timer of frame 3, after the updates of that frame";
  EXPECT_EQ(c->updates, 5);
  EXPECT_EQ(scene()->getChildrenCount(), 1u);
}

TEST_F(SchedulerTest, OffStageNodesDoNotUpdateAndTimeScaleStretchesDt) {
  Updater* u = makeUpdater();
  RefPtr<Updater> keep(u);
  u->scheduleUpdate();
  tick(3);
  EXPECT_EQ(u->updates, 0) << "not running yet";
  scene()->addChild(u);
  director()->getScheduler()->setTimeScale(0.5f);
  tick(4);
  EXPECT_EQ(u->updates, 4);
  EXPECT_NEAR(u->total, 4 * kFrame * 0.5, 1e-6);
  u->runAction(MoveBy::create(1, Vec2(60, 0)));
  // Sixty frames at half speed give the action 0.5 s of its 1 s, so it covers 30 of the 60 points.
  tick(60);
  EXPECT_NEAR(u->getPositionX(), 30, 1e-3) << "actions run in slow motion too";
}

}  // namespace
}  // namespace stage::testing
