/*
 * Checks which layers hear the back and menu keys, and in what order. Each Screen appends its name
 * to the test's log, so the log shows the order of delivery. A Screen can also add a child or
 * remove another node from inside its handler, which changes the tree while a key is being
 * delivered.
 */
#include "stage/layer.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// A screen that answers the back key by logging its name and, optionally, adding a layer.
class Screen : public Layer {
 public:
  static Screen* make(std::vector<std::string>* log, std::string name) {
    auto* s = new Screen();
    s->init();
    s->log_ = log;
    s->name_ = std::move(name);
    s->setKeypadEnabled(true);
    s->autorelease();
    return s;
  }
  void onBackKey() override {
    log_->push_back(name_);
    if (spawn) addChild(Screen::make(log_, name_ + "+"), 99);
    if (removeOnBack) removeOnBack->removeFromParent();
  }
  void onMenuKey() override { log_->push_back("menu " + name_); }
  bool spawn = false;
  // Not owned; the test clears it after the removal, since the node may be gone by the next key.
  Node* removeOnBack = nullptr;

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

using KeypadTest = EngineTest;

TEST_F(KeypadTest, BackKeyReachesNestedLayersFrontToBackOnce) {
  std::vector<std::string> got;
  Screen* game = Screen::make(&got, "game");
  scene()->addChild(game, 0, 0);
  Screen* summary = Screen::make(&got, "summary");
  game->addChild(summary, 999);
  Screen* behind = Screen::make(&got, "background");
  scene()->addChild(behind, -99);
  // This layer has not enabled the keypad, and it must not keep the key from the layers behind it.
  Layer* deaf = Layer::create();
  game->addChild(deaf, 5);
  view()->handleBackKey();
  EXPECT_EQ(got, (std::vector<std::string>{"summary", "game", "background"}));
}

TEST_F(KeypadTest, LayersAddedByAHandlerWaitForTheNextKeyAndRemovedOnesAreSkipped) {
  std::vector<std::string> got;
  Screen* top = Screen::make(&got, "top");
  Screen* below = Screen::make(&got, "below");
  scene()->addChild(below, 0);
  scene()->addChild(top, 1);
  top->spawn = true;
  top->removeOnBack = below;
  platform().backKey();
  EXPECT_EQ(got, (std::vector<std::string>{"top"}));
  top->spawn = false;
  top->removeOnBack = nullptr;
  platform().backKey();
  // The log keeps growing: the first key gave "top", and the second reaches the child "top+"
  // before its parent.
  EXPECT_EQ(got, (std::vector<std::string>{"top", "top+", "top"}));
  platform().menuKey();
  EXPECT_EQ(got.back(), "menu top");
}

TEST_F(KeypadTest, ScenesBelowThePushedOneHearNothing) {
  std::vector<std::string> got;
  scene()->addChild(Screen::make(&got, "menu"));
  Scene* tutorial = Scene::create();
  tutorial->addChild(Screen::make(&got, "tutorial"));
  director()->pushScene(tutorial);
  // The push takes effect in this step, so the key has to come after it.
  tick();
  platform().backKey();
  EXPECT_EQ(got, (std::vector<std::string>{"tutorial"}));
}

}  // namespace
}  // namespace stage::testing
