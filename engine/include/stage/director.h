/// The director: the scene stack and one step of the main loop.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "stage/action_manager.h"
#include "stage/geometry.h"
#include "stage/keypad_dispatcher.h"
#include "stage/null_renderer.h"
#include "stage/ref.h"
#include "stage/scheduler.h"
#include "stage/touch_dispatcher.h"

namespace stage {

class Renderer;
class Scene;
class View;

/// How the scene is projected (only the 2D projection exists).
enum class Projection { TwoD };

/// The process's one director. Scene changes (run, replace, push, pop, end) take effect at the
/// start of the next `mainLoop` step; the scene stack reflects them at once.
///
/// One `mainLoop(dt)` step, in order: apply the pending scene change; scheduler (per-node
/// updates, then timers, among them the services' own such as the HTTP client's); actions; draw through the
/// renderer when there is a view; drain the autorelease pool; count the frame. While animation is stopped
/// (the application is in the background) a step only drains the pool.
///
/// A still screen costs nothing. Whatever changes the picture says so (`setNeedsRedraw`): every
/// setter of a node's place, look, children, frame or text, a scene change, the view, the renderer
/// and its device objects, input. With `setSkipsStillFrames` a step with no such change does not
/// draw, and `secondsUntilChange` tells the platform how long it may stop stepping altogether
/// (until a timer, or until input); across that idle span (`beginIdle`, `endIdle`) the timers keep
/// exact time, however long it was.
class Director {
 public:
  /// The steady clock in which platforms that run in real time measure idle spans.
  using Clock = std::chrono::steady_clock;

  /// The one director.
  static Director* getInstance();

  /// Hands the view to the director (retained); the design size comes from it.
  void setView(View* view);
  /// The view, or null before the platform set one.
  View* getView() const { return view_.get(); }

  /// Runs `scene` as the first scene (the stack must be empty).
  void runWithScene(Scene* scene);
  /// Replaces the running scene by `scene`; the old one is cleaned up and released.
  void replaceScene(Scene* scene);
  /// Puts `scene` over the running one, which stays (paused) on the stack.
  void pushScene(Scene* scene);
  /// Drops the top scene and goes back to the one below; with one scene left it ends.
  void popScene();
  /// Purges every scene at the next step; afterwards `isEnded()` is true.
  void end();
  /// True after an `end()` took effect (until a new scene runs).
  bool isEnded() const { return ended_; }
  /// The scene being shown (switches at the start of a step), or null.
  Scene* getRunningScene() const { return running_.get(); }
  /// True from a replace, push, pop or end until the next step applies it. The running scene is
  /// on its way out then: touches stop reaching it, so that taps queued in one slow frame cannot
  /// leave it twice (two games built, two pops).
  bool isSceneChangePending() const { return pending_ != Pending::None; }
  /// Number of scenes on the stack.
  std::size_t getSceneStackDepth() const { return stack_.size(); }

  /// Resumes updates and drawing (the next step draws).
  void startAnimation() {
    animating_ = true;
    needsRedraw_ = true;
  }
  /// Freezes updates and drawing (the application went to the background).
  void stopAnimation() { animating_ = false; }
  /// True while updates and drawing run.
  bool isAnimating() const { return animating_; }
  /// Seconds a frame should last (the platform paces frames by it).
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  /// Seconds a frame should last (1/60 by default).
  double getAnimationInterval() const { return animationInterval_; }
  /// Pixels per point of the artwork in use (1 or 2).
  void setContentScaleFactor(float factor);
  /// Pixels per point of the artwork in use.
  float getContentScaleFactor() const { return contentScaleFactor_; }
  /// Chooses the projection.
  void setProjection(Projection projection) { projection_ = projection; }
  /// The projection in use.
  Projection getProjection() const { return projection_; }
  /// Depth testing on or off (2D games keep it off; recorded for the renderer).
  void setDepthTest(bool on) { depthTest_ = on; }
  /// True when depth testing is on.
  bool isDepthTest() const { return depthTest_; }
  /// Puts the graphics settings back to their defaults (after the context was recreated).
  void setDefaultValues();
  /// The graphics context was lost with everything on the device: the renderer forgets its
  /// objects and every texture's, and makes them again (textures from their files).
  void invalidateDeviceObjects();

  /// The design size (the frame size when no design resolution is set; zero without a view).
  Size getWinSize() const;
  /// The visible part of the design area.
  Size getVisibleSize() const;
  /// Lower left corner of the visible part of the design area.
  Vec2 getVisibleOrigin() const;

  /// One frame of `dt` seconds (see the class comment). A step ends an idle span: end it first
  /// (`endIdle`) so that its time reaches the timers.
  void mainLoop(float dt);

  /// Something shown changed: the next step draws.
  void setNeedsRedraw() { needsRedraw_ = true; }
  /// On: a step with nothing changed since the last drawn frame does not draw, and the platform
  /// keeps showing that frame (the desktop player skips its swap). Off, the default: every step
  /// draws, for hosts that present after every step (Android's GL view, offscreen, tests).
  void setSkipsStillFrames(bool skip) { skipsStillFrames_ = skip; }
  /// True when the last step drew.
  bool wasFrameDrawn() const { return frameDrawn_; }
  /// Seconds until a step could show something new: 0 while a change waits to be drawn, a scene
  /// change is pending, an action runs or a per-frame update or timer is live; else the seconds
  /// until the next timer is due; infinity when only input or the host can change the picture
  /// (or while animation is stopped).
  double secondsUntilChange() const;
  /// The platform stops stepping after the step whose time it measured at `lastFrame`, because
  /// `secondsUntilChange` was not 0: no step runs until input, the next timer or the host.
  void beginIdle(Clock::time_point lastFrame);
  /// Ends the idle span at `now`: the timers are moved over all of it (`Scheduler::advanceIdle`),
  /// so they fire when they would have in a run of frames. Returns when the span ended (`now`, or
  /// the earlier time at which input ended it). Input ends it before it is handed on, so that an
  /// action a touch starts does not take the idle span as its first step.
  Clock::time_point endIdle(Clock::time_point now = Clock::now());
  /// True between `beginIdle` and `endIdle`.
  bool isIdle() const { return idle_; }
  /// Frames stepped while animating.
  unsigned long getTotalFrames() const { return totalFrames_; }
  /// Seconds of the last step's dt.
  float getDeltaTime() const { return deltaTime_; }

  /// The scheduler.
  Scheduler* getScheduler() { return &scheduler_; }
  /// The action manager.
  ActionManager* getActionManager() { return &actionManager_; }
  /// The touch dispatcher.
  TouchDispatcher* getTouchDispatcher() { return &touchDispatcher_; }
  /// The keypad dispatcher.
  KeypadDispatcher* getKeypadDispatcher() { return &keypadDispatcher_; }
  /// Draws through `renderer` (not owned; it must outlive its use); null puts the null renderer back.
  void setRenderer(Renderer* renderer);
  /// The renderer in use (never null).
  Renderer* getRenderer() const { return renderer_; }

  /// Back to the director's first state: scenes purged, scheduler, actions and touches cleared,
  /// the autorelease pool drained, view dropped, settings at their defaults, the null renderer
  /// installed. The rest of the engine is `resetEngine`'s (stage/engine.h), which calls this.
  void reset();

 private:
  Director() = default;
  enum class Pending { None, Switch, End };
  void applyPending();
  void purgeScenes();

  RefPtr<View> view_;
  std::vector<RefPtr<Scene>> stack_;
  RefPtr<Scene> running_;
  std::vector<RefPtr<Scene>> leaving_;  // popped or replaced scenes waiting for the switch
  Pending pending_ = Pending::None;
  bool ended_ = false;
  bool animating_ = true;
  bool needsRedraw_ = true;
  bool skipsStillFrames_ = false;
  bool frameDrawn_ = false;
  bool idle_ = false;
  Clock::time_point idleSince_;
  Clock::time_point idleEnd_;
  bool depthTest_ = false;
  Projection projection_ = Projection::TwoD;
  double animationInterval_ = 1.0 / 60;
  float contentScaleFactor_ = 1;
  float deltaTime_ = 0;
  unsigned long totalFrames_ = 0;
  Scheduler scheduler_;
  ActionManager actionManager_;
  TouchDispatcher touchDispatcher_;
  KeypadDispatcher keypadDispatcher_;
  NullRenderer nullRenderer_;
  Renderer* renderer_ = &nullRenderer_;
};

}  // namespace stage
