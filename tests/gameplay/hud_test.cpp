// The numbers and indicators over the playfield.
#include <algorithm>
#include <string>

#include "GloopBall.h"
#include "GloopLight.h"
#include "GloopUser.h"
#include "gameplay_fixture.h"
#include "stage/sprite.h"

namespace {

// Most tests set a value, call the matching update and read back the frames and positions of the
// sprites, often without waiting out the ready popup.
class HudTest : public GameplayTest {
 protected:
  // The shown digits of `digits`, left to right, as text, with their x positions.
  static std::string shownDigits(const std::array<stage::Sprite*, 8>& digits, const char* prefix,
                                 std::vector<float>* xs = nullptr) {
    std::string text;
    for (stage::Sprite* digit : digits) {
      if (digit == nullptr || !digit->isVisible()) continue;
      // A digit's value is found by comparing its sprite with the ten digit frames. A visible
      // digit that matches none adds nothing to the text but still adds its x, so the text comes
      // out short.
      for (char d = '0'; d <= '9'; ++d) {
        if (shows(digit, std::string(prefix) + d + ".png")) text += d;
      }
      if (xs != nullptr) xs->push_back(digit->getPositionX());
    }
    return text;
  }
};

TEST_F(HudTest, ScoreDigitsStartAtTheLeftWithLeadingZerosHidden) {
  GloopScene* scene = startGame(kGameModeTimed);
  struct Case {
    int32_t score;
    const char* text;
  };
  const Case cases[] = {{0, "0"}, {1234, "1234"}, {10000005, "10000005"}, {99999999, "99999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scene->score = c.score;
    scene->updateScore();
    std::vector<float> xs;
    EXPECT_EQ(shownDigits(scene->scoreDigits, "golden_", &xs), c.text);
    // Digits stand 18 points apart from x 75, so the third is at 75 + 2 x 18 = 111.
    for (std::size_t n = 0; n < xs.size(); ++n) EXPECT_EQ(xs[n], 75 + 18.0f * n);
    for (stage::Sprite* digit : scene->scoreDigits) {
      if (digit->isVisible()) {
        EXPECT_EQ(digit->getPositionY(), 304);
      }
    }
  }
}

// The factor applies to what is added, not to the total: 3, then 3 + 3 x 2 = 9, then 9 + 3 x 10 =
// 39. Close to the top, 99999990 + 9 x 10 would need nine digits, so the score stops at 99999999.
TEST_F(HudTest, ScoreAddsTheBonusFactorAndStopsAtEightDigits) {
  GloopScene* scene = startGame(kGameModeTimed);
  scene->addScore(3);
  EXPECT_EQ(scene->score, 3);
  scene->multiplierTime = 1;
  scene->addScore(3);
  EXPECT_EQ(scene->score, 9);
  scene->goldenTime = 1;
  scene->addScore(3);
  EXPECT_EQ(scene->score, 39) << "golden wins over the multiplier";
  scene->score = 99999990;
  scene->addScore(9);
  EXPECT_EQ(scene->score, 99999999);
  EXPECT_EQ(shownDigits(scene->scoreDigits, "golden_"), "99999999");
}

// The last digit stays at 496 and the others go left in steps of 14, with the icon 17 points
// before the first. For 57 that gives 496 - 14 = 482 and 482 - 17 = 465. Values outside the range
// are shown as 0 or 99999999.
TEST_F(HudTest, CoinsAreRightAlignedWithTheIconJustLeftOfThem) {
  struct Case {
    int coins;
    const char* text;
    float firstX, iconX;
  };
  const Case cases[] = {{0, "0", 496, 479},
                        {57, "57", 482, 465},
                        {99999999, "99999999", 398, 381},
                        {-5, "0", 496, 479},
                        {150000000, "99999999", 398, 381}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "coins " << c.coins);
    // The coins are set before the scene is built, because no update is called afterwards and the
    // digits must be right from the start.
    GloopUser::sharedUser()->coin = c.coins;
    GloopScene* scene = startGame(kGameModeTimed);
    std::vector<float> xs;
    EXPECT_EQ(shownDigits(scene->coinDigits, "coin_", &xs), c.text);
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), c.firstX);
    EXPECT_EQ(xs.back(), 496);
    EXPECT_EQ(scene->coinIcon->getPosition(), stage::Vec2(c.iconX, kFloor + 16));
    EXPECT_EQ(scene->coinDigits[7]->getPositionY(), kFloor + 16);
  }
}

TEST_F(HudTest, AddingCoinsGoesToTheProfileAndStopsAtEightDigits) {
  GloopUser::sharedUser()->coin = 99999998;
  GloopScene* scene = startGame(kGameModeTimed);
  scene->addCoin(1);
  EXPECT_EQ(GloopUser::sharedUser()->coin, 99999999);
  scene->addCoin(1);
  EXPECT_EQ(GloopUser::sharedUser()->coin, 99999999);
  EXPECT_EQ(shownDigits(scene->coinDigits, "coin_"), "99999999");
}

// Fractions are dropped, not rounded: 89.9 shows 0129 and 9.99 shows 0009. 99 seconds carry over
// into 1 minute 39.
TEST_F(HudTest, ClockShowsMinutesAndCutSeconds) {
  GloopScene* scene = startGame(kGameModeTimed);
  struct Case {
    float time;
    const char* digits;
  };
  const Case cases[] = {{99, "0139"}, {0, "0000"}, {89.9f, "0129"}, {60, "0100"}, {9.99f, "0009"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    scene->timeLeft = c.time;
    scene->updateTime();
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(shows(scene->timeDigits[k], std::string("golden_") + c.digits[k] + ".png"))
          << "digit " << k;
    }
  }
}

// Item 1 brings the fourth heart. The last row repeats the one before it: losing a heart with none
// left changes nothing.
TEST_F(HudTest, HeartsGoFromTheHighestDown) {
  giveItems(kGameModeSurvival, {1});
  GloopScene* scene = startGame(kGameModeSurvival);
  const std::array<bool, 4> expected[] = {{true, true, true, false},
                                          {true, true, false, false},
                                          {true, false, false, false},
                                          {false, false, false, false},
                                          {false, false, false, false}};
  for (const auto& after : expected) {
    scene->loseHeart();
    EXPECT_EQ(scene->heartOn, after);
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(shows(scene->hearts[k], after[k] ? "full_heart.png" : "no_heart.png")) << "heart " << k;
    }
  }
}

// Item 2 brings a third ball. The markers fill from the first one up, so with two balls ready it
// is the last marker that goes dark, whichever ball is away.
TEST_F(HudTest, ReadyMarkersCountRestingAndHeldBalls) {
  giveItems(kGameModeTimed, {2});
  GloopScene* scene = startGame(kGameModeTimed);
  auto shown = [&] {
    return std::count_if(scene->readyMarkers.begin(), scene->readyMarkers.end(),
                         [](const stage::RefPtr<stage::Sprite>& m) { return m->isVisible(); });
  };
  scene->checkAvailableBall();
  EXPECT_EQ(shown(), 3);
  EXPECT_TRUE(scene->readyMarkers[0]->isVisible());
  scene->balls[1]->touchState = GloopBall::kHeld;
  scene->checkAvailableBall();
  EXPECT_EQ(shown(), 3) << "a held ball is still ready";
  scene->balls[2]->setScale(0.8f);
  scene->checkAvailableBall();
  EXPECT_EQ(shown(), 2);
  EXPECT_FALSE(scene->readyMarkers[2]->isVisible());
}

TEST_F(HudTest, LightsFollowTheNetsOfTheLastFifteenSeconds) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls.front().get();
  auto lit = [&] {
    return std::count_if(scene->lights.begin(), scene->lights.end(),
                         [](const GloopLight* l) { return l->isVisible(); });
  };
  struct Step {
    int nets;
    long lights;
  };
  // Cumulative nets within a few seconds: 2 light nothing, 3 one, 5 two, 10 all four.
  const Step steps[] = {{1, 0}, {1, 0}, {1, 1}, {2, 2}, {5, 4}, {3, 4}};
  for (const Step& s : steps) {
    // A net takes one frame, so all 13 nets fall well within the 15 s window. The running totals
    // are 1, 2, 3, 5, 10 and 13, and the lights stay at four beyond 10.
    for (int i = 0; i < s.nets; ++i) netOnce(scene, ball);
    stepFrames(1);
    EXPECT_EQ(lit(), s.lights);
  }
  step(15.1f);
  EXPECT_EQ(lit(), 0) << "no net for 15 seconds";
}

// A count of 2 gives three bursts of five flashes, 18 frames or 0.3 s apart.
TEST_F(HudTest, FlashLoopRunsOneMoreTimeThanAskedEveryThirdOfASecond) {
  GloopScene* scene = playGame(kGameModeTimed);
  std::vector<stage::RefPtr<stage::Node>> seen;  // held, so that no address is reused
  // Flash sprites that appeared since the last call.
  auto newFlashes = [&] {
    int fresh = 0;
    for (stage::Node* child : scene->getChildren()) {
      // Flash sprites are recognised by their z-order of -97.
      if (child->getZOrder() != -97) continue;
      const bool known =
          std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.get() == child; });
      if (known) continue;
      seen.emplace_back(child);
      ++fresh;
      // Made at 0.1; its growth to 1.0 over 0.3 s has taken the rest of the frame.
      EXPECT_GE(child->getScaleX(), 0.1f);
      // Growing by 0.9 over 18 frames adds 0.05 in a frame, so a new flash is at most about 0.15
      // in size.
      EXPECT_LE(child->getScaleX(), 0.1f + 0.9f / 18 + 1e-4f);
      EXPECT_GE(child->getPositionY(), 240);
      EXPECT_LT(child->getPositionY(), 320);
    }
    return fresh;
  };
  scene->showFlashLoop(5);
  stepFrames(5);
  // The first loop is cut short after 5 frames. Had it gone on beside the new one, its bursts
  // would appear as extra entries in the list.
  scene->showFlashLoop(2);  // starts the count again
  std::vector<int> bursts;
  // 90 frames reach well past the third burst near frame 54, so a fourth near 72 would be caught,
  // and the last flashes have time to vanish.
  for (int frame = 1; frame <= 90; ++frame) {
    stepFrames(1);
    const int fresh = newFlashes();
    if (fresh == 0) continue;
    EXPECT_EQ(fresh, 5) << "frame " << frame;
    bursts.push_back(frame);
  }
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_NEAR(bursts[0], 18, 1);
  EXPECT_NEAR(bursts[1], 36, 1);
  EXPECT_NEAR(bursts[2], 54, 1);
  for (const auto& flash : seen) EXPECT_EQ(flash->getParent(), nullptr) << "each lives 0.3 s";
}

}  // namespace
