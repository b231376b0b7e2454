// The options panel over the main menu and the pause panel over a game.

#include <string>
#include <vector>

#include "GloopMenu.h"
#include "GloopOption.h"
#include "GloopScene.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "game_support/game_test.h"
#include "gloop/settings.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/sprite.h"

using stage::Director;
using stage::Vec2;

namespace {

// Checks one panel class in its two guises, opened from a running menu and opened over a paused
// game. Each test sets a profile where it matters, has a fixture open the panel, then taps design
// coordinates or calls the panel's methods, and reads the outcome from the shared user object, the
// profile file, the audio engine and the nodes on screen. Audio and host calls collect in logs
// that are emptied by reading them, so the fixtures drain both after opening a panel and a test
// sees just what its own actions caused.
class OptionTest : public GameTest {
 protected:
  // The audio calls since the last call as "op file" or "op volume" texts.
  std::vector<std::string> audioOps() {
    std::vector<std::string> ops;
    for (const Json::Value& entry : takeAudio()) {
      std::string text = entry["op"].asString();
      if (entry.isMember("file")) text += " " + entry["file"].asString();
      // to_string writes six decimals and the first three characters are kept, so 0.5 becomes
      // "0.500000" and then "0.5". The rest is cut off, not rounded: 0.58 would also read "0.5".
      if (entry.isMember("volume")) text += " " + std::to_string(entry["volume"].asDouble()).substr(0, 3);
      ops.push_back(text);
    }
    return ops;
  }

  // The image file an item shows in its normal state.
  static std::string normalImage(const stage::MenuItemImage* item) {
    // A missing image gives an empty string, so a comparison with a file name fails with a message
    // instead of crashing.
    return item->getNormalImage() != nullptr ? item->getNormalImage()->describeImage() : "";
  }
  static std::string selectedImage(const stage::MenuItemImage* item) {
    return item->getSelectedImage() != nullptr ? item->getSelectedImage()->describeImage() : "";
  }

  // Returns the first argument of each openURLJNI call, in call order. Reading empties the host
  // log, so the other calls taken along with them are lost to later checks.
  std::vector<std::string> openedLinks() {
    std::vector<std::string> links;
    for (const Json::Value& call : takeHostCalls()) {
      if (call["call"].asString() == "openURLJNI") links.push_back(call["args"][0].asString());
    }
    return links;
  }
};

// The options panel, opened from a running main menu.
class OptionsPanelTest : public OptionTest {
 protected:
  // A failed ASSERT leaves only this helper, not the test that called it.
  void openPanel() {
    runScene(GloopMenu::scene());
    menu_ = runningLayerAs<GloopMenu>();
    ASSERT_NE(menu_, nullptr);
    menu_->doOption();
    panel_ = menu_->optionLayer.get();
    ASSERT_NE(panel_, nullptr);
    // Starting the menu and opening the panel may log calls of their own; dropping them lets the
    // tests compare whole lists.
    takeAudio();
    takeHostCalls();
  }

  GloopMenu* menu_ = nullptr;
  GloopOption* panel_ = nullptr;
};

}  // namespace

TEST_F(OptionsPanelTest, RisesFromTheOptionsButton) {
  openPanel();
  const Vec2 button = menu_->optionButton->getPosition();
  // The items stand above this button in steps of 50: support at 120, which a later test taps,
  // sound at 170 and music at 220.
  ASSERT_EQ(button, Vec2(121, 70));
  EXPECT_EQ(panel_->musicItem->getPosition(), Vec2(121, 220));
  EXPECT_EQ(panel_->soundItem->getPosition(), Vec2(121, 170));
  auto* background = dynamic_cast<stage::Sprite*>(panel_->getChildren().front());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getZOrder(), -99);
  // The anchor sits an eighth of the way up the picture, so placing it on the button leaves most
  // of the background above the button.
  EXPECT_EQ(background->getAnchorPoint(), Vec2(0.5f, 0.125f));
  EXPECT_EQ(background->getPosition(), button);
  EXPECT_EQ(panel_->confirmBoard, nullptr);
}

TEST_F(OptionsPanelTest, MusicSwitchTogglesBetweenOffAndHalfAndWritesTheProfile) {
  // The music starts at 0.8 so that the second tap can tell a fixed half from a restored value:
  // the volume goes 0.8, 0, 0.5 and never returns to 0.8.
  resetProfile(R"({"volume": 0.8, "sfx": 0.5})");
  openPanel();
  EXPECT_EQ(normalImage(panel_->musicItem), "option/option_music1.png");
  EXPECT_EQ(selectedImage(panel_->musicItem), "option/option_music2.png");

  tap(121, 220);
  EXPECT_FLOAT_EQ(GloopUser::sharedUser()->volume, 0.0f);
  EXPECT_FLOAT_EQ(stage::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.0f);
  EXPECT_EQ(normalImage(panel_->musicItem), "option/option_music1m.png");
  EXPECT_EQ(selectedImage(panel_->musicItem), "option/option_music2m.png");
  EXPECT_DOUBLE_EQ(readProfileFile()["volume"].asDouble(), 0.0);

  tap(121, 220);
  EXPECT_FLOAT_EQ(GloopUser::sharedUser()->volume, 0.5f);
  EXPECT_FLOAT_EQ(stage::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.5f);
  EXPECT_EQ(normalImage(panel_->musicItem), "option/option_music1.png");
  EXPECT_DOUBLE_EQ(readProfileFile()["volume"].asDouble(), 0.5);
}

// The click plays before the change: heard when switching off, silent when switching on.
TEST_F(OptionsPanelTest, SoundSwitchClicksAtTheOldVolume) {
  resetProfile(R"({"volume": 0.5, "sfx": 0.5})");
  openPanel();
  // This fixture runs the menu scene without the full launch, so the engine is given the profile's
  // effects volume by hand. That call is itself logged, hence the take that follows.
  stage::AudioEngine::getInstance()->setEffectsVolume(GloopUser::sharedUser()->sfx);
  takeAudio();

  tap(121, 170);
  EXPECT_EQ(audioOps(), (std::vector<std::string>{"playEffect sound/click.mp3", "setEffectsVolume 0.0"}));
  EXPECT_FLOAT_EQ(GloopUser::sharedUser()->sfx, 0.0f);
  EXPECT_EQ(normalImage(panel_->soundItem), "option/option_sound1m.png");
  EXPECT_DOUBLE_EQ(readProfileFile()["sfx"].asDouble(), 0.0);

  tap(121, 170);
  EXPECT_EQ(audioOps(), (std::vector<std::string>{"playEffect sound/click.mp3", "setEffectsVolume 0.5"}));
  EXPECT_EQ(normalImage(panel_->soundItem), "option/option_sound1.png");
  EXPECT_DOUBLE_EQ(readProfileFile()["sfx"].asDouble(), 0.5);
}

TEST_F(OptionsPanelTest, MutedProfileShowsMutedSwitches) {
  // Zero and a negative level must both show as muted, so each switch gets one of the two.
  resetProfile(R"({"volume": 0, "sfx": -1})");
  openPanel();
  EXPECT_EQ(normalImage(panel_->musicItem), "option/option_music1m.png");
  EXPECT_EQ(normalImage(panel_->soundItem), "option/option_sound1m.png");
}

TEST_F(OptionsPanelTest, SupportStopsTheMusicAndOpensTheMail) {
  openPanel();
  tap(121, 120);
  // The music stops before the click is played; the list comparison fixes that order and allows no
  // further audio call.
  EXPECT_EQ(audioOps(), (std::vector<std::string>{"stopBackgroundMusic", "playEffect sound/click.mp3"}));
  EXPECT_EQ(openedLinks(), std::vector<std::string>{gloop::settings::kSupportMail});
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(std::string(gloop::settings::kSupportMail).rfind("mailto:", 0), 0u);
}

namespace {

// The pause panel of a game in progress, opened by the game's pause button.
class PausePanelTest : public OptionTest {
 protected:
  // Leaves the game paused with its panel open and both logs empty. The game must be seen running
  // first, so that the pause is known to come from doMenu.
  void startGame(tagGameMode mode) {
    runScene(GloopScene::sceneWithGameMode(mode));
    game_ = runningLayerAs<GloopScene>();
    ASSERT_NE(game_, nullptr);
    step(1.6f);  // the ready popup is over
    ASSERT_FALSE(game_->paused);
    game_->doMenu(nullptr);
    ASSERT_TRUE(game_->pauseLayer);
    panel_ = game_->pauseLayer.get();
    takeAudio();
    takeHostCalls();
  }

  // Compares children with the panel's three dialog fields by pointer: 3 with a dialog open, 0
  // once the fields are null, since no child is null.
  int confirmNodes() const {
    int count = 0;
    for (const stage::Node* child : panel_->getChildren()) {
      count += child == panel_->confirmBoard || child == panel_->confirmMenu || child == panel_->confirmLabel
                   ? 1
                   : 0;
    }
    return count;
  }

  GloopScene* game_ = nullptr;
  GloopOption* panel_ = nullptr;
};

// These points serve both as expected positions and as tap targets. While a dialog is open its
// buttons cover two of them: a tap at kRestart means no and a tap at kMusic means yes.
constexpr Vec2 kHome{178, 140};
constexpr Vec2 kRestart{228, 140};
constexpr Vec2 kMusic{284, 140};
constexpr Vec2 kSound{334, 140};
constexpr Vec2 kTutorial{334, 195};
constexpr Vec2 kResume{178, 195};

}  // namespace

TEST_F(PausePanelTest, LaysOutSixButtonsOverTheGame) {
  startGame(kGameModeTimed);
  EXPECT_EQ(panel_->getParent(), game_);
  EXPECT_EQ(panel_->getZOrder(), 999);
  EXPECT_EQ(panel_->optionType, kOptionTypePause);
  EXPECT_EQ(panel_->musicItem->getPosition(), kMusic);
  EXPECT_EQ(panel_->soundItem->getPosition(), kSound);
  stage::Menu* menu = nullptr;
  for (stage::Node* child : panel_->getChildren()) {
    if (auto* m = dynamic_cast<stage::Menu*>(child)) menu = m;
  }
  ASSERT_NE(menu, nullptr);
  // The order in which the menu holds its items, not their order on screen.
  const Vec2 expected[] = {kMusic, kSound, kRestart, kHome, kTutorial, kResume};
  ASSERT_EQ(menu->getChildrenCount(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(menu->getChildren()[i]->getPosition(), expected[i]) << i;
}

TEST_F(PausePanelTest, HomeAsksOnceNoClosesYesGoesToANewMenu) {
  startGame(kGameModeTimed);
  tap(kHome.x, kHome.y);
  ASSERT_NE(panel_->confirmBoard, nullptr);
  EXPECT_EQ(panel_->confirmBoard->getPosition(), Vec2(256, 160));
  EXPECT_EQ(panel_->confirmLabel->getPosition(), Vec2(256, 180));
  EXPECT_FLOAT_EQ(panel_->confirmLabel->getFontSize(), 16);
  EXPECT_EQ(confirmNodes(), 3);
  EXPECT_TRUE(audioOps().empty()) << "opening the dialog plays no click";

  // While a dialog is open, home and restart change nothing.
  stage::Sprite* board = panel_->confirmBoard;
  tap(kHome.x, kHome.y);
  // Called directly because a tap on the restart point would now hit the dialog's no button and
  // close it.
  panel_->doRestartConfirm();
  EXPECT_EQ(panel_->confirmBoard, board);
  EXPECT_EQ(confirmNodes(), 3);

  tap(kRestart.x, kRestart.y);  // the dialog's no button lies over restart
  EXPECT_EQ(panel_->confirmBoard, nullptr);
  EXPECT_EQ(panel_->confirmMenu, nullptr);
  EXPECT_EQ(panel_->confirmLabel, nullptr);
  EXPECT_EQ(confirmNodes(), 0);
  tap(kHome.x, kHome.y);
  ASSERT_NE(panel_->confirmBoard, nullptr);

  takeAudio();
  tap(kMusic.x, kMusic.y);  // the yes button lies over the music switch
  std::vector<std::string> ops = audioOps();
  // Further audio calls may follow, so only the first two are pinned down.
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0], "stopBackgroundMusic");
  EXPECT_EQ(ops[1], "playEffect sound/click.mp3");
  // Had the switch fired as well, it would have toggled 0.5 to 0.
  EXPECT_FLOAT_EQ(GloopUser::sharedUser()->volume, 0.5f) << "the music switch under the dialog did not fire";
  // The scene change takes effect in the next frame; until then the old game is still the running
  // layer.
  stepFrames(1);
  ASSERT_NE(runningLayerAs<GloopMenu>(), nullptr);
  ops = audioOps();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back(), "playBackgroundMusic sound/opening.mp3");
}

TEST_F(PausePanelTest, YesToHomeStopsTheGamesUpdate) {
  startGame(kGameModeTimed);
  panel_->doMenuConfirm();
  panel_->doMenu();
  // Run the per-frame updates alone, before the scene change of the next frame takes effect.
  game_->paused = false;
  // With the paused flag cleared by hand, a clock that stands still shows that the game's update
  // no longer runs at all.
  const float clock = game_->timeLeft;
  Director::getInstance()->getScheduler()->update(kFrame);
  EXPECT_FLOAT_EQ(game_->timeLeft, clock);
}

// Restart goes straight into a new game of the same mode, which spends one more charge of
// every item of that mode still on.
TEST_F(PausePanelTest, RestartStartsANewGameOfTheModeAndSpendsTheCharges) {
  // Each start spends one charge: mode2_item2 goes 3, 2, 1, while mode2_item4 goes 1, 0 and then
  // stays at 0 rather than turning negative.
  resetProfile(R"({"mode2_item2": 3, "mode2_item4": 1, "mode1_item2": 3})");
  startGame(kGameModeSurvival);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_item2, 2);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_item4, 0);

  tap(kRestart.x, kRestart.y);
  EXPECT_NE(panel_->confirmBoard, nullptr);
  tap(kMusic.x, kMusic.y);  // yes
  std::vector<std::string> ops = audioOps();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0], "stopBackgroundMusic");
  EXPECT_EQ(ops[1], "playEffect sound/click.mp3");
  stepFrames(1);
  auto* restarted = runningLayerAs<GloopScene>();
  ASSERT_NE(restarted, nullptr);
  EXPECT_NE(restarted, game_);
  EXPECT_EQ(restarted->gameMode, kGameModeSurvival);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_item2, 1);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_item4, 0);
  EXPECT_EQ(GloopUser::sharedUser()->mode1_item2, 3) << "the other mode's items stay";
  // The spent charge must have reached the profile file too, not just the user object in memory.
  EXPECT_EQ(readProfileFile()["mode2_item2"].asInt(), 1);
}

TEST_F(PausePanelTest, ResumeClearsThePauseAndTheGameGoesOn) {
  startGame(kGameModeTimed);
  ASSERT_TRUE(game_->paused);
  // The same clock reading serves twice: it must hold for a second under the pause and fall once
  // the game resumes.
  const float clock = game_->timeLeft;
  step(1.0f);
  EXPECT_FLOAT_EQ(game_->timeLeft, clock) << "paused";
  tap(kResume.x, kResume.y);
  EXPECT_EQ(audioOps(), std::vector<std::string>{"playEffect sound/click.mp3"});
  EXPECT_FALSE(game_->paused);
  EXPECT_EQ(panel_->getParent(), nullptr);
  step(1.0f);
  EXPECT_LT(game_->timeLeft, clock);
}

TEST_F(PausePanelTest, TutorialShowsOverThePausedGameAndComesBackToIt) {
  startGame(kGameModeTimed);
  tap(kTutorial.x, kTutorial.y);
  std::vector<std::string> ops = audioOps();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0], "playEffect sound/click.mp3");
  // Here the click comes before the music stops, the reverse of leaving for the menu or
  // restarting.
  EXPECT_EQ(ops[1], "stopBackgroundMusic");
  stepFrames(1);
  auto* tutorial = runningLayerAs<GloopTutorial>();
  ASSERT_NE(tutorial, nullptr);
  tutorial->doBack();
  stepFrames(1);
  // The same layer object must come back, still paused and with its panel attached, so the
  // tutorial may not replace or rebuild the game.
  EXPECT_EQ(runningLayer(), game_);
  EXPECT_TRUE(game_->paused);
  EXPECT_EQ(panel_->getParent(), game_);
  ops = audioOps();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back(), "playBackgroundMusic sound/mode_sound.mp3");
}

// Any type but 0 builds the pause panel, but only type 1 clears the game's paused flag.
TEST_F(PausePanelTest, OtherTypesBuildThePausePanelWithoutClearingThePause) {
  startGame(kGameModeTimed);
  // The game's own pause panel is already open beneath this one and has set the paused flag, so
  // the flag's survival after doBack can be checked.
  GloopOption* other = GloopOption::create(static_cast<tagOptionType>(2), game_);
  game_->addChild(other, 999);
  EXPECT_EQ(other->musicItem->getPosition(), kMusic);
  other->doBack();
  EXPECT_EQ(other->getParent(), nullptr);
  EXPECT_TRUE(game_->paused);
}

namespace {

// Log lines that tell of a picture, atlas frame, font or sound the game asked for in vain.
int missingResourceLines(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& line : lines) {
    for (const char* sign :
         {"no such file", "cannot load", "cannot read", "is not available", "Invalid spriteFrameName"}) {
      if (line.find(sign) != std::string::npos) {
        // Reports each offending line without stopping, so one run lists all the missing
        // resources.
        ADD_FAILURE() << line;
        ++count;
        // A line that holds several of the signs counts once.
        break;
      }
    }
  }
  return count;
}

}  // namespace

// Every picture, sound and font of the menu, the options panel, the pause panel, their dialogs
// and the quit confirmation exists.
TEST_F(OptionTest, EveryPanelFindsAllItsResources) {
  launch();
  auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);
  menu->doOption();
  // Each toggle swaps in the switch's other pair of pictures, so the muted and the unmuted ones
  // are both asked for.
  menu->optionLayer->doMusicToggle();
  menu->optionLayer->doSoundToggle();
  // Builds the quit confirmation, which brings in its board, buttons and font.
  pressBack();

  Director::getInstance()->replaceScene(GloopScene::sceneWithGameMode(kGameModeTimed));
  stepFrames(1);
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  // Built directly rather than through the pause button, so there is no need to wait for the ready
  // popup to end.
  GloopOption* panel = GloopOption::create(kOptionTypePause, game);
  game->addChild(panel, 999);
  panel->doMusicToggle();
  panel->doSoundToggle();
  panel->doMenuConfirm();
  // The first dialog has to be closed here, because doRestartConfirm does nothing while one is
  // open and the restart dialog would go unchecked.
  panel->clearMenu();
  panel->doRestartConfirm();
  stepFrames(1);
  EXPECT_EQ(missingResourceLines(logLines()), 0);
}
