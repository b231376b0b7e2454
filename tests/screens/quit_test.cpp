// The back key's quit confirmation, on the main menu and on the game with its pause panel.

#include <functional>
#include <string>

#include "GloopItem.h"
#include "GloopMenu.h"
#include "GloopOption.h"
#include "GloopRankLayer.h"
#include "GloopScene.h"
#include "GloopSummary.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "game_support/game_test.h"
#include "stage/application.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/scene.h"
#include "stage/sprite.h"

using stage::Director;

namespace {

class QuitTest : public GameTest {
 protected:
  // The number of "gameexit" advertisement requests among the host calls since the last take.
  int exitAds() {
    int count = 0;
    for (const Json::Value& call : takeHostCalls()) {
      count += call["call"].asString() == "showFullAds" && call["args"][0].asString() == "gameexit" ? 1 : 0;
    }
    return count;
  }

  // Confirmation nodes among the children of `layer`: a picture, a menu of two buttons and a
  // label at the confirmation's z-order (other nodes of a screen may share the z-order).
  static int quitNodes(const stage::Node* layer) {
    int count = 0;
    for (const stage::Node* child : layer->getChildren()) {
      if (child->getZOrder() != GloopRankLayer::kQuitZ) continue;
      if (auto* menu = dynamic_cast<const stage::Menu*>(child)) {
        auto* yes = menu->getChildrenCount() == 2
                        ? dynamic_cast<const stage::MenuItemImage*>(menu->getChildren()[0])
                        : nullptr;
        count += yes != nullptr && yes->getNormalImage()->describeImage() == "option/option_yes1.png" ? 1 : 0;
      } else if (auto* label = dynamic_cast<const stage::Label*>(child)) {
        count += label->getFontSize() == 16 ? 1 : 0;
      } else if (auto* sprite = dynamic_cast<const stage::Sprite*>(child)) {
        count += sprite->describeImage() == "option/option_confirm.png" ? 1 : 0;
      }
    }
    return count;
  }

  static stage::MenuItem* item(const stage::Menu* menu, size_t index) {
    return dynamic_cast<stage::MenuItem*>(menu->getChildren().at(index));
  }
};

}  // namespace

TEST_F(QuitTest, BackBuildsTheConfirmationAndAsksForTheExitAdvertisement) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);
  takeHostCalls();

  pressBack();
  EXPECT_TRUE(logContains("Back button clicked"));
  ASSERT_NE(menu->quitBoard, nullptr);
  ASSERT_NE(menu->quitMenu, nullptr);
  ASSERT_NE(menu->quitLabel, nullptr);
  EXPECT_EQ(menu->quitBoard->getPosition(), stage::Vec2(256, 160));
  EXPECT_EQ(menu->quitBoard->getZOrder(), 99);
  EXPECT_EQ(menu->quitMenu->getZOrder(), 99);
  EXPECT_EQ(menu->quitLabel->getZOrder(), 99);
  EXPECT_EQ(menu->quitLabel->getPosition(), stage::Vec2(256, 180));
  EXPECT_FLOAT_EQ(menu->quitLabel->getFontSize(), 16);
  EXPECT_EQ(menu->quitLabel->getFontFile(), "FrLt DFGirl.ttf");
  ASSERT_EQ(menu->quitMenu->getChildrenCount(), 2u);
  EXPECT_EQ(item(menu->quitMenu, 0)->getPosition(), stage::Vec2(291, 140));  // yes
  EXPECT_EQ(item(menu->quitMenu, 1)->getPosition(), stage::Vec2(221, 140));  // no
  EXPECT_EQ(exitAds(), 1);
}

TEST_F(QuitTest, BackTwiceShowsOneConfirmationAndAsksTwice) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  takeHostCalls();
  pressBack();
  pressBack();
  EXPECT_EQ(quitNodes(menu), 3);
  EXPECT_EQ(exitAds(), 2);
}

TEST_F(QuitTest, NoClosesItAndBackOpensAFreshOne) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  pressBack();
  tap(221, 140);
  stepFrames(1);
  EXPECT_EQ(menu->quitBoard, nullptr);
  EXPECT_EQ(menu->quitMenu, nullptr);
  EXPECT_EQ(menu->quitLabel, nullptr);
  EXPECT_EQ(quitNodes(menu), 0);
  EXPECT_FALSE(Director::getInstance()->isEnded());

  takeHostCalls();
  pressBack();
  EXPECT_EQ(quitNodes(menu), 3);
  EXPECT_EQ(exitAds(), 1);
}

TEST_F(QuitTest, YesEndsTheDirectorThenClosesTheActivity) {
  launch();
  pressBack();
  takeHostCalls();
  tap(291, 140);
  const Json::Value calls = takeHostCalls();
  ASSERT_EQ(calls.size(), 1u) << calls.toStyledString();
  EXPECT_EQ(calls[0]["call"].asString(), "finish");
  stepFrames(1);
  EXPECT_TRUE(Director::getInstance()->isEnded());
  EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);

  // Until the host closes the process, what still arrives finds no screen and harms nothing;
  // the pause that follows the closing activity still saves the profile.
  pressBack();
  tap(291, 140);
  stepFrames(2);
  EXPECT_EQ(logCount("Back button clicked"), 1);
  GloopUser::sharedUser()->coin = 31;
  stage::Application::getInstance()->applicationDidEnterBackground();
  EXPECT_EQ(readProfileFile()["coin"].asInt(), 31);
}

// The game runs on under the confirmation, and with the pause panel open the confirmation lies
// beneath the panel.
TEST_F(QuitTest, OnTheGameTheConfirmationPausesNothingAndLiesBeneathThePausePanel) {
  runScene(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  step(1.6f);  // past the ready popup
  ASSERT_FALSE(game->paused);
  const float clock = game->timeLeft;
  pressBack();
  EXPECT_EQ(quitNodes(game), 3);
  step(1.0f);
  EXPECT_LT(game->timeLeft, clock);

  game->doMenu(nullptr);
  ASSERT_TRUE(game->pauseLayer);
  pressBack();
  EXPECT_LT(game->quitBoard->getZOrder(), game->pauseLayer->getZOrder());
  EXPECT_EQ(game->pauseLayer->getParent(), game);
}

namespace {

struct ScreenCase {
  const char* name;
  std::function<stage::Scene*()> make;
};

class EveryScreenTest : public QuitTest, public ::testing::WithParamInterface<ScreenCase> {};

}  // namespace

// Every screen inherits the same confirmation.
TEST_P(EveryScreenTest, BackShowsTheSameConfirmation) {
  runScene(GetParam().make());
  auto* screen = runningLayerAs<GloopRankLayer>();
  ASSERT_NE(screen, nullptr);
  takeHostCalls();
  pressBack();
  ASSERT_NE(screen->quitBoard, nullptr);
  EXPECT_EQ(screen->quitBoard->getParent(), screen);
  EXPECT_EQ(screen->quitBoard->getPosition(), stage::Vec2(256, 160));
  EXPECT_EQ(quitNodes(screen), 3);
  EXPECT_EQ(exitAds(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EveryScreenTest,
    ::testing::Values(ScreenCase{"menu", [] { return GloopMenu::scene(); }},
                      ScreenCase{"item", [] { return GloopItem::sceneWithMode(kGameModeTimed); }},
                      ScreenCase{"game", [] { return GloopScene::sceneWithGameMode(kGameModeSurvival); }},
                      ScreenCase{"tutorial", [] { return GloopTutorial::scene(); }}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// The summary is a screen layer over the game: the back key reaches both, each builds its own
// confirmation (the summary's above the game's) and the advertisement is asked for twice.
TEST_F(QuitTest, OverTheSummaryBothLayersConfirm) {
  runScene(GloopScene::sceneWithGameMode(kGameModeTimed));
  auto* game = runningLayerAs<GloopScene>();
  GloopSummary* summary = GloopSummary::create(kGameModeTimed, 120, 90, 12);
  game->addChild(summary, 999);
  stepFrames(1);
  takeHostCalls();
  pressBack();
  EXPECT_EQ(quitNodes(game), 3);
  EXPECT_EQ(quitNodes(summary), 3);
  EXPECT_EQ(exitAds(), 2);
}
