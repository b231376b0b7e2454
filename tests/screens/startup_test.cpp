// Start-up through the surface-ready entry, and the background and foreground handlers.

#include <fstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopUser.h"
#include "game_support/game_test.h"
#include "stage/application.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/notification_center.h"
#include "stage/platform.h"
#include "stage/sprite_batch.h"
#include "stage/view.h"

using stage::Director;

namespace {

struct ArtworkCase {
  int width;
  int height;
  std::vector<std::string> searchPaths;
  float contentScale;
};

class StartupTest : public GameTest, public ::testing::WithParamInterface<ArtworkCase> {};

const std::vector<std::string> kSmall{"image", "config"};
const std::vector<std::string> kLarge{"imagehd", "image", "config"};

}  // namespace

// The longer side alone picks the artwork: 480 pixels is still small, one more is large, and
// the orientation does not matter.
TEST_P(StartupTest, LongerSidePicksTheArtwork) {
  const ArtworkCase& c = GetParam();
  launch(c.width, c.height);

  Director* director = Director::getInstance();
  EXPECT_EQ(stage::FileUtils::getInstance()->getSearchPaths(), c.searchPaths);
  EXPECT_FLOAT_EQ(director->getContentScaleFactor(), c.contentScale);
  const stage::Size design = director->getView()->getDesignResolutionSize();
  EXPECT_FLOAT_EQ(design.width, 512);
  EXPECT_FLOAT_EQ(design.height, 320);
  EXPECT_EQ(director->getView()->getResolutionPolicy(), stage::ResolutionPolicy::ShowAll);
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StartupTest,
    ::testing::Values(ArtworkCase{480, 320, kSmall, 1.0f}, ArtworkCase{320, 480, kSmall, 1.0f},
                      ArtworkCase{481, 320, kLarge, 2.0f}, ArtworkCase{320, 481, kLarge, 2.0f},
                      ArtworkCase{1024, 640, kLarge, 2.0f}, ArtworkCase{2048, 1536, kLarge, 2.0f}),
    [](const ::testing::TestParamInfo<ArtworkCase>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

class LaunchTest : public GameTest {};

TEST_F(LaunchTest, LogsTheScreenAndAsksForTheStartAdvertisementAfterTheMenuRuns) {
  launch(800, 480);
  EXPECT_TRUE(logContains("longerLen 800.000000"));
  EXPECT_TRUE(logContains("designResolutionSize 512.000000 320.000000"));
  EXPECT_TRUE(logContains("Screen Size 800.000000 480.000000"));
  EXPECT_TRUE(logContains("Content Scale Factor 2.000000"));

  std::vector<std::string> ads;
  for (const Json::Value& call : takeHostCalls()) {
    if (call["call"].asString() == "showFullAds") ads.push_back(call["args"][0].asString());
  }
  EXPECT_EQ(ads, std::vector<std::string>{"gamestart"});
}

TEST_F(LaunchTest, AppliesTheProfileVolumes) {
  resetProfile(R"({"volume": 0, "sfx": 0.5})");
  launch(1024, 640);
  EXPECT_FLOAT_EQ(stage::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(stage::AudioEngine::getInstance()->getEffectsVolume(), 0.5f);
}

TEST_F(LaunchTest, SecondSurfaceReadyOnlyRestoresTheGraphicsState) {
  launch(1024, 640);
  stage::Application* app = stage::Application::getInstance();
  ASSERT_NE(app, nullptr);
  stage::Node* menu = runningLayer();
  takeHostCalls();
  clearLog();

  int foregroundPosts = 0;
  int owner = 0;
  stage::NotificationCenter::getInstance().addObserver(&owner, "event_come_to_foreground",
                                                       [&](stage::Ref*) { ++foregroundPosts; });
  stage::Platform::surfaceReady(640, 1024);  // rotated: the context comes back at the new size
  stepFrames(1);
  stage::NotificationCenter::getInstance().removeAllObservers(&owner);

  EXPECT_EQ(foregroundPosts, 1);
  EXPECT_EQ(stage::Application::getInstance(), app);
  EXPECT_EQ(runningLayer(), menu);
  EXPECT_FALSE(logContains("Content Scale Factor"));
  EXPECT_FALSE(logContains("showFullAds"));
  // The new size is the view's, and the letterbox is laid out for it: the whole 512 x 320 design
  // fits the 640 pixels across, bars above and below.
  const stage::View* view = Director::getInstance()->getView();
  EXPECT_FLOAT_EQ(view->getFrameSize().width, 640);
  EXPECT_FLOAT_EQ(view->getFrameSize().height, 1024);
  EXPECT_FLOAT_EQ(view->getScaleX(), 640.0f / 512);
  EXPECT_FLOAT_EQ(view->getViewportRect().origin.y, (1024 - 320 * 640.0f / 512) / 2);
}

TEST_F(LaunchTest, BackgroundWritesTheProfileEveryTimeAndForegroundDoesNotReadIt) {
  launch(1024, 640);
  takeAudio();
  stage::Application* app = stage::Application::getInstance();
  GloopUser* user = GloopUser::sharedUser();

  user->coin = 7;
  app->applicationDidEnterBackground();
  EXPECT_EQ(readProfileFile()["coin"].asInt(), 7);
  user->coin = 9;
  app->applicationDidEnterBackground();
  EXPECT_EQ(readProfileFile()["coin"].asInt(), 9);
  EXPECT_EQ(logCount("Exiting Application"), 2);
  EXPECT_FALSE(Director::getInstance()->isAnimating());

  Json::Value audio = takeAudio();
  ASSERT_GE(audio.size(), 2u);
  EXPECT_EQ(audio[0]["op"].asString(), "pauseBackgroundMusic");
  EXPECT_EQ(audio[1]["op"].asString(), "pauseAllEffects");

  // A file changed behind the game's back is not read again on coming back.
  std::ofstream(writablePath() + "user.json") << R"({"coin": 1})";
  clearLog();
  app->applicationWillEnterForeground();
  EXPECT_TRUE(logContains("Entering Application"));
  EXPECT_FALSE(logContains("EXISTING USER"));
  EXPECT_EQ(user->coin, 9);
  EXPECT_TRUE(Director::getInstance()->isAnimating());
  audio = takeAudio();
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0]["op"].asString(), "resumeBackgroundMusic");
  EXPECT_EQ(audio[1]["op"].asString(), "resumeAllEffects");
}

// Quitting closes the activity, not the process: a new activity's surface starts the game again
// on a frame of its own size, where a surface without a game would stay blank.
TEST_F(LaunchTest, ASurfaceAfterTheQuitLaunchesTheGameAgain) {
  launch(1024, 640);
  GloopUser::sharedUser()->coin = 42;
  pressBack();
  tap(291, 140);  // yes
  stepFrames(1);
  ASSERT_TRUE(Director::getInstance()->isEnded());
  takeHostCalls();
  clearLog();

  stage::Platform::surfaceReady(480, 320);
  stepFrames(1);

  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
  EXPECT_FALSE(Director::getInstance()->isEnded());
  EXPECT_FLOAT_EQ(Director::getInstance()->getView()->getFrameSize().width, 480);
  EXPECT_FLOAT_EQ(Director::getInstance()->getContentScaleFactor(), 1.0f);
  EXPECT_TRUE(logContains("Content Scale Factor 1.000000"));
  std::vector<std::string> ads;
  for (const Json::Value& call : takeHostCalls()) {
    if (call["call"].asString() == "showFullAds") ads.push_back(call["args"][0].asString());
  }
  EXPECT_EQ(ads, std::vector<std::string>{"gamestart"});
  // The same process keeps its profile: it is not read again.
  EXPECT_FALSE(logContains("EXISTING USER"));
  EXPECT_EQ(GloopUser::sharedUser()->coin, 42);
}

// Each relaunch after a quit may come at another resolution, and so from the other artwork
// folder; the game that follows must find the frames of the atlases it draws with (its score,
// coin and clock digits in one batch of the digit atlas's texture).
TEST_F(LaunchTest, RelaunchesAtOtherResolutionsKeepTheirOwnAtlases) {
  auto quit = [&] {
    pressBack();
    tap(291, 140);  // yes
    stepFrames(1);
    ASSERT_TRUE(Director::getInstance()->isEnded());
  };
  launch(1024, 640);
  quit();
  stage::Platform::surfaceReady(480, 320);
  stepFrames(1);
  quit();
  stage::Platform::surfaceReady(1024, 640);
  stepFrames(1);
  ASSERT_NE(runningLayerAs<GloopMenu>(), nullptr);

  Director::getInstance()->replaceScene(GloopScene::sceneWithGameMode(kGameModeTimed));
  stepFrames(1);
  const GloopScene* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->numberBatch, nullptr);
  EXPECT_GT(game->numberBatch->getChildrenCount(), 0u);
}
