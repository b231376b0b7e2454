/*
 * Runs timed and instant actions on nodes of the fixture's running scene and checks the result
 * after a counted number of steps. A test hands an action to runAction and then advances time with
 * tick, so durations turn into frame counts: at 1/60 s a frame, 0.3 s is 18 frames and 1.5 s is
 * 90. Several tests also look at the frame before a boundary, which catches an action that ends
 * too early. AnimateTest adds sprite frames for the animation tests.
 */
#include <cmath>

#include "stage/actions.h"
#include "stage/layer.h"
#include "stage/sprite.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

using ActionTest = EngineTest;

// The popup board's chain: slide in, wiggle, hold, then call back with the node.
Sequence* popupChain(std::function<void(Node*)> done) {
  // The parts last 0.3 + 6 x 0.06 + 0.84 = 1.5 s, which is 90 frames. The turns add up to zero (3
  // - 6 + 6 - 6 + 6 - 3), so the board is upright again before the hold begins.
  return Sequence::create({MoveTo::create(0.3f, Vec2(256, 160)),
                           Sequence::create({RotateBy::create(0.06f, 3), RotateBy::create(0.06f, -6),
                                             RotateBy::create(0.06f, 6), RotateBy::create(0.06f, -6),
                                             RotateBy::create(0.06f, 6), RotateBy::create(0.06f, -3)}),
                           DelayTime::create(0.84f), CallFuncN::create(std::move(done))});
}

TEST_F(ActionTest, PopupChainCallsBackInTheFrameInWhich1point5SecondsAreReached) {
  Node* board = Node::create();
  board->setPosition(256, 400);
  scene()->addChild(board, 999);
  int calledAt = -1;
  Node* calledWith = nullptr;
  int frame = 0;
  board->runAction(popupChain([&](Node* n) {
    calledAt = frame;
    calledWith = n;
  }));
  for (frame = 1; frame <= 100 && calledAt < 0; ++frame) {
    tick();
    if (frame == 18) {
      EXPECT_EQ(board->getPosition(), Vec2(256, 160)) << "the slide lasts 0.3 s";
    }
    if (frame == 19) {
      EXPECT_NEAR(board->getRotation(), 3 * (1.0 / 60) / 0.06, 1e-3) << "the wiggle starts at once";
    }
  }
  EXPECT_EQ(calledAt, 90);
  EXPECT_EQ(calledWith, board);
  EXPECT_NEAR(board->getRotation(), 0, 1e-4) << "the wiggle ends upright";
  EXPECT_EQ(board->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SelfRemovingPopupIsGoneAfter1point5Seconds) {
  Node* board = Node::create();
  scene()->addChild(board, 999);
  // The callback removes the node while the sequence that called it is still being stepped, so the
  // stepping has to survive losing its target.
  board->runAction(popupChain([](Node* n) { n->removeFromParent(); }));
  tick(89);
  EXPECT_EQ(scene()->getChildrenCount(), 1u);
  tick();
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  tick(5);  // nothing of the board runs any more
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextAction) {
  Node* node = Node::create();
  scene()->addChild(node);
  node->runAction(
      Sequence::create({MoveBy::create(0.25f, Vec2(100, 0)), MoveBy::create(0.25f, Vec2(0, 100))}));
  // Steps of 0.2 s do not divide 0.25 s evenly. The second step spends 0.05 s on finishing the
  // first move and hands the other 0.15 s to the second one: 0.15 / 0.25 x 100 = 60.
  tick(2, 0.2f);  // 0.4 s: the first move done, 0.15 s into the second
  EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
  EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
  tick(1, 0.2f);
  EXPECT_EQ(node->getPosition(), Vec2(100, 100));
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantActionsInASequenceRunInTheFrameTheirTimeIsReached) {
  Node* node = Node::create();
  scene()->addChild(node);
  std::vector<int> calls;
  int frame = 0;
  node->runAction(
      Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { calls.push_back(frame); }),
                        DelayTime::create(0), CallFunc::create([&] { calls.push_back(frame); })}));
  // 0.5 s is reached at frame 30. The pause of zero length takes no frame of its own, so both
  // callbacks record 30, and the ten frames that follow show that neither is called again.
  for (frame = 1; frame <= 40; ++frame) tick();
  EXPECT_EQ(calls, (std::vector<int>{30, 30}));
}

TEST_F(ActionTest, JumpOf0point8SecondsReturnsExactlyToItsStart) {
  Node* ball = Node::create();
  ball->setPosition(123.25f, 77.5f);
  scene()->addChild(ball);
  ball->runAction(JumpBy::create(0.8f, Vec2(), 20, 1));
  float highest = 0;
  // 0.8 s is 48 frames, so 47 steps leave the ball in the air and the 48th lands it. The top of 20
  // comes halfway, at frame 24.
  for (int i = 0; i < 47; ++i) {
    tick();
    EXPECT_EQ(ball->getPositionX(), 123.25f);
    EXPECT_GT(ball->getPositionY(), 77.5f) << "in the air at frame " << i + 1;
    highest = std::max(highest, ball->getPositionY() - 77.5f);
  }
  EXPECT_NEAR(highest, 20, 0.1f);
  tick();
  EXPECT_EQ(ball->getPosition(), Vec2(123.25f, 77.5f));
  EXPECT_EQ(ball->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, JumpCycleWithAZeroPauseStartsTheNextJumpInTheLandingFrame) {
  Node* ball = Node::create();
  ball->setPosition(50, 50);
  scene()->addChild(ball);
  std::vector<int> starts;
  int frame = 0;
  // The function calls itself through the reference it captures, so it must stay alive while the
  // loop below ticks.
  std::function<void()> jump = [&] {
    starts.push_back(frame);
    ball->runAction(Sequence::create(
        {JumpBy::create(0.8f, Vec2(), 20, 1), DelayTime::create(0), CallFunc::create([&] { jump(); })}));
  };
  jump();
  for (frame = 1; frame <= 96; ++frame) tick();
  // A jump takes 48 frames, and the callback starts the next one in the landing frame. At frame 96
  // the third jump has begun but has not moved the ball, so it still sits on its start.
  EXPECT_EQ(starts, (std::vector<int>{0, 48, 96}));
  EXPECT_EQ(ball->getPosition(), Vec2(50, 50));
}

TEST_F(ActionTest, RepeatForeverRockingStaysInPhaseOverManyCycles) {
  Node* badge = Node::create();
  scene()->addChild(badge);
  badge->runAction(RepeatForever::create(Sequence::create(
      {RotateBy::create(0.3f, 15), RotateBy::create(0.3f, -30), RotateBy::create(0.3f, 15)})));
  // One cycle is 0.9 s, or 54 frames: 15 degrees after 18, -15 after 36 and 0 after 54.
  tick(18);
  EXPECT_NEAR(badge->getRotation(), 15, 1e-3);
  tick(18);
  EXPECT_NEAR(badge->getRotation(), -15, 1e-3);
  // The first 18 frames close the opening cycle. The looser tolerance leaves room for rounding
  // over 1080 more frames, but not for a frame lost in each cycle.
  tick(18 + 54 * 20);  // twenty more cycles
  EXPECT_NEAR(badge->getRotation(), 0, 1e-2);
  EXPECT_EQ(badge->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestPart) {
  Node* node = Node::create();
  scene()->addChild(node);
  bool done = false;
  node->runAction(
      Sequence::create({Spawn::create({ScaleTo::create(0.1f, 1.5f), MoveBy::create(0.5f, Vec2(50, 0))}),
                        CallFunc::create([&] { done = true; })}));
  tick(6);
  EXPECT_EQ(node->getScale(), 1.5f);
  EXPECT_FALSE(done);
  tick(24);
  EXPECT_TRUE(done);
  EXPECT_EQ(node->getPosition(), Vec2(50, 0));
}

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
  Node* node = Node::create();
  scene()->addChild(node);
  int calls = 0;
  node->runAction(Repeat::create(
      Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })}), 3));
  // A round is 6 frames, so the callback runs at frames 6, 12 and 18, and 17 steps see two of
  // them.
  tick(17);
  EXPECT_EQ(calls, 2);
  tick(1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(node->getPosition(), Vec2(30, 0));
  tick(10);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// Every leaf action ends exactly on its target value.
struct EndCase {
  const char* name;
  std::function<Action*()> make;
  std::function<bool(const Node&)> check;
};

TEST_F(ActionTest, LeafActionsEndExactlyOnTheirTarget) {
  // The expected values follow from the state the loop gives each node: position (10, 10), scale
  // 2, rotation 90. MoveBy (10, 20) therefore ends at (20, 30) and ScaleBy 0.8 at 1.6. RotateTo
  // takes the short way round: from 90 to 350 is +260 or -100, so it ends at -10 and not at 350.
  const std::vector<EndCase> cases = {
      {"MoveTo", [] { return MoveTo::create(0.35f, Vec2(7.5f, -3)); },
       [](const Node& n) { return n.getPosition() == Vec2(7.5f, -3); }},
      {"MoveBy", [] { return MoveBy::create(0.35f, Vec2(10, 20)); },
       [](const Node& n) { return n.getPosition() == Vec2(20, 30); }},
      {"JumpTo", [] { return JumpTo::create(0.35f, Vec2(40, 40), 30, 2); },
       [](const Node& n) { return n.getPosition() == Vec2(40, 40); }},
      {"ScaleTo", [] { return ScaleTo::create(0.35f, 0.25f, 3); },
       [](const Node& n) { return n.getScaleX() == 0.25f && n.getScaleY() == 3; }},
      {"ScaleBy", [] { return ScaleBy::create(0.35f, 0.8f); },
       [](const Node& n) { return std::fabs(n.getScaleX() - 1.6f) < 1e-6f; }},
      {"RotateBy", [] { return RotateBy::create(0.35f, -45); },
       [](const Node& n) { return n.getRotation() == 45; }},
      {"RotateTo", [] { return RotateTo::create(0.35f, 350); },
       [](const Node& n) { return std::fabs(n.getRotation() + 10) < 1e-4f; }},
      {"FadeOut", [] { return FadeOut::create(0.35f); }, [](const Node& n) { return n.getOpacity() == 0; }},
      {"FadeIn", [] { return FadeIn::create(0.35f); }, [](const Node& n) { return n.getOpacity() == 255; }},
      {"EaseIn", [] { return EaseIn::create(MoveBy::create(0.35f, Vec2(5, 5)), 2); },
       [](const Node& n) { return n.getPosition() == Vec2(15, 15); }},
      {"Hide", [] { return Hide::create(); }, [](const Node& n) { return !n.isVisible(); }},
  };
  for (const EndCase& c : cases) {
    Node* node = Node::create();
    node->setPosition(10, 10);
    node->setScale(2);
    node->setRotation(90);
    scene()->addChild(node);
    node->runAction(c.make());
    tick(21);  // 0.35 s
    EXPECT_TRUE(c.check(*node)) << c.name;
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << c.name;
  }
}

TEST_F(ActionTest, ARunningActionCannotRunOnASecondNodeButItsCloneCan) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene()->addChild(a);
  scene()->addChild(b);
  Action* move = MoveBy::create(0.1f, Vec2(10, 0));
  a->runAction(move);
  {
    // The guard lives until the end of this block, so the assertion is expected from the second
    // runAction and not from the clone's.
    const auto refused = expectAssert("already running");
    b->runAction(move);
  }
  b->runAction(move->clone());
  tick(6);
  EXPECT_EQ(a->getPosition(), Vec2(10, 0));
  EXPECT_EQ(b->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, StoppedActionStopsWhereItIsAndByTagFindsIt) {
  Node* node = Node::create();
  scene()->addChild(node);
  Action* move = MoveBy::create(1, Vec2(60, 0));
  move->setTag(5);
  node->runAction(move);
  tick(30);
  EXPECT_EQ(node->getActionByTag(5), move);
  node->stopActionByTag(5);
  EXPECT_EQ(node->getActionByTag(5), nullptr);
  const Vec2 stoppedAt = node->getPosition();
  EXPECT_NEAR(stoppedAt.x, 30, 1e-3);
  tick(30);
  EXPECT_EQ(node->getPosition(), stoppedAt);
}

// Frame animations need a sprite and frames.
class AnimateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The texture is cut into four cells of 16 pixels, at x = 0, 16, 32 and 48; the tests tell the
    // frames apart by pointer.
    Texture* texture = makeTexture(64, 16, "anim.png");
    for (int i = 0; i < 4; ++i)
      frames_.push_back(makeFrame(texture, 16.0f * i, 0, 16, 16, "f" + std::to_string(i)));
  }
  // makeFrame returns autoreleased frames and a tick drains the pool, so the fixture holds its own
  // references.
  std::vector<RefPtr<SpriteFrame>> frames_;
};

TEST_F(AnimateTest, AnimationEndsOnItsLastFrameOrRestoresTheOriginal) {
  for (bool restore : {false, true}) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frames_[0].get());
    scene()->addChild(sprite);
    Animation* animation = Animation::create({frames_[1].get(), frames_[2].get()}, 0.2f);
    animation->setRestoreOriginalFrame(restore);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    sprite->runAction(animate);
    // The checks fall at ticks 1, 13 and 24. Frame 0 is not part of the animation, so seeing it at
    // the end means that the original was restored.
    tick();
    EXPECT_EQ(sprite->getDisplayFrame(), frames_[1].get());
    tick(12);  // 0.2166 s
    EXPECT_EQ(sprite->getDisplayFrame(), frames_[2].get());
    tick(11);  // 0.4 s
    EXPECT_EQ(sprite->getDisplayFrame(), restore ? frames_[0].get() : frames_[2].get())
        << "restore " << restore;
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
  }
}

TEST_F(AnimateTest, StoppingARestoringAnimationPutsTheOriginalFrameBack) {
  Sprite* sprite = Sprite::createWithSpriteFrame(frames_[0].get());
  scene()->addChild(sprite);
  Animation* animation = Animation::create({frames_[1].get(), frames_[2].get(), frames_[3].get()}, 0.1f);
  animation->setRestoreOriginalFrame(true);
  sprite->runAction(RepeatForever::create(Animate::create(animation)));
  tick(10);
  EXPECT_NE(sprite->getDisplayFrame(), frames_[0].get());
  sprite->stopAllActions();
  EXPECT_EQ(sprite->getDisplayFrame(), frames_[0].get());
}

TEST_F(AnimateTest, RepeatedAnimationInASpawnCyclesThroughItsFrames) {
  Sprite* sprite = Sprite::createWithSpriteFrame(frames_[0].get());
  scene()->addChild(sprite);
  Animation* animation = Animation::create({frames_[1].get(), frames_[2].get(), frames_[3].get()}, 0.1f);
  sprite->runAction(
      Spawn::create({MoveBy::create(1.0f, Vec2(0, 60)), Repeat::create(Animate::create(animation), 3)}));
  // Three frames of 0.1 s make a round of 0.3 s, and three rounds end at 0.9 s, before the move's
  // 1.0 s.
  tick(19);  // 0.3166 s: second round, first frame
  EXPECT_EQ(sprite->getDisplayFrame(), frames_[1].get());
  tick(36);  // 0.9166 s: the animation is over on its last frame, the move goes on
  EXPECT_EQ(sprite->getDisplayFrame(), frames_[3].get());
  EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace stage::testing
