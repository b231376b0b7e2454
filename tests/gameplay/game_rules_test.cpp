// The running game: the ready hold, grab and throw, scoring and bonuses, the end of both
// modes, the pause button.
#include <algorithm>
#include <string>
#include <vector>

#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopBasketnet.h"
#include "GloopLanguage.h"
#include "GloopOption.h"
#include "GloopSummary.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "gameplay_fixture.h"
#include "stage/director.h"
#include "stage/headless/headless.h"
#include "stage/label.h"
#include "stage/scene.h"
#include "stage/sprite.h"

namespace {

// Plays whole or partial games through simulated touches and stepped frames, then reads the
// scene's public fields, the node tree and the recorded audio, log and host calls. Where a state
// would take long to reach by playing, tests write the scene's timers and ball fields directly and
// let the next frame act on them. Sounds and calls pile up until taken, so a test empties them
// just before the step whose effects it counts. The helpers pick a ball, set up a miss and find
// popups by their text.
class GameRulesTest : public GameplayTest {
 protected:
  // The first ball that the next touch would grab.
  static GloopBall* firstResting(GloopScene* scene) {
    // A scale of exactly 1 marks a ball at the front, since one in flight is drawn smaller. The
    // scene reorders this list by left edge as balls move, so use the result before stepping
    // further frames. It is nullptr while no ball is at the front.
    for (const auto& ball : scene->balls) {
      if (ball->getScaleX() == 1.0f) return ball.get();
    }
    return nullptr;
  }

  // The ball in the back just below its raised floor, not netted: the next step lands it.
  void missNextFrame(GloopBall* ball) {
    // These fields have to agree with each other: thrown, at the back's scale, the forward phase
    // used up and moving down. With the lift at 60 the raised floor is at 60 + 90 = 150, and the
    // ball's lower edge is put at 149, so it counts as landed at once.
    ball->touchState = GloopBall::kShot;
    ball->setScale(GloopBall::kBackScale);
    ball->lift = 60;
    ball->depthTimer = 0;
    ball->scored = false;
    ball->velocity = stage::Vec2(0, -100);
    ball->setPosition(250, ball->lift + kFloor + ball->radius() - 1);
  }

  // The popup boards on `scene` whose label reads the text of `key`.
  static int popupsReading(GloopScene* scene, const std::string& key) {
    // Compares with the translated text, so the tests hold in whichever language is loaded. The z
    // order alone would not do, because the pause and summary layers also sit at 999. Only labels
    // directly inside a board are looked at, and it is the labels that are counted.
    const std::string text = GloopLanguage::sharedLanguage()->getText(key);
    int count = 0;
    for (stage::Node* child : scene->getChildren()) {
      if (child->getZOrder() != 999) continue;
      for (stage::Node* inner : child->getChildren()) {
        auto* label = dynamic_cast<stage::Label*>(inner);
        if (label != nullptr && label->getString() == text) ++count;
      }
    }
    return count;
  }
};

TEST_F(GameRulesTest, ReadyPopupHoldsTheGameForOneAndAHalfSeconds) {
  GloopScene* scene = startGame(kGameModeTimed);
  EXPECT_EQ(popupsReading(scene, "common.ready.text"), 1);
  const stage::Vec2 at = scene->balls[0]->getPosition();
  touch(TouchPhase::Began, at.x, at.y);
  EXPECT_EQ(scene->heldBall, nullptr) << "a touch during the ready signal grabs nothing";
  touch(TouchPhase::Ended, at.x, at.y);
  // Stops 0.1 s short of the 1.5 s popup. The later 0.15 s brings the total to 1.55 s, so only
  // about 0.05 s of play has run when the clock is checked to be above zero.
  step(1.4f);
  EXPECT_TRUE(scene->paused);
  EXPECT_EQ(scene->elapsed, 0.0f);
  EXPECT_FLOAT_EQ(scene->timeLeft, 90);
  step(0.15f);
  EXPECT_FALSE(scene->paused);
  EXPECT_GT(scene->elapsed, 0.0f);
  EXPECT_EQ(popupsReading(scene, "common.ready.text"), 0);
  touch(TouchPhase::Began, 100, 150);
  EXPECT_NE(scene->heldBall, nullptr);
}

TEST_F(GameRulesTest, PausedDuringTheReadySignalTheGameWaitsForResume) {
  GloopScene* scene = startGame(kGameModeTimed);
  step(0.5f);
  scene->doMenu(nullptr);
  // The popup runs out at 1.5 s, while the panel opened at 0.5 s is still up, for 2 s in all. The
  // end of the ready signal must not clear the pause that the player asked for.
  step(1.5f);
  EXPECT_EQ(popupsReading(scene, "common.ready.text"), 0);
  EXPECT_TRUE(scene->paused) << "the pause panel is still open";
  EXPECT_EQ(scene->elapsed, 0.0f);
  scene->pauseLayer->doBack();
  step(0.5f);
  EXPECT_GT(scene->elapsed, 0.4f);
}

TEST_F(GameRulesTest, TouchGrabsTheFirstRestingBallAndLiftingThrowsIt) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* first = firstResting(scene);
  // Nothing may step between choosing the expected ball and this touch, since a frame could
  // reorder the balls. The ball jumps to the finger, wherever it was resting.
  touch(TouchPhase::Began, 300, 150);
  ASSERT_EQ(scene->heldBall, first);
  EXPECT_EQ(first->touchState, GloopBall::kHeld);
  EXPECT_EQ(first->getPosition(), stage::Vec2(300, 150));
  EXPECT_EQ(first->velocity, stage::Vec2(0, 0));

  stepFrames(3);
  EXPECT_EQ(first->getPosition(), stage::Vec2(300, 150)) << "held balls do not fall";
  touch(TouchPhase::Moved, 320, 170);
  EXPECT_EQ(first->getPosition(), stage::Vec2(320, 170));

  touch(TouchPhase::Ended, 320, 170);
  EXPECT_EQ(scene->heldBall, nullptr);
  EXPECT_EQ(first->touchState, GloopBall::kShot);
  // The throw starts 10 points below the finger, so a release at y 170 leaves the ball at 160. The
  // finger's own speed plays no part in the upward speed of 500.
  EXPECT_EQ(first->getPosition(), stage::Vec2(320, 160));
  EXPECT_FLOAT_EQ(first->velocity.y, 500);
  EXPECT_FLOAT_EQ(first->depthTimer, 0.9f);
  stepFrames(1);
  EXPECT_LT(first->getScaleX(), 1.0f);
}

TEST_F(GameRulesTest, CancelledTouchLetsTheBallFallFromWhereItIs) {
  GloopScene* scene = playGame(kGameModeTimed);
  touch(TouchPhase::Began, 300, 250);
  GloopBall* held = scene->heldBall;
  ASSERT_NE(held, nullptr);
  // A cancelled touch must not count as a throw: the ball goes back to free instead of shot and
  // keeps the front scale of 1, so it drops in front of the basket's plane.
  touch(TouchPhase::Cancelled, 300, 250);
  EXPECT_EQ(scene->heldBall, nullptr);
  EXPECT_EQ(held->touchState, GloopBall::kFree);
  stepFrames(10);
  EXPECT_LT(held->getPositionY(), 250);
  EXPECT_EQ(held->getScaleX(), 1.0f);
}

TEST_F(GameRulesTest, SecondFingerGrabsNothingWhileABallIsHeld) {
  GloopScene* scene = playGame(kGameModeTimed);
  touch(TouchPhase::Began, 200, 200, 1);
  GloopBall* held = scene->heldBall;
  ASSERT_NE(held, nullptr);
  // A game starts with two balls, so the one that is not held is the only other candidate. The
  // list order cannot be relied on here.
  GloopBall* other = scene->balls[0].get() == held ? scene->balls[1].get() : scene->balls[0].get();

  touch(TouchPhase::Began, 400, 250, 2);
  EXPECT_EQ(scene->heldBall, held);
  EXPECT_EQ(other->touchState, GloopBall::kFree);
  touch(TouchPhase::Moved, 410, 260, 2);
  EXPECT_EQ(held->getPosition(), stage::Vec2(200, 200)) << "the second finger moves nothing";
  touch(TouchPhase::Moved, 220, 210, 1);
  EXPECT_EQ(held->getPosition(), stage::Vec2(220, 210));
  touch(TouchPhase::Ended, 410, 260, 2);
  EXPECT_EQ(scene->heldBall, held) << "lifting the second finger throws nothing";
  EXPECT_EQ(held->touchState, GloopBall::kHeld);

  touch(TouchPhase::Ended, 220, 210, 1);
  EXPECT_EQ(held->touchState, GloopBall::kShot);
  EXPECT_EQ(scene->heldBall, nullptr);
  // One frame shrinks the thrown ball below scale 1, which leaves the other ball as the only one
  // at the front for the third finger.
  stepFrames(1);

  touch(TouchPhase::Began, 400, 250, 3);
  EXPECT_EQ(scene->heldBall, other) << "with no ball held a new touch grabs again";
}

TEST_F(GameRulesTest, NetsInARowScoreTheComboCountUpToNine) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls[0].get();
  const int coins = GloopUser::sharedUser()->coin;
  takeAudio();
  // The second net in a row still scores 1; from the third on the points equal the combo, which
  // stops at 9. The sum is 1 + 1 + 3 + 4 + 5 + 6 + 7 + 8 + 4 x 9 = 71, while coins grow by one a
  // net whatever it scores.
  const int expected[] = {1, 1, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(netOnce(scene, ball), expected[n]) << "net " << n + 1;
    EXPECT_EQ(scene->comboStack, std::min(n + 1, 9));
    EXPECT_TRUE(ball->scored);
  }
  EXPECT_EQ(scene->popCount, 12);
  EXPECT_EQ(scene->score, 71);
  EXPECT_EQ(GloopUser::sharedUser()->coin, coins + 12);
  const Json::Value audio = takeAudio();
  EXPECT_EQ(effectCount(audio, "sound/ball_net.mp3"), 12);
  EXPECT_EQ(effectCount(audio, "sound/critical.mp3"), 10) << "every combo of 3 or more";

  scene->resetComboStack();
  EXPECT_EQ(netOnce(scene, ball), 1) << "a miss starts the count again";
}

TEST_F(GameRulesTest, GoldenAndMultiplierFactors) {
  struct Case {
    const char* what;
    bool golden, multiplier;
    int combo;  // before the net
    int points;
    const char* cross;
  };
  // The net raises the combo before the points are worked out: golden with 2 before gives 3 x 10 =
  // 30, and with 8 before 9 x 10 = 90. A combo of 9 stays there, so the multiplier gives 9 x 2 =
  // 18. With both bonuses on, the factors are not combined: 10, not 20.
  const Case cases[] = {
      {"golden, no combo", true, false, 0, 10, "cross10_e1.png"},
      {"golden, combo 3", true, false, 2, 30, "cross10_e1.png"},
      {"golden, combo 9", true, false, 8, 90, "cross10_e1.png"},
      {"multiplier", false, true, 0, 2, "cross2_e1.png"},
      {"multiplier, combo 9", false, true, 9, 18, "cross2_e1.png"},
      {"both: golden wins", true, true, 0, 10, "cross10_e1.png"},
  };
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls[0].get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets both timers and the combo itself, because all cases share one scene and the
    // previous net has changed them.
    scene->goldenTime = c.golden ? 5 : 0;
    scene->multiplierTime = c.multiplier ? 5 : 0;
    scene->comboStack = c.combo;
    takeAudio();
    EXPECT_EQ(netOnce(scene, ball), c.points);
    // The sound is expected even without a combo of 3, as a bonus factor is enough to play it.
    EXPECT_GE(effectCount(takeAudio(), "sound/critical.mp3"), 1);
    bool cross = false;
    for (stage::Node* child : scene->getChildren()) {
      auto* sprite = dynamic_cast<stage::Sprite*>(child);
      cross = cross || (sprite != nullptr && shows(sprite, c.cross));
    }
    EXPECT_TRUE(cross);
  }
}

TEST_F(GameRulesTest, TheNetThatStartsABonusGetsNoFactor) {
  struct Case {
    int32_t type;
    int first, next;
    float GloopScene::*timer;
    stage::Sprite* GloopScene::*banner;
  };
  // Pointers to members let one loop check a different timer and banner for each ball type. Ice
  // and fasten change the pace of the game and not the points, so their following net still earns
  // 1.
  const Case cases[] = {
      {GloopBall::kGolden, 1, 10, &GloopScene::goldenTime, &GloopScene::goldenIcon},
      {GloopBall::kMultiplier, 1, 2, &GloopScene::multiplierTime, &GloopScene::multiplierIcon},
      {GloopBall::kIce, 1, 1, &GloopScene::iceTime, &GloopScene::iceIcon},
      {GloopBall::kFasten, 1, 1, &GloopScene::fastenTime, &GloopScene::fastenIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    GloopScene* scene = playGame(kGameModeTimed);
    GloopBall* ball = scene->balls[0].get();
    EXPECT_EQ(netOnce(scene, ball, c.type), c.first);
    // Still the full 8 seconds: the frame that nets the ball starts the timer but has not yet
    // taken its own time from it.
    EXPECT_FLOAT_EQ(scene->*c.timer, 8.0f);
    EXPECT_TRUE((scene->*c.banner)->isVisible());
    // Clears the combo so that the next net shows the bonus factor alone: 1 x 10 for golden, 1 x 2
    // for the multiplier.
    scene->resetComboStack();
    EXPECT_EQ(netOnce(scene, ball), c.next);
    // The net in between has already used up some of the timer, so 8 more seconds are sure to pass
    // its end. The timer stops at exactly 0 and does not go negative.
    step(8.0f);
    EXPECT_EQ(scene->*c.timer, 0.0f);
    EXPECT_FALSE((scene->*c.banner)->isVisible());
  }
}

TEST_F(GameRulesTest, AdditionBallIsAddedOnceAndDroppedEightSecondsAfterTheLast) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls[0].get();
  netOnce(scene, ball, GloopBall::kAddition);
  ASSERT_EQ(scene->balls.size(), 3u);
  step(4.0f);
  // The second addition net, 4 s after the first, sets the timer back to 8. Had the first timer
  // run on, the extra ball would be gone about 4 s from here; it is still there after 7.9 s and is
  // dropped by 8.1 s.
  netOnce(scene, ball, GloopBall::kAddition);
  EXPECT_EQ(scene->balls.size(), 3u) << "no second extra ball";
  EXPECT_FLOAT_EQ(scene->additionTime, 8.0f);
  step(7.9f);
  ASSERT_EQ(scene->balls.size(), 3u);
  // These references keep all three balls and their shadows alive past the drop, so their parents
  // can still be read. Which ball goes is not assumed; each is compared with the list that
  // remains.
  const std::vector<stage::RefPtr<GloopBall>> before = scene->balls;
  std::vector<stage::RefPtr<stage::Sprite>> shadows;
  for (const auto& b : before) shadows.emplace_back(b->shadow);
  step(0.2f);
  ASSERT_EQ(scene->balls.size(), 2u);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const GloopBall* b = before[i].get();
    const bool kept =
        std::any_of(scene->balls.begin(), scene->balls.end(), [&](const auto& k) { return k.get() == b; });
    EXPECT_EQ(b->getParent() == scene, kept);
    EXPECT_EQ(shadows[i]->getParent() == scene, kept) << "a dropped ball takes its shadow along";
  }
}

TEST_F(GameRulesTest, DroppingTheHeldBallForgetsIt) {
  GloopScene* scene = playGame(kGameModeTimed);
  scene->turnOnAddition();
  stepFrames(1);
  ASSERT_EQ(scene->balls.size(), 3u);
  // Read after the step, since a frame may reorder the list. The hold is then set by hand, because
  // a touch would take the first resting ball and not the last. The scene's pointer and the ball's
  // own state must be set together.
  GloopBall* last = scene->balls.back().get();
  scene->heldBall = last;
  last->touchState = GloopBall::kHeld;
  scene->dropBall();
  EXPECT_EQ(scene->heldBall, nullptr);
  EXPECT_EQ(scene->balls.size(), 2u);
  touch(TouchPhase::Began, 100, 150, 7);
  EXPECT_NE(scene->heldBall, nullptr) << "the next touch grabs again";
}

TEST_F(GameRulesTest, IceStopsTheBasketAndFastenSpeedsTheBalls) {
  GloopScene* scene = playGame(kGameModeTimed);
  scene->turnOnIce();
  const stage::Vec2 basketAt = scene->basket->getPosition();
  const int32_t direction = scene->basket->direction;
  step(2.0f);
  EXPECT_EQ(scene->basket->getPosition(), basketAt);
  EXPECT_EQ(scene->net->getPosition(), basketAt);
  EXPECT_EQ(scene->basket->direction, direction);
  // Brings the total to 8.1 s, just past the 8 s of ice. The direction was checked before this,
  // while the basket stood still, so the freeze is shown to keep its heading.
  step(6.1f);
  EXPECT_NE(scene->basket->getPosition(), basketAt);
  EXPECT_EQ(scene->net->getPosition(), scene->basket->getPosition());

  // A throw's forward phase runs on the ball's own clock: x1.2 with fasten, x1.2 with item 5.
  struct Case {
    bool fasten;
    float ballSpeed;
    float factor;
  };
  // The two speed-ups multiply: 1.2 x 1.2 = 1.44. The ball speed is written straight to the scene
  // instead of being earned with the item.
  const Case cases[] = {{false, 1.0f, 1.0f}, {true, 1.0f, 1.2f}, {false, 1.2f, 1.2f}, {true, 1.2f, 1.44f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fasten " << c.fasten << " speed " << c.ballSpeed);
    scene->fastenTime = c.fasten ? 5 : 0;
    scene->ballSpeed = c.ballSpeed;
    GloopBall* ball = scene->balls[0].get();
    ball->touchState = GloopBall::kShot;
    ball->setScale(1.0f);
    ball->shot();
    stepFrames(1);
    // A throw begins with 0.9 s on its depth timer, so what is missing after one frame is that
    // frame's time as the ball felt it. At 60 frames a second that is about 0.0167 s plain and
    // 0.024 s at 1.44.
    EXPECT_NEAR(0.9f - ball->depthTimer, c.factor * kFrame, 1e-5);
  }
}

TEST_F(GameRulesTest, SurvivalEndsTheFrameAfterTheLastHeartAndTheSummaryFollows) {
  GloopScene* scene = playGame(kGameModeSurvival);
  scene->loseHeart();
  scene->loseHeart();
  GloopBall* ball = scene->balls[0].get();
  missNextFrame(ball);
  takeAudio();
  stepFrames(1);
  EXPECT_FALSE(scene->heartOn[0]) << "the miss took the last heart";
  // A frame tests for the end before it moves the balls, so a heart lost in this frame is noticed
  // only in the next one.
  EXPECT_EQ(scene->endDelay, 0.0f);
  stepFrames(1);
  EXPECT_FLOAT_EQ(scene->endDelay, 1.5f);
  EXPECT_EQ(effectCount(takeAudio(), "sound/finish.mp3"), 1);
  EXPECT_EQ(popupsReading(scene, "game.over"), 1);

  // Balls keep moving, but nothing is netted and the end is not tested again.
  GloopBall* other = scene->balls[0].get() == ball ? scene->balls[1].get() : scene->balls[0].get();
  const int score = scene->score;
  const float elapsed = scene->elapsed;
  // The ball is put where any frame of normal play would net it. Score, count and the ball's own
  // mark must all stay as they were, because the end delay has begun.
  netOnce(scene, other);
  EXPECT_EQ(scene->score, score);
  EXPECT_EQ(scene->popCount, 0);
  EXPECT_FALSE(other->scored);
  const stage::Vec2 at = other->getPosition();
  step(1.3f);
  EXPECT_NE(other->getPosition(), at);
  EXPECT_GT(scene->elapsed, elapsed + 1.2f) << "time played runs on during the end delay";
  EXPECT_FALSE(scene->summaryLayer);
  EXPECT_EQ(effectCount(takeAudio(), "sound/finish.mp3"), 0);

  // Together with the 1.3 s before, this passes the 1.5 s delay. Only a few frames of the
  // summary's slide have then run, so its final place is checked after a further 0.6 s.
  step(0.25f);
  ASSERT_TRUE(scene->summaryLayer);
  EXPECT_TRUE(scene->finishing);
  EXPECT_TRUE(scene->paused);
  EXPECT_EQ(scene->summaryLayer->getZOrder(), 999);
  EXPECT_EQ(popupsReading(scene, "game.over"), 0) << "the popup removed itself";
  step(0.6f);
  EXPECT_EQ(scene->summaryLayer->getPosition(), stage::Vec2(0, 0));
  const float frozen = scene->elapsed;
  step(1.0f);
  EXPECT_EQ(scene->elapsed, frozen) << "the game stands still beneath the summary";
}

TEST_F(GameRulesTest, TimedGameEndsWhenTheClockRunsOutAndShowsZeroDuringTheDelay) {
  GloopScene* scene = playGame(kGameModeTimed);
  scene->timeLeft = 0.1f;
  // A clock of 0.1 s needs about 6 frames. The cap of 20 keeps a clock that does not run from
  // hanging the suite, and the assertion after it then fails.
  for (int frame = 0; frame < 20 && scene->timeLeft > 0; ++frame) stepFrames(1);
  ASSERT_EQ(scene->timeLeft, 0.0f);
  EXPECT_EQ(scene->endDelay, 0.0f) << "the end is found in the next frame";
  stepFrames(1);
  EXPECT_FLOAT_EQ(scene->endDelay, 1.5f);
  EXPECT_EQ(popupsReading(scene, "game.timeout"), 1);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(shows(scene->timeDigits[k], "golden_0.png"));
  step(1.4f);
  EXPECT_FALSE(scene->summaryLayer);
  EXPECT_EQ(scene->timeLeft, 0.0f);
  step(0.15f);
  ASSERT_TRUE(scene->summaryLayer);
  EXPECT_EQ(scene->summaryLayer->getPositionX(), 0.0f);
  EXPECT_GT(scene->summaryLayer->getPositionY(), 250.0f) << "it starts one screen height up";
}

TEST_F(GameRulesTest, PauseButtonOpensThePauseLayerAndFreezesTheGame) {
  GloopScene* scene = playGame(kGameModeTimed);
  takeAudio();
  takeHostCalls();
  // The point (20, 108) lies on the pause button. A touch that went through it would also grab a
  // ball, which is what the next check rules out.
  tap(20, kFloor + 18);
  EXPECT_EQ(scene->heldBall, nullptr) << "the button keeps its touch";
  ASSERT_TRUE(scene->pauseLayer);
  EXPECT_EQ(scene->pauseLayer->getParent(), scene);
  EXPECT_EQ(scene->pauseLayer->getZOrder(), 999);
  EXPECT_TRUE(scene->paused);
  EXPECT_EQ(effectCount(takeAudio(), "sound/click.mp3"), 1);
  const Json::Value calls = takeHostCalls();
  bool ad = false;
  for (const Json::Value& call : calls) {
    ad = ad || (call["call"].asString() == "showFullAds" && call["args"][0].asString() == "gamepause");
  }
  EXPECT_TRUE(ad) << calls.toStyledString();

  const float elapsed = scene->elapsed;
  step(1.0f);
  EXPECT_EQ(scene->elapsed, elapsed);
  touch(TouchPhase::Began, 300, 150);
  EXPECT_EQ(scene->heldBall, nullptr) << "touches grab nothing while paused";

  // Resume removes the layer; pausing again must cope with the layer already gone.
  scene->pauseLayer->doBack();
  EXPECT_FALSE(scene->paused);
  stepFrames(2);
  scene->doMenu(nullptr);
  ASSERT_TRUE(scene->pauseLayer);
  EXPECT_EQ(scene->pauseLayer->getParent(), scene);
  scene->doMenu(nullptr);
  // Counts the layers among the scene's children, because the scene's pointer names only the
  // newest one; an older panel left in the tree would show up nowhere else.
  const auto layers =
      std::count_if(scene->getChildren().begin(), scene->getChildren().end(),
                    [](const stage::Node* n) { return dynamic_cast<const GloopOption*>(n) != nullptr; });
  EXPECT_EQ(layers, 1) << "a second press replaces the open layer";
}

TEST_F(GameRulesTest, HeldBallIsStillThrownWhenTheFingerLiftsDuringPause) {
  GloopScene* scene = playGame(kGameModeTimed);
  touch(TouchPhase::Began, 300, 150);
  GloopBall* held = scene->heldBall;
  ASSERT_NE(held, nullptr);
  scene->doMenu(nullptr);
  // Pausing blocks new grabs only. A ball already in hand goes on following its finger, and the
  // lift is still handled as a throw.
  touch(TouchPhase::Moved, 310, 160);
  EXPECT_EQ(held->getPosition(), stage::Vec2(310, 160));
  touch(TouchPhase::Ended, 310, 160);
  EXPECT_EQ(held->touchState, GloopBall::kShot);
}

// A second finger pauses and opens the tutorial while the first holds a ball; the first lifts
// over the tutorial, where the game cannot see it. Back in the game the ball is free again and
// a new finger (with a new id) grabs one.
TEST_F(GameRulesTest, BallHeldWhenTheTutorialOpensIsLetGoAndTheNextTouchGrabs) {
  GloopScene* scene = playGame(kGameModeTimed);
  touch(TouchPhase::Began, 300, 150, 1);
  GloopBall* held = scene->heldBall;
  ASSERT_NE(held, nullptr);
  scene->doMenu(nullptr);
  scene->pauseLayer->doHelp();
  stepFrames(1);
  ASSERT_NE(runningLayerAs<GloopTutorial>(), nullptr);
  // This lift goes to the tutorial, so the game never gets the end of touch 1. If the scene still
  // kept the ball as held, finger 2 would be turned away like any second finger.
  touch(TouchPhase::Ended, 300, 150, 1);
  runningLayerAs<GloopTutorial>()->doBack();
  stepFrames(1);
  ASSERT_EQ(runningLayerAs<GloopScene>(), scene);
  scene->pauseLayer->doBack();
  EXPECT_EQ(held->touchState, GloopBall::kFree);
  stepFrames(10);
  EXPECT_LT(held->getPositionY(), 150) << "it falls from where it was let go";

  touch(TouchPhase::Began, 100, 150, 2);
  ASSERT_NE(scene->heldBall, nullptr) << "the game can still be played";
  EXPECT_EQ(scene->heldBall->touchState, GloopBall::kHeld);
  touch(TouchPhase::Ended, 100, 150, 2);
  EXPECT_EQ(scene->heldBall, nullptr);
}

TEST_F(GameRulesTest, PauseWorksDuringTheEndDelayButNotOnceTheSummaryIsComing) {
  GloopScene* scene = playGame(kGameModeTimed);
  scene->timeLeft = 0;
  stepFrames(1);
  ASSERT_GT(scene->endDelay, 0.0f);
  scene->doMenu(nullptr);
  EXPECT_TRUE(scene->pauseLayer);
  scene->pauseLayer->doBack();
  step(1.6f);
  ASSERT_TRUE(scene->finishing);
  // Resuming took this panel off the scene, but the scene still points to it. An unchanged pointer
  // and a missing parent together show that the later press neither built a panel nor put the old
  // one back.
  stage::RefPtr<GloopOption> before = scene->pauseLayer;
  scene->doMenu(nullptr);
  EXPECT_EQ(scene->pauseLayer.get(), before.get()) << "no pause layer once the summary is on its way";
  EXPECT_EQ(before->getParent(), nullptr);
}

TEST_F(GameRulesTest, WholeTimedGameOfAimedThrowsNetsAndEndsInTheSummary) {
  GloopScene* scene = startGame(kGameModeTimed);
  const int coins = GloopUser::sharedUser()->coin;
  int frames = 0;
  bool holding = false;
  // Release 9 points left of where the basket will be: the forward phase drifts the ball right.
  auto aim = [&] {
    // Adds 10 points in the direction the basket is heading. With a direction of 1 the release is
    // at basket x + 1, with -1 at basket x - 19.
    return scene->basket->getPositionX() - 9 + 10.0f * static_cast<float>(scene->basket->direction);
  };
  while (!scene->summaryLayer && frames < 7000) {
    if (holding) {
      touch(TouchPhase::Ended, aim(), 120, 5);
      holding = false;
    } else if (!scene->paused) {
      touch(TouchPhase::Began, aim(), 120, 5);
      // Stays false when no ball is at the front, so the loop simply tries again next frame. A
      // grab and its release fall in successive frames, which throws balls as fast as they return.
      holding = scene->heldBall != nullptr;
    }
    stepFrames(1);
    ++frames;
  }
  ASSERT_TRUE(scene->summaryLayer);
  // 1.5 s ready, 90 s of play, the frame that finds the end, 1.5 s of end delay.
  EXPECT_NEAR(frames, (1.5 + 90 + 1.5) * 60, 3);
  EXPECT_GE(scene->popCount, 20);
  EXPECT_GT(scene->score, scene->popCount);
  EXPECT_EQ(GloopUser::sharedUser()->coin, coins + scene->popCount);
  EXPECT_FALSE(logContains("NO condition hit"));
  // The summary must carry the scene's own totals. Its seconds are cut to whole ones: 90 s of play
  // and 1.5 s of delay make 91.5, shown as 91.
  const Json::Value summary = stage::describeFields(scene->summaryLayer.get());
  EXPECT_EQ(summary["score"].asInt(), scene->score);
  EXPECT_EQ(summary["popCount"].asInt(), scene->popCount);
  EXPECT_EQ(summary["elapsedSeconds"].asInt(), 91) << "the end delay counts as time played";
}

TEST_F(GameRulesTest, NetSwingsAndPullsTheBallToTheMiddle) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls[0].get();
  putInBasket(scene, ball);
  // Six points left of the middle gives a sideways speed of 6 x 10 = 60 towards it. The offset is
  // small enough for the ball to be netted all the same.
  ball->setPositionX(scene->basket->getPositionX() - 6);
  stepFrames(1);
  ASSERT_TRUE(ball->scored);
  EXPECT_NEAR(ball->velocity.x, 60, 2) << "(basket x - ball x) x 10";
  step(0.3f);
  EXPECT_FALSE(shows(scene->net, "basketnet_1.png")) << "mid-swing";
  step(0.35f);
  EXPECT_TRUE(shows(scene->net, "basketnet_1.png"));
  EXPECT_EQ(scene->net->numberOfRunningActions(), 0u);
}

// Where the net window and a rim zone overlap (|o| 11..14), the frame nets the ball first, and a
// netted ball is not thrown off; during the end delay nothing is netted, so the rim throws it.
TEST_F(GameRulesTest, FrameNetsBeforeItTestsTheRimAndThrowsOffWhatItDidNotNet) {
  struct Case {
    const char* what;
    float o;
    bool ending;
    bool netted, rim;
  };
  const Case cases[] = {
      {"outside the left rim end", -36, false, false, true},
      {"window and rim zone overlap", 12, false, true, false},
      {"in the middle", 0, false, true, false},
      {"overlap during the end delay", 12, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh game for each case, since the net count and the end delay would otherwise carry over
    // to the next.
    GloopScene* scene = playGame(kGameModeTimed);
    if (c.ending) scene->endDelay = 1.0f;
    GloopBall* ball = scene->balls[0].get();
    putNearBasket(scene, ball, c.o, 0);
    takeAudio();
    clearLog();
    stepFrames(1);
    const Json::Value audio = takeAudio();
    EXPECT_EQ(ball->scored, c.netted);
    EXPECT_EQ(scene->popCount, c.netted ? 1 : 0);
    EXPECT_EQ(effectCount(audio, "sound/ball_net.mp3"), c.netted ? 1 : 0);
    EXPECT_EQ(effectCount(audio, "sound/ball_rim.mp3"), c.rim ? 1 : 0);
    EXPECT_EQ(logContains("resolve ball "), c.rim);
    if (c.rim) {
      EXPECT_GE(ball->velocity.y, 200.0f) << "thrown up off the rim";
    }
  }
}

TEST_F(GameRulesTest, BallStillInARimZoneNextFrameIsThrownOffAgain) {
  GloopScene* scene = playGame(kGameModeTimed);
  GloopBall* ball = scene->balls[0].get();
  putNearBasket(scene, ball, -36, -8);
  takeAudio();
  clearLog();
  stepFrames(1);
  ASSERT_EQ(effectCount(takeAudio(), "sound/ball_rim.mp3"), 1);
  // Lifted 5 points and thrown up by a few more, it is still within 12 points of the rim.
  const float firstKick = ball->velocity.y;
  stepFrames(1);
  EXPECT_EQ(effectCount(takeAudio(), "sound/ball_rim.mp3"), 1) << "thrown off again, with the sound again";
  // The log was not emptied between the two frames, so it holds both throws, whereas the audio was
  // taken after the first and shows only the second.
  EXPECT_EQ(logCount("resolve ball "), 2);
  EXPECT_NE(ball->velocity.y, firstKick - 1000 * kFrame)
      << "a fresh upward speed, not the old one under gravity";
}

TEST_F(GameRulesTest, LeavingTheGameStopsItsMusic) {
  startGame(kGameModeTimed);
  step(kReady);
  takeAudio();
  stage::Director::getInstance()->replaceScene(stage::Scene::create());
  stepFrames(1);
  const Json::Value audio = takeAudio();
  const bool stopped = std::any_of(audio.begin(), audio.end(), [](const Json::Value& entry) {
    return entry["op"].asString() == "stopBackgroundMusic";
  });
  EXPECT_TRUE(stopped) << audio.toStyledString();
}

TEST_F(GameRulesTest, SurvivalGameLostByThreeMissedThrows) {
  GloopScene* scene = playGame(kGameModeSurvival);
  for (int miss = 1; miss <= 3; ++miss) {
    SCOPED_TRACE(testing::Message() << "miss " << miss);
    touch(TouchPhase::Began, 60, 120);
    ASSERT_NE(scene->heldBall, nullptr);
    // The release point is out of the basket's reach, so the throw can cost only a heart.
    touch(TouchPhase::Ended, 60, 120);  // far left of the basket's sweep
    int frames = 0;
    while (std::count(scene->heartOn.begin(), scene->heartOn.end(), true) > 3 - miss && frames < 300) {
      stepFrames(1);
      ++frames;
    }
    EXPECT_EQ(std::count(scene->heartOn.begin(), scene->heartOn.end(), true), 3 - miss);
    // Hearts go out from the highest index down: the first miss empties index 2, the third index
    // 0.
    EXPECT_TRUE(shows(scene->hearts[3 - miss], "no_heart.png"));
    step(1.0f);  // the return phase brings the ball back to the front
  }
  // After the third miss the 1 s wait has already used part of the 1.5 s end delay, so the delay
  // is still running here and one more second is enough to bring the summary.
  EXPECT_GT(scene->endDelay, 0.0f);
  EXPECT_EQ(scene->popCount, 0);
  step(1.0f);
  ASSERT_TRUE(scene->summaryLayer);
  const Json::Value summary = stage::describeFields(scene->summaryLayer.get());
  EXPECT_EQ(summary["gameMode"].asInt(), 1);
  EXPECT_EQ(summary["score"].asInt(), 0);
}

}  // namespace

// A phone's GL view draws only while the engine says a frame is due: the pause panel and the
// summary, once they stand, must ask for none, and play (the per-frame rules) for every one.
TEST_F(GameRulesTest, APausedOrFinishedGameAsksForNoFrameAndPlayForEveryOne) {
  stage::Director* director = stage::Director::getInstance();
  GloopScene* scene = playGame(kGameModeTimed);
  EXPECT_EQ(director->secondsUntilChange(), 0.0) << "playing";
  scene->doMenu(nullptr);
  // Gives the panel time to finish moving in; while anything on stage still moves, a frame would
  // be due at once.
  step(2.0f);
  EXPECT_GT(director->secondsUntilChange(), 0.0) << "the pause panel stands still";
  scene->pauseLayer->doBack();
  EXPECT_EQ(director->secondsUntilChange(), 0.0) << "resumed";
  const float before = scene->elapsed;
  step(0.5f);
  // The 2 s spent in the pause must not be added in one jump on resuming. The tolerance of 0.02 s
  // is little more than one frame.
  EXPECT_NEAR(scene->elapsed - before, 0.5f, 0.02f) << "the clock runs again from the resume";
  scene->timeLeft = 0.1f;
  // Well beyond what is needed: 0.1 s of clock, 1.5 s of end delay and the summary's slide, after
  // which nothing moves.
  step(10.0f);
  ASSERT_TRUE(scene->summaryLayer);
  EXPECT_GT(director->secondsUntilChange(), 0.0) << "the summary stands still over the game";
}
