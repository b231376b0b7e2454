/*
 * Exercises the node tree: child order, the one-parent rule, what removal does to actions and
 * timers, conversion between spaces, and enter and exit events. The tests build small trees from
 * autoreleased nodes, put them on the fixture's scene when actions have to run, and move time on
 * with tick, whose argument is a number of frames at 60 a second. A tick also drains the pool, so
 * a node that is to survive one without a parent is held by a RefPtr.
 */
#include <cmath>

#include "stage/actions.h"
#include "stage/node.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

using NodeTest = EngineTest;

// Reads the children in their stored order, so comparing the result with a list checks the sorting
// itself.
std::vector<int> tags(const Node* parent) {
  std::vector<int> out;
  for (const Node* child : parent->getChildren()) out.push_back(child->getTag());
  return out;
}

// The pool holds the one reference to the returned node: add it to a parent or retain it before
// the next tick.
Node* tagged(int tag) {
  Node* n = Node::create();
  n->setTag(tag);
  return n;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
  Node* parent = Node::create();
  parent->addChild(tagged(1), 5);
  parent->addChild(tagged(2), -1);
  parent->addChild(tagged(3), 5);
  parent->addChild(tagged(4), 0);
  parent->addChild(tagged(5), -1);
  // z -1 holds 2 then 5, z 0 holds 4, and z 5 holds 1 then 3; inside a z the order of the addChild
  // calls decides.
  EXPECT_EQ(tags(parent), (std::vector<int>{2, 5, 4, 1, 3}));
}

TEST_F(NodeTest, ReorderedChildCountsAsTheNewestArrivalOfItsZ) {
  const RefPtr<Node> parent = Node::create();
  // Tags 1 and 2 get z 0, tags 3 and 4 get z 7, so the list starts as 1, 2, 3, 4.
  for (int i = 1; i <= 4; ++i) parent->addChild(tagged(i), i <= 2 ? 0 : 7);
  tick();  // the pool lets go: each child lives by its parent's reference alone, through the move too
  Node* first = parent->getChildByTag(1);
  parent->reorderChild(first, 7);  // joins the z-7 group at its end
  EXPECT_EQ(tags(parent.get()), (std::vector<int>{2, 3, 4, 1}));
  parent->getChildByTag(3)->setZOrder(7);  // same z again: still moves behind the others of z 7
  EXPECT_EQ(tags(parent.get()), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(parent->getChildByTag(3)->getZOrder(), 7);
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsRefused) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* child = tagged(9);
  a->addChild(child);
  {
    // The block ends this expectation right after the refused call, so the checks below run
    // without it.
    const auto refused = expectAssert("already has a parent");
    b->addChild(child);
  }
  EXPECT_EQ(child->getParent(), a);
  EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndCallbacksOfTheWholeSubtree) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene()->addChild(parent);
  int calls = 0;
  child->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
  child->schedule([&](float) { ++calls; }, "tick", 0.1f);
  parent->scheduleOnce([&](float) { ++calls; }, 0.5f, "once");
  RefPtr<Node> keep(parent);  // still alive after the removal
  parent->removeFromParent();
  EXPECT_EQ(child->numberOfRunningActions(), 0u);
  EXPECT_FALSE(child->isScheduled("tick"));
  // One second covers the 0.5 s delay, the 0.5 s one-shot and several 0.1 s intervals, so a
  // survivor would have raised calls.
  tick(60);
  EXPECT_EQ(calls, 0);
  scene()->addChild(parent);  // coming back does not revive them
  tick(60);
  EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
  Node* node = Node::create();
  scene()->addChild(node);
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  // 30 of the 60 frames bring the 60-point move to x = 30. The 30 frames off stage must add
  // nothing, and the last 30 finish it at 60.
  tick(30);
  RefPtr<Node> keep(node);
  node->removeFromParentAndCleanup(false);
  tick(30);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3) << "off stage the action waits";
  scene()->addChild(node);
  tick(30);
  EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

TEST_F(NodeTest, NodeDestroyedWhileItsActionsAndTimersAreRegisteredLeavesNothingBehind) {
  int calls = 0;
  {
    RefPtr<Node> node(Node::create());
    scene()->addChild(node.get());
    node->runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++calls; })}));
    node->schedule([&](float) { ++calls; }, "t");
    // Without cleanup the action and the timer stay registered while the block drops its RefPtr.
    // The pool's reference goes in the ticks below, so the node's destruction has to take them
    // out.
    node->removeFromParentAndCleanup(false);
  }
  tick(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(director()->getActionManager()->totalActions(), 0u);
}

TEST_F(NodeTest, CallbackRemovingItsOwnNodeAndASiblingIsSafe) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene()->addChild(a);
  scene()->addChild(b);
  int bRan = 0;
  // This action is registered before b's and so runs first in the frame. It removes b, then its
  // own target while that target's action is still being stepped.
  a->runAction(CallFuncN::create([&](Node* self) {
    b->removeFromParent();
    self->removeFromParent();
  }));
  b->runAction(RepeatForever::create(CallFunc::create([&] { ++bRan; })));
  tick(3);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  EXPECT_EQ(bRan, 0) << "b was removed before its turn in the same frame";
}

TEST_F(NodeTest, SpaceConversionsFollowPositionAnchorScaleAndRotation) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2);
  scene()->addChild(parent);
  Node* child = Node::create();
  child->setContentSize(Size(20, 10));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(10, 10);
  child->setRotation(90);  // clockwise
  parent->addChild(child);
  // The child's centre is at its position; its local +x points down in the parent.
  const Vec2 centre = child->convertToWorldSpace(Vec2(10, 5));
  // The centre (10, 5) sits at the child's position (10, 10) in the parent, so the world point is
  // 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70.
  EXPECT_NEAR(centre.x, 120, 1e-4);
  EXPECT_NEAR(centre.y, 70, 1e-4);
  // (20, 5) is 10 to the right of the centre. The quarter turn makes that 10 down, which is (10,
  // 0) in the parent and (100 + 2 * 10, 50 + 2 * 0) = (120, 50) in the world.
  const Vec2 right = child->convertToWorldSpace(Vec2(20, 5));
  EXPECT_NEAR(right.x, 120, 1e-4);
  EXPECT_NEAR(right.y, 50, 1e-4);
  const Vec2 back = child->convertToNodeSpace(right);
  EXPECT_NEAR(back.x, 20, 1e-4);
  EXPECT_NEAR(back.y, 5, 1e-4);
  // The box is in the parent's space, so the parent's scale of 2 plays no part: 20 by 10 turned by
  // 90 degrees is 10 by 20 around (10, 10).
  const Rect box = child->getBoundingBox();
  EXPECT_NEAR(box.minX(), 5, 1e-4);
  EXPECT_NEAR(box.maxX(), 15, 1e-4);
  EXPECT_NEAR(box.minY(), 0, 1e-4);
  EXPECT_NEAR(box.maxY(), 20, 1e-4);
}

// Records enter and exit calls.
class Tracker : public Node {
 public:
  explicit Tracker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void onEnter() override {
    Node::onEnter();
    log_->push_back("enter " + name_);
  }
  void onExit() override {
    Node::onExit();
    log_->push_back("exit " + name_);
  }

 private:
  // Borrowed: the vector must outlive the last onEnter or onExit call of the tracker.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(NodeTest, EnterAndExitReachEveryDescendantOnce) {
  std::vector<std::string> events;
  auto* parent = new Tracker(&events, "parent");
  parent->autorelease();
  auto* child = new Tracker(&events, "child");
  child->autorelease();
  parent->addChild(child);
  EXPECT_TRUE(events.empty()) << "nothing runs off stage";
  scene()->addChild(parent);
  EXPECT_TRUE(parent->isRunning() && child->isRunning());
  scene()->removeAllChildren();
  // The tracker logs after the base handler, which reaches the child first.
  EXPECT_EQ(events, (std::vector<std::string>{"enter child", "enter parent", "exit child", "exit parent"}));
}

}  // namespace
}  // namespace stage::testing
