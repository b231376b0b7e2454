// The main menu: layout, the bouncing balls, the buttons and their links, options, tutorial
// and the opening music.

#include <string>
#include <vector>

#include "GloopItem.h"
#include "GloopMenu.h"
#include "GloopOption.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "game_support/game_test.h"
#include "gloop/settings.h"
#include "stage/director.h"
#include "stage/headless/headless.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/sprite.h"

using stage::Director;
using stage::Vec2;

namespace {

// Runs the game's main menu screen in the test engine and checks its layout, its bouncing balls
// and what its buttons do. The fixture puts a new menu on stage and empties the recorded audio and
// host calls, so a test reads only what its own taps cause. Tests tap at the buttons' coordinates,
// step frames so that a scene change or an action can take effect, then look at the running layer
// and at the drained recordings. Reading a recording empties it, so the order of reads matters.
// Tests of the random pauses and of the opening music start the menu themselves, because they need
// control before it exists.
class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runScene(GloopMenu::scene());
    menu_ = runningLayerAs<GloopMenu>();
    ASSERT_NE(menu_, nullptr);
    takeAudio();
    takeHostCalls();
  }

  // Looks at direct children only and keeps their order in the child list, which callers rely on
  // when they pair results with a table by index. The cast also accepts classes derived from T.
  template <class T>
  std::vector<T*> childrenOf(const stage::Node* node) const {
    std::vector<T*> found;
    for (stage::Node* child : node->getChildren()) {
      if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    }
    return found;
  }

  // The menu holding the eight buttons.
  stage::Menu* buttons() const {
    // The child count tells this menu from any other on the layer, so adding or removing a button
    // makes the search return null and fails the test that asks for it.
    for (auto* menu : childrenOf<stage::Menu>(menu_)) {
      if (menu->getChildrenCount() == 8) return menu;
    }
    return nullptr;
  }

  // The links opened since the last call.
  std::vector<std::string> openedLinks() {
    std::vector<std::string> links;
    for (const Json::Value& call : takeHostCalls()) {
      // Host calls of other kinds are drained too and dropped here, so they can't be read
      // afterwards.
      if (call["call"].asString() == "openURLJNI") links.push_back(call["args"][0].asString());
    }
    return links;
  }

  // The ops of the audio calls since the last call, with the file where there is one.
  std::vector<std::string> audioOps() {
    std::vector<std::string> ops;
    for (const Json::Value& entry : takeAudio()) {
      // Gives "playEffect sound/click.mp3" for an entry with a file and plain
      // "stopBackgroundMusic" for one without.
      ops.push_back(entry["op"].asString() + (entry.isMember("file") ? " " + entry["file"].asString() : ""));
    }
    return ops;
  }

  GloopMenu* menu_ = nullptr;
};

}  // namespace

TEST_F(MenuTest, ButtonsStandWhereTheLayoutPutsThem) {
  stage::Menu* menu = buttons();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  // In child order: two mode buttons, two link buttons, then the bottom row. The other tests tap
  // these same points, so a moved button needs its taps changed as well.
  const Vec2 expected[] = {{176, 200}, {336, 200}, {176, 130}, {336, 130},
                           {121, 70},  {211, 70},  {301, 70},  {391, 70}};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    stage::Node* item = menu->getChildren()[i];
    EXPECT_EQ(item->getPosition(), expected[i]);
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
  }
  EXPECT_EQ(menu_->optionButton, menu->getChildren()[4]);
  // The menu arrived last among the children of its z-order; the background lies at the back.
  const stage::Node* lastAtZero = nullptr;
  for (const stage::Node* child : menu_->getChildren()) {
    if (child->getZOrder() == 0) lastAtZero = child;
  }
  EXPECT_EQ(lastAtZero, menu);
  // The child list is sorted by z by now, so the front entry is the one drawn first.
  EXPECT_EQ(menu_->getChildren().front()->getZOrder(), -999);
}

TEST_F(MenuTest, CaptionsLieOnTheLayerAboveTheirButtons) {
  const std::vector<stage::Label*> labels = childrenOf<stage::Label>(menu_);
  ASSERT_EQ(labels.size(), 4u);
  struct Caption {
    Vec2 position;
    Vec2 anchor;
    int z;
  };
  // The last caption differs from the rest in both its horizontal anchor and its z.
  const Caption expected[] = {{{176, 200}, {0.5f, 0.45f}, 1},
                              {{336, 200}, {0.5f, 0.45f}, 1},
                              {{176, 130}, {0.5f, 0.45f}, 1},
                              {{336, 130}, {0.45f, 0.45f}, 3}};
  // Drawing order sorts by z; find each caption by its position.
  for (const Caption& c : expected) {
    bool found = false;
    for (stage::Label* label : labels) {
      if (label->getPosition() != c.position) continue;
      found = true;
      EXPECT_EQ(label->getAnchorPoint(), c.anchor);
      EXPECT_EQ(label->getZOrder(), c.z);
      EXPECT_FLOAT_EQ(label->getFontSize(), 20);
      EXPECT_EQ(label->getFontFile(), "FrLt DFGirl.ttf");
    }
    EXPECT_TRUE(found) << c.position.x << "," << c.position.y;
  }
}

TEST_F(MenuTest, SevenBallsStandOverTheirShadowsAndJumpTogetherAtOnce) {
  // Every draw 4: n = 5 and a rest of 4 s, so every ball is still resting at 0.8 s.
  stage::setRandomSource([] { return 4u; });
  Director::getInstance()->replaceScene(GloopMenu::scene());
  stepFrames(1);
  // The pointer from SetUp belongs to the replaced scene and must not be used after the switch.
  menu_ = runningLayerAs<GloopMenu>();
  const std::vector<MenuBall*> balls = childrenOf<MenuBall>(menu_);
  ASSERT_EQ(balls.size(), 7u);
  struct Spot {
    Vec2 ball;
    Vec2 shadow;
    float scale;
  };
  // In the order in which the balls are found among the menu's children. The scale is the ball's;
  // the shadow's own scale runs between 1 and 0.8 whatever the size of its ball.
  const Spot expected[] = {
      {{256, 50}, {256, 8}, 1.0f},   {{96, 140}, {96, 113}, 0.85f},   {{146, 120}, {146, 88}, 0.9f},
      {{116, 60}, {116, 23}, 0.95f}, {{416, 145}, {416, 119}, 0.85f}, {{376, 110}, {376, 78}, 0.9f},
      {{401, 60}, {401, 25}, 0.95f},
  };
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    MenuBall* ball = balls[i];
    ASSERT_NE(ball->shadow, nullptr);
    EXPECT_EQ(ball->jumpHeight, 20);
    const Json::Value fields = stage::describeFields(ball);
    EXPECT_EQ(fields["jumpHeight"].asInt(), 20) << "the dump shows the ball's jump height";
    EXPECT_FLOAT_EQ(ball->getScale(), expected[i].scale);
    EXPECT_EQ(ball->shadow->getParent(), menu_);
    EXPECT_EQ(ball->numberOfRunningActions(), 1u);
    EXPECT_EQ(ball->shadow->numberOfRunningActions(), 1u);
  }
  // The menu was built before the first frame, which has run: 23 more frames make 0.4 s.
  stepFrames(23);
  // Frame 24 is the middle of the 0.8 s jump: the ball is near its full 20 points and the shadow
  // at its smallest. The shadow shrinks in place and doesn't follow the ball.
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(balls[i]->getPositionX(), expected[i].ball.x, 1e-3);
    EXPECT_GT(balls[i]->getPositionY(), expected[i].ball.y + 15);
    EXPECT_NEAR(balls[i]->shadow->getScale(), 0.8f, 1e-3);
    EXPECT_EQ(balls[i]->shadow->getPosition(), expected[i].shadow);
  }
  stepFrames(24);  // 0.8 s: landed, the shadow back to its size
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(balls[i]->getPositionY(), expected[i].ball.y, 1e-3);
    EXPECT_NEAR(balls[i]->shadow->getScale(), 1.0f, 1e-3);
  }
}

// The pause after a landing is (r mod n) whole seconds with n = (r mod 5) + 1, drawn anew.
struct PauseCase {
  uint32_t draw;  // every value the random source gives
  float restSeconds;
};

// Built on GameTest, since the SetUp of MenuTest would start a menu before the test body could fix
// the random source.
class MenuBallPauseTest : public GameTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(MenuBallPauseTest, NextJumpStartsAfterTheDrawnRest) {
  // The same value answers both draws of a pause, the one for n and the one for the rest, so a
  // single number settles the whole case.
  stage::setRandomSource([v = GetParam().draw] { return v; });
  runScene(GloopMenu::scene());
  const stage::NodeList children = runningLayer()->getChildren();
  MenuBall* ball = nullptr;
  for (stage::Node* child : children) {
    if ((ball = dynamic_cast<MenuBall*>(child)) != nullptr) break;
  }
  ASSERT_NE(ball, nullptr);
  const float baseY = 50;  // the first ball's place; the first frame has run already
  const float rest = GetParam().restSeconds;
  if (rest > 0) {
    // A jump takes 0.8 s, so this stops just under 0.1 s before the next one is due. The further
    // 0.3 s lands about 0.2 s into that jump, when the ball is well off the ground.
    step(0.8f + rest - 0.1f);
    EXPECT_NEAR(ball->getPositionY(), baseY, 1e-3) << "still resting";
    step(0.3f);
  } else {
    // Without a rest there is no still moment to check; 1.0 s is about 0.2 s into the second jump.
    step(1.0f);
  }
  EXPECT_GT(ball->getPositionY(), baseY + 5) << "the next jump has started";
}

// Worked through the formula: 0 gives n = 1 and 0 mod 1 = 0; 7 gives n = 3 and 7 mod 3 = 1; 3
// gives n = 4 and 3 mod 4 = 3; 4 gives n = 5 and 4 mod 5 = 4.
INSTANTIATE_TEST_SUITE_P(Draws, MenuBallPauseTest,
                         ::testing::Values(PauseCase{0, 0}, PauseCase{7, 1}, PauseCase{3, 3},
                                           PauseCase{4, 4}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                           return "draw" + std::to_string(info.param.draw);
                         });

TEST_F(MenuTest, ModeButtonsOpenTheItemScreenOfTheirMode) {
  struct Case {
    Vec2 button;
    tagGameMode mode;
  };
  for (const Case c : {Case{{176, 200}, kGameModeTimed}, Case{{336, 200}, kGameModeSurvival}}) {
    SCOPED_TRACE(c.mode);
    // The tap of the previous case left the menu, so each case starts from a new one.
    Director::getInstance()->replaceScene(GloopMenu::scene());
    stepFrames(1);
    takeAudio();
    // Without this the "Start Game" line of the first case would satisfy the check of the second.
    clearLog();
    tap(c.button.x, c.button.y);
    EXPECT_TRUE(logContains("Start Game"));
    stepFrames(1);
    auto* item = runningLayerAs<GloopItem>();
    ASSERT_NE(item, nullptr);
    const Json::Value fields = stage::describeFields(item);
    EXPECT_EQ(fields["mode"].asInt(), c.mode);
    const std::vector<std::string> ops = audioOps();
    // Only the first two ops are fixed; the item screen may add its own after them.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], "playEffect sound/click.mp3");
    EXPECT_EQ(ops[1], "stopBackgroundMusic");
  }
}

TEST_F(MenuTest, LinkButtonsOpenTheirAddressesAndChangeNothingElse) {
  const Json::Value profileBefore = readProfileFile();
  struct Case {
    Vec2 button;
    std::string link;
  };
  const Case cases[] = {
      {{176, 130}, gloop::settings::kLinkMoreGames},
      {{336, 130},
       std::string("https://play.google.com/store/apps/details?id=") + gloop::settings::kPackageId},
      {{211, 70}, gloop::settings::kLinkFacebook},
      {{301, 70}, gloop::settings::kLinkWeibo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    tap(c.button.x, c.button.y);
    // Compared as a whole list, so a second link opened by the same tap fails too. The read also
    // empties the recording for the next case.
    EXPECT_EQ(openedLinks(), std::vector<std::string>{c.link});
    EXPECT_EQ(audioOps(), std::vector<std::string>{"playEffect sound/click.mp3"});
  }
  // Gives a scene change, had a tap asked for one, the frame it needs to show up in the check
  // below.
  stepFrames(1);
  EXPECT_EQ(runningLayer(), menu_);
  EXPECT_EQ(readProfileFile(), profileBefore);
  EXPECT_EQ(GloopUser::sharedUser()->coin, 0);
}

TEST_F(MenuTest, MoreGamesLinkHasTheCatalogueShape) {
  const std::string link = gloop::settings::kLinkMoreGames;
  EXPECT_NE(link.find("/android?"), std::string::npos) << link;
  EXPECT_NE(link.find("language=en"), std::string::npos) << link;
  EXPECT_NE(link.find("tag="), std::string::npos) << link;
}

TEST_F(MenuTest, OptionsButtonOpensClosesAndOpensANewPanel) {
  tap(121, 70);
  GloopOption* first = menu_->optionLayer.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getParent(), menu_);
  EXPECT_EQ(first->getZOrder(), 999);
  EXPECT_EQ(first->optionType, kOptionTypeMenu);
  EXPECT_EQ(first->parentNode, menu_);

  // The panel is open at z 999, yet a tap on the same spot still reaches the button and closes it.
  tap(121, 70);
  EXPECT_EQ(menu_->optionLayer.get(), nullptr);
  // The pointer being null isn't enough: the panel must have left the node tree as well.
  EXPECT_TRUE(childrenOf<GloopOption>(menu_).empty());

  tap(121, 70);
  ASSERT_NE(menu_->optionLayer.get(), nullptr);
  EXPECT_EQ(childrenOf<GloopOption>(menu_).size(), 1u);
  EXPECT_EQ(audioOps(), std::vector<std::string>(3, "playEffect sound/click.mp3"));
}

TEST_F(MenuTest, TutorialStopsTheMusicAndComingBackStartsItAgain) {
  tap(391, 70);
  stepFrames(1);
  ASSERT_NE(runningLayerAs<GloopTutorial>(), nullptr);
  // A depth of 2 means the tutorial was pushed over the menu, not put in its place. The menu stays
  // alive below, which is why menu_ can be compared after the return.
  EXPECT_EQ(Director::getInstance()->getSceneStackDepth(), 2u);
  std::vector<std::string> ops = audioOps();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0], "playEffect sound/click.mp3");
  EXPECT_EQ(ops[1], "stopBackgroundMusic");

  runningLayerAs<GloopTutorial>()->doBack();
  stepFrames(1);
  EXPECT_EQ(runningLayer(), menu_);
  ops = audioOps();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back(), "playBackgroundMusic sound/opening.mp3");
}

// Uses GameTest directly because the SetUp of MenuTest throws away the audio calls that are
// examined here.
class MenuMusicTest : public GameTest {};

TEST_F(MenuMusicTest, StartsLoopingWhenTheMenuComesOnStage) {
  runScene(GloopMenu::scene());
  const Json::Value audio = takeAudio();
  ASSERT_GE(audio.size(), 1u);
  const Json::Value& last = audio[audio.size() - 1];
  EXPECT_EQ(last["op"].asString(), "playBackgroundMusic");
  EXPECT_EQ(last["file"].asString(), "sound/opening.mp3");
  EXPECT_TRUE(last["loop"].asBool());
}

// Cycles restart from the callback of the previous one; a minute of them keeps every ball
// between its place and 20 points above it, on its column, and every shadow between 0.8 and 1
// of its size.
TEST_F(MenuTest, AMinuteOfJumpsDoesNotDrift) {
  const std::vector<MenuBall*> balls = childrenOf<MenuBall>(menu_);
  ASSERT_EQ(balls.size(), 7u);
  const Vec2 places[] = {{256, 50}, {96, 140}, {146, 120}, {116, 60}, {416, 145}, {376, 110}, {401, 60}};
  // 3600 frames of 1/60 s. Checking after each one catches a ball that leaves its range for a
  // single frame between two jumps.
  for (int frame = 0; frame < 60 * 60; ++frame) {
    stepFrames(1);
    for (size_t i = 0; i < balls.size(); ++i) {
      const float y = balls[i]->getPositionY();
      const float shadow = balls[i]->shadow->getScale();
      // ASSERT ends the test at the first bad frame, where EXPECT could repeat the failure for
      // thousands of frames. The 1e-3 allows for float rounding at the ends of the range.
      ASSERT_TRUE(y >= places[i].y - 1e-3f && y <= places[i].y + 20 + 1e-3f) << i << " at frame " << frame;
      ASSERT_NEAR(balls[i]->getPositionX(), places[i].x, 1e-3) << i << " at frame " << frame;
      ASSERT_TRUE(shadow >= 0.8f - 1e-3f && shadow <= 1.0f + 1e-3f) << i << " at frame " << frame;
    }
  }
}
