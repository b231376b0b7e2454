// Actions made of other actions: sequence, spawn, repeat, repeat forever and the eases.
//
// Composites drive their parts by absolute time (`seek`), so the time a part leaves over in a
// frame goes straight to the next part, and instant parts run in the frame their moment is
// reached. A part's callback may stop the whole composite (removing the node with cleanup):
// after every part the composite checks that it still has a target and returns at once if not.
#include <algorithm>
#include <cmath>

#include "stage/actions.h"
#include "stage/log.h"
#include "stage/node.h"

namespace stage {
namespace {

// Nothing is added to a composite before the whole list has been checked, so init either takes
// every action or fails with none.
bool allPresent(const std::vector<FiniteTimeAction*>& actions, const char* what) {
  for (FiniteTimeAction* a : actions) {
    if (!a) {
      STAGE_ASSERT(false, what);
      return false;
    }
  }
  return true;
}

// Clones each part in list order. The returned pointers are raw; the new composite's init puts
// them into RefPtrs.
std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
  std::vector<FiniteTimeAction*> out;
  out.reserve(actions.size());
  for (const RefPtr<FiniteTimeAction>& a : actions) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return out;
}

}  // namespace

// --- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return make<Sequence>(actions); }

// Records the moment each part begins as a running sum, kept in double so that long lists lose
// little to rounding. Durations 1, 0 and 2 give starts 0, 1 and 1 and a total of 3.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  if (!allPresent(actions, "Sequence with a null action")) return false;
  double start = 0;
  for (FiniteTimeAction* a : actions) {
    actions_.emplace_back(a);
    starts_.push_back(start);
    start += a->getDuration();
  }
  setDuration(static_cast<float>(start));
  return true;
}

// No part is started here. Each one starts in seek when its turn comes, so a MoveTo, for instance,
// reads the position that the part before it left behind.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

// Only the current part can be running: earlier ones were stopped in seek and later ones were
// never started.
void Sequence::stop() {
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

// Runs every part whose moment has come, handing each the time since its own start. With durations
// 1, 0 and 2, a seek to 1.5 finishes the first, starts and finishes the second at 0.5, and leaves
// the third running at 0.5.
void Sequence::seek(double time) {
  if (isDone()) return;
  Node* target = getTarget();
  // Time never runs backwards: a smaller value is raised to what has already elapsed.
  const double t = std::max(time, getElapsed());
  while (current_ < actions_.size()) {
    FiniteTimeAction* part = actions_[current_].get();
    if (!currentStarted_) {
      part->startWithTarget(target);
      // Set before the part runs, so that a stop() coming from inside it finds the part started
      // and stops it too.
      currentStarted_ = true;
    }
    part->seek(t - starts_[current_]);
    if (getTarget() != target) return;  // stopped from inside the part
    if (!part->isDone()) break;
    // The part is stopped before the next one starts, so whatever its stop() puts back on the
    // target is in place by then.
    part->stop();
    currentStarted_ = false;
    ++current_;
  }
  // Being finished depends on the parts, not on the clock. An empty sequence gets here with
  // current_ equal to the size and is finished at once.
  const bool finished = current_ == actions_.size();
  setElapsed(finished ? getDuration() : std::min<double>(t, getDuration()), finished);
}

// Lets an ease drive the sequence: progress becomes absolute time again. Since seek does not go
// back, falling progress leaves the parts where they are.
void Sequence::update(float progress) { seek(static_cast<double>(progress) * getDuration()); }

Action* Sequence::clone() const { return create(clones(actions_)); }

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return make<Spawn>(actions); }

// A spawn lasts as long as its longest part. The stopped_ flags begin as true, so a stop() before
// any start touches no part.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  if (!allPresent(actions, "Spawn with a null action")) return false;
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    actions_.emplace_back(a);
    longest = std::max(longest, a->getDuration());
  }
  stopped_.assign(actions_.size(), true);
  setDuration(longest);
  return true;
}

// All parts start before any of them runs, so they read the same initial state. Two moves in one
// spawn both write the position from that state, and the later one in the list wins.
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    actions_[i]->startWithTarget(target);
    stopped_[i] = false;
  }
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (!stopped_[i]) actions_[i]->stop();
    stopped_[i] = true;
  }
  ActionInterval::stop();
}

// Every part gets the same time, and a finished one is stopped once and skipped from then on. With
// durations 1 and 3, a seek to 2 stops the first and leaves the second running, so the spawn goes
// on.
void Spawn::seek(double time) {
  if (isDone()) return;
  Node* target = getTarget();
  const double t = std::max(time, getElapsed());
  bool all = true;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (stopped_[i]) continue;
    actions_[i]->seek(t);
    if (getTarget() != target) return;  // stopped from inside a part
    if (actions_[i]->isDone()) {
      actions_[i]->stop();
      stopped_[i] = true;
    } else {
      all = false;
    }
  }
  setElapsed(all ? getDuration() : std::min<double>(t, getDuration()), all);
}

void Spawn::update(float progress) { seek(static_cast<double>(progress) * getDuration()); }

Action* Spawn::clone() const { return create(clones(actions_)); }

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    STAGE_ASSERT(false, "Repeat of a null action");
    return nullptr;
  }
  return make<Repeat>(action, times);
}

// create has already refused a null inner action, which this body dereferences. With times 0 the
// duration is 0 and seek finishes without ever starting the inner action.
Repeat::Repeat(FiniteTimeAction* inner, unsigned times) : ActionInterval(0), inner_(inner), times_(times) {
  setDuration(inner_->getDuration() * static_cast<float>(times_));
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_ = 0;
  innerRunning_ = false;
}

void Repeat::stop() {
  if (innerRunning_) inner_->stop();
  innerRunning_ = false;
  ActionInterval::stop();
}

// Plays as many rounds as the time covers. With an inner duration of 2 and 3 times, a seek to 5
// gives the rounds 5, 3 and 1: two finish and the third stays running. An instant inner action
// runs all its rounds in one call.
void Repeat::seek(double time) {
  if (isDone()) return;
  Node* target = getTarget();
  const double t = std::max(time, getElapsed());
  const double round = inner_->getDuration();
  while (done_ < times_) {
    if (!innerRunning_) {
      // Each round starts afresh, so a repeated MoveBy continues from where the last round ended.
      inner_->startWithTarget(target);
      innerRunning_ = true;
    }
    inner_->seek(t - round * done_);
    if (getTarget() != target) return;  // stopped from inside the inner action
    if (!inner_->isDone()) break;
    inner_->stop();
    innerRunning_ = false;
    ++done_;
  }
  const bool finished = done_ == times_;
  setElapsed(finished ? getDuration() : std::min<double>(t, getDuration()), finished);
}

void Repeat::update(float progress) { seek(static_cast<double>(progress) * getDuration()); }

Action* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  if (!action) {
    STAGE_ASSERT(false, "RepeatForever of a null action");
    return nullptr;
  }
  return make<RepeatForever>(action);
}

RepeatForever::RepeatForever(FiniteTimeAction* inner) : inner_(inner) {}

// The inner action is started at once and restarted after each round, so it is running whenever
// there is a target. stop() relies on this.
void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
  roundTime_ = 0;
}

void RepeatForever::stop() {
  if (getTarget()) inner_->stop();
  Action::stop();
}

// Time left over from a round carries into the next. With a round of 1 and a dt of 2.5, the inner
// action sees 2.5, 1.5 and 0.5, and roundTime_ stays at 0.5.
void RepeatForever::step(float dt) {
  Node* target = getTarget();
  if (!target) return;
  roundTime_ += dt;
  const double round = inner_->getDuration();
  for (;;) {
    inner_->seek(roundTime_);
    if (getTarget() != target) return;  // stopped from inside the inner action
    if (!inner_->isDone()) return;
    inner_->stop();
    inner_->startWithTarget(target);
    // Without this exit a round of no length would never use up roundTime_, and the loop would not
    // end.
    if (round <= kActionTimeEpsilon) {
      roundTime_ = 0;  // an instant round runs once a frame
      return;
    }
    roundTime_ = std::max(0.0, roundTime_ - round);
  }
}

Action* RepeatForever::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone())); }

// --- Eases ----------------------------------------------------------------------------------

EaseRate::EaseRate(ActionInterval* inner, float rate)
    : ActionInterval(inner->getDuration()), inner_(inner), rate_(rate) {}

// The inner action is started but never sought from here; the ease keeps the time and passes on
// only progress.
void EaseRate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void EaseRate::stop() {
  if (getTarget()) inner_->stop();
  ActionInterval::stop();
}

// shape maps 0 to 0 and 1 to 1 for any positive rate, so the inner action still begins and ends
// where it would without the ease.
void EaseRate::update(float progress) { inner_->update(shape(progress)); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
  // Written as a negation so that a NaN rate is refused as well.
  if (!action || !(rate > 0)) {
    STAGE_ASSERT(false, "EaseIn needs an action and a positive rate");
    return nullptr;
  }
  return make<EaseIn>(action, rate);
}

// With rate 2, half the time gives a quarter of the way: a slow start. A rate below 1 does the
// reverse.
float EaseIn::shape(float t) const { return std::pow(t, rate_); }

Action* EaseIn::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
  if (!action || !(rate > 0)) {
    STAGE_ASSERT(false, "EaseOut needs an action and a positive rate");
    return nullptr;
  }
  return make<EaseOut>(action, rate);
}

// The inverse curve of EaseIn: with rate 2, a quarter of the time already gives half the way. The
// check in create keeps the division away from zero.
float EaseOut::shape(float t) const { return std::pow(t, 1.0f / rate_); }

Action* EaseOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }

}  // namespace stage
