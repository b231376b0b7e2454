/// The scene-graph node: transform, children, lifecycle, actions and scheduled callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "stage/field_writer.h"
#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

class Action;
class Node;
class Renderer;

/// A node's children in drawing order, as plain pointers: a view of the list through which the
/// node holds them, valid until its children change.
class NodeList {
 public:
  /// Walks the children, yielding `Node*` (random access).
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Node*;
    using difference_type = std::ptrdiff_t;
    using pointer = Node* const*;
    using reference = Node*;

    Iterator() = default;
    explicit Iterator(const RefPtr<Node>* at) : at_(at) {}
    Node* operator*() const { return at_->get(); }
    Node* operator[](difference_type n) const { return at_[n].get(); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(at_++); }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(at_--); }
    Iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(Iterator a, Iterator b) { return a.at_ - b.at_; }
    friend bool operator==(Iterator a, Iterator b) { return a.at_ == b.at_; }
    friend bool operator!=(Iterator a, Iterator b) { return a.at_ != b.at_; }
    friend bool operator<(Iterator a, Iterator b) { return a.at_ < b.at_; }
    friend bool operator>(Iterator a, Iterator b) { return a.at_ > b.at_; }
    friend bool operator<=(Iterator a, Iterator b) { return a.at_ <= b.at_; }
    friend bool operator>=(Iterator a, Iterator b) { return a.at_ >= b.at_; }

   private:
    const RefPtr<Node>* at_ = nullptr;
  };

  /// A view of `nodes`.
  explicit NodeList(const std::vector<RefPtr<Node>>& nodes) : nodes_(&nodes) {}
  /// The first child.
  Iterator begin() const { return Iterator(nodes_->data()); }
  /// Past the last child.
  Iterator end() const { return Iterator(nodes_->data() + nodes_->size()); }
  /// Number of children.
  std::size_t size() const { return nodes_->size(); }
  /// True without children.
  bool empty() const { return nodes_->empty(); }
  /// Child `i` (which must exist).
  Node* operator[](std::size_t i) const { return (*nodes_)[i].get(); }
  /// Child `i`, bounds-checked like `std::vector::at`.
  Node* at(std::size_t i) const { return nodes_->at(i).get(); }
  /// The first child (there must be one).
  Node* front() const { return nodes_->front().get(); }
  /// The last child (there must be one).
  Node* back() const { return nodes_->back().get(); }

 private:
  const std::vector<RefPtr<Node>>* nodes_;
};

/// Tag of a node or action that has none.
constexpr int kInvalidTag = -1;
/// `repeat` value of `Node::schedule` meaning "until unscheduled".
constexpr unsigned kRepeatForever = 0xffffffffu;

/// A node of the scene graph. A parent retains its children; children are kept in drawing
/// order (z ascending, then order of arrival). While a node is part of the running scene it is
/// "running": its per-frame update, timers and actions tick. Removing a node with cleanup stops
/// its actions and callbacks (and those of its descendants) for good. Every setter that changes
/// what would be drawn tells the director (`Director::setNeedsRedraw`); so must a subclass that
/// draws from state of its own.
class Node : public Ref {
 public:
  /// A new empty node (autoreleased), or null.
  static Node* create();
  /// Second construction step of every factory; returns false when the object is unusable.
  virtual bool init();
  ~Node() override;

  // --- transform --------------------------------------------------------------------------
  /// Position of the anchor point in the parent's space.
  void setPosition(Vec2 position);
  /// Position of the anchor point in the parent's space.
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  /// Position of the anchor point in the parent's space.
  Vec2 getPosition() const { return position_; }
  /// Horizontal position.
  float getPositionX() const { return position_.x; }
  /// Vertical position.
  float getPositionY() const { return position_.y; }
  /// Sets only the horizontal position.
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  /// Sets only the vertical position.
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  /// Anchor point as a fraction of the content size ((0,0) lower left, (0.5,0.5) centre).
  void setAnchorPoint(Vec2 anchor);
  /// Anchor point as a fraction of the content size.
  Vec2 getAnchorPoint() const { return anchor_; }
  /// Anchor point in the node's own points (anchor x content size).
  Vec2 getAnchorPointInPoints() const;
  /// Untransformed size of the node in points.
  virtual void setContentSize(Size size);
  /// Untransformed size of the node in points.
  Size getContentSize() const { return contentSize_; }
  /// Sets both scale factors.
  void setScale(float scale);
  /// The scale factor; asserts that x and y scales are equal and returns the x scale.
  float getScale() const;
  /// Horizontal scale factor.
  void setScaleX(float sx);
  /// Vertical scale factor.
  void setScaleY(float sy);
  /// Horizontal scale factor.
  float getScaleX() const { return scaleX_; }
  /// Vertical scale factor.
  float getScaleY() const { return scaleY_; }
  /// Rotation in degrees, clockwise positive.
  void setRotation(float degrees);
  /// Rotation in degrees, clockwise positive.
  float getRotation() const { return rotation_; }

  // --- appearance ---------------------------------------------------------------------------
  /// Shows or hides the node and its children (hidden nodes are not drawn and take no menu touches).
  virtual void setVisible(bool visible);
  /// True unless hidden.
  bool isVisible() const { return visible_; }
  /// Opacity 0 (transparent) to 255 (opaque); drawn nodes use it.
  virtual void setOpacity(uint8_t opacity);
  /// Opacity 0 to 255.
  uint8_t getOpacity() const { return opacity_; }
  /// Tint colour; drawn nodes multiply their texels by it.
  virtual void setColor(Color3B color);
  /// Tint colour.
  Color3B getColor() const { return color_; }

  // --- identity -----------------------------------------------------------------------------
  /// Free integer the game uses to find the node (default `kInvalidTag`).
  void setTag(int tag) { tag_ = tag; }
  /// Free integer the game uses to find the node.
  int getTag() const { return tag_; }
  /// Drawing order among siblings; changing it re-sorts the parent's children.
  void setZOrder(int z);
  /// Drawing order among siblings.
  int getZOrder() const { return zOrder_; }

  // --- hierarchy ----------------------------------------------------------------------------
  /// Parent node, or null.
  Node* getParent() const { return parent_; }
  /// Children in drawing order: z ascending, then order of arrival.
  NodeList getChildren() const { return NodeList(children_); }
  /// Number of children.
  std::size_t getChildrenCount() const { return children_.size(); }
  /// Adds `child` with its current z-order and tag.
  void addChild(Node* child);
  /// Adds `child` at z-order `z`.
  void addChild(Node* child, int z);
  /// Adds `child` at z-order `z` with `tag`. A null child, or one that already has a parent,
  /// is refused with an assertion. Virtual so that containers can check what they accept.
  virtual void addChild(Node* child, int z, int tag);
  /// The first child (in drawing order) with `tag`, or null.
  Node* getChildByTag(int tag) const;
  /// Removes `child`; with `cleanup` its actions and callbacks stop for good.
  virtual void removeChild(Node* child, bool cleanup = true);
  /// Removes the first child with `tag`; logs when there is none.
  void removeChildByTag(int tag, bool cleanup = true);
  /// Removes this node from its parent, with cleanup.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  /// Removes this node from its parent; with `cleanup` its actions and callbacks stop.
  void removeFromParentAndCleanup(bool cleanup);
  /// Removes every child, with cleanup.
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  /// Removes every child; with `cleanup` their actions and callbacks stop.
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  /// Moves `child` to z-order `z`; it counts as the newest arrival among children of equal z.
  void reorderChild(Node* child, int z);
  /// Stops the actions and scheduled callbacks of this node and of all its descendants.
  virtual void cleanup();

  // --- lifecycle ----------------------------------------------------------------------------
  /// Called when the node becomes part of the running scene; overrides must call the base.
  virtual void onEnter();
  /// Called when the node leaves the running scene; overrides must call the base.
  virtual void onExit();
  /// True while the node is part of the running scene.
  virtual bool isRunning() const { return running_; }

  // --- actions ------------------------------------------------------------------------------
  /// Starts `action` on this node and returns it (paused until the node is running).
  Action* runAction(Action* action);
  /// Stops every action of this node.
  void stopAllActions();
  /// Stops the first running action with `tag`.
  void stopActionByTag(int tag);
  /// The first running action with `tag`, or null.
  Action* getActionByTag(int tag) const;
  /// Number of actions running (or paused) on this node.
  std::size_t numberOfRunningActions() const;

  // --- scheduling ---------------------------------------------------------------------------
  /// Calls `update(dt)` every frame while the node is running.
  void scheduleUpdate();
  /// Stops the per-frame `update` calls.
  void unscheduleUpdate();
  /// Per-frame hook enabled by `scheduleUpdate`.
  virtual void update(float dt) {}
  /// Calls `callback(elapsed)` every `interval` seconds (every frame when 0), after `delay`,
  /// `repeat` more times after the first call (`kRepeatForever` for no end). Scheduling an
  /// existing key again replaces it.
  void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                unsigned repeat = kRepeatForever, float delay = 0);
  /// Calls `callback` once, `delay` seconds from now.
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  /// Cancels the callback scheduled under `key`.
  void unschedule(const std::string& key);
  /// True while a callback is scheduled under `key`.
  bool isScheduled(const std::string& key) const;
  /// Freezes this node's update, callbacks and actions (not its children's).
  void pauseSchedulerAndActions();
  /// Resumes what `pauseSchedulerAndActions` froze.
  void resumeSchedulerAndActions();

  // --- space conversions --------------------------------------------------------------------
  /// Transform from this node's space to its parent's space.
  AffineTransform nodeToParentTransform() const;
  /// Transform from this node's space to world (scene) space.
  AffineTransform nodeToWorldTransform() const;
  /// Transform from world space to this node's space.
  AffineTransform worldToNodeTransform() const;
  /// A world (scene) point in this node's space.
  Vec2 convertToNodeSpace(Vec2 world) const;
  /// A point of this node's space in world space.
  Vec2 convertToWorldSpace(Vec2 local) const;
  /// The node's content rectangle in its parent's space.
  Rect getBoundingBox() const;

  // --- drawing ------------------------------------------------------------------------------
  /// Draws this node alone with `world` as its node-to-world transform (plain nodes draw nothing).
  virtual void draw(Renderer& renderer, const AffineTransform& world) {}
  /// Draws the subtree: children of negative z, this node, then the others. Hidden nodes
  /// draw nothing.
  virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);

  // --- headless dump ------------------------------------------------------------------------
  /// Fills `fields` with the class's own state for the headless runner's dump (nothing by default).
  virtual void describe(FieldWriter& fields) const {}
  /// File or frame name the node shows ("" when none).
  virtual std::string describeImage() const { return {}; }
  /// Text the node shows ("" when none).
  virtual std::string describeText() const { return {}; }

 protected:
  friend struct Maker;
  Node() = default;
  /// Makes room for `count` children ahead of time.
  void reserveChildren(std::size_t count) { children_.reserve(count); }

 private:
  void insertChild(Node* child, int z);
  void detachChild(Node* child, bool cleanup);
  void transformChanged();

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  bool running_ = false;
  uint8_t opacity_ = 255;
  Color3B color_;
  int tag_ = kInvalidTag;
  int zOrder_ = 0;
  mutable AffineTransform transform_;  // node-to-parent, rebuilt when a transform field changes
  mutable bool transformDirty_ = true;
  Node* parent_ = nullptr;
  std::vector<RefPtr<Node>> children_;
};

}  // namespace stage
