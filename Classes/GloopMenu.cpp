/*
 * Builds the main menu from two tables, one of balls and one of buttons, and carries out what the
 * buttons ask for. The constructor does the whole layout, sets the balls jumping and remembers the
 * options button, whose position the options panel later reads. The mode buttons replace the
 * scene, the tutorial is pushed over it, and links are handed to the host. The options panel is a
 * child layer, and optionLayer doubles as the record of whether it is open. Music is tied to
 * onEnter and onExit, not to construction.
 */
#include "GloopMenu.h"

#include <string>
#include <vector>

#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopItem.h"
#include "GloopLanguage.h"
#include "GloopOption.h"
#include "GloopScene.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "gloop/settings.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/random.h"

using stage::Director;
using stage::Vec2;

namespace {

constexpr const char* kOpeningMusic = "sound/opening.mp3";
// The Google Play page of an application: the package identifier goes after "id=".
constexpr const char* kPlayStorePage = "https://play.google.com/store/apps/details?id=";

// One bouncing ball of the menu: image, where its shadow and the ball stand (offsets from the
// screen centre) and its scale.
struct BallSpot {
  const char* image;
  Vec2 shadow;
  Vec2 ball;
  float scale;
};

// The scale falls as a ball stands higher, from 1.0 at y = -110 to 0.85 at -20 and -15, which
// gives the group its depth; a new entry should keep to that. Shadows lie below their balls, the
// first one by 42 points (-152 against -110).
constexpr BallSpot kBalls[] = {
    {"menu/menu_ball5.png", {0, -152}, {0, -110}, 1.0f},
    {"menu/menu_ball4.png", {-160, -47}, {-160, -20}, 0.85f},
    {"menu/menu_ball2.png", {-110, -72}, {-110, -40}, 0.9f},
    {"menu/menu_ball6.png", {-140, -137}, {-140, -100}, 0.95f},
    {"menu/menu_ball7.png", {160, -41}, {160, -15}, 0.85f},
    {"menu/menu_ball3.png", {120, -82}, {120, -50}, 0.9f},
    {"menu/menu_ball1.png", {145, -135}, {145, -100}, 0.95f},
};

constexpr int kJumpHeight = 20;

}  // namespace

MenuBall::~MenuBall() = default;

void MenuBall::describe(stage::FieldWriter& fields) const {
  GloopSprite<MenuBall>::describe(fields);
  fields.add("jumpHeight", jumpHeight);
}

stage::Scene* GloopMenu::scene() { return GloopCommon::sceneWithLayer(stage::make<GloopMenu>()); }

GloopMenu::GloopMenu() {
  const stage::Size design = Director::getInstance()->getWinSize();
  const float w = design.width;
  const float h = design.height;
  const Vec2 centre(w / 2, h / 2);

  GloopCommon::addSprite("menu/menu_background.png", centre, this, -999);

  stage::Sprite* title = stage::Sprite::create(GloopCommon::getFileByLang("menu/menu_title.png"));
  if (title != nullptr) {
    // Half the height plus 10 leaves a gap of 10 points above a title placed by its centre: a
    // picture 100 points high stands at h - 60.
    title->setPosition(w / 2, h - title->getContentSize().height / 2 - 10);
    addChild(title, 0);
  }

  for (const BallSpot& spot : kBalls) {
    stage::Sprite* shadow = GloopCommon::addSprite("menu/menu_shadow.png", centre + spot.shadow, this, 0);
    MenuBall* ball = MenuBall::create(spot.image);
    // A ball whose picture is missing is left out, but its shadow has already been added and
    // stays, without moving.
    if (ball == nullptr) continue;
    ball->setPosition(centre + spot.ball);
    ball->setScale(spot.scale);
    addChild(ball, 0);
    // Both fields must be set before jumpGloop, which reads them at once: with the default height
    // of 0 the first jump would be flat, and with a null shadow only the ball would move.
    ball->jumpHeight = kJumpHeight;
    ball->shadow = shadow;
    jumpGloop(ball);
  }

  GloopLanguage* language = GloopLanguage::sharedLanguage();
  struct ButtonLayout {
    const char* normal;
    const char* selected;
    Vec2 offset;
    void (GloopMenu::*handler)();
    const char* captionKey;  // nullptr for the icon buttons
    Vec2 captionAnchor;
    int captionZ;
  };
  // Kept as a table: the formatter would give every field of a button its own line.
  // clang-format off
  const ButtonLayout buttons[] = {
      {"menu/menu_button1_1.png", "menu/menu_button1_2.png", {-80, 40}, &GloopMenu::doGameMode1,
       "menu.time.text", {0.5f, 0.45f}, 1},
      {"menu/menu_button2_1.png", "menu/menu_button2_2.png", {80, 40}, &GloopMenu::doGameMode2,
       "menu.survival.text", {0.5f, 0.45f}, 1},
      {"menu/menu_button3_1.png", "menu/menu_button3_2.png", {-80, -30}, &GloopMenu::doMoreGame,
       "menu.moregame.text", {0.5f, 0.45f}, 1},
      {"menu/menu_button3_1.png", "menu/menu_button3_2.png", {80, -30}, &GloopMenu::doLikeUs,
       "menu.like.text", {0.45f, 0.45f}, 3},
      {"common/common_option1.png", "common/common_option2.png", {-135, -90}, &GloopMenu::doOption,
       nullptr, {}, 0},
      {"common/common_facebook1.png", "common/common_facebook2.png", {-45, -90},
       &GloopMenu::doFacebook, nullptr, {}, 0},
      {"common/common_weibo1.png", "common/common_weibo2.png", {45, -90}, &GloopMenu::doWeibo,
       nullptr, {}, 0},
      {"common/common_tutorial1.png", "common/common_tutorial2.png", {135, -90},
       &GloopMenu::doTutorial, nullptr, {}, 0},
  };
  // clang-format on

  std::vector<stage::MenuItem*> items;
  for (const ButtonLayout& button : buttons) {
    // Copied so that the callback holds its own member pointer; the table is local to the
    // constructor and gone by the time a button is touched.
    auto handler = button.handler;
    stage::MenuItemImage* item = stage::MenuItemImage::create(
        button.normal, button.selected, [this, handler](stage::Ref*) { (this->*handler)(); });
    // A button without an item loses its caption too, so no text is left standing alone. The
    // remaining buttons are still built.
    if (item == nullptr) continue;
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(centre + button.offset);
    items.push_back(item);
    // Comparing the handler finds the options button wherever it stands in the table.
    // GloopOption::setupMenus0 places its panel by this item's position, so the pointer has to be
    // set before the panel is opened.
    if (handler == &GloopMenu::doOption) optionButton = item;
    if (button.captionKey != nullptr) {
      stage::Label* caption =
          stage::Label::create(language->getText(button.captionKey), GloopCommon::kFont, 20);
      if (caption != nullptr) {
        caption->setAnchorPoint(button.captionAnchor);
        caption->setPosition(centre + button.offset);
        addChild(caption, button.captionZ);
      }
    }
  }

  stage::Menu* menu = stage::Menu::createWithItems(items);
  // With the menu at the origin, item positions are also layer coordinates. The captions, children
  // of the layer itself, and the options panel rely on this to line up with the buttons.
  menu->setPosition(0, 0);
  addChild(menu, 0);
}

GloopMenu::~GloopMenu() = default;

void GloopMenu::onEnter() {
  GloopRankLayer::onEnter();
  stage::AudioEngine::getInstance()->playBackgroundMusic(kOpeningMusic, true);
}

void GloopMenu::onExit() {
  GloopRankLayer::onExit();
  stage::AudioEngine::getInstance()->stopBackgroundMusic();
}

void GloopMenu::jumpGloop(MenuBall* ball) {
  // Drawing the range first and the pause within it favours short pauses. n is 1 to 5 and the
  // pause 0 to n - 1, so no pause comes up in about 46 of 100 cycles and 4 seconds in only 4.
  const uint32_t n = stage::random32() % 5 + 1;
  const float ballPause = static_cast<float>(stage::random32() % n);
  // The cycle goes on by calling this method again from the end of the sequence; a plain repeat
  // action would keep the same pause for good.
  ball->runAction(stage::Sequence::create({
      stage::JumpBy::create(0.8f, Vec2(0, 0), static_cast<float>(ball->jumpHeight), 1),
      stage::DelayTime::create(ballPause),
      stage::CallFunc::create([this, ball] { jumpGloop(ball); }),
  }));
  // A missing shadow ends the method here, after the ball's next cycle has been arranged, so the
  // ball goes on jumping alone.
  if (ball->shadow == nullptr) return;
  const float shadowPause = static_cast<float>(stage::random32() % n);
  // The two scalings cancel out (0.8 x 1.25 = 1), so the shadow does not shrink over many cycles.
  // They take 0.8 s, as long as the jump, and are over before the ball can start another cycle.
  // The shadow's own pause may outlast the ball's, which does no harm since waiting changes
  // nothing.
  ball->shadow->runAction(stage::Sequence::create({
      stage::ScaleBy::create(0.4f, 0.8f),
      stage::ScaleBy::create(0.4f, 1.25f),
      stage::DelayTime::create(shadowPause),
  }));
}

bool GloopMenu::isClickEnabled() const { return true; }

void GloopMenu::doGameMode1() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  stage::log("Start Game");
  Director::getInstance()->replaceScene(GloopItem::sceneWithMode(kGameModeTimed));
}

void GloopMenu::doGameMode2() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  stage::log("Start Game");
  Director::getInstance()->replaceScene(GloopItem::sceneWithMode(kGameModeSurvival));
}

void GloopMenu::doMoreGame() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  openURLJNI(gloop::settings::kLinkMoreGames);
}

void GloopMenu::doLikeUs() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  openURLJNI(std::string(kPlayStorePage) + gloop::settings::kPackageId);
}

void GloopMenu::doOption() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  if (optionLayer != nullptr) {
    // The reference in optionLayer keeps the panel alive during its removal. Clearing it
    // afterwards makes the next touch build a new panel, which reads the saved volumes afresh.
    removeChild(optionLayer.get(), true);
    optionLayer = nullptr;
    return;
  }
  optionLayer = GloopOption::create(kOptionTypeMenu, this);
  addChild(optionLayer.get(), GloopCommon::kOverlayZ);
}

void GloopMenu::doFacebook() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  openURLJNI(gloop::settings::kLinkFacebook);
}

void GloopMenu::doWeibo() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  openURLJNI(gloop::settings::kLinkWeibo);
}

void GloopMenu::doTutorial() {
  if (!isClickEnabled()) return;
  GloopCommon::playClick();
  Director::getInstance()->pushScene(GloopTutorial::scene());
}

void GloopMenu::describe(stage::FieldWriter& fields) const {
  GloopRankLayer::describe(fields);
  fields.add("optionOpen", static_cast<bool>(optionLayer));
}

void GloopMenu::setRank() { stage::log("Calling Gloop Menu setRank"); }
