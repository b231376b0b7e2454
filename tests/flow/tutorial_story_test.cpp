// The tutorial's pages, pushed over the menu or the paused game, and the story's panels and its
// closing touch.
#include <string>

#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopOption.h"
#include "GloopScene.h"
#include "GloopStory.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/director.h"

namespace {

using stage::Director;

// Buttons at 512 x 320.
constexpr stage::Vec2 kMenuTutorialButton{391, 70};
// In design coordinates the two buttons mirror each other about the centre line x = 256: 454 = 512
// - 58.
constexpr stage::Vec2 kTutorialNext{454, 50};
constexpr stage::Vec2 kTutorialBack{58, 50};

// Drives the tutorial by touches and then reads the running layer, its labels and its pictures, so
// a page turn is judged by what is shown as well as by the page number.
class TutorialTest : public GameTest {
 protected:
  void tapAt(stage::Vec2 at) { tap(at.x, at.y); }

  /// The page picture the tutorial shows (exactly one is expected).
  std::string pagePicture(const GloopTutorial* tutorial) {
    // Looks for the pictures of all pages, not just the expected one, so a picture left over from
    // the previous page makes a second entry and fails the count below.
    std::vector<std::string> pictures;
    for (int page = 1; page <= GloopTutorial::kPageCount; ++page) {
      const std::string name = "tutorial/tutorial_" + std::to_string(page) + ".png";
      for (stage::Node* node : flow::childrenShowing(tutorial, name)) {
        EXPECT_EQ(node->getZOrder(), -98);
        EXPECT_EQ(node->getPosition(), stage::Vec2(256, 190));
        pictures.push_back(name);
      }
    }
    EXPECT_EQ(pictures.size(), 1u);
    // EXPECT_EQ does not leave the function, so the empty case needs its own answer: front() on an
    // empty vector would be undefined. The caller's comparison then fails on the empty name.
    return pictures.empty() ? std::string() : pictures.front();
  }

  // Expected texts come from the loaded table, so the checks do not depend on which language it
  // holds.
  static std::string text(const std::string& key) { return GloopLanguage::sharedLanguage()->getText(key); }
};

TEST_F(TutorialTest, PagesForwardFromTheMenuAndPopsBackToIt) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);

  tapAt(kMenuTutorialButton);
  stepFrames(1);
  auto* tutorial = runningLayerAs<GloopTutorial>();
  ASSERT_NE(tutorial, nullptr);
  // The tutorial lies on top of the menu instead of replacing it; the pointer comparison at the
  // end of this test relies on that.
  EXPECT_EQ(Director::getInstance()->getSceneStackDepth(), 2u);
  EXPECT_EQ(tutorial->getCurrentPage(), 1);
  EXPECT_EQ(pagePicture(tutorial), "tutorial/tutorial_1.png");
  ASSERT_NE(flow::labelAt(tutorial, {256, 100}), nullptr);
  EXPECT_EQ(flow::labelAt(tutorial, {256, 100})->getString(), text("tutorial.text.1.1"));
  EXPECT_EQ(flow::labelAt(tutorial, {256, 70})->getString(), text("tutorial.text.1.2"));
  // Empties the recording, so the list read after the loop holds the sounds of the six presses
  // alone.
  takeAudio();

  // Starting from page 1, press 1 must give page 2 and press 6 page 7, the last one.
  for (int press = 1; press <= 6; ++press) {
    tapAt(kTutorialNext);
    stepFrames(1);
    EXPECT_EQ(tutorial->getCurrentPage(), press + 1);
  }
  EXPECT_EQ(pagePicture(tutorial), "tutorial/tutorial_7.png");
  EXPECT_EQ(flow::labelAt(tutorial, {256, 100})->getString(), text("tutorial.text.7.1"));
  EXPECT_EQ(flow::labelAt(tutorial, {256, 70})->getString(), text("tutorial.text.7.2"));
  // Keys the table lacks read as "", so the label checks above could pass with no texts at all.
  // Two different texts rule that out.
  EXPECT_NE(text("tutorial.text.7.1"), text("tutorial.text.1.1"));
  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>(6, "sound/click.mp3"));

  // The next button is hidden on the last page: a press there does nothing.
  tapAt(kTutorialNext);
  stepFrames(1);
  EXPECT_EQ(tutorial->getCurrentPage(), 7);
  EXPECT_TRUE(flow::audioFiles(takeAudio(), "playEffect").empty());
  // Calls the handler directly, past the hidden button: the page limit must hold in doNext itself.
  tutorial->doNext();
  EXPECT_EQ(tutorial->getCurrentPage(), 7);

  tapAt(kTutorialBack);
  // Read before the next frame runs: the click is recorded while the touch is handled, not when
  // the scene changes.
  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>{"sound/click.mp3"});
  stepFrames(1);
  // The same pointer as at the start shows that the menu was kept, not built anew.
  EXPECT_EQ(runningLayerAs<GloopMenu>(), menu);
  EXPECT_EQ(Director::getInstance()->getSceneStackDepth(), 1u);
}

TEST_F(TutorialTest, BackOnPageOneReturnsToThePausedGameWithItsPanel) {
  flow::show(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  step(1.6f);  // the ready popup
  game->doMenu(nullptr);
  // ASSERT rather than EXPECT, because the lines below go through pauseLayer.
  ASSERT_TRUE(game->pauseLayer);
  // Taken once the pause has begun, so it can be compared exactly at the end: a clock that stands
  // still adds no rounding error.
  const float elapsed = game->elapsed;

  game->pauseLayer->doHelp();
  stepFrames(1);
  auto* tutorial = runningLayerAs<GloopTutorial>();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->getCurrentPage(), 1);

  tapAt(kTutorialBack);
  stepFrames(1);
  EXPECT_EQ(runningLayerAs<GloopScene>(), game);
  EXPECT_TRUE(game->paused);
  ASSERT_TRUE(game->pauseLayer);
  EXPECT_EQ(game->pauseLayer->getParent(), game);
  // Frames run with the game on top again. Coming back from the help must not resume it, so a
  // whole second leaves the clock where it was.
  step(1);
  EXPECT_EQ(game->elapsed, elapsed);
}

TEST_F(TutorialTest, EveryOpeningStartsAtPageOne) {
  launch();
  // The second round is the one that tells: the first leaves the tutorial on page 3, and a page
  // number that outlived the layer would show up at the next opening.
  for (int opening = 0; opening < 2; ++opening) {
    tapAt(kMenuTutorialButton);
    stepFrames(1);
    auto* tutorial = runningLayerAs<GloopTutorial>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getCurrentPage(), 1);
    // Two presses with no frame between them must still turn two pages, 1 to 3: the page changes
    // within the touch itself.
    tapAt(kTutorialNext);
    tapAt(kTutorialNext);
    stepFrames(1);
    EXPECT_EQ(tutorial->getCurrentPage(), 3);
    tapAt(kTutorialBack);
    stepFrames(1);
  }
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
}

// Checks the story by the positions of its panels at chosen moments, and its closing by the sound,
// the profile and the scene beneath.
class StoryTest : public GameTest {
 protected:
  /// The story's panels in panel order.
  std::vector<stage::Node*> panels(const GloopStory* story, int type, int count) {
    std::vector<stage::Node*> found;
    for (int n = 1; n <= count; ++n) {
      const auto shown = flow::childrenShowing(
          story, "story/story" + std::to_string(type) + "_" + std::to_string(n) + ".png");
      EXPECT_EQ(shown.size(), 1u) << "panel " << n;
      // A missing panel is left out, so the result can be shorter than `count` and later panels
      // move up. Callers assert the size before they index.
      if (!shown.empty()) found.push_back(shown.front());
    }
    return found;
  }
};

TEST_F(StoryTest, FourPanelsSlideInTurnsAndStackAtTheCentre) {
  flow::show(GloopStory::scene(kStoryType1));
  auto* story = runningLayerAs<GloopStory>();
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->getChildrenCount(), 4u);
  const auto p = panels(story, 1, 4);
  ASSERT_EQ(p.size(), 4u);
  // Panels 2 and 4 wait one screen width left of the centre, 256 - 512 = -256, while panel 1 comes
  // from the right, 256 + 512 = 768.
  EXPECT_EQ(p[1]->getPosition(), stage::Vec2(-256, 235));
  EXPECT_EQ(p[3]->getPosition(), stage::Vec2(-256, -11.5f));
  // The scene has already run a frame, so the panel may have left 768. At 512 units a second one
  // frame covers about 8.5, and 1 more is allowed.
  EXPECT_NEAR(p[0]->getPositionX(), 768, 512.0f / 60 + 1);  // one frame of its slide

  step(1.4f);
  EXPECT_EQ(p[0]->getPosition(), stage::Vec2(256, 330));
  EXPECT_EQ(p[1]->getPositionX(), -256);  // still waiting for its turn at 1.5 s
  // 2.0 s in all, half a second into the second panel's turn, so it must be strictly between its
  // start and the centre.
  step(0.6f);
  EXPECT_GT(p[1]->getPositionX(), -256);
  EXPECT_LT(p[1]->getPositionX(), 256);

  step(3.6f);  // 5.6 s: the last panel is in place at 5.5 s
  const float endY[] = {330, 235, 102, -11.5f};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(p[n]->getPosition(), stage::Vec2(256, endY[n])) << "panel " << n + 1;
}

TEST_F(StoryTest, OtherTypesHaveThreePanelsInPlaceAfterFourSeconds) {
  flow::show(GloopStory::scene(kStoryType2));
  auto* story = runningLayerAs<GloopStory>();
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->getChildrenCount(), 3u);
  const auto p = panels(story, 2, 3);
  ASSERT_EQ(p.size(), 3u);
  // In this type the second panel enters from the right, the opposite side to type 1.
  EXPECT_EQ(p[1]->getPosition(), stage::Vec2(768, 168));
  // Just short of four seconds the last panel is still left of the centre; the next step passes
  // the mark, 3.9 + 0.15 = 4.05 s.
  step(3.9f);
  EXPECT_LT(p[2]->getPositionX(), 256);
  step(0.15f);
  const float endY[] = {312.5f, 168, 20};
  for (int n = 0; n < 3; ++n) EXPECT_EQ(p[n]->getPosition(), stage::Vec2(256, endY[n])) << "panel " << n + 1;
}

TEST_F(StoryTest, ATouchWhilePanelsMoveClosesItAndRecordsTheWatch) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);
  // Without this the check after the touch would prove nothing, since the flag could have been set
  // before.
  ASSERT_FALSE(GloopUser::sharedUser()->watchedStory);
  // Pushed over the menu, so that closing the story has a scene to return to.
  Director::getInstance()->pushScene(GloopStory::scene(kStoryType1));
  stepFrames(1);
  ASSERT_NE(runningLayerAs<GloopStory>(), nullptr);
  step(0.5f);
  takeAudio();
  clearLog();

  // A corner here and the middle of the screen in the next test: the closing touch needs no
  // particular target.
  tap(10, 10);

  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>{"sound/click.mp3"});
  EXPECT_TRUE(GloopUser::sharedUser()->watchedStory);
  // Read from the disk before another frame runs, so the touch itself must have saved the flag,
  // not just set it in memory.
  EXPECT_TRUE(readProfileFile()["watchedStory"].asBool());
  stepFrames(1);
  EXPECT_EQ(runningLayerAs<GloopMenu>(), menu);
}

TEST_F(StoryTest, ClosingTwiceInOneRunWritesTwice) {
  launch();
  clearLog();
  for (int opening = 0; opening < 2; ++opening) {
    Director::getInstance()->pushScene(GloopStory::scene(kStoryType1));
    stepFrames(1);
    tap(256, 160);
    stepFrames(1);
    EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
  }
  // The second closing finds watchedStory already true and must write all the same. The log was
  // cleared after the launch, so the two lines belong to the two closings.
  EXPECT_EQ(logCount("Writing to file"), 2);
  EXPECT_TRUE(readProfileFile()["watchedStory"].asBool());
}

}  // namespace
