/*
 * Checks how a menu claims touches and when its items fire. The fixture puts a Field, which counts
 * the touches it gets, under a menu with the buttons "yes" and "no"; a touch that the menu claims
 * must not reach the Field, and one that it leaves must. The button callbacks append to fired_, so
 * a test can read both sides: what fired, and what passed through to the layer.
 */
#include "stage/menu.h"
#include "stage/layer.h"
#include "stage/sprite.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// A game layer under the menu that takes all touches at once.
class Field : public Layer {
 public:
  static Field* make() {
    auto* f = new Field();
    f->init();
    f->setTouchEnabled(true);
    f->autorelease();
    return f;
  }
  // Gets the touches of one event that the menu above has not swallowed; their ids replace those
  // of the previous event.
  void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
    ++began;
    lastIds.clear();
    for (Touch* t : touches) lastIds.push_back(t->getId());
  }
  void onTouchesEnded(const std::vector<Touch*>&, Event*) override { ++ended; }
  int began = 0;
  int ended = 0;
  std::vector<int> lastIds;
};

class MenuTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    field_ = Field::make();
    scene()->addChild(field_);
    Texture* texture = makeTexture(40, 20, "button.png");
    yes_ = makeItem(texture, "yes", Vec2(291, 140));
    no_ = makeItem(texture, "no", Vec2(221, 140));
    menu_ = Menu::createWithItems({yes_, no_});
    // A new menu starts at (256, 160). With the menu at the origin, the items' positions are also
    // design coordinates, so a press at (291, 140) hits the centre of "yes".
    menu_->setPosition(0, 0);
    field_->addChild(menu_, 99);
  }

  MenuItemImage* makeItem(Texture* texture, const std::string& name, Vec2 at) {
    // The normal and selected images are separate sprites, since one is shown while the other is
    // hidden. The name is captured by value because the callback outlives this call.
    MenuItemImage* item =
        MenuItemImage::createWithNodes(Sprite::createWithTexture(texture), Sprite::createWithTexture(texture),
                                       nullptr, [this, name](Ref*) { fired_.push_back(name); });
    item->setPosition(at);
    return item;
  }

  void press(Vec2 down, Vec2 up, bool cancel = false) {
    platform().touch("began", down);
    platform().touch("moved", up);
    platform().touch(cancel ? "cancelled" : "ended", up);
  }

  Field* field_ = nullptr;
  Menu* menu_ = nullptr;
  MenuItemImage* yes_ = nullptr;
  MenuItemImage* no_ = nullptr;
  std::vector<std::string> fired_;
};

TEST_F(MenuTest, ReleaseInsideTheSameItemFiresAndSwallowsTheTouch) {
  // The buttons measure 40 x 20 around their position, so (300, 145) is 9 right and 5 up from the
  // centre and still inside.
  press(Vec2(291, 140), Vec2(300, 145));
  EXPECT_EQ(fired_, (std::vector<std::string>{"yes"}));
  EXPECT_EQ(field_->began, 0) << "the menu swallows the touches it claims";
  EXPECT_EQ(field_->ended, 0);
  EXPECT_FALSE(yes_->isSelected());
}

TEST_F(MenuTest, ReleaseOutsideOrOnAnotherItemOrCancelFiresNothing) {
  press(Vec2(291, 140), Vec2(400, 300));  // dragged off
  press(Vec2(291, 140), Vec2(221, 140));  // released on the other button
  press(Vec2(291, 140), Vec2(291, 140), true);
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(field_->began, 0);
}

TEST_F(MenuTest, HighlightFollowsTheFingerAndReturningInsideStillFires) {
  platform().touch("began", Vec2(291, 140));
  EXPECT_TRUE(yes_->isSelected());
  EXPECT_TRUE(yes_->getSelectedImage()->isVisible());
  EXPECT_FALSE(yes_->getNormalImage()->isVisible());
  platform().touch("moved", Vec2(400, 300));
  EXPECT_FALSE(yes_->isSelected());
  EXPECT_TRUE(yes_->getNormalImage()->isVisible());
  platform().touch("moved", Vec2(295, 141));
  EXPECT_TRUE(yes_->isSelected());
  platform().touch("ended", Vec2(295, 141));
  EXPECT_EQ(fired_, (std::vector<std::string>{"yes"}));
}

TEST_F(MenuTest, HiddenDisabledOrUnderAHiddenAncestorTakesNoTouch) {
  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  const std::vector<Case> cases = {
      {"hidden item", [&] { yes_->setVisible(false); }, [&] { yes_->setVisible(true); }},
      {"disabled item", [&] { yes_->setEnabled(false); }, [&] { yes_->setEnabled(true); }},
      {"hidden menu", [&] { menu_->setVisible(false); }, [&] { menu_->setVisible(true); }},
      {"hidden ancestor", [&] { field_->setVisible(false); }, [&] { field_->setVisible(true); }},
  };
  for (const Case& c : cases) {
    const int before = field_->began;
    c.apply();
    press(Vec2(291, 140), Vec2(291, 140));
    c.undo();
    EXPECT_TRUE(fired_.empty()) << c.what;
    // In the last case the hidden ancestor is the Field itself, and it still counts the touch:
    // hiding it silences the menu, not the layer.
    EXPECT_EQ(field_->began, before + 1) << c.what << ": the touch goes on to the layer below";
  }
  // With the states undone the same press fires, so the silence above came from those states and
  // not from a missed button.
  press(Vec2(291, 140), Vec2(291, 140));
  EXPECT_EQ(fired_, (std::vector<std::string>{"yes"}));
}

TEST_F(MenuTest, OfTwoFingersInOneEventTheMenuSwallowsOnlyTheOneOnItsButton) {
  const int ids[] = {1, 2};
  // The view takes pixels of the 1024 x 640 frame, not design points, so both points are converted
  // first.
  const Vec2 onButton = view()->designToPixels(Vec2(291, 140));
  const Vec2 elsewhere = view()->designToPixels(Vec2(60, 60));
  const float xs[] = {onButton.x, elsewhere.x};
  const float ys[] = {onButton.y, elsewhere.y};
  view()->handleTouchesBegin(2, ids, xs, ys);
  EXPECT_EQ(field_->lastIds, (std::vector<int>{2}));
  view()->handleTouchesEnd(2, ids, xs, ys);
  EXPECT_EQ(fired_, (std::vector<std::string>{"yes"}));
  EXPECT_EQ(field_->ended, 1);
}

TEST_F(MenuTest, TouchOutsideEveryItemReachesTheLayerBelow) {
  press(Vec2(100, 100), Vec2(100, 100));
  EXPECT_EQ(field_->began, 1);
  EXPECT_EQ(field_->ended, 1);
  EXPECT_TRUE(fired_.empty());
}

TEST_F(MenuTest, OnceACallbackLeavesTheSceneLaterTouchesOfTheFrameReachNothing) {
  // Two taps queued in one slow frame: the first leaves the scene, which switches at the next
  // step; the second must not act on the scene on its way out (a second game, a second pop).
  const RefPtr<Scene> leaving(scene());
  yes_->setCallback([&](Ref*) {
    fired_.push_back("yes");
    Director::getInstance()->replaceScene(Scene::create());
  });
  platform().touch("began", Vec2(291, 140), 1);
  platform().touch("began", Vec2(221, 140), 2);
  platform().touch("began", Vec2(60, 60), 3);
  // This release fires the callback. No step runs before the next two releases, so the old scene
  // is still the running one when they arrive.
  platform().touch("ended", Vec2(291, 140), 1);
  platform().touch("ended", Vec2(221, 140), 2);
  platform().touch("ended", Vec2(60, 60), 3);
  EXPECT_EQ(fired_, (std::vector<std::string>{"yes"}));
  EXPECT_EQ(field_->ended, 0) << "the layer below is on its way out too";
  platform().tick(1.0f / 60);
  // The reference in leaving keeps the old scene alive, so the new one cannot get the same address
  // and pass for it.
  EXPECT_NE(scene(), leaving.get());
}

TEST_F(MenuTest, CallbackThatRemovesItsOwnMenuIsSafe) {
  no_->setCallback([&](Ref*) {
    fired_.push_back("no");
    menu_->removeFromParent();
  });
  press(Vec2(221, 140), Vec2(221, 140));
  EXPECT_EQ(fired_, (std::vector<std::string>{"no"}));
  EXPECT_EQ(field_->getChildrenCount(), 0u);
  // With the menu gone, the same press falls through to the Field.
  press(Vec2(221, 140), Vec2(221, 140));
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_EQ(field_->began, 1);
}

TEST_F(MenuTest, AlignmentLinesItemsUpAroundTheMenuOrigin) {
  menu_->alignItemsHorizontallyWithPadding(10);
  // Two widths of 40 and a padding of 10 make 90, from -45 to 45, so the centres lie at -25 and
  // 25. Vertically, 20 + 4 + 20 = 44 gives 12 and -12, with the first item on top.
  EXPECT_EQ(yes_->getPosition(), Vec2(-25, 0));
  EXPECT_EQ(no_->getPosition(), Vec2(25, 0));
  menu_->alignItemsVerticallyWithPadding(4);
  EXPECT_EQ(yes_->getPosition(), Vec2(0, 12));
  EXPECT_EQ(no_->getPosition(), Vec2(0, -12));
  Menu* fresh = Menu::create();
  EXPECT_EQ(fresh->getPosition(), Vec2(256, 160)) << "a menu starts at the centre of the design area";
}

}  // namespace
}  // namespace stage::testing
