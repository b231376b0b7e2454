/// Per-frame updates and keyed timers of nodes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace stage {

class Node;

/// Calls nodes' `update(dt)` and their keyed timers once a frame. Owned by the director.
/// Order within a frame: per-node updates (by priority, then order of scheduling), then timers
/// (in order of scheduling). Scheduling or unscheduling from inside a callback is safe: a
/// cancelled callback never runs again, a new one first runs in the next frame. A target is
/// retained while its callback runs, so a node may remove itself from inside its own callback.
class Scheduler {
 public:
  /// Callback of a timer; receives the seconds since its previous call (or since scheduling).
  using Callback = std::function<void(float)>;
  /// `repeat` meaning "until unscheduled".
  static constexpr unsigned kRepeatForever = 0xffffffffu;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Calls `target->update(dt)` every frame; lower `priority` first. Again for the same target
  /// changes nothing.
  void scheduleUpdate(Node* target, int priority, bool paused);
  /// Stops the per-frame update of `target`.
  void unscheduleUpdate(Node* target);
  /// Calls `callback` every `interval` seconds (every frame when 0) after `delay`, `repeat`
  /// more times after the first call. A timer already scheduled under (`target`, `key`) is
  /// replaced. A null `target` makes an engine service's own timer, known by its key alone.
  void schedule(Callback callback, Node* target, const std::string& key, float interval, unsigned repeat,
                float delay, bool paused);
  /// Cancels the timer (`target`, `key`).
  void unschedule(const std::string& key, Node* target);
  /// True while the timer (`target`, `key`) is scheduled.
  bool isScheduled(const std::string& key, const Node* target) const;
  /// Cancels every timer of `target` (not its per-frame update).
  void unscheduleAllTimers(Node* target);
  /// Cancels every timer and the per-frame update of `target`.
  void unscheduleAllForTarget(Node* target);
  /// Cancels everything.
  void unscheduleAll();
  /// Freezes the update and timers of `target`.
  void pauseTarget(Node* target);
  /// Resumes the update and timers of `target`.
  void resumeTarget(Node* target);
  /// Runs one frame of `dt` seconds (multiplied by the time scale).
  void update(float dt);
  /// Moves the timers over `seconds` in which no frame ran (the screen was still): interval
  /// timers fire as they fall due, with the same times a run of frames would have given them;
  /// per-frame updates are not called (none was live, or the time would not have been idle).
  void advanceIdle(double seconds);
  /// Seconds of real time (the time scale applied) until the next callback is due: 0 while a
  /// per-frame update or a per-frame timer is live; infinity when nothing live is scheduled.
  double secondsUntilNextCall() const;
  /// Multiplies every frame's dt (1 by default); the director applies it to actions as well.
  void setTimeScale(float scale) { timeScale_ = scale; }
  /// The dt multiplier.
  float getTimeScale() const { return timeScale_; }

 private:
  struct UpdateEntry {
    Node* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool dead = false;
  };
  struct Timer {
    Node* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0;
    float delay = 0;
    unsigned repeat = 0;   // calls left after the next one (kRepeatForever: no end)
    double elapsed = 0;    // since the previous call (or since scheduling)
    bool delayed = false;  // still waiting out the delay
    bool paused = false;
    bool dead = false;
  };
  void step(double scaledDt, bool withUpdates);
  void fire(std::size_t index, double dt);
  void compact();

  std::vector<UpdateEntry> updates_;
  std::deque<Timer> timers_;  // a deque: appending from a callback never moves the running one
  float timeScale_ = 1;
  bool updating_ = false;
  bool needsCompact_ = false;
};

}  // namespace stage
