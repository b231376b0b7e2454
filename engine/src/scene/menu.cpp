/*
 * Turns one finger at a time into presses of menu items. A touch that begins on a visible, enabled
 * item is tracked until it ends, is cancelled, or the item or menu goes away; moves switch the
 * item's selected state, and lifting on the item activates it. The tracked item and its touch id
 * are set and cleared together. Image items keep up to three child nodes and refresh which one is
 * visible after a state change.
 */
#include "stage/menu.h"

#include "stage/director.h"
#include "stage/log.h"
#include "stage/sprite.h"

namespace stage {
namespace {

// True when `node` and every ancestor are visible.
bool isShown(const Node* node) {
  for (; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

}  // namespace

// --- MenuItem -------------------------------------------------------------------------------

bool MenuItem::initWithCallback(Callback callback) {
  if (!init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  callback_ = std::move(callback);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may remove the item (or its whole scene): keep it and the callback alive.
  RefPtr<MenuItem> keep(this);
  Callback callback = callback_;
  callback(this);
}

void MenuItem::describe(FieldWriter& fields) const {
  fields.add("enabled", enabled_);
  fields.add("selected", selected_);
}

// --- MenuItemImage --------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
  return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
  // An empty selected or disabled name becomes a null slot, which is allowed; a null normal sprite
  // ends the creation.
  Sprite* normal = Sprite::create(normalFile);
  if (!normal) return nullptr;
  Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
  Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
  return createWithNodes(normal, selected, disabled, std::move(callback));
}

MenuItemImage* MenuItemImage::createWithNodes(Node* normal, Node* selected, Node* disabled,
                                              Callback callback) {
  if (!normal) {
    STAGE_ASSERT(false, "MenuItemImage needs a normal image");
    return nullptr;
  }
  return make<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
  if (!initWithCallback(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// `slot` refers to one of the three image members, so assigning it updates the item itself. The
// image's own anchor and position are overwritten, while its tag is kept.
void MenuItemImage::replaceImage(Node*& slot, Node* image) {
  // Without this check, setting the current image again would remove it first, and it could be
  // destroyed before being added back.
  if (slot == image) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    image->setAnchorPoint(Vec2());
    image->setPosition(Vec2());
    Node::addChild(image, 0, image->getTag());
  }
}

void MenuItemImage::setNormalImage(Node* image) {
  if (!image) {
    STAGE_ASSERT(false, "MenuItemImage needs a normal image");
    return;
  }
  replaceImage(normal_, image);
  // The item's size follows the normal image alone; setting a selected or disabled image leaves it
  // unchanged.
  setContentSize(image->getContentSize());
  updateImages();
}

void MenuItemImage::setSelectedImage(Node* image) {
  replaceImage(selected_, image);
  updateImages();
}

void MenuItemImage::setDisabledImage(Node* image) {
  replaceImage(disabled_, image);
  updateImages();
}

void MenuItemImage::updateImages() {
  // One image shows at a time: disabled, else selected (while held), else normal. An image
  // that is missing falls back to the normal one.
  Node* shown = normal_;
  // A disabled item without a disabled image gets the normal one even if it is selected, because
  // the second branch also requires it to be enabled.
  if (!isEnabled() && disabled_) {
    shown = disabled_;
  } else if (isEnabled() && isSelected() && selected_) {
    shown = selected_;
  }
  for (Node* image : {normal_, selected_, disabled_}) {
    if (image) image->setVisible(image == shown);
  }
}

// The base call runs first so that updateImages works from the new state; unselected and
// setEnabled keep the same order.
void MenuItemImage::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImages();
}

std::string MenuItemImage::describeImage() const {
  for (Node* image : {normal_, selected_, disabled_}) {
    if (image && image->isVisible()) return image->describeImage();
  }
  return {};
}

// --- Menu -----------------------------------------------------------------------------------

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) { return make<Menu>(items); }

bool Menu::init(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  setTouchEnabled(true);
  setTouchMode(TouchMode::OneByOne);
  setTouchPriority(kMenuTouchPriority);
  setSwallowsTouches(true);
  const Size win = Director::getInstance()->getWinSize();
  setPosition(win.width / 2, win.height / 2);
  int z = 0;
  for (MenuItem* item : items) {
    // Null entries use up no z value, and list order becomes drawing order: for {A, null, B}, A
    // gets 0 and B gets 1, so B is in front where they overlap.
    if (item) addChild(item, z++);
  }
  return true;
}

void Menu::addChild(Node* child, int z, int tag) {
  // A null child fails the cast too and is refused in the same way.
  if (!dynamic_cast<MenuItem*>(child)) {
    STAGE_ASSERT(false, "Menu holds menu items only");
    return;
  }
  Layer::addChild(child, z, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
  // Removing the pressed item drops the press, so the finger's later moves and its end are ignored
  // by the handlers' first check.
  if (child && child == tracked_.get()) {
    tracked_.reset();
    trackedTouch_ = -1;
  }
  Layer::removeChild(child, cleanup);
}

bool Menu::contains(const MenuItem* item, Vec2 world) const {
  // Item rectangles are in the menu's space, so the world point is converted before the test.
  return item->getRect().containsPoint(convertToNodeSpace(world));
}

MenuItem* Menu::itemAt(Vec2 world) const {
  const Vec2 local = convertToNodeSpace(world);
  const auto& children = getChildren();
  // Front first: the item drawn on top wins where items overlap.
  for (std::size_t i = children.size(); i > 0; --i) {
    // `i` is one past the index, since an unsigned counter could never fall below zero to end the
    // loop.
    auto* item = dynamic_cast<MenuItem*>(children[i - 1]);
    if (item && item->isVisible() && item->isEnabled() && item->getRect().containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  // A second finger is refused while an item is tracked, so tracked_ and trackedTouch_ describe a
  // single press.
  if (!enabled_ || tracked_ || !isShown(this)) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  tracked_ = item;
  trackedTouch_ = touch->getId();
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  if (!tracked_ || touch->getId() != trackedTouch_) return;
  const bool inside = contains(tracked_.get(), touch->getLocation());
  // Sliding off the item and back switches its look while the touch stays tracked; the isSelected
  // checks limit this to one call per crossing.
  if (inside && !tracked_->isSelected()) tracked_->selected();
  if (!inside && tracked_->isSelected()) tracked_->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  if (!tracked_ || touch->getId() != trackedTouch_) return;
  // Tracking ends before the callback can run, so a callback that removes the item or closes the
  // menu meets no press in progress. The local reference keeps the item alive until the end of the
  // method.
  RefPtr<MenuItem> item = std::move(tracked_);
  trackedTouch_ = -1;
  item->unselected();
  // Fires only when the finger lifts on the item it went down on, and the item can still
  // be pressed.
  if (enabled_ && item->getParent() == this && item->isEnabled() && isShown(item.get()) &&
      contains(item.get(), touch->getLocation())) {
    item->activate();
  }
}

// Releases the item as onTouchEnded does, but never activates it.
void Menu::onTouchCancelled(Touch* touch, Event*) {
  if (!tracked_ || touch->getId() != trackedTouch_) return;
  RefPtr<MenuItem> item = std::move(tracked_);
  trackedTouch_ = -1;
  item->unselected();
}

void Menu::onExit() {
  // A menu that leaves in the middle of a press returns its item to the unselected state, and can
  // accept a new touch when it enters again.
  if (tracked_) {
    tracked_->unselected();
    tracked_.reset();
    trackedTouch_ = -1;
  }
  Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  const auto& children = getChildren();
  // Starting at minus one padding cancels the extra one added after the last item. Widths 40 and
  // 60 with padding 10 give -10 + 50 + 70 = 110, so x starts at -55 and the items are centred at
  // -35 and 25.
  float width = -padding;
  for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
  float x = -width / 2;
  for (Node* child : children) {
    const float w = child->getContentSize().width * child->getScaleX();
    child->setPosition(x + w / 2, 0);
    x += w + padding;
  }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
  const auto& children = getChildren();
  // Same sum as for the width, but the walk starts at the top and goes down because y grows
  // upwards. Heights 20 and 40 with padding 10 give 70, so the centres are at 25 and -15.
  float height = -padding;
  for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
  float y = height / 2;
  for (Node* child : children) {
    const float h = child->getContentSize().height * child->getScaleY();
    child->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

}  // namespace stage
