/*
 * Builds two panels from one layer class and carries out what their buttons ask for. The
 * constructor picks the layout by panel type, and both layouts obtain their music and sound
 * switches from createSwitches, so the pictures start out matching the profile. A switch tap
 * changes the profile value, passes it to the audio engine, swaps the pictures and saves. Restart
 * and home go through openConfirm, which holds the chosen action as a member function pointer
 * until yes is tapped. The three confirm pointers are the dialog's shared state: set together when
 * it opens, cleared together by clearMenu.
 */
#include "GloopOption.h"

#include <vector>

#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopTutorial.h"
#include "GloopUser.h"
#include "gloop/settings.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/sprite.h"

using stage::AudioEngine;
using stage::Director;
using stage::Vec2;

namespace {

// The one level a switch turns on to; a different level stored earlier is not remembered.
constexpr float kVolumeOn = 0.5f;

// Normal and selected pictures of one switch state.
struct SwitchImages {
  const char* normal;
  const char* selected;
};

constexpr SwitchImages kMusicOn{"option/option_music1.png", "option/option_music2.png"};
constexpr SwitchImages kMusicOff{"option/option_music1m.png", "option/option_music2m.png"};
constexpr SwitchImages kSoundOn{"option/option_sound1.png", "option/option_sound2.png"};
constexpr SwitchImages kSoundOff{"option/option_sound1m.png", "option/option_sound2m.png"};

// Shows `images` on `item` (the images are new sprites of the files).
void showSwitch(stage::MenuItemImage* item, const SwitchImages& images) {
  // The switch pointer is null when its button could not be created, yet the toggles call this
  // regardless.
  if (item == nullptr) return;
  // Each picture is replaced only if its new sprite loads, so a missing file leaves the old
  // picture in place and the button still works.
  if (stage::Sprite* normal = stage::Sprite::create(images.normal)) item->setNormalImage(normal);
  if (stage::Sprite* selected = stage::Sprite::create(images.selected)) item->setSelectedImage(selected);
}

// Flips one profile volume between off (0) and on (0.5); any value above 0 counts as on.
// Returns the new value.
float toggleVolume(float& volume) {
  // With a stored 0.3 the first call gives 0 and the next gives 0.5, not 0.3 again. The reference
  // is the profile's own field, so the caller only has to write the file afterwards.
  volume = volume > 0 ? 0.0f : kVolumeOn;
  return volume;
}

}  // namespace

GloopOption* GloopOption::create(tagOptionType type, stage::Node* parent) {
  return stage::make<GloopOption>(type, parent);
}

// The type and parent are set in the initialiser list because the setup methods read them:
// setupMenus0 takes its position from the parent.
GloopOption::GloopOption(tagOptionType type, stage::Node* parent) : optionType(type), parentNode(parent) {
  Layer::init();
  if (optionType == kOptionTypeMenu) {
    setupMenus0();
  } else {
    setupMenus1();
  }
}

GloopOption::~GloopOption() = default;

void GloopOption::describe(stage::FieldWriter& fields) const {
  stage::Layer::describe(fields);
  fields.add("optionType", static_cast<int>(optionType));
  fields.add("confirmOpen", confirmBoard != nullptr);
}

void GloopOption::createSwitches() {
  GloopUser* user = GloopUser::sharedUser();
  // The same "above 0" test as in toggleVolume, so a picture and the effect of its next tap agree.
  const SwitchImages& music = user->volume > 0 ? kMusicOn : kMusicOff;
  const SwitchImages& sound = user->sfx > 0 ? kSoundOn : kSoundOff;
  musicItem =
      stage::MenuItemImage::create(music.normal, music.selected, [this](stage::Ref*) { doMusicToggle(); });
  soundItem =
      stage::MenuItemImage::create(sound.normal, sound.selected, [this](stage::Ref*) { doSoundToggle(); });
}

void GloopOption::setupMenus0() {
  // The panel rises from the menu's options button.
  Vec2 button;
  // With another kind of parent, or before the menu has its options button, `button` keeps its
  // default value and the panel is laid out from there.
  if (auto* menu = dynamic_cast<GloopMenu*>(parentNode); menu != nullptr && menu->optionButton != nullptr) {
    button = menu->optionButton->getPosition();
  }

  if (stage::Sprite* background = stage::Sprite::create("menu/menu_option_background.png")) {
    // The anchor lies an eighth of the way up the picture, so most of the background extends above
    // the button, where the items stand.
    background->setAnchorPoint(Vec2(0.5f, 0.125f));
    background->setPosition(button);
    addChild(background, -99);
  }

  stage::MenuItemImage* support = stage::MenuItemImage::create(
      "option/option_support1.png", "option/option_support2.png", [this](stage::Ref*) { doSupport(); });
  createSwitches();

  std::vector<stage::MenuItem*> items;
  // The items stack upwards in steps of 50: support at 50, sound at 100, music at 150. One that
  // failed to load is left out and the others keep their places.
  if (musicItem != nullptr) {
    musicItem->setPosition(button + Vec2(0, 150));
    items.push_back(musicItem);
  }
  if (soundItem != nullptr) {
    soundItem->setPosition(button + Vec2(0, 100));
    items.push_back(soundItem);
  }
  if (support != nullptr) {
    support->setPosition(button + Vec2(0, 50));
    items.push_back(support);
  }
  stage::Menu* menu = stage::Menu::createWithItems(items);
  menu->setPosition(0, 0);
  addChild(menu, 0);
}

void GloopOption::setupMenus1() {
  const stage::Size design = Director::getInstance()->getWinSize();
  const Vec2 centre(design.width / 2, design.height / 2);

  GloopCommon::addSprite("option/option_bg.png", centre, this, -999);
  GloopCommon::addSprite("option/option_panel.png", centre, this, -998);

  createSwitches();
  struct Button {
    stage::MenuItemImage* item;
    Vec2 offset;
  };
  // Turns a pair of pictures and a member function into a button, so that the table below can list
  // the handlers by name.
  auto make = [this](const char* normal, const char* selected, void (GloopOption::*handler)()) {
    return stage::MenuItemImage::create(normal, selected,
                                        [this, handler](stage::Ref*) { (this->*handler)(); });
  };
  // Offsets from the screen centre form two rows. At -20, from left to right: home, restart,
  // music, sound; at 35: resume on the left, tutorial on the right.
  const Button buttons[] = {
      {musicItem, {28, -20}},
      {soundItem, {78, -20}},
      {make("option/option_restart1.png", "option/option_restart2.png", &GloopOption::doRestartConfirm),
       {-28, -20}},
      {make("option/option_home1.png", "option/option_home2.png", &GloopOption::doMenuConfirm), {-78, -20}},
      {make("option/option_tutorial1.png", "option/option_tutorial2.png", &GloopOption::doHelp), {78, 35}},
      {make("option/option_resume1.png", "option/option_resume2.png", &GloopOption::doBack), {-78, 35}},
  };
  std::vector<stage::MenuItem*> items;
  for (const Button& button : buttons) {
    if (button.item == nullptr) continue;
    button.item->setPosition(centre + button.offset);
    items.push_back(button.item);
  }
  stage::Menu* menu = stage::Menu::createWithItems(items);
  menu->setPosition(0, 0);
  addChild(menu, 0);
}

void GloopOption::doMusicToggle() {
  GloopCommon::playClick();
  GloopUser* user = GloopUser::sharedUser();
  const float volume = toggleVolume(user->volume);
  // Changing the profile field does not reach the engine by itself, so the new level is handed
  // over here; the write at the end then saves it.
  AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
  showSwitch(musicItem, volume > 0 ? kMusicOn : kMusicOff);
  user->writeFile();
}

void GloopOption::doSoundToggle() {
  // The click plays before the change, at the old volume.
  GloopCommon::playClick();
  GloopUser* user = GloopUser::sharedUser();
  const float volume = toggleVolume(user->sfx);
  AudioEngine::getInstance()->setEffectsVolume(volume);
  showSwitch(soundItem, volume > 0 ? kSoundOn : kSoundOff);
  user->writeFile();
}

void GloopOption::doSupport() {
  AudioEngine::getInstance()->stopBackgroundMusic();
  GloopCommon::playClick();
  openURLJNI(gloop::settings::kSupportMail);
}

void GloopOption::doRestartConfirm() { openConfirm(&GloopOption::doRestart); }

void GloopOption::doMenuConfirm() { openConfirm(&GloopOption::doMenu); }

void GloopOption::openConfirm(void (GloopOption::*onYes)()) {
  // The board pointer doubles as the "dialog open" flag. A second request is ignored, so the
  // pointers to the first dialog's parts are not overwritten while clearMenu still needs them.
  if (confirmBoard != nullptr) return;
  const stage::Size design = Director::getInstance()->getWinSize();
  const Vec2 centre(design.width / 2, design.height / 2);

  confirmBoard = stage::Sprite::create("option/option_confirm.png");
  // Without its board picture no dialog appears, and the pointer stays null, so a later tap tries
  // again.
  if (confirmBoard == nullptr) return;
  confirmBoard->setPosition(centre);
  addChild(confirmBoard, 0);

  std::vector<stage::MenuItem*> items;
  // Yes runs the stored action without closing the dialog first; only no goes through clearMenu.
  GloopCommon::addButton(items, "option/option_yes1.png", "option/option_yes2.png", centre + Vec2(28, -20),
                         [this, onYes] { (this->*onYes)(); });
  GloopCommon::addButton(items, "option/option_no1.png", "option/option_no2.png", centre + Vec2(-28, -20),
                         [this] { clearMenu(); });
  confirmMenu = stage::Menu::createWithItems(items);
  confirmMenu->setPosition(0, 0);
  addChild(confirmMenu, 0);

  confirmLabel = GloopCommon::addFont(GloopLanguage::sharedLanguage()->getText("common.confirm.text"),
                                      GloopCommon::kFont, 16, centre + Vec2(0, 20), this, 0);
}

void GloopOption::clearMenu() {
  if (confirmBoard != nullptr) removeChild(confirmBoard, true);
  if (confirmMenu != nullptr) removeChild(confirmMenu, true);
  if (confirmLabel != nullptr) removeChild(confirmLabel, true);
  // The pointers are reset after removal so that openConfirm accepts a new request and describe
  // reports the dialog as closed.
  confirmBoard = nullptr;
  confirmMenu = nullptr;
  confirmLabel = nullptr;
}

void GloopOption::doMenu() {
  AudioEngine::getInstance()->stopBackgroundMusic();
  GloopCommon::playClick();
  if (parentNode != nullptr) parentNode->unscheduleUpdate();
  GloopCommon::showMenu();
}

void GloopOption::doRestart() {
  AudioEngine::getInstance()->stopBackgroundMusic();
  GloopCommon::playClick();
  // The mode is read from the running game. The cast gives null for a null parent or one that is
  // not a game scene, and then no game is started.
  if (auto* game = dynamic_cast<GloopScene*>(parentNode)) GloopCommon::restartGame(game->gameMode);
}

void GloopOption::doBack() {
  GloopCommon::playClick();
  // Only the pause panel has a game to set running again. Removal comes last because the parent
  // may hold the last reference to this panel, so no member is touched after it.
  if (optionType == kOptionTypePause) {
    if (auto* game = dynamic_cast<GloopScene*>(parentNode)) game->setPaused(false);
  }
  removeFromParentAndCleanup(true);
}

void GloopOption::doHelp() {
  GloopCommon::playClick();
  AudioEngine::getInstance()->stopBackgroundMusic();
  // The tutorial is pushed, not swapped in, so the paused game and this panel stay on the stack
  // beneath it.
  Director::getInstance()->pushScene(GloopTutorial::scene());
}
