/*
 * Seeking moves an action to an absolute time, storing progress before applying the effect.
 */
#include "stage/action.h"

#include <algorithm>

namespace stage {

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void FiniteTimeAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  setElapsed(0, false);
}

void ActionInterval::seek(double time) {
  if (isDone()) return;
  const double duration = getDuration();
  // Never goes backwards: seeking 0.2 after 0.5 stays at 0.5.
  double t = std::max(time, getElapsed());
  // A zero duration finishes here, so the division below is skipped.
  const bool finished = t >= duration - kActionTimeEpsilon;
  if (finished) t = duration;
  setElapsed(t, finished);
  update(finished ? 1.0f : static_cast<float>(t / duration));
}

void ActionInstant::seek(double time) {
  if (isDone() || time < -kActionTimeEpsilon) return;
  // Marked done first, so a nested seek cannot execute twice.
  setElapsed(0, true);
  execute();
}

}  // namespace stage
