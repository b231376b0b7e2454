/*
 * Shared helpers for the screens: they build labels, sprites, buttons and popups, switch scenes,
 * and choose language-specific picture files. The builders return null when the engine object
 * cannot be created, and then leave the parent or item list untouched. A popup runs on its own
 * once shown and hands its board to the caller's callback at the end.
 */
#include "GloopCommon.h"

#include <ctime>

#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/scene.h"
#include "stage/sprite.h"

using stage::Director;
using stage::Node;
using stage::Vec2;

void GloopCommon::playClick() { stage::AudioEngine::getInstance()->playEffect(kClickSound); }

stage::Label* GloopCommon::addFont(const std::string& text, const std::string& fontFile, int fontSize,
                                   Vec2 position, Node* parent, int z) {
  stage::Label* label = stage::Label::create(text, fontFile, static_cast<float>(fontSize));
  if (label == nullptr) return nullptr;
  label->setPosition(position);
  parent->addChild(label, z);
  return label;
}

stage::Sprite* GloopCommon::addSprite(const std::string& file, Vec2 position, Node* parent, int z) {
  stage::Sprite* sprite = stage::Sprite::create(file);
  if (sprite == nullptr) return nullptr;
  sprite->setPosition(position);
  parent->addChild(sprite, z);
  return sprite;
}

stage::Scene* GloopCommon::sceneWithLayer(Node* layer) {
  // Lets a failed layer creation pass straight through as a null scene.
  if (layer == nullptr) return nullptr;
  stage::Scene* scene = stage::Scene::create();
  if (scene != nullptr) scene->addChild(layer, 0, 0);
  return scene;
}

// The button is only appended to items, not added to a parent; the caller has to build a menu from
// the list. The click handler drops the sender and calls onClick unchecked, so onClick must not be
// empty.
stage::MenuItemImage* GloopCommon::addButton(std::vector<stage::MenuItem*>& items, const char* normal,
                                             const char* selected, Vec2 position,
                                             std::function<void()> onClick) {
  stage::MenuItemImage* button = stage::MenuItemImage::create(
      normal, selected, [onClick = std::move(onClick)](stage::Ref*) { onClick(); });
  if (button == nullptr) return nullptr;
  button->setPosition(position);
  items.push_back(button);
  return button;
}

void GloopCommon::restartGame(tagGameMode mode) {
  Director::getInstance()->replaceScene(GloopScene::sceneWithGameMode(mode));
}

void GloopCommon::showMenu() { Director::getInstance()->replaceScene(GloopMenu::scene()); }

std::string GloopCommon::now(const char* format) {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, unlike localtime, which returns shared storage.
  localtime_r(&seconds, &local);
  char buffer[128];
  // strftime gives 0 when the text does not fit, and the buffer is then undefined.
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
  // Built from the length, so a text of more than 127 characters gives an empty string and the
  // undefined buffer is not read.
  return std::string(buffer, length);
}

std::string GloopCommon::getFileByLang(const char* name) {
  std::string plain(name);
  // Without a dot there is no extension to compose around, so the name is returned unchanged.
  if (plain.find('.') == std::string::npos) return plain;
  const std::string composed = GloopLanguage::composeImageName(plain, GloopLanguage::decideLanguage());
  // An over-long composed name comes back empty; the plain name is then the only choice.
  if (composed.empty()) return plain;
  // The full-path lookup answers only with a file that exists, so it is the existence check too.
  return stage::FileUtils::getInstance()->fullPathForFilename(composed).empty() ? plain : composed;
}

stage::Sprite* GloopCommon::showPopup(const std::string& text, int fontSize, Node* parent, Node* target,
                                      PopupCallback callback) {
  const stage::Size design = Director::getInstance()->getWinSize();
  stage::Sprite* board = stage::Sprite::create(kPopupBoard);
  if (board == nullptr) return nullptr;
  const stage::Size boardSize = board->getContentSize();
  // Just above the top edge and out of sight: with a window 320 high and a board 100 high, the
  // centre starts at 370.
  board->setPosition(design.width / 2, design.height + boardSize.height / 2);
  parent->addChild(board, kOverlayZ);

  stage::Label* label = stage::Label::create(text, kFont, static_cast<float>(fontSize));
  if (label != nullptr) {
    label->setPosition(boardSize.width * 0.5f, boardSize.height * 0.5f);
    board->addChild(label);
  }

  // The end action keeps the target alive until it has run, so a callback never reaches a
  // target that went away first; stopping the board's actions drops that hold.
  stage::RefPtr<Node> keepTarget(target);
  stage::FiniteTimeAction* end =
      stage::CallFuncN::create([keepTarget, callback = std::move(callback)](Node* self) { callback(self); });

  // The turns add up to 0 (3 - 6 + 6 - 6 + 6 - 3), so the board swings 3 degrees to either side
  // and ends upright. Changing one turn means rebalancing the others.
  stage::FiniteTimeAction* wiggle = stage::Sequence::create({
      stage::RotateBy::create(0.06f, 3.0f),
      stage::RotateBy::create(0.06f, -6.0f),
      stage::RotateBy::create(0.06f, 6.0f),
      stage::RotateBy::create(0.06f, -6.0f),
      stage::RotateBy::create(0.06f, 6.0f),
      stage::RotateBy::create(0.06f, -3.0f),
  });
  board->runAction(stage::Sequence::create({
      stage::MoveTo::create(0.3f, Vec2(design.width * 0.5f, design.height * 0.5f)),
      wiggle,
      stage::DelayTime::create(0.84f),
      end,
  }));
  return board;
}

// The cleanup flag also stops the board's actions, which releases the popup's hold on its target.
void GloopCommon::removeBoard(Node* board) { board->removeFromParentAndCleanup(true); }
