/// The action base classes: something that changes a node over time.
///
/// Timing is exact: actions keep their elapsed time in double precision, a composite hands the
/// time left over in a frame to its next part, and instant parts run in the frame in which their
/// moment is reached. An action runs on one target at a time; `clone()` makes a fresh copy for
/// another node. The action manager retains a running action; its target is not retained (a
/// node's actions stop when the node is cleaned up or destroyed).
#pragma once

#include "stage/ref.h"

namespace stage {

class Node;

/// Base of every action.
class Action : public Ref {
 public:
  /// Free integer to find the action again (default -1).
  void setTag(int tag) { tag_ = tag; }
  /// Free integer to find the action again.
  int getTag() const { return tag_; }
  /// The node the action runs on, or null when it is not running.
  Node* getTarget() const { return target_; }
  /// True when the action has nothing more to do.
  virtual bool isDone() const = 0;
  /// Binds the action to `target` and resets its clock; called by the action manager.
  virtual void startWithTarget(Node* target);
  /// Unbinds the action; called when it finishes or is stopped.
  virtual void stop();
  /// Advances the action by `dt` seconds.
  virtual void step(float dt) = 0;
  /// A fresh, unstarted copy (autoreleased).
  virtual Action* clone() const = 0;

 protected:
  Action() = default;

 private:
  Node* target_ = nullptr;
  int tag_ = -1;
};

/// An action with a known length.
class FiniteTimeAction : public Action {
 public:
  /// Length in seconds (0 for instant actions).
  float getDuration() const { return duration_; }
  /// Moves the action's clock to `time` seconds after its start (never backwards) and applies
  /// what happens up to then. Composites drive their parts through this.
  virtual void seek(double time) = 0;
  /// Seconds elapsed since the start (at most the duration).
  double getElapsed() const { return elapsed_; }
  /// True once the clock reached the end (and the end state was applied).
  bool isDone() const override { return finished_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override { seek(elapsed_ + dt); }

 protected:
  explicit FiniteTimeAction(float duration) : duration_(duration > 0 ? duration : 0) {}
  /// Sets the length (composites know theirs only once their parts are in).
  void setDuration(float duration) { duration_ = duration > 0 ? duration : 0; }
  /// Records the clock; `finished` marks the end as reached.
  void setElapsed(double elapsed, bool finished) {
    elapsed_ = elapsed;
    finished_ = finished;
  }

 private:
  float duration_ = 0;
  double elapsed_ = 0;
  bool finished_ = false;
};

/// An action spread over its duration: `update(progress)` is applied with progress 0..1.
class ActionInterval : public FiniteTimeAction {
 public:
  void seek(double time) override;
  /// Applies the state at `progress` (0 at the start, 1 at the end).
  virtual void update(float progress) = 0;

 protected:
  explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
};

/// An action that happens at one moment: `execute()` runs once, when its time comes.
class ActionInstant : public FiniteTimeAction {
 public:
  /// Executes the action the first time it is reached.
  void seek(double time) override;
  /// Does the action's one thing.
  virtual void execute() = 0;

 protected:
  ActionInstant() : FiniteTimeAction(0) {}
};

/// Seconds of slack when deciding that a moment has been reached: absorbs float rounding of
/// durations and frame steps, so that 90 steps of 1/60 s complete a 1.5 s chain.
constexpr double kActionTimeEpsilon = 1e-6;

}  // namespace stage
