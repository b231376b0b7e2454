// The one platform contract every backend calls: surface ready the first time, again (a new
// context, maybe at a new size), again after the quit button; background and foreground; the
// frame clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "stage/director.h"
#include "stage/engine.h"
#include "stage/notification_center.h"
#include "stage/platform.h"
#include "stage/scene.h"
#include "stage/view.h"

namespace stage {
namespace {

// Starts the engine anew for every test, so the first surfaceReady of a test is answered as First
// whatever the test before it left behind. The launch entry plays the game's part: it counts its
// calls and runs an empty scene, which lets a test tell a launch from a context that merely came
// back.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Identity names;
    names.foregroundNotification = "back on screen";
    startEngine(names);
    Platform::setLaunchEntry([this] {
      ++launches;
      Director::getInstance()->runWithScene(Scene::create());
    });
  }
  void TearDown() override {
    // The entry captures this fixture, which is destroyed after the test, so Platform must let go
    // of it here.
    Platform::setLaunchEntry(nullptr);
    // A reset would keep the notification's name, since the identity outlives it; a start with a
    // default Identity brings the neutral names back.
    startEngine(Identity());
  }
  // Goes through the view, so it may be called only after surfaceReady has made one.
  Size frame() const { return Director::getInstance()->getView()->getFrameSize(); }

  int launches = 0;
};

TEST_F(PlatformTest, EachSurfaceReadyCallDoesWhatItsMomentNeeds) {
  Director* director = Director::getInstance();
  int posted = 0;
  int owner = 0;
  NotificationCenter::getInstance().addObserver(&owner, "back on screen", [&](Ref*) { ++posted; });

  EXPECT_EQ(Platform::surfaceReady(1080, 2400), Platform::Surface::First);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(frame(), Size(1080, 2400));
  director->mainLoop(0);

  // The context comes back at the other orientation: no launch, the view takes the new size.
  director->setDepthTest(true);
  EXPECT_EQ(Platform::surfaceReady(2400, 1080), Platform::Surface::Recreated);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(frame(), Size(2400, 1080));
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(director->isDepthTest()) << "the graphics defaults come back";

  // The quit button ended the director; the process lives on and a new surface comes.
  director->end();
  // The end is checked only after one more step of the main loop. An ended director is what makes
  // the next surface a relaunch, with a second launch and no notification.
  director->mainLoop(0);
  ASSERT_TRUE(director->isEnded());
  EXPECT_EQ(Platform::surfaceReady(480, 320), Platform::Surface::Relaunched);
  EXPECT_EQ(launches, 2);
  EXPECT_EQ(frame(), Size(480, 320));
  EXPECT_EQ(posted, 1) << "a relaunch is a start, not a comeback";
  director->mainLoop(0);
  EXPECT_FALSE(director->isEnded());
  EXPECT_NE(director->getRunningScene(), nullptr);
  // The observer writes to the local `posted`, so it has to go before the test returns. `owner`
  // serves only as an address to remove it by.
  NotificationCenter::getInstance().removeAllObservers(&owner);
}

TEST_F(PlatformTest, WithoutAGameTheFirstSurfaceRunsAnEmptyScene) {
  Platform::setLaunchEntry(nullptr);
  EXPECT_EQ(Platform::surfaceReady(640, 480), Platform::Surface::First);
  Director::getInstance()->mainLoop(0);
  EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
  EXPECT_EQ(Director::getInstance()->getWinSize(), Size(640, 480)) << "design size follows the frame";
}

TEST_F(PlatformTest, ForegroundNeedsAViewAndBackgroundStopsTheAnimation) {
  Director* director = Director::getInstance();
  Platform::enterBackground();
  EXPECT_FALSE(director->isAnimating());
  EXPECT_FALSE(Platform::enterForeground()) << "no view yet";
  EXPECT_FALSE(director->isAnimating());
  Platform::surfaceReady(800, 480);
  EXPECT_TRUE(Platform::enterForeground());
  EXPECT_TRUE(director->isAnimating());
  Platform::surfaceResized(1024, 768);
  EXPECT_EQ(frame(), Size(1024, 768));
  EXPECT_EQ(launches, 1);
}

TEST(FrameTime, StepsAreClampedToOneTenthOfASecond) {
  const struct {
    double seconds;
    float step;
  } cases[] = {
      {0.016, 0.016f},
      {0.1, 0.1f},
      {0.25, 0.1f},
      {60, 0.1f},
      {0, 0},
      {-1, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0.1f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(clampFrameSeconds(c.seconds), c.step) << c.seconds;

  // The first tick below is expected to last 1/60 s, the interval a reset engine has.
  resetEngine();
  using namespace std::chrono_literals;
  FrameClock clock;
  const auto start = FrameClock::Clock::now();
  EXPECT_FLOAT_EQ(clock.tick(start), 1.0f / 60) << "the first frame lasts one frame interval";
  EXPECT_NEAR(clock.tick(start + 20ms), 0.02f, 1e-6);
  // The time points are made up, so nothing sleeps. This one is 5 s after the last and is cut to
  // the maximum step.
  EXPECT_FLOAT_EQ(clock.tick(start + 20ms + 5s), kMaxFrameSeconds) << "a stop in the debugger";
  clock.restart();
  // Without the restart this tick would measure 10 - 5.02 = 4.98 s and return the maximum step.
  EXPECT_FLOAT_EQ(clock.tick(start + 10s), 1.0f / 60) << "a resume does not carry the pause";
  // A frame of 16.67 ms with 10 ms used leaves 6.67 ms.
  EXPECT_NEAR(FrameClock::secondsLeft(start, start + 10ms), 1.0 / 60 - 0.01, 1e-9);
}

}  // namespace
}  // namespace stage
