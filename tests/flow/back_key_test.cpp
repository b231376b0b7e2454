// The back key on the item screen, the summary, the tutorial and the story opens the same quit
// confirmation as on every other screen, and pauses nothing.
#include <functional>
#include <string>

#include "GloopItem.h"
#include "GloopScene.h"
#include "GloopStory.h"
#include "GloopSummary.h"
#include "GloopTutorial.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/sprite.h"

namespace {

class BackKeyTest : public GameTest {
 protected:
  /// Presses back on `layer` (which must be running) and checks the confirmation it builds.
  void expectConfirmation(GloopRankLayer* layer, const std::string& screen) {
    ASSERT_NE(layer, nullptr) << screen;
    takeHostCalls();
    pressBack();
    EXPECT_NE(layer->quitBoard, nullptr) << screen;
    EXPECT_NE(layer->quitMenu, nullptr) << screen;
    EXPECT_EQ(layer->quitBoard != nullptr ? layer->quitBoard->getZOrder() : 0, 99) << screen;
    const Json::Value calls = takeHostCalls();
    int adverts = 0;
    for (const Json::Value& call : calls) {
      adverts += call["call"].asString() == "showFullAds" && call["args"][0].asString() == "gameexit" ? 1 : 0;
    }
    EXPECT_GE(adverts, 1) << screen;
  }
};

TEST_F(BackKeyTest, EveryFlowScreenShowsTheQuitConfirmation) {
  flow::show(GloopItem::sceneWithMode(kGameModeTimed));
  expectConfirmation(runningLayerAs<GloopItem>(), "item screen");

  flow::show(GloopTutorial::scene());
  expectConfirmation(runningLayerAs<GloopTutorial>(), "tutorial");

  flow::show(GloopStory::scene(kStoryType1));
  auto* story = runningLayerAs<GloopStory>();
  expectConfirmation(story, "story");
  // The panels go on sliding beneath it.
  step(5.6f);
  EXPECT_EQ(flow::childrenShowing(story, "story/story1_4.png").at(0)->getPositionX(), 256);

  flow::show(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  game->showStatistics();
  step(0.6f);
  // Both the summary and the game beneath it answer the key.
  expectConfirmation(game->summaryLayer.get(), "summary");
  EXPECT_NE(game->quitBoard, nullptr);
}

// The summary and the game beneath it each build a confirmation on the back key; the game's lies
// under the panel, where the player cannot see it. Its yes button stands at (291, 140), just under
// the summary's "Time" row.
TEST_F(BackKeyTest, NoOnTheSummaryClosesTheHiddenConfirmationOfTheGameToo) {
  flow::show(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  game->showStatistics();
  step(0.6f);
  GloopSummary* summary = game->summaryLayer.get();
  takeHostCalls();
  pressBack();
  ASSERT_NE(summary->quitBoard, nullptr);
  ASSERT_NE(game->quitBoard, nullptr);  // the two dialogs, as before
  EXPECT_EQ(takeHostCalls().size(), 2u) << "one \"gameexit\" advertisement per dialog";

  tap(221, 140);  // the summary's "no"
  stepFrames(1);
  EXPECT_EQ(summary->quitBoard, nullptr);
  EXPECT_EQ(game->quitBoard, nullptr);
  EXPECT_EQ(game->quitMenu, nullptr);
  tap(291, 140);
  stepFrames(1);
  EXPECT_FALSE(stage::Director::getInstance()->isEnded());
  EXPECT_EQ(takeHostCalls().size(), 0u) << "a tap on the summary reached a dialog nobody sees";

  // Yes on the summary's own dialog still ends the game at once.
  pressBack();
  takeHostCalls();
  tap(291, 140);
  const Json::Value calls = takeHostCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["call"].asString(), "finish");
}

TEST_F(BackKeyTest, TheSummaryClosesAConfirmationLeftOpenOnTheGame) {
  flow::show(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  pressBack();  // the game goes on under its confirmation, and ends
  ASSERT_NE(game->quitBoard, nullptr);
  game->showStatistics();
  step(0.6f);
  EXPECT_EQ(game->quitBoard, nullptr);
  takeHostCalls();
  tap(291, 140);
  stepFrames(1);
  EXPECT_FALSE(stage::Director::getInstance()->isEnded());
  EXPECT_EQ(takeHostCalls().size(), 0u);
}

}  // namespace
