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

}  // namespace
