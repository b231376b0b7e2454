// Input queued during a slow frame arrives together. Each row opens a screen and delivers one
// touch on a button, or the same touch twice before the next frame (two taps one after the other,
// or two fingers at once): the outcome must be that of one touch. A second delivery that builds
// (and pays for) another game, or pops the screen beneath too, shows as a different outcome.
#include <ostream>
#include <string>
#include <tuple>

#include "GloopItem.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopStory.h"
#include "GloopUser.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/director.h"

namespace {

using stage::Director;
using stage::Vec2;

class DoubleInputTest;

/// How two deliveries of the touch arrive: two taps in a row, or two fingers down, then both up.
enum class Burst { Taps, Fingers };
/// What the touch leads to.
enum class After { AFreshGame, TheMenuBeneath };

struct DoubleInputCase {
  const char* name;
  const char* profile;             // user.json before the screen opens
  void (*open)(DoubleInputTest&);  // opens the screen, up to the touch under test
  Vec2 at;                         // where the touch lands (512 x 320 points)
  Burst burst;
  After after;
  const char* charge = nullptr;  // the profile counter the touch spends a charge of
  int chargesLeft = 0;
  int writes = -1;  // profile writes the touch makes (-1: not counted)
};

void PrintTo(const DoubleInputCase& c, std::ostream* out) { *out << c.name; }

class DoubleInputTest : public GameTest,
                        public ::testing::WithParamInterface<std::tuple<DoubleInputCase, int>> {
 public:
  using GameTest::launch;
  using GameTest::runningLayerAs;
  using GameTest::runScene;
  using GameTest::step;
  using GameTest::stepFrames;
  using GameTest::tap;

  /// The menu the touch should come back to (rows that push a screen over it set it).
  GloopMenu* menu = nullptr;

 protected:
  void deliver(const DoubleInputCase& c, int times) {
    if (c.burst == Burst::Taps) {
      for (int n = 0; n < times; ++n) tap(c.at.x, c.at.y);
      return;
    }
    for (int n = 0; n < times; ++n) touch(TouchPhase::Began, c.at.x + 200.0f * n, c.at.y, n);
    for (int n = 0; n < times; ++n) touch(TouchPhase::Ended, c.at.x + 200.0f * n, c.at.y, n);
  }

  /// The counter `key` of the profile in memory, read through the file it writes.
  int counter(const char* key) {
    GloopUser::sharedUser()->writeFile();
    return readProfileFile()[key].asInt();
  }
};

const DoubleInputCase kCases[] = {
    {"YesToRestartOnThePausePanel",
     R"({"mode1_item3": 3})",
     [](DoubleInputTest& t) {
       t.runScene(GloopScene::sceneWithGameMode(kGameModeTimed));
       GloopScene* game = t.runningLayerAs<GloopScene>();
       ASSERT_NE(game, nullptr);
       t.step(1.6f);  // the ready popup is over
       game->doMenu(nullptr);
       t.tap(228, 140);  // restart, which asks first
     },
     {284, 140},
     Burst::Taps,
     After::AFreshGame,
     "mode1_item3",
     1},
    {"StartOnTheItemScreen",
     R"({"mode1_item2": 3})",
     [](DoubleInputTest&) { flow::show(GloopItem::sceneWithMode(kGameModeTimed)); },
     {454, 54},
     Burst::Taps,
     After::AFreshGame,
     "mode1_item2",
     2},
    {"RestartOnTheSummary",
     R"({"mode2_item3": 3, "mode2_best": 99})",
     [](DoubleInputTest& t) {
       flow::show(GloopScene::sceneWithGameMode(kGameModeSurvival));
       GloopScene* game = t.runningLayerAs<GloopScene>();
       ASSERT_NE(game, nullptr);
       game->score = 10;
       game->elapsed = 30;
       game->popCount = 1;
       game->showStatistics();
       t.step(0.6f);  // the summary has slid in
     },
     {221, 58},
     Burst::Taps,
     After::AFreshGame,
     "mode2_item3",
     1},
    {"BackOnTheTutorial",
     "",
     [](DoubleInputTest& t) {
       t.launch();
       t.menu = t.runningLayerAs<GloopMenu>();
       t.tap(391, 70);  // the menu's tutorial button
       t.stepFrames(1);
     },
     {58, 50},
     Burst::Taps,
     After::TheMenuBeneath},
    {"FingersLiftingOnTheStory",
     "",
     [](DoubleInputTest& t) {
       t.launch();
       t.menu = t.runningLayerAs<GloopMenu>();
       Director::getInstance()->pushScene(GloopStory::scene(kStoryType2));
       t.stepFrames(1);
     },
     {100, 100},
     Burst::Fingers,
     After::TheMenuBeneath,
     nullptr,
     0,
     1},
};

TEST_P(DoubleInputTest, ActsOnce) {
  const auto& [c, times] = GetParam();
  resetProfile(c.profile);
  c.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  stage::Node* before = runningLayer();
  ASSERT_NE(before, nullptr);
  clearLog();

  deliver(c, times);
  stepFrames(2);

  EXPECT_FALSE(Director::getInstance()->isEnded());
  if (c.writes >= 0) {
    EXPECT_EQ(logCount("Writing to file"), c.writes);
  }
  if (c.after == After::AFreshGame) {
    ASSERT_NE(runningLayerAs<GloopScene>(), nullptr);
    EXPECT_NE(runningLayerAs<GloopScene>(), before);
  } else {
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(runningLayerAs<GloopMenu>(), menu);
    EXPECT_EQ(Director::getInstance()->getSceneStackDepth(), 1u);
  }
  if (c.charge != nullptr) {
    EXPECT_EQ(counter(c.charge), c.chargesLeft) << c.charge;
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, DoubleInputTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(1, 2)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 1 ? "Once" : "Twice");
                         });

}  // namespace
