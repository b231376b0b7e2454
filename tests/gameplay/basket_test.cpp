// The basket's glide, the rim cases and the netting window.
#include <string>

#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopBasketnet.h"
#include "gameplay_fixture.h"
#include "stage/random.h"

namespace {

// Places the basket, or a ball relative to it, at chosen offsets and calls the basket's own
// methods directly, without running frames. `move` is checked for the turn at the bounds and for
// keeping the net in step. `isHitBasket` and `isIn` only answer whether a ball meets the rim or
// the net opening, while `resolveHitBasket` changes its velocity and height. The log is cleared
// after start-up because the rim tests read from it which case answered.
class BasketTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    scene = startGame(kGameModeTimed);
    ASSERT_NE(scene, nullptr);
    basket = scene->basket;
    ASSERT_NE(basket, nullptr);
    ball = scene->balls.front().get();
    clearLog();
  }

  GloopScene* scene = nullptr;
  GloopBasket* basket = nullptr;
  GloopBall* ball = nullptr;
};

// The basket glides at 10 points per second and turns after moving, without being put back on the
// bound: 141 - 2 = 139 is past 140, so it stays at 139 and only the direction changes.
TEST_F(BasketTest, GlideTurnsAtTheBoundsAfterOvershootingOneStep) {
  struct Case {
    float x;
    int32_t direction;
    float dt;
    float afterX;
    int32_t afterDirection;
  };
  const Case cases[] = {
      {141, -1, 0.2f, 139, 1},
      {339, 1, 0.2f, 341, -1},
      {200, 1, 0.5f, 205, 1},
      {200, -1, 0.5f, 195, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " direction " << c.direction);
    basket->setPosition(c.x, 230);
    basket->direction = c.direction;
    basket->move(c.dt);
    EXPECT_NEAR(basket->getPositionX(), c.afterX, 1e-4);
    EXPECT_EQ(basket->getPositionY(), 230);
    EXPECT_EQ(basket->direction, c.afterDirection);
  }
  // From the next frame on it moves the other way.
  basket->setPosition(141, 230);
  basket->direction = -1;
  basket->move(0.2f);
  basket->move(0.2f);
  EXPECT_NEAR(basket->getPositionX(), 141, 1e-4);
}

TEST_F(BasketTest, NetStaysWithTheBasketForAnySequenceOfSteps) {
  GloopBasketnet* net = scene->net;
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->getPosition(), basket->getPosition());
  EXPECT_EQ(net->direction, basket->direction);
  EXPECT_EQ(net->getZOrder(), 50);
  EXPECT_EQ(basket->getZOrder(), 0);
  // Steps last up to 0.99 s, or 9.9 points, hence the slack of 10 around the bounds. After a large
  // overshoot a short step can leave the basket still outside; the bounds hold only if it then
  // keeps heading inwards.
  for (int i = 0; i < 3000; ++i) {
    const float dt = static_cast<float>(stage::random32() % 100) / 100.0f;
    basket->move(dt);
    net->move(dt);
    // Compared exactly, so net and basket must do the same arithmetic: even a rounding difference
    // would fail here.
    ASSERT_EQ(net->getPosition(), basket->getPosition()) << "step " << i;
    ASSERT_EQ(net->direction, basket->direction);
    ASSERT_GE(basket->getPositionX(), 140 - 10);
    ASSERT_LE(basket->getPositionX(), 340 + 10);
  }
}

// o: the ball's offset from the basket's centre; the case that answers and how it throws.
TEST_F(BasketTest, RimCasesThrowTheBallOffByWhereItTouches) {
  struct Case {
    float o;
    int rimCase;  // 0: none
    int side;     // sign of the x change
    bool soft;
  };
  // Far out (30 and more either side) the ball is thrown away from the centre, nearer in it is
  // thrown back across it. The change comes between 29.5 and 30: -29.5 is case 6 and goes right,
  // -30 is case 1 and goes left.
  const Case cases[] = {
      {-30, 1, -1, true}, {-36, 1, -1, true},  {-42, 1, -1, true},  {30, 2, 1, true},
      {36, 2, 1, true},   {-45, 3, -1, false}, {-49, 3, -1, false}, {45, 4, 1, false},
      {24, 5, -1, true},  {18, 5, -1, true},   {-24, 6, 1, true},   {-29.5f, 6, 1, true},
      {14, 7, -1, false}, {11, 7, -1, false},  {-14, 8, 1, false},  {-11, 8, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o " << c.o);
    putNearBasket(scene, ball, c.o, 0);
    ball->velocity = stage::Vec2(5, -40);
    ASSERT_TRUE(basket->isHitBasket(ball));
    const float y = ball->getPositionY();
    clearLog();
    basket->resolveHitBasket(ball);
    // The space after the number ends the match there, and a count of one shows that a single case
    // answered.
    EXPECT_EQ(logCount("resolve ball " + std::to_string(c.rimCase) + " "), 1);
    // The x kick is added to the incoming 5, and the sign makes it positive: thrown left to -35,
    // (-35 - 5) x -1 = 40.
    const float kick = (ball->velocity.x - 5) * static_cast<float>(c.side);
    if (c.soft) {
      EXPECT_GE(kick, 30);
      EXPECT_LE(kick, 79);
      EXPECT_GE(ball->velocity.y, 200);
      EXPECT_LE(ball->velocity.y, 399);
    } else {
      EXPECT_GE(kick, 100);
      EXPECT_LE(kick, 199);
      EXPECT_GE(ball->velocity.y, 300);
      EXPECT_LE(ball->velocity.y, 449);
    }
    EXPECT_FLOAT_EQ(ball->getPositionY(), y + 5);
  }
}

TEST_F(BasketTest, NoRimCaseLeavesTheVelocityAndStillLiftsTheBall) {
  putNearBasket(scene, ball, -36, 15);
  ball->velocity = stage::Vec2(5, -40);
  EXPECT_FALSE(basket->isHitBasket(ball)) << "more than 12 points above the rim";
  const float y = ball->getPositionY();
  basket->resolveHitBasket(ball);
  EXPECT_TRUE(logContains("NO condition hit"));
  EXPECT_EQ(ball->velocity, stage::Vec2(5, -40));
  EXPECT_FLOAT_EQ(ball->getPositionY(), y + 5);
}

TEST_F(BasketTest, RimAndNetWindows) {
  struct Case {
    float o, v;
    bool hit, in;
  };
  // The net takes offsets up to 14 either side and heights from -20 to 10, limits included. The
  // rim answers at 11 but not at 10, at 49 but not at 50, and up to 12 above. Between 11 and 14
  // both can be true.
  const Case cases[] = {
      {10, -5, false, true},  {-10, -5, false, true},    {14, 0, true, true},   {14.5f, 0, true, false},
      {0, 10, false, true},   {0, 10.5f, false, false},  {0, -20, false, true}, {0, -20.5f, false, false},
      {45, 12, true, false},  {45, 12.5f, false, false}, {49, 0, true, false},  {50, 0, false, false},
      {-50, 0, false, false}, {-11, -12, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o " << c.o << " v " << c.v);
    putNearBasket(scene, ball, c.o, c.v);
    EXPECT_EQ(basket->isHitBasket(ball), c.hit);
    EXPECT_EQ(basket->isIn(ball), c.in);
  }
}

TEST_F(BasketTest, OnlyABallInTheBackAfterItsForwardPhaseMeetsRimOrNet) {
  struct Case {
    const char* what;
    float lift, depthTimer;
    bool scored;
    bool hit, in;
  };
  const Case cases[] = {
      {"in the back", 60, 0, false, true, true},        {"forward phase", 60, 0.2f, false, false, false},
      {"return phase", 60, -0.2f, false, false, false}, {"resting at the front", 0, 0, false, false, false},
      {"netted already", 60, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 12 on either side lies in both windows, so a false answer comes from the ball's state and
    // not from its place.
    for (float o : {-12.0f, 12.0f}) {
      putNearBasket(scene, ball, o, 0);
      // These must follow `putNearBasket`, which itself leaves the ball in a state that can meet
      // the rim, as the tests above rely on.
      ball->lift = c.lift;
      ball->depthTimer = c.depthTimer;
      ball->scored = c.scored;
      EXPECT_EQ(basket->isHitBasket(ball), c.hit);
      EXPECT_EQ(basket->isIn(ball), c.in);
    }
  }
}

}  // namespace
