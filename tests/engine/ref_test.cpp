/*
 * Pins down when reference-counted objects die. autorelease hands an object's creation reference
 * to the pool, which lets go of it at the end of a frame or at an explicit drain; RefPtr and
 * parent nodes add references of their own. The helper classes count destructions in an int owned
 * by the test, so that int must outlive the objects.
 */
#include "stage/ref.h"
#include "stage/autorelease_pool.h"
#include "stage/node.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Counts its own destruction.
class Probe : public Node {
 public:
  explicit Probe(int* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Autoreleases another probe while it is destroyed.
class Chain : public Node {
 public:
  // next is a bare pointer whose creation reference is still unclaimed; the destructor passes it
  // on to the pool.
  Chain(int* destroyed, Node* next) : destroyed_(destroyed), next_(next) {}
  ~Chain() override {
    ++*destroyed_;
    if (next_) next_->autorelease();
  }

 private:
  int* destroyed_;
  Node* next_;
};

using AutoreleasePoolTest = EngineTest;

TEST_F(AutoreleasePoolTest, AutoreleasedObjectLivesUntilTheEndOfTheFrame) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  probe->autorelease();
  EXPECT_TRUE(AutoreleasePool::current().contains(probe));
  EXPECT_EQ(destroyed, 0);
  tick();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(AutoreleasePool::current().pendingCount(), 0u);
}

TEST_F(AutoreleasePoolTest, RetainedObjectSurvivesTheDrainAndDiesWithItsLastOwner) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  probe->autorelease();
  {
    RefPtr<Probe> owner(probe);
    // One reference is the pool's and one is owner's; the tick below takes the first away.
    EXPECT_EQ(probe->referenceCount(), 2);
    tick();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->referenceCount(), 1);
    RefPtr<Probe> copy = owner;
    RefPtr<Probe> moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): the moved-from pointer is what is checked
    // The copy added a reference and the move only passed it on, so the count is 2 and not 3.
    EXPECT_EQ(probe->referenceCount(), 2);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST_F(AutoreleasePoolTest, ObjectsAutoreleasedByDestructorsGoInTheSameDrain) {
  int destroyed = 0;
  auto* last = new Probe(&destroyed);
  auto* first = new Chain(&destroyed, last);
  first->autorelease();
  // The destructor of first puts last into the pool while the drain is running, so the drain must
  // go on until the pool is empty. A single pass over the objects present at its start would leave
  // last pending.
  AutoreleasePool::current().drain();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(AutoreleasePool::current().pendingCount(), 0u);
}

TEST_F(AutoreleasePoolTest, ChildOwnedByTheSceneOutlivesThePool) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  probe->autorelease();
  scene()->addChild(probe);
  tick(3);
  EXPECT_EQ(destroyed, 0);
  // The scene's reference is the only one left, so the removal below destroys the probe at once.
  EXPECT_EQ(probe->referenceCount(), 1);
  probe->removeFromParent();
  EXPECT_EQ(destroyed, 1);
}

// Made only through make: its set-up takes arguments and may refuse them.
class Gauge : public Node {
 public:
  int level = 0;
  ~Gauge() override { ++*destroyed_; }

 private:
  // The constructor and init are private, so make reaches them through this friend.
  friend struct stage::Maker;
  Gauge() = default;
  using Node::init;
  // destroyed_ is set before the level is judged, because the destructor writes through it for a
  // refused object too.
  bool init(int* destroyed, int startLevel) {
    destroyed_ = destroyed;
    level = startLevel;
    return startLevel >= 0;
  }
  int* destroyed_ = nullptr;
};

using MakeTest = EngineTest;

TEST_F(MakeTest, InitDecidesAndAFailedObjectIsGivenBack) {
  int destroyed = 0;
  Gauge* made = make<Gauge>(&destroyed, 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->level, 3);
  EXPECT_EQ(made->referenceCount(), 1);
  EXPECT_TRUE(AutoreleasePool::current().contains(made));

  EXPECT_EQ(make<Gauge>(&destroyed, -1), nullptr);
  EXPECT_EQ(destroyed, 1) << "the refused object is deleted at once, not left to the pool";
  tick();
  // The accepted gauge had only the pool's reference, so the tick destroys it as the second one.
  EXPECT_EQ(destroyed, 2);
}

TEST_F(MakeTest, AClassWithoutAMatchingInitIsBuiltByItsConstructor) {
  int destroyed = 0;
  // Probe has no init that takes an int*, so make gives the argument to the constructor instead.
  Probe* probe = make<Probe>(&destroyed);
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(AutoreleasePool::current().contains(probe));
  tick();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace stage::testing
