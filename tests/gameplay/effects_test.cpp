// The activity lights' drift and the combo and cross bursts.
#include <set>
#include <utility>

#include "GloopCommon.h"
#include "GloopLight.h"
#include "gameplay_fixture.h"
#include "stage/sprite.h"

namespace {

// Checks the scene's decorations in a timed game. A light is stepped by hand with chosen positions
// and velocities, while the bursts run on the director's frames through `step`, since their
// animation and removal take time. The bursts are found by searching the scene's children for the
// frame they show, so a search must come before the animation moves on to another frame.
class EffectsTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    scene = startGame(kGameModeTimed);
    ASSERT_NE(scene, nullptr);
    light = scene->lights[0];
    ASSERT_NE(light, nullptr);
  }

  // The children of the scene that show `frameName`.
  std::vector<stage::Sprite*> showing(const std::string& frameName) const {
    std::vector<stage::Sprite*> found;
    for (stage::Node* child : scene->getChildren()) {
      auto* sprite = dynamic_cast<stage::Sprite*>(child);
      if (sprite != nullptr && shows(sprite, frameName)) found.push_back(sprite);
    }
    return found;
  }

  GloopScene* scene = nullptr;
  GloopLight* light = nullptr;
};

TEST_F(EffectsTest, LightsBounceOffTheirBoundsWithoutLosingSpeed) {
  struct Case {
    stage::Vec2 at, velocity;
    stage::Vec2 bound;  // where the bound puts it before it moves
    stage::Vec2 after;  // velocity from then on
  };
  const Case cases[] = {
      {{30, 100}, {-20, 10}, {40, 100}, {20, 10}},
      {{490, 100}, {20, 10}, {472, 100}, {-20, 10}},
      {{200, 230}, {15, 30}, {200, 120}, {15, -30}},
      {{200, 10}, {15, -30}, {200, 80.0f / 3}, {15, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y);
    light->setPosition(c.at);
    light->velocity = c.velocity;
    // A step of 0 separates the two effects: it applies the bound and turns the velocity but adds
    // no movement. The half second after it then starts from the bound, as in 40 + 20 x 0.5 = 50
    // for the first case.
    light->step(0);
    EXPECT_NEAR(light->getPositionX(), c.bound.x, 1e-4);
    EXPECT_NEAR(light->getPositionY(), c.bound.y, 1e-4);
    EXPECT_EQ(light->velocity, c.after);
    light->step(0.5f);
    EXPECT_NEAR(light->getPositionX(), c.bound.x + c.after.x * 0.5f, 1e-3);
    EXPECT_NEAR(light->getPositionY(), c.bound.y + c.after.y * 0.5f, 1e-3);
  }
}

TEST_F(EffectsTest, FourLightsStartHiddenAtTheCentreWithIndependentVelocities) {
  std::set<std::pair<float, float>> velocities;
  for (GloopLight* l : scene->lights) {
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(l->getPosition(), stage::Vec2(256, 160));
    EXPECT_EQ(l->getZOrder(), -98);
    EXPECT_EQ(l->size, 80.0f);
    for (float component : {l->velocity.x, l->velocity.y}) {
      // Each component is at least 10 in size, so no light stands still or drifts along one axis
      // only.
      EXPECT_GE(std::abs(component), 10.0f);
      EXPECT_LE(std::abs(component), 59.0f);
    }
    velocities.insert({l->velocity.x, l->velocity.y});
  }
  // The set merges equal pairs, so this fails only if all four lights share one velocity.
  EXPECT_GT(velocities.size(), 1u);
}

TEST_F(EffectsTest, ComboBurstShowsTheClampedCountAndIsGoneAfterOneSecond) {
  struct Case {
    int count;
    const char* frame;
  };
  // Counts are held between 3 and 9: 12 shows 9, 1 and 0 show 3, and 3 and 7 pass unchanged.
  const Case cases[] = {{12, "combo_9_e1.png"},
                        {3, "combo_3_e1.png"},
                        {1, "combo_3_e1.png"},
                        {0, "combo_3_e1.png"},
                        {7, "combo_7_e1.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    GloopCommon::showCombo(stage::Vec2(200, 230), scene, c.count);
    const std::vector<stage::Sprite*> bursts = showing(c.frame);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->getPosition(), stage::Vec2(200, 260));
    EXPECT_EQ(bursts[0]->getZOrder(), 99);
    // The reference keeps the sprite alive after the scene drops it, so its parent can still be
    // read.
    stage::RefPtr<stage::Sprite> burst(bursts[0]);
    step(0.95f);
    EXPECT_EQ(burst->getParent(), scene) << "still there just before 1.0 s";
    // 57 frames have run and 6 more make 63, just past the 60 of one second. The burst must be
    // gone before the next case, which may look for the same frame.
    step(0.1f);
    EXPECT_EQ(burst->getParent(), nullptr);
  }
}

TEST_F(EffectsTest, TwoCombosWithinASecondEachLiveTheirOwnSecond) {
  GloopCommon::showCombo(stage::Vec2(200, 230), scene, 4);
  stage::RefPtr<stage::Sprite> first(showing("combo_4_e1.png").at(0));
  step(0.5f);
  GloopCommon::showCombo(stage::Vec2(220, 230), scene, 5);
  stage::RefPtr<stage::Sprite> second(showing("combo_5_e1.png").at(0));
  // The first burst is now 1.05 s old and the second 0.55 s; a shared timer would remove both or
  // neither.
  step(0.55f);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(second->getParent(), scene);
  step(0.5f);
  EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(EffectsTest, CrossRisesSixtyPointsAndShowsOnlyItsOwnSize) {
  GloopCommon::showCross(stage::Vec2(250, 240), scene, 10);
  std::vector<stage::Sprite*> crosses = showing("cross10_e1.png");
  ASSERT_EQ(crosses.size(), 1u);
  stage::RefPtr<stage::Sprite> cross(crosses[0]);
  EXPECT_EQ(cross->getPosition(), stage::Vec2(250, 260));
  EXPECT_EQ(cross->getZOrder(), 0);
  // Checked on each frame, because an animation running into another size's pictures might show
  // them only briefly.
  for (int i = 0; i < 50; ++i) {
    stepFrames(1);
    const bool ownFrame = shows(cross.get(), "cross10_e1.png") || shows(cross.get(), "cross10_e2.png") ||
                          shows(cross.get(), "cross10_e3.png");
    ASSERT_TRUE(ownFrame) << "frame " << i;
  }
  step(0.1f);
  // 50 + 6 = 56 frames have run, so at 60 points per second the cross has risen from 260 to about
  // 316. Six frames later its second is over.
  EXPECT_NEAR(cross->getPositionY(), 260 + 60 * (56.0f / 60), 1.5f);
  step(0.1f);
  EXPECT_EQ(cross->getParent(), nullptr);
}

}  // namespace
