// Two resting balls pushing each other apart, and which balls the scene's pair pass lets meet.
#include "GloopBall.h"
#include "gameplay_fixture.h"

namespace {

class CollisionTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    scene = startGame(kGameModeTimed);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->balls.size(), 2u);
    a = scene->balls[0].get();
    b = scene->balls[1].get();
    sum = a->radius() + b->radius();
  }

  void place(stage::Vec2 pa, stage::Vec2 va, stage::Vec2 pb, stage::Vec2 vb) {
    a->setPosition(pa);
    a->velocity = va;
    b->setPosition(pb);
    b->velocity = vb;
  }

  GloopScene* scene = nullptr;
  GloopBall* a = nullptr;
  GloopBall* b = nullptr;
  float sum = 0;
};

TEST_F(CollisionTest, CirclesThatJustTouchCollideButNothingMoves) {
  place({100, 200}, {10, 0}, {100 + sum, 200}, {-10, 0});
  EXPECT_TRUE(a->checkCollisions(b));
  a->resolveCollision(b);
  EXPECT_EQ(a->getPosition(), stage::Vec2(100, 200));
  EXPECT_EQ(b->getPosition(), stage::Vec2(100 + sum, 200));
  EXPECT_EQ(a->velocity, stage::Vec2(10, 0));
  EXPECT_EQ(b->velocity, stage::Vec2(-10, 0));

  b->setPosition(100 + sum + 0.01f, 200);
  EXPECT_FALSE(a->checkCollisions(b));
}

TEST_F(CollisionTest, RestingBallKnockedAlongTheLineOfCentres) {
  // Overlap of 2 points, b coming at 100 points per second.
  place({200, 200}, {0, 0}, {200 + sum - 2, 200}, {-100, 0});
  ASSERT_TRUE(a->checkCollisions(b));
  a->resolveCollision(b);
  EXPECT_NEAR(a->getPositionX(), 199, 1e-3);
  EXPECT_NEAR(b->getPositionX(), 201 + sum - 2, 1e-3);
  EXPECT_NEAR(a->velocity.x, -17.5f, 1e-3);
  EXPECT_NEAR(b->velocity.x, -82.5f, 1e-3);
  EXPECT_EQ(a->velocity.y, 0.0f);
  EXPECT_EQ(b->velocity.y, 0.0f);
}

TEST_F(CollisionTest, BallsAlreadyMovingApartAreSeparatedOnly) {
  place({200, 200}, {-10, 3}, {200 + sum - 4, 200}, {10, -3});
  a->resolveCollision(b);
  EXPECT_NEAR(a->getPositionX(), 198, 1e-3);
  EXPECT_NEAR(b->getPositionX(), 202 + sum - 4, 1e-3);
  EXPECT_EQ(a->velocity, stage::Vec2(-10, 3));
  EXPECT_EQ(b->velocity, stage::Vec2(10, -3));
}

TEST_F(CollisionTest, BallsOnTheSameCentreArePushedApartAlongX) {
  const float push = sum / (sum - 1) / 2;
  struct Case {
    stage::Vec2 va, vb;
    float dva;  // change of a's x velocity
  };
  // Approaching along x (a moves left onto b, which ends up on its left): the impulse is
  // mtd x (-0.0875 x vn) with vn = -20. Moving only vertically: vn = 0, no change.
  const Case cases[] = {{{-10, 0}, {10, 0}, 0.0875f * 20 * (2 * push)}, {{0, 5}, {0, -5}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "va.x " << c.va.x);
    place({200, 200}, c.va, {200, 200}, c.vb);
    a->resolveCollision(b);
    EXPECT_NEAR(a->getPositionX(), 200 + push, 1e-4);
    EXPECT_NEAR(b->getPositionX(), 200 - push, 1e-4);
    EXPECT_EQ(a->getPositionY(), 200);
    EXPECT_NEAR(a->velocity.x, c.va.x + c.dva, 1e-3);
    EXPECT_NEAR(b->velocity.x, c.vb.x - c.dva, 1e-3);
    EXPECT_EQ(a->velocity.y, c.va.y);
  }
}

TEST_F(CollisionTest, PairPassSortsByLeftEdgeAndSkipsFlyingAndHeldBalls) {
  struct Case {
    const char* what;
    int32_t touchState;
    float scale;
    bool separated;
  };
  const Case cases[] = {
      {"both free at the front", GloopBall::kFree, 1.0f, true},
      {"one held", GloopBall::kHeld, 1.0f, false},
      {"one in flight", GloopBall::kShot, 0.9f, false},
      {"one rolling back", GloopBall::kFree, 0.8f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // b lies left of a, so the pass must put it first.
    place({260, 200}, {0, 0}, {260 - sum + 4, 200}, {0, 0});
    a->touchState = c.touchState;
    a->setScale(c.scale);
    b->touchState = GloopBall::kFree;
    b->setScale(1.0f);
    const stage::Vec2 pa = a->getPosition();
    scene->checkCollisions();
    EXPECT_EQ(scene->balls[0].get(), b);
    EXPECT_EQ(scene->balls[1].get(), a);
    EXPECT_EQ(a->getPosition() != pa, c.separated);
    scene->balls = {stage::RefPtr<GloopBall>(a), stage::RefPtr<GloopBall>(b)};
  }
}

}  // namespace
