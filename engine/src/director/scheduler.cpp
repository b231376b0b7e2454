#include "stage/scheduler.h"

#include <algorithm>
#include <limits>

#include "stage/log.h"
#include "stage/node.h"

namespace stage {

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
  if (!target) return;
  for (const UpdateEntry& entry : updates_) {
    if (entry.target == target && !entry.dead) return;
  }
  // After every live entry of the same or lower priority: equal priorities in order of
  // scheduling. During an update a new entry goes to the end so that it waits for the next frame.
  UpdateEntry entry{target, priority, paused, false};
  if (updating_) {
    updates_.push_back(entry);
    needsCompact_ = true;  // compact() restores the priority order
    return;
  }
  auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                             [](int p, const UpdateEntry& e) { return p < e.priority; });
  updates_.insert(at, entry);
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (UpdateEntry& entry : updates_) {
    if (entry.target == target) entry.dead = true;
  }
  needsCompact_ = true;
  if (!updating_) compact();
}

void Scheduler::schedule(Callback callback, Node* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
  if (!callback) {
    STAGE_ASSERT(false, "schedule needs a callback");
    return;
  }
  // Replacing a timer kills the old entry: it may be the one whose callback is running now.
  unschedule(key, target);
  Timer timer;
  timer.target = target;
  timer.key = key;
  timer.callback = std::move(callback);
  timer.interval = interval > 0 ? interval : 0;
  timer.delay = delay > 0 ? delay : 0;
  timer.delayed = delay > 0;
  timer.repeat = repeat;
  timer.paused = paused;
  timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, Node* target) {
  for (Timer& timer : timers_) {
    if (!timer.dead && timer.target == target && timer.key == key) {
      timer.dead = true;
      needsCompact_ = true;
    }
  }
  if (!updating_ && needsCompact_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return !t.dead && t.target == target && t.key == key; });
}

void Scheduler::unscheduleAllTimers(Node* target) {
  for (Timer& timer : timers_) {
    if (timer.target == target && !timer.dead) {
      timer.dead = true;
      needsCompact_ = true;
    }
  }
  if (!updating_ && needsCompact_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  unscheduleAllTimers(target);
  unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
  for (Timer& timer : timers_) timer.dead = true;
  for (UpdateEntry& entry : updates_) entry.dead = true;
  needsCompact_ = true;
  if (!updating_) compact();
}

void Scheduler::pauseTarget(Node* target) {
  for (UpdateEntry& entry : updates_) {
    if (entry.target == target) entry.paused = true;
  }
  for (Timer& timer : timers_) {
    if (timer.target == target) timer.paused = true;
  }
}

void Scheduler::resumeTarget(Node* target) {
  for (UpdateEntry& entry : updates_) {
    if (entry.target == target) entry.paused = false;
  }
  for (Timer& timer : timers_) {
    if (timer.target == target) timer.paused = false;
  }
}

void Scheduler::update(float dt) { step(dt * timeScale_, true); }

void Scheduler::advanceIdle(double seconds) {
  if (seconds > 0) step(seconds * timeScale_, false);
}

double Scheduler::secondsUntilNextCall() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  if (!(timeScale_ > 0)) return kNever;  // frozen time brings nothing due
  for (const UpdateEntry& entry : updates_) {
    if (!entry.dead && !entry.paused) return 0;
  }
  double soonest = kNever;
  for (const Timer& timer : timers_) {
    if (timer.dead || timer.paused) continue;
    const double due = timer.delayed ? timer.delay : timer.interval;
    soonest = std::min(soonest, std::max(0.0, due - timer.elapsed));
  }
  return soonest / timeScale_;
}

void Scheduler::step(double dt, bool withUpdates) {
  updating_ = true;
  // Entries appended during the frame wait for the next one: the counts are taken here, and
  // the vectors are indexed (never iterated) because callbacks may append.
  const std::size_t updateCount = withUpdates ? updates_.size() : 0;
  for (std::size_t i = 0; i < updateCount; ++i) {
    if (updates_[i].dead || updates_[i].paused) continue;
    const RefPtr<Node> target(updates_[i].target);  // the node may remove itself in its own update
    target->update(static_cast<float>(dt));
  }
  const std::size_t timerCount = timers_.size();
  for (std::size_t i = 0; i < timerCount; ++i) {
    if (timers_[i].dead || timers_[i].paused) continue;
    fire(i, dt);
  }
  updating_ = false;
  if (needsCompact_) compact();
}

void Scheduler::fire(std::size_t index, double dt) {
  timers_[index].elapsed += dt;
  for (;;) {
    Timer& timer = timers_[index];
    if (timer.dead || timer.paused) return;
    const double due = timer.delayed ? timer.delay : timer.interval;
    if (timer.elapsed < due - 1e-6) return;
    // A per-frame timer reports the frame's time; an interval timer the interval it waited,
    // and the rest of the frame carries over into the next interval.
    const float reported = due > 0 ? static_cast<float>(due) : static_cast<float>(timer.elapsed);
    timer.elapsed = due > 0 ? std::max(0.0, timer.elapsed - due) : 0.0;
    timer.delayed = false;
    const bool last = timer.repeat == 0;
    if (!last && timer.repeat != kRepeatForever) --timer.repeat;
    if (last) {
      timer.dead = true;
      needsCompact_ = true;
    }
    // The callback may append timers or replace this one (which only marks it dead): the
    // deque keeps this entry where it is until the update ends.
    const RefPtr<Node> target(timer.target);  // null for a timer of no node
    timer.callback(reported);
    if (last || timer.interval <= 0) return;  // per-frame timers fire once a frame
  }
}

void Scheduler::compact() {
  needsCompact_ = false;
  updates_.erase(
      std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return e.dead; }),
      updates_.end());
  std::stable_sort(updates_.begin(), updates_.end(),
                   [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                timers_.end());
}

}  // namespace stage
