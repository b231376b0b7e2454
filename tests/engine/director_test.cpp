/*
 * Checks when the director switches, pauses, ends and resets scenes, and what one step draws. The
 * tests request a change, advance the fixture's clock with `tick`, and compare the state before
 * and after. Tracked scenes write their enter, exit and destroy events into a log shared with the
 * test, so the order of events can be asserted as well as the outcome.
 */
#include "stage/actions.h"
#include "stage/autorelease_pool.h"
#include "stage/null_renderer.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// A scene that reports its lifecycle.
class TrackedScene : public Scene {
 public:
  // The log must be set before the scene is entered, left or destroyed, because those hooks use it
  // unchecked. The caller gets an autoreleased scene and has to hand it to the director before the
  // pool is next emptied.
  static TrackedScene* make(std::vector<std::string>* log, std::string name) {
    auto* s = new TrackedScene();
    s->init();
    s->log_ = log;
    s->name_ = std::move(name);
    s->autorelease();
    return s;
  }
  ~TrackedScene() override { log_->push_back("destroy " + name_); }
  void onEnter() override {
    Scene::onEnter();
    log_->push_back("enter " + name_);
  }
  void onExit() override {
    Scene::onExit();
    log_->push_back("exit " + name_);
  }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

// The scenes' log outlives the scenes: they may be destroyed when the fixture tears down.
class DirectorTest : public EngineTest {
 protected:
  std::vector<std::string> log;
};

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextStepAndDestroysTheOldScene) {
  director()->replaceScene(TrackedScene::make(&log, "a"));
  tick();
  director()->replaceScene(TrackedScene::make(&log, "b"));
  EXPECT_EQ(log, (std::vector<std::string>{"enter a"})) << "nothing switches before the next step";
  EXPECT_EQ(director()->getSceneStackDepth(), 1u);
  tick();
  // The old scene leaves before the new one enters, and is destroyed last.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b", "destroy a"}));
}

TEST_F(DirectorTest, PushPausesTheSceneBelowAndPopResumesIt) {
  Scene* menu = scene();
  Node* ball = Node::create();
  menu->addChild(ball);
  ball->runAction(MoveBy::create(1, Vec2(60, 0)));
  tick(30);
  director()->pushScene(TrackedScene::make(&log, "tutorial"));
  // The stack grows at the call itself, before any step has run.
  EXPECT_EQ(director()->getSceneStackDepth(), 2u);
  tick(30);
  EXPECT_NEAR(ball->getPositionX(), 30, 1e-3) << "the scene below is paused";
  director()->popScene();
  tick();
  EXPECT_EQ(director()->getRunningScene(), menu);
  EXPECT_EQ(log, (std::vector<std::string>{"enter tutorial", "exit tutorial", "destroy tutorial"}));
  // The ball moved for 30 frames before the push and for none while covered. The step that pops
  // counts as one, so 29 more complete the 60 frames of the action. This relies on the switch
  // coming before the actions within a step.
  tick(29);
  EXPECT_EQ(ball->getPosition(), Vec2(60, 0));
}

TEST_F(DirectorTest, EndPurgesEverySceneAtTheNextStep) {
  director()->replaceScene(TrackedScene::make(&log, "game"));
  tick();
  director()->end();
  // Ending is a request: the scenes are still there until the next step purges them.
  EXPECT_FALSE(director()->isEnded());
  tick();
  EXPECT_TRUE(director()->isEnded());
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getSceneStackDepth(), 0u);
  EXPECT_EQ(log.back(), "destroy game");
}

TEST_F(DirectorTest, StoppedAnimationStepsNothingButTheAutoreleasePool) {
  Node* node = Node::create();
  scene()->addChild(node);
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  int updates = 0;
  node->schedule([&](float) { ++updates; }, "u");
  const unsigned long frames = director()->getTotalFrames();
  director()->stopAnimation();
  Node::create();  // autoreleased: must still be collected
  tick(30);
  EXPECT_EQ(node->getPosition(), Vec2());
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(director()->getTotalFrames(), frames);
  EXPECT_EQ(AutoreleasePool::current().pendingCount(), 0u);
  director()->startAnimation();
  // The stopped time is not made up afterwards: the move still needs its full 60 frames, which
  // also give exactly 60 updates.
  tick(60);
  EXPECT_EQ(node->getPosition(), Vec2(60, 0));
  EXPECT_EQ(updates, 60);
}

TEST_F(DirectorTest, VisitDrawsVisibleSpritesAndCountsTheirBatchesAndTextures) {
  NullRenderer renderer;
  director()->setRenderer(&renderer);
  Texture* numbers = makeTexture(32, 32, "number.png");
  Texture* other = makeTexture(8, 8, "other.png");
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(numbers);
  for (int i = 0; i < 5; ++i) batch->addChild(Sprite::createWithTexture(numbers));
  scene()->addChild(batch, 1);
  Sprite* hidden = Sprite::createWithTexture(other);
  hidden->setVisible(false);
  scene()->addChild(hidden, 2);
  scene()->addChild(Sprite::createWithTexture(other), -1);
  tick();
  // Five sprites in the batch and one behind it make 6 quads. If the hidden sprite were drawn, it
  // would come after the batch and raise the counts to 7 quads, 3 draw calls and 3 texture
  // switches.
  EXPECT_EQ(renderer.lastFrameStats().quads, 6);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 2) << "the background sprite, then the batch";
  EXPECT_EQ(renderer.lastFrameStats().textureSwitches, 2);
  // The renderer is local to this test, so the director must let go of it before it is destroyed.
  director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, ResetLeavesAFreshDirector) {
  Node* node = Node::create();
  scene()->addChild(node);
  // An endless action cannot finish by itself, so a count of 0 below shows that the reset removed
  // it.
  node->runAction(RepeatForever::create(RotateBy::create(1, 10)));
  director()->setContentScaleFactor(2);
  director()->reset();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getView(), nullptr);
  EXPECT_EQ(director()->getActionManager()->totalActions(), 0u);
  EXPECT_EQ(director()->getContentScaleFactor(), 1.0f);
  EXPECT_TRUE(director()->isAnimating());
}

}  // namespace
}  // namespace stage::testing
