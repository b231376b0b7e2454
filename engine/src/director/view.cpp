/*
 * Maps between the platform's frame, in pixels with y running down, and the design space the game
 * works in, with y running up. A change of frame or design size recomputes the scale and viewport
 * that the conversions and visible-area queries depend on. Touch events are converted with them
 * and reach the touch dispatcher only after idle time has ended and a redraw is requested; the
 * back and menu keys wake the director the same way before going to the keypad dispatcher.
 */
#include "stage/view.h"

#include <algorithm>
#include <vector>

#include "stage/director.h"
#include "stage/log.h"

namespace stage {

View* View::create() { return make<View>(); }

void View::setFrameSize(float width, float height) {
  frame_ = Size(width, height);
  update();
  Director::getInstance()->setNeedsRedraw();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  // Written as negated comparisons so that NaN is rejected too; the earlier design size and policy
  // then stay in force.
  if (!(width > 0) || !(height > 0)) {
    STAGE_ASSERT(false, "design resolution must be positive");
    return;
  }
  design_ = Size(width, height);
  policy_ = policy;
  update();
  Director::getInstance()->setNeedsRedraw();
}

void View::update() {
  // Until both sizes are positive a scale of 1 keeps the divisions in the conversions defined.
  if (!(design_.width > 0) || !(design_.height > 0) || !(frame_.width > 0) || !(frame_.height > 0)) {
    scaleX_ = scaleY_ = 1;
    viewport_ = Rect(0, 0, frame_.width, frame_.height);
    return;
  }
  scaleX_ = frame_.width / design_.width;
  scaleY_ = frame_.height / design_.height;
  // For a 480x320 design in a 960x720 frame the ratios are 2 and 2.25: ShowAll takes 2 and leaves
  // bars, NoBorder takes 2.25 and crops. Other policies keep both ratios.
  if (policy_ == ResolutionPolicy::ShowAll) scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
  if (policy_ == ResolutionPolicy::NoBorder) scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
  const float w = design_.width * scaleX_;
  const float h = design_.height * scaleY_;
  // Centred in the frame. In that example ShowAll gives (0, 40, 960, 640), while NoBorder gives
  // (-60, 0, 1080, 720), whose negative origin is the cropped part.
  viewport_ = Rect((frame_.width - w) / 2, (frame_.height - h) / 2, w, h);
}

Size View::getVisibleSize() const {
  if (policy_ != ResolutionPolicy::NoBorder) return design_.width > 0 ? design_ : frame_;
  return Size(frame_.width / scaleX_, frame_.height / scaleY_);
}

Vec2 View::getVisibleOrigin() const {
  if (policy_ != ResolutionPolicy::NoBorder) return {};
  const Size visible = getVisibleSize();
  // The crop is equal on both sides: 480 design units with about 426.7 visible put the left edge
  // at about 26.7.
  return Vec2((design_.width - visible.width) / 2, (design_.height - visible.height) / 2);
}

Vec2 View::pixelsToDesign(Vec2 p) const {
  // Subtracting from the frame height flips y before the viewport offset is removed;
  // designToPixels() undoes the same steps in reverse, so the two must change together.
  return Vec2((p.x - viewport_.origin.x) / scaleX_, (frame_.height - p.y - viewport_.origin.y) / scaleY_);
}

Vec2 View::designToPixels(Vec2 p) const {
  return Vec2(viewport_.origin.x + p.x * scaleX_, frame_.height - (viewport_.origin.y + p.y * scaleY_));
}

namespace {

// Input may start anything: the director's idle time is spent before the handlers run, and the
// frame after it is drawn.
Director* wokenDirector() {
  Director* director = Director::getInstance();
  director->endIdle();
  director->setNeedsRedraw();
  return director;
}

// Converts one platform event and hands it to the dispatcher. A phone reports at most ten
// fingers: those fit on the stack.
template <class Deliver>
void convertAndDeliver(const View& view, std::size_t count, const int* ids, const float* xs, const float* ys,
                       Deliver deliver) {
  constexpr std::size_t kOnStack = 16;
  Vec2 stackLocations[kOnStack];
  Vec2 stackInView[kOnStack];
  std::vector<Vec2> heapLocations, heapInView;
  Vec2* locations = stackLocations;
  Vec2* inView = stackInView;
  if (count > kOnStack) {
    heapLocations.resize(count);
    heapInView.resize(count);
    locations = heapLocations.data();
    inView = heapInView.data();
  }
  for (std::size_t i = 0; i < count; ++i) {
    inView[i] = Vec2(xs[i], ys[i]);
    locations[i] = view.pixelsToDesign(inView[i]);
  }
  // The dispatcher receives pointers into this call's buffers, which are gone once it returns.
  deliver(*wokenDirector()->getTouchDispatcher(), count, ids, locations, inView);
}

}  // namespace

void View::handleTouchesBegin(std::size_t count, const int* ids, const float* xs, const float* ys) {
  convertAndDeliver(*this, count, ids, xs, ys, [](TouchDispatcher& d, auto... a) { d.touchesBegan(a...); });
}

void View::handleTouchesMove(std::size_t count, const int* ids, const float* xs, const float* ys) {
  convertAndDeliver(*this, count, ids, xs, ys, [](TouchDispatcher& d, auto... a) { d.touchesMoved(a...); });
}

void View::handleTouchesEnd(std::size_t count, const int* ids, const float* xs, const float* ys) {
  convertAndDeliver(*this, count, ids, xs, ys, [](TouchDispatcher& d, auto... a) { d.touchesEnded(a...); });
}

void View::handleTouchesCancel(std::size_t count, const int* ids, const float* xs, const float* ys) {
  convertAndDeliver(*this, count, ids, xs, ys,
                    [](TouchDispatcher& d, auto... a) { d.touchesCancelled(a...); });
}

void View::handleBackKey() { wokenDirector()->getKeypadDispatcher()->dispatchBackKey(); }

void View::handleMenuKey() { wokenDirector()->getKeypadDispatcher()->dispatchMenuKey(); }

}  // namespace stage
