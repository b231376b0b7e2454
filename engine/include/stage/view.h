/// The screen: frame size in pixels, design resolution and the mapping between the two.
#pragma once

#include <cstddef>

#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

/// How the design area is fitted into the frame.
enum class ResolutionPolicy {
  ShowAll,   ///< uniform scale, whole design area visible, borders on two sides when ratios differ
  ExactFit,  ///< each axis scaled on its own (may distort)
  NoBorder,  ///< uniform scale filling the frame (parts of the design area may be cut off)
};

/// The platform creates the view, sets its frame size and hands it to the director.
/// Touches come in as frame pixels with y down and leave as design points with y up.
class View : public Ref {
 public:
  /// A new view with no frame (autoreleased).
  static View* create();

  /// Size of the surface in pixels.
  void setFrameSize(float width, float height);
  /// Size of the surface in pixels.
  Size getFrameSize() const { return frame_; }
  /// The point space the game lays itself out in, and how it fits the frame.
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  /// The design size (zero until set: then it follows the frame size).
  Size getDesignResolutionSize() const { return design_; }
  /// The policy in use.
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  /// Where the design area lies in the frame, in pixels from the lower left corner.
  Rect getViewportRect() const { return viewport_; }
  /// Pixels per design point horizontally.
  float getScaleX() const { return scaleX_; }
  /// Pixels per design point vertically.
  float getScaleY() const { return scaleY_; }
  /// Size of the design area that is visible (the design size under show-all).
  Size getVisibleSize() const;
  /// Design point at the lower left corner of the visible area.
  Vec2 getVisibleOrigin() const;
  /// A frame pixel position (y down) as a design point (y up).
  Vec2 pixelsToDesign(Vec2 pixelYDown) const;
  /// A design point (y up) as a frame pixel position (y down).
  Vec2 designToPixels(Vec2 point) const;

  /// Fingers went down at frame pixels (`xs[i]`, `ys[i]`), y down.
  void handleTouchesBegin(std::size_t count, const int* ids, const float* xs, const float* ys);
  /// Fingers moved.
  void handleTouchesMove(std::size_t count, const int* ids, const float* xs, const float* ys);
  /// Fingers went up.
  void handleTouchesEnd(std::size_t count, const int* ids, const float* xs, const float* ys);
  /// The system took the fingers away.
  void handleTouchesCancel(std::size_t count, const int* ids, const float* xs, const float* ys);
  /// The device's back key.
  void handleBackKey();
  /// The device's menu key.
  void handleMenuKey();

 private:
  friend struct Maker;
  View() = default;
  void update();

  Size frame_;
  Size design_;
  ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
  Rect viewport_;
  float scaleX_ = 1;
  float scaleY_ = 1;
};

}  // namespace stage
