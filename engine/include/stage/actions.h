/// Every concrete action: moves, scales, rotations, jumps, fades, delays, composites, frame
/// animation and calls. Each factory returns an autoreleased action, or null on bad arguments.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "stage/action.h"
#include "stage/animation.h"
#include "stage/geometry.h"

namespace stage {

class SpriteFrame;

/// Moves the target to an absolute position.
class MoveTo : public ActionInterval {
 public:
  /// Moves to `position` in `duration` seconds.
  static MoveTo* create(float duration, Vec2 position);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  MoveTo(float duration, Vec2 end) : ActionInterval(duration), end_(end) {}
  Vec2 start_, end_;
};

/// Moves the target by an offset.
class MoveBy : public ActionInterval {
 public:
  /// Moves by `delta` in `duration` seconds.
  static MoveBy* create(float duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
  Vec2 start_, delta_;
};

/// Jumps the target along parabolic hops; ends exactly at start + delta.
class JumpBy : public ActionInterval {
 public:
  /// `jumps` hops of `height` points while moving by `delta`, in `duration` seconds.
  static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 protected:
  friend struct Maker;
  JumpBy(float duration, Vec2 delta, float height, int jumps)
      : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
  Vec2 start_, delta_;
  float height_ = 0;
  int jumps_ = 1;
};

/// Jumps the target along parabolic hops to an absolute position.
class JumpTo : public JumpBy {
 public:
  /// `jumps` hops of `height` points ending at `position`, in `duration` seconds.
  static JumpTo* create(float duration, Vec2 position, float height, int jumps);
  void startWithTarget(Node* target) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  JumpTo(float duration, Vec2 end, float height, int jumps)
      : JumpBy(duration, {}, height, jumps), end_(end) {}
  Vec2 end_;
};

/// Scales the target to absolute factors.
class ScaleTo : public ActionInterval {
 public:
  /// Scales both axes to `scale` in `duration` seconds.
  static ScaleTo* create(float duration, float scale);
  /// Scales to (`sx`, `sy`) in `duration` seconds.
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 protected:
  friend struct Maker;
  ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

/// Multiplies the target's scale factors.
class ScaleBy : public ScaleTo {
 public:
  /// Multiplies both scales by `factor` in `duration` seconds.
  static ScaleBy* create(float duration, float factor);
  /// Multiplies the scales by (`fx`, `fy`) in `duration` seconds.
  static ScaleBy* create(float duration, float fx, float fy);
  void startWithTarget(Node* target) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy), factorX_(fx), factorY_(fy) {}
  float factorX_ = 1, factorY_ = 1;
};

/// Rotates the target by an angle (degrees, clockwise positive).
class RotateBy : public ActionInterval {
 public:
  /// Rotates by `degrees` in `duration` seconds.
  static RotateBy* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
  float start_ = 0, delta_ = 0;
};

/// Rotates the target to an absolute angle, the short way round.
class RotateTo : public ActionInterval {
 public:
  /// Rotates to `degrees` in `duration` seconds.
  static RotateTo* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
  float start_ = 0, end_ = 0, delta_ = 0;
};

/// Changes the target's opacity to a value.
class FadeTo : public ActionInterval {
 public:
  /// Fades to `opacity` (0..255) in `duration` seconds.
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  Action* clone() const override;

 protected:
  friend struct Maker;
  FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
  uint8_t start_ = 255, end_ = 255;
};

/// Fades the target from transparent to opaque.
class FadeIn : public FadeTo {
 public:
  /// Fades in over `duration` seconds (starting from opacity 0).
  static FadeIn* create(float duration);
  void startWithTarget(Node* target) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

/// Fades the target from its opacity to transparent.
class FadeOut : public FadeTo {
 public:
  /// Fades out over `duration` seconds.
  static FadeOut* create(float duration);
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

/// Does nothing for a while.
class DelayTime : public ActionInterval {
 public:
  /// Waits `duration` seconds.
  static DelayTime* create(float duration);
  void update(float progress) override {}
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit DelayTime(float duration) : ActionInterval(duration) {}
};

/// Runs actions one after another; the time left over by one goes to the next.
class Sequence : public ActionInterval {
 public:
  /// A sequence of `actions` (null entries make the factory fail with an assertion).
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  /// A sequence of `actions`.
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void seek(double time) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  Sequence() : ActionInterval(0) {}
  bool init(const std::vector<FiniteTimeAction*>& actions);
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::vector<double> starts_;  // start time of each part
  std::size_t current_ = 0;     // part running now
  bool currentStarted_ = false;
};

/// Runs actions side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  /// A spawn of `actions` (null entries make the factory fail with an assertion).
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  /// A spawn of `actions`.
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void seek(double time) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  Spawn() : ActionInterval(0) {}
  bool init(const std::vector<FiniteTimeAction*>& actions);
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::vector<bool> stopped_;
};

/// Runs an action a number of times back to back.
class Repeat : public ActionInterval {
 public:
  /// Runs `action` `times` times.
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void seek(double time) override;
  void update(float progress) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  Repeat(FiniteTimeAction* inner, unsigned times);
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned done_ = 0;  // finished rounds
  bool innerRunning_ = false;
};

/// Runs an action again and again until stopped.
class RepeatForever : public Action {
 public:
  /// Repeats `action` without end (an instant action runs once a frame).
  static RepeatForever* create(FiniteTimeAction* action);
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit RepeatForever(FiniteTimeAction* inner);
  RefPtr<FiniteTimeAction> inner_;
  double roundTime_ = 0;  // clock of the current round
};

/// Shapes the progress of an interval action.
class EaseRate : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;

 protected:
  EaseRate(ActionInterval* inner, float rate);
  /// Maps linear progress to shaped progress.
  virtual float shape(float progress) const = 0;
  RefPtr<ActionInterval> inner_;
  float rate_ = 1;
};

/// Starts slowly: progress^rate.
class EaseIn : public EaseRate {
 public:
  /// Eases `action` in with `rate` (> 0).
  static EaseIn* create(ActionInterval* action, float rate);
  Action* clone() const override;

 private:
  friend struct Maker;
  using EaseRate::EaseRate;
  float shape(float progress) const override;
};

/// Ends slowly: progress^(1/rate).
class EaseOut : public EaseRate {
 public:
  /// Eases `action` out with `rate` (> 0).
  static EaseOut* create(ActionInterval* action, float rate);
  Action* clone() const override;

 private:
  friend struct Maker;
  using EaseRate::EaseRate;
  float shape(float progress) const override;
};

/// Shows the target's frames one after another; with the animation's restore flag the
/// previous frame comes back when it finishes or stops. The target must be a `Sprite`.
class Animate : public ActionInterval {
 public:
  /// Plays `animation` once.
  static Animate* create(Animation* animation);
  ~Animate() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;
  Action* clone() const override;
  /// The animation played.

 private:
  friend struct Maker;
  explicit Animate(Animation* animation);
  RefPtr<Animation> animation_;
  RefPtr<SpriteFrame> original_;  // held while running with restore
  int shown_ = -1;                // index of the frame shown, -1 before the first
};

/// Calls a function.
class CallFunc : public ActionInstant {
 public:
  /// Calls `fn` when its time comes.
  static CallFunc* create(std::function<void()> fn);
  void execute() override;
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  std::function<void()> fn_;
};

/// Calls a function with the target node.
class CallFuncN : public ActionInstant {
 public:
  /// Calls `fn(target)` when its time comes.
  static CallFuncN* create(std::function<void(Node*)> fn);
  void execute() override;
  Action* clone() const override;

 private:
  friend struct Maker;
  explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
  std::function<void(Node*)> fn_;
};

/// Hides the target.
class Hide : public ActionInstant {
 public:
  /// A new hide action.
  static Hide* create();
  void execute() override;
  Action* clone() const override;

 private:
  friend struct Maker;
  Hide() = default;
};

/// Shows the target.
class Show : public ActionInstant {
 public:
  /// A new show action.
  static Show* create();
  void execute() override;
  Action* clone() const override;

 private:
  friend struct Maker;
  Show() = default;
};

/// Removes the target from its parent with cleanup.
class RemoveSelf : public ActionInstant {
 public:
  /// A new remove action.
  static RemoveSelf* create();
  void execute() override;
  Action* clone() const override;

 private:
  friend struct Maker;
  RemoveSelf() = default;
};

}  // namespace stage
