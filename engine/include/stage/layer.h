/// A node that receives touches and device keys.
#pragma once

#include <vector>

#include "stage/node.h"
#include "stage/touch.h"

namespace stage {

/// How a layer wants touches.
enum class TouchMode {
  AllAtOnce,  ///< every finger of an event in one call (`onTouchesBegan` ...)
  OneByOne,   ///< one call per finger; `onTouchBegan` claims it (`onTouchMoved` ... follow)
};

/// Dispatch priority of menus: lower numbers are asked first.
constexpr int kMenuTouchPriority = -128;

/// A full-screen node that takes part in touch and keypad dispatch while it runs.
/// Content size is the design size.
class Layer : public Node {
 public:
  /// A new layer (autoreleased), or null.
  static Layer* create();
  bool init() override;

  /// Enables or disables touch delivery to this layer.
  void setTouchEnabled(bool enabled);
  /// True when touches are delivered.
  bool isTouchEnabled() const { return touchEnabled_; }
  /// All at once (default) or one by one.
  void setTouchMode(TouchMode mode) { touchMode_ = mode; }
  /// All at once or one by one.
  TouchMode getTouchMode() const { return touchMode_; }
  /// One-by-one mode: a claimed touch is not delivered to anyone after this layer.
  void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
  /// One-by-one mode: true when claimed touches are kept from later handlers.
  bool isSwallowsTouches() const { return swallowsTouches_; }
  /// One-by-one mode: dispatch priority (lower first; menus use `kMenuTouchPriority`; default 0).
  void setTouchPriority(int priority) { touchPriority_ = priority; }
  /// One-by-one dispatch priority.
  int getTouchPriority() const { return touchPriority_; }

  /// All-at-once handler: fingers that went down.
  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
  /// All-at-once handler: fingers that moved.
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
  /// All-at-once handler: fingers that went up.
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
  /// All-at-once handler: fingers the system took away.
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}

  /// One-by-one handler: return true to claim the touch (its later phases come here).
  virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
  /// One-by-one handler: a claimed touch moved.
  virtual void onTouchMoved(Touch* touch, Event* event) {}
  /// One-by-one handler: a claimed touch went up.
  virtual void onTouchEnded(Touch* touch, Event* event) {}
  /// One-by-one handler: a claimed touch was cancelled.
  virtual void onTouchCancelled(Touch* touch, Event* event) {}

  /// Enables or disables the back and menu keys for this layer.
  void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
  /// True when the back and menu keys are delivered.
  bool isKeypadEnabled() const { return keypadEnabled_; }
  /// The device's back key was pressed while this layer runs.
  virtual void onBackKey() {}
  /// The device's menu key was pressed while this layer runs.
  virtual void onMenuKey() {}

  void onEnter() override;
  void onExit() override;

  /// One-by-one mode: true when this layer claimed the touch with `id`.
  bool hasClaimed(int id) const;
  /// One-by-one mode: records the claim of touch `id` (the dispatcher's bookkeeping).
  void claim(int id);
  /// One-by-one mode: forgets the claim of touch `id` (the dispatcher's bookkeeping).
  void unclaim(int id);

 protected:
  friend struct Maker;
  Layer() = default;
  ~Layer() override;

 private:
  bool touchEnabled_ = false;
  bool keypadEnabled_ = false;
  bool swallowsTouches_ = false;
  TouchMode touchMode_ = TouchMode::AllAtOnce;
  int touchPriority_ = 0;
  std::vector<int> claimed_;
};

}  // namespace stage
