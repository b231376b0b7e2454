#include "GloopRankLayer.h"

#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopLanguage.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/sprite.h"

using stage::Director;

GloopRankLayer::GloopRankLayer() {
  // Screens build themselves in their constructors, so the layer (full design size) is
  // initialised here rather than by each factory.
  Layer::init();
  setKeypadEnabled(true);
}

GloopRankLayer::~GloopRankLayer() = default;

void GloopRankLayer::onBackKey() {
  stage::log("Back button clicked");
  if (quitBoard != nullptr) clearMenu();

  const stage::Size design = Director::getInstance()->getWinSize();
  const float w = design.width;
  const float h = design.height;

  quitBoard = stage::Sprite::create("option/option_confirm.png");
  if (quitBoard != nullptr) {
    quitBoard->setPosition(w / 2, h / 2);
    addChild(quitBoard, kQuitZ);
  }

  std::vector<stage::MenuItem*> items;
  GloopCommon::addButton(items, "option/option_yes1.png", "option/option_yes2.png", {w / 2 + 35, h / 2 - 20},
                         [this] { quitGame(); });
  GloopCommon::addButton(items, "option/option_no1.png", "option/option_no2.png", {w / 2 - 35, h / 2 - 20},
                         [this] { dismissQuit(); });
  quitMenu = stage::Menu::createWithItems(items);
  quitMenu->setPosition(0, 0);
  addChild(quitMenu, kQuitZ);

  quitLabel = stage::Label::create(GloopLanguage::sharedLanguage()->getText("common.quit.text"),
                                   GloopCommon::kFont, 16);
  if (quitLabel != nullptr) addChild(quitLabel, kQuitZ);

  if (quitLabel != nullptr) quitLabel->setPosition(w / 2, h / 2 + 20);

  showFullAds("gameexit");
}

void GloopRankLayer::setRank() {}

void GloopRankLayer::describe(stage::FieldWriter& fields) const {
  stage::Layer::describe(fields);
  fields.add("quitShown", quitBoard != nullptr);
}

void GloopRankLayer::quitGame() {
  Director::getInstance()->end();
  finish();
}

void GloopRankLayer::dismissQuit() {
  clearMenu();
  // A screen shown over another (the summary over its game) hides the confirmation that the
  // same back key opened beneath it; left there, a tap on this screen could answer it unseen.
  for (stage::Node* node = getParent(); node != nullptr; node = node->getParent()) {
    if (auto* beneath = dynamic_cast<GloopRankLayer*>(node)) beneath->clearMenu();
  }
}

void GloopRankLayer::clearMenu() {
  // Each node is tested by itself, because one that could not be created is null. The pointers are
  // cleared afterwards, since removal may free the nodes.
  if (quitBoard != nullptr) removeChild(quitBoard, true);
  if (quitMenu != nullptr) removeChild(quitMenu, true);
  if (quitLabel != nullptr) removeChild(quitLabel, true);
  quitBoard = nullptr;
  quitMenu = nullptr;
  quitLabel = nullptr;
}
