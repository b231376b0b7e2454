// A single ball's motion: floor, walls, the held state, one whole throw, landing and its type.
#include <algorithm>
#include <cmath>
#include <vector>

#include "GloopBall.h"
#include "gameplay_fixture.h"
#include "stage/director.h"
#include "stage/random.h"
#include "stage/sprite.h"

namespace {

// Checks one ball by writing its public state directly, calling its `step` by hand one 1/60 s
// frame at a time, and comparing position, speed, depth timer, scale and draw order with worked
// values. The first fixture takes its ball from a timed game for floor, wall, held and throw
// checks. The second uses a survival game, where a landing also touches hearts, combo and ball
// type.
constexpr float kDt = 1.0f / 60;
const char* const kBounce = "sound/ball_bounce.mp3";

class BallTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    // The ready popup holds the scene, so only the steps a test makes move the ball.
    scene = startGame(kGameModeTimed);
    ASSERT_NE(scene, nullptr);
    ball = scene->balls.front().get();
    // Draining the calls recorded during start-up keeps them out of the bounce counts.
    takeAudio();
  }

  float width() const { return stage::Director::getInstance()->getWinSize().width; }
  float height() const { return stage::Director::getInstance()->getWinSize().height; }

  GloopScene* scene = nullptr;
  GloopBall* ball = nullptr;
};

TEST_F(BallTest, NewBallStandsOnTheFloorWithItsShadowBelowIt) {
  const float r = ball->radius();
  EXPECT_FLOAT_EQ(ball->getPositionY(), r + kFloor);
  EXPECT_GE(ball->getPositionX(), 60.0f);
  EXPECT_LT(ball->getPositionX(), 480.0f);
  EXPECT_EQ(ball->getZOrder(), 51);
  ASSERT_NE(ball->shadow, nullptr);
  EXPECT_EQ(ball->shadow->getParent(), scene);
  EXPECT_FLOAT_EQ(ball->shadow->getPositionX(), ball->getPositionX());
  EXPECT_FLOAT_EQ(ball->shadow->getPositionY(), kFloor);
  // The shadow shrinks with the ball's height: at rest the centre is r above the floor, so it
  // loses 0.3 times r over the distance from floor to top.
  EXPECT_NEAR(ball->shadow->getScaleX(), 1 - 0.3f * r / (height() - kFloor), 1e-5);

  const stage::Vec2 before = ball->getPosition();
  const stage::Vec2 velocity = ball->velocity;
  ball->step(0);
  EXPECT_EQ(ball->getPosition(), before);
  EXPECT_EQ(ball->velocity, velocity);
}

// Gravity still acts on a resting ball: the first step gives -16.7 points per second and a dip of
// 0.28, the next puts it back and leaves 12.5 - 16.7 = -4.2. The 0.5 margin allows for this dip.
TEST_F(BallTest, RestingBallSettlesSilently) {
  const float r = ball->radius();
  ball->setPosition(200, r + kFloor);
  ball->velocity = stage::Vec2(0, 0);
  for (int i = 0; i < 120; ++i) {
    ball->step(kDt);
    ASSERT_NEAR(ball->getPositionY(), r + kFloor, 0.5f) << "frame " << i;
  }
  EXPECT_EQ(effectCount(takeAudio(), kBounce), 0);
}

// The order within a step matters: back to the floor, bounce, gravity, then move. For (100, -200)
// the bounce gives (75, 150), gravity leaves 133.33, and the ball ends 133.33 / 60 = 2.22 points
// above its resting height.
TEST_F(BallTest, FloorBounceKeepsThreeQuartersOfBothComponents) {
  struct Case {
    float vx, vy;
    int sounds;
  };
  const Case cases[] = {{100, -200, 1}, {-100, -200, 1}, {40, -49, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "velocity " << c.vx << ", " << c.vy);
    const float r = ball->radius();
    ball->setPosition(200, r + kFloor - 1);
    ball->velocity = stage::Vec2(c.vx, c.vy);
    ball->step(kDt);
    EXPECT_FLOAT_EQ(ball->velocity.x, 0.75f * c.vx);
    EXPECT_NEAR(ball->velocity.y, -0.75f * c.vy - 1000 * kDt, 1e-3);
    EXPECT_NEAR(ball->getPositionY(), r + kFloor + ball->velocity.y * kDt, 1e-3);
    EXPECT_EQ(effectCount(takeAudio(), kBounce), c.sounds);
  }
}

// A wall damps the speed along it too: 40 becomes 30 before gravity takes 16.67. From x = r - 5 at
// -100 the ball is put at r, then moves at +75 to r + 1.25.
TEST_F(BallTest, SideWallsPutTheBallBackAndReverseItsSpeed) {
  const float r = ball->radius();
  struct Case {
    float x, vx;
    float wallX;
  };
  const Case cases[] = {{r - 5, -100, r}, {width() - r + 5, 100, width() - r}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x);
    ball->setPosition(c.x, 220);
    ball->velocity = stage::Vec2(c.vx, 40);
    ball->step(kDt);
    EXPECT_FLOAT_EQ(ball->velocity.x, -0.75f * c.vx);
    EXPECT_NEAR(ball->velocity.y, 30 - 1000 * kDt, 1e-3);
    EXPECT_NEAR(ball->getPositionX(), c.wallX - 0.75f * c.vx * kDt, 1e-3);
  }
}

TEST_F(BallTest, HeldBallStaysUnderTheFingerWithItsShadowOnTheFloor) {
  ball->touchState = GloopBall::kHeld;
  ball->setPosition(210, 250);
  ball->velocity = stage::Vec2(0, 0);
  for (int i = 0; i < 30; ++i) ball->step(kDt);
  EXPECT_EQ(ball->getPosition(), stage::Vec2(210, 250));
  EXPECT_EQ(ball->velocity, stage::Vec2(0, 0));
  EXPECT_FLOAT_EQ(ball->shadow->getPositionX(), 210);
  EXPECT_FLOAT_EQ(ball->shadow->getPositionY(), kFloor);
}

// The ball is held so that gravity does not swamp the tiny values. 8e-6 is dropped and 1e-5 is
// kept, so the limit lies between them or at 1e-5 itself, which does not snap.
TEST_F(BallTest, TinyVelocityComponentsSnapToZero) {
  ball->touchState = GloopBall::kHeld;
  ball->velocity = stage::Vec2(5e-6f, -8e-6f);
  ball->step(kDt);
  EXPECT_EQ(ball->velocity.x, 0.0f);
  EXPECT_EQ(ball->velocity.y, 0.0f);
  ball->velocity = stage::Vec2(2e-5f, -1e-5f);
  ball->step(kDt);
  EXPECT_EQ(ball->velocity, stage::Vec2(2e-5f, -1e-5f));
}

// The depth timer marks the phases: above 0 the ball flies forward, at 0 it is in the back, below
// 0 it returns. It runs from 0.9 down to 0, and after landing from -0.9 up to 0.
TEST_F(BallTest, OneThrowFliesIntoTheBackLandsAndComesBackToRest) {
  ball->setPosition(200, ball->radius() + kFloor);
  ball->velocity = stage::Vec2(0, 0);
  ball->touchState = GloopBall::kShot;
  ball->shot();
  EXPECT_EQ(ball->getPosition(), stage::Vec2(200, 160));
  EXPECT_FLOAT_EQ(ball->velocity.y, 500);
  EXPECT_FLOAT_EQ(ball->depthTimer, 0.9f);

  int forward = 0, back = 0, ret = 0;
  float lastScale = 1.0f, maxY = 0, liftAtBack = 0;
  bool bounced = false;
  // The cap of 600 frames, 10 s, makes a throw that never ends fail the checks below instead of
  // hanging.
  for (int frame = 0; frame < 600 && ball->touchState == GloopBall::kShot; ++frame) {
    // Read before the step, so the frame that brings the timer to 0 still counts as forward. On
    // the return, the frame that reaches 0 counts in `back`, which the tolerance of one on `ret`
    // absorbs.
    const bool wasForward = ball->depthTimer > 0;
    ball->step(kDt);
    maxY = std::max(maxY, ball->getPositionY());
    if (wasForward) {
      ++forward;
      ASSERT_LE(ball->getScaleX(), lastScale);
      ASSERT_GE(ball->getScaleX(), 0.7f);
      if (ball->depthTimer == 0) {
        EXPECT_FLOAT_EQ(ball->getScaleX(), 0.7f);
        EXPECT_EQ(ball->getZOrder(), 0) << "behind the net once in the back";
        liftAtBack = ball->lift;
      }
    } else if (ball->depthTimer == 0) {
      ++back;
    } else {
      if (ret == 0) {
        EXPECT_NEAR(ball->depthTimer, -0.9f + kDt, 1e-4) << "landing starts the return phase";
        EXPECT_EQ(ball->getZOrder(), 99) << "in front of the net on its way back";
      }
      ++ret;
    }
    lastScale = ball->getScaleX();
    bounced = bounced || ball->getPositionY() + ball->radius() > height();
  }

  // 0.9 s of 1/60 s frames: 54 frames, or 55 when the float sum falls just short.
  EXPECT_NEAR(forward, 54, 1);
  // The lift grows by 100 points per second while flying forward: 54 frames give 90.
  EXPECT_NEAR(liftAtBack, 100.0f * forward / 60, 0.01f);
  EXPECT_GT(back, 0);
  EXPECT_NEAR(ret, 54, 1);
  EXPECT_TRUE(bounced) << "a ball in flight has no ceiling: it rises past the top";
  EXPECT_GT(maxY, height());
  EXPECT_EQ(ball->touchState, GloopBall::kFree);
  EXPECT_EQ(ball->getScaleX(), 1.0f);
  EXPECT_EQ(ball->lift, 0.0f);
  EXPECT_EQ(ball->depthTimer, 0.0f);
  EXPECT_FALSE(ball->scored);
}

class SurvivalBallTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    scene = startGame(kGameModeSurvival);
    ASSERT_NE(scene, nullptr);
    ball = scene->balls.front().get();
  }

  // The ball in the back, just below its raised floor after its forward phase.
  void fallOntoRaisedFloor(bool scored) {
    ball->touchState = GloopBall::kShot;
    ball->setScale(GloopBall::kBackScale);
    ball->lift = 60;
    ball->depthTimer = 0;
    ball->scored = scored;
    ball->velocity = stage::Vec2(0, -100);
    // Set last because it is computed from the lift above: one point under the raised floor and
    // falling, so the next step is the landing.
    ball->setPosition(250, ball->lift + kFloor + ball->radius() - 1);
  }

  GloopScene* scene = nullptr;
  GloopBall* ball = nullptr;
};

TEST_F(SurvivalBallTest, LandingInTheBackCostsAHeartOnlyWhenMissed) {
  struct Case {
    bool scored;
    int heartsLeft;
    int combo;
  };
  const Case cases[] = {{true, 3, 5}, {false, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scored " << c.scored);
    scene->heartOn = {true, true, true, false};
    scene->comboStack = 5;
    fallOntoRaisedFloor(c.scored);
    ball->step(kDt);
    EXPECT_EQ(std::count(scene->heartOn.begin(), scene->heartOn.end(), true), c.heartsLeft);
    EXPECT_EQ(scene->comboStack, c.combo);
    EXPECT_NEAR(ball->depthTimer, -0.9f + kDt, 1e-4);
    EXPECT_EQ(ball->getZOrder(), 99);
  }
}

// Landing draws r1 (special when r1 mod 100 < 8 x rate) and then r2 (the look or the kind).
TEST_F(SurvivalBallTest, LandingTypeFollowsTheSpecialRate) {
  struct Case {
    float rate;
    uint32_t r1;
    int32_t type;
    const char* frame;
  };
  // With r2 = 3 a plain ball becomes type 4 and a special one 104. The r1 values straddle the
  // limit: at rate 1, 7 is below 8 but 108 mod 100 = 8 is not; at rate 2, 15 is below 16 but 16 is
  // not.
  const Case cases[] = {
      {1.0f, 7, 104, "ball_golden_e1.png"},
      {1.0f, 108, 4, "ball_4.png"},
      {2.0f, 215, 104, "ball_golden_e1.png"},
      {2.0f, 16, 4, "ball_4.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " r1 " << c.r1);
    scene->specialRate = c.rate;
    ball->changeGoldenBall();  // a running animation that a plain landing must stop
    std::vector<uint32_t> script = {c.r1, 3};
    std::size_t next = 0;
    stage::setRandomSource([&] { return script[next++ % script.size()]; });
    ball->changeType();
    // Seeding replaces the scripted source, whose lambda refers to locals of this loop pass and
    // must not be called once they are gone.
    stage::setRandomSeed(1);
    EXPECT_EQ(ball->type, c.type);
    EXPECT_TRUE(shows(ball, c.frame));
    // One action shows that the new animation did not stack on the one started above; zero shows
    // that the plain look stopped it.
    EXPECT_EQ(ball->numberOfRunningActions(), c.type > 100 ? 1u : 0u);
  }
}

TEST_F(SurvivalBallTest, GoldenBallIsAnimatedFromTheStart) {
  GloopBall* fresh = GloopBall::createSprite(scene);
  ASSERT_NE(fresh, nullptr);
  fresh->changeGoldenBall();
  EXPECT_EQ(fresh->type, GloopBall::kGolden);
  EXPECT_TRUE(shows(fresh, "ball_golden_e1.png"));
  EXPECT_EQ(fresh->numberOfRunningActions(), 1u);
}

}  // namespace
