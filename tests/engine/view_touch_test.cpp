#include "stage/autorelease_pool.h"
#include "stage/layer.h"
#include "stage/view.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Records what its all-at-once handlers get.
class TouchRecorder : public Layer {
 public:
  static TouchRecorder* make() {
    auto* r = new TouchRecorder();
    r->init();
    r->setTouchEnabled(true);
    r->autorelease();
    return r;
  }
  void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { record("began", t); }
  void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { record("moved", t); }
  void onTouchesEnded(const std::vector<Touch*>& t, Event*) override { record("ended", t); }
  void onTouchesCancelled(const std::vector<Touch*>& t, Event*) override { record("cancelled", t); }
  void record(const std::string& phase, const std::vector<Touch*>& t) {
    phases.push_back(phase);
    last = t.front()->getLocation();
    start = t.front()->getStartLocation();
    previous = t.front()->getPreviousLocation();
  }
  std::vector<std::string> phases;
  Vec2 last, start, previous;
};

struct FrameCase {
  int width, height;
  float scale;
  Rect viewport;  // pixels from the lower left corner
};

class ShowAllTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ShowAllTest, ViewportIsCentredAndUniformlyScaled) {
  const FrameCase c = GetParam();
  RefPtr<View> view(View::create());
  AutoreleasePool::current().drain();  // no director steps here: the pointer is the only owner
  view->setFrameSize(static_cast<float>(c.width), static_cast<float>(c.height));
  view->setDesignResolutionSize(512, 320, ResolutionPolicy::ShowAll);
  EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
  EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
  EXPECT_EQ(view->getViewportRect(), c.viewport);
  // The corners of the design area, touched on the device (pixels, y down).
  const Vec2 lowerLeft = view->pixelsToDesign(Vec2(c.viewport.minX(), c.height - c.viewport.minY()));
  const Vec2 upperRight = view->pixelsToDesign(Vec2(c.viewport.maxX(), c.height - c.viewport.maxY()));
  EXPECT_NEAR(lowerLeft.x, 0, 1e-3);
  EXPECT_NEAR(lowerLeft.y, 0, 1e-3);
  EXPECT_NEAR(upperRight.x, 512, 1e-3);
  EXPECT_NEAR(upperRight.y, 320, 1e-3);
  const Vec2 centre = view->pixelsToDesign(Vec2(c.width / 2.0f, c.height / 2.0f));
  EXPECT_NEAR(centre.x, 256, 1e-3);
  EXPECT_NEAR(centre.y, 160, 1e-3);
  const Vec2 round = view->pixelsToDesign(view->designToPixels(Vec2(176, 200)));
  EXPECT_NEAR(round.x, 176, 1e-3);
  EXPECT_NEAR(round.y, 200, 1e-3);
  EXPECT_EQ(view->getVisibleSize(), Size(512, 320));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ShowAllTest,
    ::testing::Values(FrameCase{1024, 768, 2.0f, Rect(0, 64, 1024, 640)},      // 4:3: bars top and bottom
                      FrameCase{1920, 1080, 3.375f, Rect(96, 0, 1728, 1080)},  // 16:9: bars left and right
                      FrameCase{1024, 640, 2.0f, Rect(0, 0, 1024, 640)}),      // exact ratio: no bars
    [](const ::testing::TestParamInfo<FrameCase>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

class TouchThroughViewTest : public EngineTest {
 protected:
  int frameWidth() const override { return 1024; }
  int frameHeight() const override { return 768; }
};

TEST_F(TouchThroughViewTest, DeviceTouchArrivesInDesignPointsWithYUp) {
  TouchRecorder* layer = TouchRecorder::make();
  scene()->addChild(layer);
  // 4:3 frame: 64-pixel bars top and bottom. Pixel (200, 100) from the top is design (100, 302).
  const int id = 3;
  float x = 200, y = 100;
  view()->handleTouchesBegin(1, &id, &x, &y);
  EXPECT_EQ(layer->last, Vec2(100, 302));
  x = 300, y = 164;
  view()->handleTouchesMove(1, &id, &x, &y);
  EXPECT_EQ(layer->last, Vec2(150, 270));
  EXPECT_EQ(layer->previous, Vec2(100, 302));
  EXPECT_EQ(layer->start, Vec2(100, 302));
  view()->handleTouchesEnd(1, &id, &x, &y);
  EXPECT_EQ(layer->phases, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_EQ(director()->getTouchDispatcher()->activeTouches(), 0u);
  // A move of a finger that never went down reaches nobody.
  view()->handleTouchesMove(1, &id, &x, &y);
  EXPECT_EQ(layer->phases.size(), 3u);
}

TEST_F(TouchThroughViewTest, RunnerTouchInDesignPointsIsSentAsFramePixels) {
  TouchRecorder* layer = TouchRecorder::make();
  scene()->addChild(layer);
  EXPECT_EQ(platform().touch("began", Vec2(176, 200)), "");
  EXPECT_EQ(layer->last, Vec2(176, 200));
  EXPECT_NE(platform().touch("sideways", Vec2(1, 1)), "");
}

// A handler that injects a second finger while the first is being delivered (as a tutorial
// replaying a gesture would).
class Injector : public TouchRecorder {
 public:
  void onTouchesBegan(const std::vector<Touch*>& t, Event* e) override {
    TouchRecorder::onTouchesBegan(t, e);
    ids.push_back(t.front()->getId());
    if (t.front()->getId() == 1) {
      const int id = 2;
      float x = 10, y = 10;
      Director::getInstance()->getView()->handleTouchesBegin(1, &id, &x, &y);
    }
  }
  std::vector<int> ids;
};

TEST_F(TouchThroughViewTest, AHandlerMayFeedAnotherEventWhileOneIsDelivered) {
  auto* injector = new Injector();
  injector->init();
  injector->setTouchEnabled(true);
  injector->autorelease();
  scene()->addChild(injector);
  TouchRecorder* below = TouchRecorder::make();
  scene()->addChild(below, -1);
  platform().touch("began", Vec2(100, 100), 1);
  EXPECT_EQ(injector->ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(below->phases, (std::vector<std::string>{"began", "began"}));
  EXPECT_EQ(director()->getTouchDispatcher()->activeTouches(), 2u);
}

TEST_F(TouchThroughViewTest, DisabledAndOffStageLayersGetNothing) {
  TouchRecorder* off = TouchRecorder::make();
  off->setTouchEnabled(false);
  scene()->addChild(off);
  TouchRecorder* detached = TouchRecorder::make();
  RefPtr<TouchRecorder> keep(detached);
  platform().touch("began", Vec2(10, 10));
  platform().touch("ended", Vec2(10, 10));
  EXPECT_TRUE(off->phases.empty());
  EXPECT_TRUE(detached->phases.empty());
}

// Appends its name to a shared list for every began event it gets.
class NamedLayer : public Layer {
 public:
  static NamedLayer* make(std::string name, std::vector<std::string>* log) {
    auto* layer = new NamedLayer();
    layer->init();
    layer->name_ = std::move(name);
    layer->log_ = log;
    layer->setTouchEnabled(true);
    layer->autorelease();
    return layer;
  }
  void onTouchesBegan(const std::vector<Touch*>&, Event*) override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_ = nullptr;
};

TEST_F(TouchThroughViewTest, LayersAreAskedFrontToBackWhereverTheyLieInTheTree) {
  std::vector<std::string> log;
  // Drawing order: back, plain/inner, mid, mid/behind is drawn before mid, mid/over after it, front.
  NamedLayer* mid = NamedLayer::make("mid", &log);
  scene()->addChild(mid, 1);
  mid->addChild(NamedLayer::make("mid/over", &log), 0);
  mid->addChild(NamedLayer::make("mid/behind", &log), -1);
  scene()->addChild(NamedLayer::make("front", &log), 2);
  scene()->addChild(NamedLayer::make("back", &log), -5);
  Node* plain = Node::create();
  scene()->addChild(plain);  // z 0, under mid
  plain->addChild(NamedLayer::make("plain/inner", &log));
  // Equal z: the later child is drawn later, so it is asked first.
  scene()->addChild(NamedLayer::make("front2", &log), 2);

  platform().touch("began", Vec2(10, 10));
  EXPECT_EQ(log, (std::vector<std::string>{"front2", "front", "mid/over", "mid", "mid/behind", "plain/inner",
                                           "back"}));

  // A reorder moves the layer in the very next event.
  log.clear();
  platform().touch("ended", Vec2(10, 10));
  mid->setZOrder(3);
  platform().touch("began", Vec2(10, 10), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"mid/over", "mid", "mid/behind", "front2", "front", "plain/inner",
                                           "back"}));
}

TEST_F(TouchThroughViewTest, ALayerTakesPartWhileItRunsWithTouchesEnabled) {
  std::vector<std::string> log;
  TouchDispatcher* dispatcher = director()->getTouchDispatcher();
  const std::size_t before = dispatcher->layerCount();
  NamedLayer* layer = NamedLayer::make("a", &log);
  RefPtr<NamedLayer> keep(layer);
  const auto tap = [&] {
    log.clear();
    platform().touch("began", Vec2(10, 10));
    platform().touch("ended", Vec2(10, 10));
    return log.size();
  };
  EXPECT_EQ(dispatcher->layerCount(), before);  // enabled, but not running
  scene()->addChild(layer);
  EXPECT_EQ(tap(), 1u);
  layer->setTouchEnabled(false);
  EXPECT_EQ(tap(), 0u);
  layer->setTouchEnabled(true);
  layer->setTouchEnabled(true);  // twice: still asked once
  EXPECT_EQ(tap(), 1u);
  layer->removeFromParent();
  EXPECT_EQ(tap(), 0u);
  EXPECT_EQ(dispatcher->layerCount(), before);
  scene()->addChild(layer);
  EXPECT_EQ(tap(), 1u);

  // Running under a root that is not the running scene: never asked.
  RefPtr<Node> elsewhere(Node::create());
  elsewhere->addChild(NamedLayer::make("elsewhere", &log));
  elsewhere->onEnter();
  EXPECT_EQ(tap(), 1u);
  elsewhere->onExit();
  EXPECT_EQ(dispatcher->layerCount(), before + 1);
}

}  // namespace
}  // namespace stage::testing
