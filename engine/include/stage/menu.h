/// Buttons: menu items and the menu that dispatches touches to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/layer.h"

namespace stage {

class SpriteFrame;

/// A button. Its callback fires through `activate()`, which the menu calls when a touch that
/// began on the item is released on it.
class MenuItem : public Node {
 public:
  /// Called with the item as sender.
  using Callback = std::function<void(Ref* sender)>;

  /// Replaces the callback.
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  /// Enables or disables the item (disabled items take no touches).
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  /// True unless disabled.
  bool isEnabled() const { return enabled_; }
  /// True while a finger holds it highlighted.
  bool isSelected() const { return selected_; }
  /// Highlights the item.
  virtual void selected() { selected_ = true; }
  /// Removes the highlight.
  virtual void unselected() { selected_ = false; }
  /// Fires the callback (when enabled).
  virtual void activate();
  /// The item's rectangle in its parent's space (what touches are tested against).
  Rect getRect() const { return getBoundingBox(); }
  void describe(FieldWriter& fields) const override;

 protected:
  MenuItem() = default;
  /// Anchor (0.5, 0.5) and the callback.
  bool initWithCallback(Callback callback);

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

/// A button drawn with a normal, a selected and an optional disabled image (child nodes).
/// Content size follows the normal image.
class MenuItemImage : public MenuItem {
 public:
  /// An item of two image files; null when the normal image cannot be loaded.
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               Callback callback);
  /// An item of three image files (the disabled one may be "").
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, Callback callback);
  /// An item of existing nodes (normal required, the others may be null).
  static MenuItemImage* createWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);

  /// Replaces the normal image.
  void setNormalImage(Node* image);
  /// Replaces the selected image.
  void setSelectedImage(Node* image);
  /// Replaces the disabled image.
  void setDisabledImage(Node* image);
  /// The normal image.
  Node* getNormalImage() const { return normal_; }
  /// The selected image (null when none).
  Node* getSelectedImage() const { return selected_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;
  std::string describeImage() const override;

 private:
  friend struct Maker;
  MenuItemImage() = default;
  using Node::init;
  bool init(Node* normal, Node* selected, Node* disabled, Callback callback);
  void replaceImage(Node*& slot, Node* image);
  void updateImages();

  Node* normal_ = nullptr;  // children of the item
  Node* selected_ = nullptr;
  Node* disabled_ = nullptr;
};

/// A layer of menu items. One-by-one touches at menu priority, swallowing: it claims a touch
/// that begins on an enabled, visible item (with the menu and all its ancestors visible),
/// highlights the item while the finger stays on it and fires it only when released on it.
/// A cancelled touch fires nothing. Position defaults to the centre of the design area.
class Menu : public Layer {
 public:
  /// An empty menu.
  static Menu* create();
  /// A menu of `items` (null entries are skipped).
  static Menu* createWithItems(const std::vector<MenuItem*>& items);

  using Node::addChild;
  /// Menus hold menu items only; anything else asserts and is refused.
  void addChild(Node* child, int z, int tag) override;
  /// Lines the items up left to right, centred on the menu's origin, `padding` points apart.
  void alignItemsHorizontallyWithPadding(float padding);
  /// Lines the items up top to bottom, centred on the menu's origin, `padding` points apart.
  void alignItemsVerticallyWithPadding(float padding);
  /// Enables or disables the whole menu.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  /// True unless disabled.
  bool isEnabled() const { return enabled_; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

 private:
  friend struct Maker;
  Menu() = default;
  using Layer::init;
  bool init(const std::vector<MenuItem*>& items);
  MenuItem* itemAt(Vec2 world) const;
  bool contains(const MenuItem* item, Vec2 world) const;

  RefPtr<MenuItem> tracked_;  // item under the finger that claimed the touch
  int trackedTouch_ = -1;
  bool enabled_ = true;
};

}  // namespace stage
