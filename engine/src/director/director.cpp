/*
 * Runs the scene stack and the frame step. Requests to push, pop, replace or end change the stack
 * at once but only mark a pending switch; the next mainLoop carries it out before time advances,
 * so a scene is not torn down inside its own callback. A step then runs the scheduler, the
 * actions, the drawing if needed, and last the autorelease pool. Between steps, secondsUntilChange
 * tells the caller how long it may sleep, and beginIdle and endIdle account for the time slept.
 */
#include "stage/director.h"

#include <limits>

#include "stage/autorelease_pool.h"
#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/texture_cache.h"
#include "stage/view.h"

namespace stage {

Director* Director::getInstance() {
  // Never destroyed: nodes released during static destruction still reach the scheduler.
  static Director* const director = new Director();
  return director;
}

void Director::setView(View* view) {
  view_ = view;
  needsRedraw_ = true;
}

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    STAGE_ASSERT(false, "runWithScene of a null scene");
    return;
  }
  if (!stack_.empty()) {
    STAGE_ASSERT(false, "runWithScene while a scene runs (use replaceScene)");
    return;
  }
  pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    STAGE_ASSERT(false, "replaceScene of a null scene");
    return;
  }
  if (stack_.empty()) {
    pushScene(scene);
    return;
  }
  // leaving_ holds a reference until the switch, and also tells applyPending that this scene is
  // gone for good and not merely covered.
  leaving_.push_back(stack_.back());
  stack_.back() = scene;
  pending_ = Pending::Switch;
}

void Director::pushScene(Scene* scene) {
  if (!scene) {
    STAGE_ASSERT(false, "pushScene of a null scene");
    return;
  }
  ended_ = false;
  stack_.emplace_back(scene);
  // An end already requested is kept, so the next step purges the pushed scene with the rest.
  if (pending_ != Pending::End) pending_ = Pending::Switch;
}

void Director::popScene() {
  if (stack_.empty()) {
    STAGE_ASSERT(false, "popScene with no scene");
    return;
  }
  leaving_.push_back(stack_.back());
  stack_.pop_back();
  if (stack_.empty()) {
    end();
  } else {
    pending_ = Pending::Switch;
  }
}

void Director::end() { pending_ = Pending::End; }

void Director::setContentScaleFactor(float factor) {
  // Written this way round so that NaN is rejected along with zero and negative factors.
  if (!(factor > 0)) return;
  contentScaleFactor_ = factor;
  TextureCache::getInstance()->setContentScaleFactor(factor);
  needsRedraw_ = true;
}

void Director::setDefaultValues() {
  depthTest_ = false;
  projection_ = Projection::TwoD;
}

void Director::invalidateDeviceObjects() {
  renderer_->invalidateDeviceObjects();
  needsRedraw_ = true;  // a new context shows nothing until drawn
}

Size Director::getWinSize() const {
  if (!view_) return {};
  const Size design = view_->getDesignResolutionSize();
  // The frame size is used unless both sides of the design resolution are set.
  return design.width > 0 && design.height > 0 ? design : view_->getFrameSize();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

void Director::setRenderer(Renderer* renderer) {
  // renderer_ is not null after this, so drawing code can use it unchecked.
  renderer_ = renderer ? renderer : &nullRenderer_;
  needsRedraw_ = true;
}

void Director::applyPending() {
  const Pending pending = pending_;
  // Cleared before any scene callback runs: a change requested from onExit or onEnter sets it
  // again and is applied in the next step.
  pending_ = Pending::None;
  needsRedraw_ = true;
  if (pending == Pending::End) {
    purgeScenes();
    ended_ = true;
    return;
  }
  Scene* next = stack_.empty() ? nullptr : stack_.back().get();
  // The top may be unchanged, for example after pushing a scene and popping it within one step.
  // The running scene then gets neither onExit nor onEnter.
  if (next == running_.get()) {
    leaving_.clear();
    return;
  }
  // The scene being left exits; a replaced or popped one is cleaned up and released, a pushed-over
  // one stays paused on the stack.
  RefPtr<Scene> old = std::move(running_);
  if (old) {
    old->onExit();
    for (const RefPtr<Scene>& gone : leaving_) {
      if (gone == old) old->cleanup();
    }
  }
  leaving_.clear();
  touchDispatcher_.reset();
  running_ = next;
  if (running_) running_->onEnter();
}

void Director::purgeScenes() {
  // Moved out first, so that callbacks which touch the stack do not disturb the loop below; the
  // local list also keeps the scenes alive until it ends.
  std::vector<RefPtr<Scene>> gone = std::move(stack_);
  stack_.clear();
  if (running_) {
    running_->onExit();
    running_->cleanup();
  }
  running_.reset();
  for (const RefPtr<Scene>& scene : gone) scene->cleanup();
  leaving_.clear();
  touchDispatcher_.reset();
}

void Director::mainLoop(float dt) {
  // While stopped, no time passes and pending scene changes wait, but the pool is still drained so
  // that objects do not pile up.
  if (!animating_) {
    frameDrawn_ = false;
    AutoreleasePool::current().drain();
    return;
  }
  idle_ = false;
  deltaTime_ = dt;
  if (pending_ != Pending::None) applyPending();
  scheduler_.update(dt);
  actionManager_.update(dt * scheduler_.getTimeScale());  // slow motion slows the actions too
  // Without a view nothing is drawn and needsRedraw_ stays set, so the first step with a view
  // draws.
  frameDrawn_ = view_ && (needsRedraw_ || !skipsStillFrames_);
  if (frameDrawn_) {
    // Cleared before the walk: a change made while drawing is drawn again next step.
    needsRedraw_ = false;
    renderer_->beginFrame(*view_);
    if (running_) running_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
  }
  // Drained last, so objects autoreleased during the step stay valid through drawing.
  AutoreleasePool::current().drain();
  ++totalFrames_;
}

// Infinity means stopped, 0 means a step is due now, and otherwise the scheduler's next call
// decides. A redraw counts only with a view, because without one the flag would never clear and
// the caller could never sleep.
double Director::secondsUntilChange() const {
  if (!animating_) return std::numeric_limits<double>::infinity();
  if ((view_ && needsRedraw_) || pending_ != Pending::None || actionManager_.hasRunningActions()) return 0;
  return scheduler_.secondsUntilNextCall();
}

void Director::beginIdle(Clock::time_point lastFrame) {
  idle_ = true;
  idleSince_ = lastFrame;
}

// Credits the scheduler with the time since the last frame: idle from 10.0 to 10.5 advances it by
// 0.5 seconds. Further calls return the first wake time without advancing again. A mainLoop step
// also ends the idle state, but credits nothing.
Director::Clock::time_point Director::endIdle(Clock::time_point now) {
  if (!idle_) return idleEnd_;
  idle_ = false;
  idleEnd_ = now;
  scheduler_.advanceIdle(std::chrono::duration<double>(now - idleSince_).count());
  return now;
}

void Director::reset() {
  purgeScenes();
  pending_ = Pending::None;
  ended_ = false;
  scheduler_.unscheduleAll();
  actionManager_.removeAll();
  // Objects still waiting in the pool are released here, while the view is still set.
  AutoreleasePool::current().drain();
  view_.reset();
  animating_ = true;
  setDefaultValues();
  animationInterval_ = 1.0 / 60;
  setContentScaleFactor(1);
  deltaTime_ = 0;
  totalFrames_ = 0;
  scheduler_.setTimeScale(1);
  renderer_ = &nullRenderer_;
  needsRedraw_ = true;
  skipsStillFrames_ = false;
  frameDrawn_ = false;
  idle_ = false;
}

}  // namespace stage
