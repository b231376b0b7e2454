/*
 * Keeps a tree of nodes, their transforms, and their ties to the scheduler and action manager. A
 * parent holds counted references to its children, sorted by z, while a child points back with a
 * plain pointer that is cleared when it is detached. onEnter() and onExit() pass down the tree and
 * resume or pause timers and actions; cleanup() removes them. Setters mark the cached transform
 * stale or ask for a redraw, and visit() then walks the tree, joining each node's transform to
 * that of its parent.
 */
#include "stage/node.h"

#include <algorithm>
#include <cmath>

#include "stage/action.h"
#include "stage/director.h"
#include "stage/log.h"

namespace stage {
namespace {

Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
ActionManager& actions() { return *Director::getInstance()->getActionManager(); }
// What the next frame shows changed.
void changed() { Director::getInstance()->setNeedsRedraw(); }

}  // namespace

Node* Node::create() { return make<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
  // The node may die without a cleanup (removed with cleanup=false, or never added): what the
  // scheduler and the action manager hold for it must go, without touching the dying object.
  actions().forgetTarget(this);
  scheduler().unscheduleAllForTarget(this);
  // Children kept alive by other references would be left pointing at a dead parent, so their
  // parent_ is cleared. Moving the list out first leaves children_ empty while the last references
  // go.
  const std::vector<RefPtr<Node>> children = std::move(children_);
  for (const RefPtr<Node>& child : children) child->parent_ = nullptr;
}

// Setting a value a node already has changes nothing on screen (the HUD sets its numbers every
// frame): only a new value asks for a frame.
void Node::transformChanged() {
  // Only marks the cached matrix; it is rebuilt when next read, so several setters in a row cost
  // one rebuild.
  transformDirty_ = true;
  changed();
}

void Node::setPosition(Vec2 position) {
  if (position == position_) return;
  position_ = position;
  transformChanged();
}

void Node::setAnchorPoint(Vec2 anchor) {
  if (anchor == anchor_) return;
  anchor_ = anchor;
  transformChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
  return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

// The anchor is a fraction of the size, so a new size moves the origin: anchor 0.5 is 50 points in
// at width 100 and 30 at width 60.
void Node::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  transformChanged();
}

void Node::setScale(float scale) {
  if (scaleX_ == scale && scaleY_ == scale) return;
  scaleX_ = scaleY_ = scale;
  transformChanged();
}

float Node::getScale() const {
  STAGE_ASSERT(scaleX_ == scaleY_, "getScale with different x and y scales");
  return scaleX_;
}

void Node::setScaleX(float sx) {
  if (sx == scaleX_) return;
  scaleX_ = sx;
  transformChanged();
}

void Node::setScaleY(float sy) {
  if (sy == scaleY_) return;
  scaleY_ = sy;
  transformChanged();
}

void Node::setRotation(float degrees) {
  if (degrees == rotation_) return;
  rotation_ = degrees;
  transformChanged();
}

void Node::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

void Node::setOpacity(uint8_t opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  changed();
}

void Node::setColor(Color3B color) {
  if (color == color_) return;
  color_ = color;
  changed();
}

// Under a parent the change must go through its list, which has to stay sorted by z. Without one
// the value is just kept, and addChild(child) uses it later.
void Node::setZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    zOrder_ = z;
  }
}

void Node::addChild(Node* child) {
  if (!child) {
    STAGE_ASSERT(false, "addChild of a null node");
    return;
  }
  addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int z) {
  if (!child) {
    STAGE_ASSERT(false, "addChild of a null node");
    return;
  }
  addChild(child, z, child->tag_);
}

void Node::addChild(Node* child, int z, int tag) {
  if (!child) {
    STAGE_ASSERT(false, "addChild of a null node");
    return;
  }
  // A node has one parent at a time: it must be removed from the old one before it is added here.
  if (child->parent_ || child == this) {
    STAGE_ASSERT(false, "addChild of a node that already has a parent");
    return;
  }
  child->tag_ = tag;
  child->parent_ = this;
  insertChild(child, z);
  // The child is linked before its enter handler runs, so the handler can use its parent. If this
  // node is not running yet, its own onEnter() will reach the child.
  if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
  changed();
  child->zOrder_ = z;
  // Newest arrival: after every sibling of the same or lower z, which keeps equal z in order
  // of arrival.
  auto at = std::upper_bound(children_.begin(), children_.end(), z,
                             [](int zz, const RefPtr<Node>& n) { return zz < n->zOrder_; });
  children_.insert(at, RefPtr<Node>(child));
}

// Looks at direct children only; where tags repeat, the first in z order wins.
Node* Node::getChildByTag(int tag) const {
  for (const RefPtr<Node>& child : children_) {
    if (child->tag_ == tag) return child.get();
  }
  return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  detachChild(child, cleanup);
}

// Exit and cleanup come before the unlinking, so the handlers still see the child in its parent.
void Node::detachChild(Node* child, bool cleanup) {
  // Keep the child alive through its exit handlers, which may drop other references to it.
  const RefPtr<Node> keep(child);
  if (running_ && child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // Searched only now because the handlers above may have changed the list. If one of them already
  // removed the child, it is not found and its parent_, perhaps a new one by now, is left alone.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    child->parent_ = nullptr;
    children_.erase(it);
    changed();
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  Node* child = getChildByTag(tag);
  if (!child) {
    log("removeChildByTag: no child with tag %d", tag);
    return;
  }
  removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Exit handlers may add or remove children: take them one at a time from the end.
  while (!children_.empty()) removeChild(children_.back().get(), cleanup);
}

// Only the place in the list changes: the child keeps its parent and running state, and no exit or
// enter handler runs. Even with an unchanged z it moves behind its siblings of equal z.
void Node::reorderChild(Node* child, int z) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) {
    STAGE_ASSERT(false, "reorderChild of a node that is not a child");
    return;
  }
  const RefPtr<Node> keep(child);  // the list's reference goes with the erase
  children_.erase(it);
  insertChild(child, z);
}

// Removes actions and timers from the whole subtree, not only this node, but leaves the children
// attached.
void Node::cleanup() {
  actions().removeAllActionsFromTarget(this);
  scheduler().unscheduleAllForTarget(this);
  // A stop handler may change the children; index with a bound check instead of iterators.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

void Node::onEnter() {
  // Set before the walk: a child added by an enter handler is then entered at once by addChild(),
  // and the running_ test below keeps it from entering twice.
  running_ = true;
  resumeSchedulerAndActions();
  // Enter handlers may add or remove siblings: walk a retained copy, skip the ones that left.
  const std::vector<RefPtr<Node>> snapshot = children_;
  for (const RefPtr<Node>& child : snapshot) {
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
}

// Timers and actions are paused rather than removed, so a node detached without cleanup goes on
// with them when it enters again.
void Node::onExit() {
  running_ = false;
  pauseSchedulerAndActions();
  const std::vector<RefPtr<Node>> snapshot = children_;
  for (const RefPtr<Node>& child : snapshot) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
}

Action* Node::runAction(Action* action) {
  if (!action) {
    STAGE_ASSERT(false, "runAction of a null action");
    return nullptr;
  }
  // On a node that is not running the action is added paused and waits for onEnter() to resume it.
  // The schedule calls below pass the same flag.
  actions().addAction(action, this, !running_);
  return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }

std::size_t Node::numberOfRunningActions() const { return actions().numberOfRunningActionsInTarget(this); }

void Node::scheduleUpdate() { scheduler().scheduleUpdate(this, 0, !running_); }

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
  scheduler().schedule(std::move(callback), this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

void Node::pauseSchedulerAndActions() {
  scheduler().pauseTarget(this);
  actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
  scheduler().resumeTarget(this);
  actions().resumeTarget(this);
}

// The result is cached, so a node that did not change costs only a copy. As an example, a rotation
// of 90 degrees at scale 1 gives a=0, b=-1, c=1, d=0 and takes (1,0) to (0,-1), a clockwise turn.
AffineTransform Node::nodeToParentTransform() const {
  if (transformDirty_) {
    const float radians = rotation_ * 3.14159265358979323846f / 180.0f;
    const float cs = rotation_ == 0 ? 1.0f : std::cos(radians);
    const float sn = rotation_ == 0 ? 0.0f : std::sin(radians);
    AffineTransform t;
    // Clockwise rotation with y up, then scale; the anchor point lands on the position.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    const Vec2 anchor = getAnchorPointInPoints();
    // For position (100,50), size 40x20, anchor 0.5 and scale 2 the anchor is (20,10), so tx =
    // 100-40 = 60 and ty = 50-20 = 30. The node's centre then lands on (100,50).
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    transform_ = t;
    transformDirty_ = false;
  }
  return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  // Works from the inside out: the node's own transform applies first, then each ancestor's up to
  // the root. Swapping the order would rotate and scale about the wrong origin.
  for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
  return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().invert(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// The box is in the parent's coordinates, encloses the rotated content and leaves the children
// out.
Rect Node::getBoundingBox() const {
  return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// An invisible node hides its whole subtree. Both loops share one index and rely on the z order:
// with children at -1, 0 and 3, the first is drawn behind this node and the others in front. The
// count is read once, so drawing must not remove children.
void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  const AffineTransform world = nodeToParentTransform().concat(parentToWorld);
  std::size_t i = 0;
  const std::size_t n = children_.size();
  for (; i < n && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, world);
  draw(renderer, world);
  for (; i < n; ++i) children_[i]->visit(renderer, world);
}

}  // namespace stage
