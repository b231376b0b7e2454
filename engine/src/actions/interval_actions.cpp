// The leaf actions spread over time: moves, jumps, scales, rotations, fades and delays.
#include <cmath>

#include "stage/actions.h"
#include "stage/node.h"

namespace stage {
namespace {

// At t = 1 rounding can leave the result slightly off b, so the moves and scales to a fixed end
// assign that end directly.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

MoveTo* MoveTo::create(float duration, Vec2 position) { return make<MoveTo>(duration, position); }

// The start is read when the action starts, not when it is created, so one action can be built
// early and still leave from where the node then is.
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (Node* target = getTarget()) {
    target->setPosition(t >= 1 ? end_ : Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
  }
}

Action* MoveTo::clone() const { return create(getDuration(), end_); }

MoveBy* MoveBy::create(float duration, Vec2 delta) { return make<MoveBy>(duration, delta); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

// The position is computed from the start each time, not added to. Rounding does not pile up over
// frames, but a position set by other code meanwhile is overwritten. From x = 10 with a delta of
// 100, t = 0.25 gives 35.
void MoveBy::update(float t) {
  if (Node* target = getTarget()) target->setPosition(start_ + delta_ * t);
}

Action* MoveBy::clone() const { return create(getDuration(), delta_); }

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
  // At least one jump, so that the phase in update moves at all.
  return make<JumpBy>(duration, delta, height, jumps > 0 ? jumps : 1);
}

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void JumpBy::update(float t) {
  Node* target = getTarget();
  if (!target) return;
  if (t >= 1) {
    target->setPosition(start_ + delta_);  // exactly: the hops end on the ground
    return;
  }
  // phase runs from 0 to 1 within each hop, and the parabola 4p(1 - p) peaks at 1 in its middle.
  // With 2 jumps, t = 0.25 gives phase 0.5 and the full height; t = 0.5 gives phase 0 and the node
  // is on the ground between hops.
  const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  const float lift = height_ * 4 * phase * (1 - phase);
  target->setPosition(start_.x + delta_.x * t, start_.y + delta_.y * t + lift);
}

Action* JumpBy::clone() const { return create(getDuration(), delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
  return make<JumpTo>(duration, position, height, jumps > 0 ? jumps : 1);
}

// Turns the fixed end into a delta and leaves the motion to JumpBy. The base call must come first,
// because it reads the start_ used here.
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - start_;
}

// Passes the end and not delta_, which holds only for the place this action started from.
Action* JumpTo::clone() const { return create(getDuration(), end_, height_, jumps_); }

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return make<ScaleTo>(duration, sx, sy); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  Node* target = getTarget();
  if (!target) return;
  target->setScaleX(t >= 1 ? endX_ : lerp(startX_, endX_, t));
  target->setScaleY(t >= 1 ? endY_ : lerp(startY_, endY_, t));
}

Action* ScaleTo::clone() const { return create(getDuration(), endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float fx, float fy) { return make<ScaleBy>(duration, fx, fy); }

// Fixes the end from the scale found at the start, so ScaleTo::update can do the rest. Scale 2
// with factor 1.5 ends at 3. The base call must come first to fill startX_ and startY_.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * factorX_;
  endY_ = startY_ * factorY_;
}

// The factors are passed, not the computed ends, so the clone scales relative to its own target.
Action* ScaleBy::clone() const { return create(getDuration(), factorX_, factorY_); }

RotateBy* RotateBy::create(float duration, float degrees) { return make<RotateBy>(duration, degrees); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

// The angle is not wrapped: a delta of 720 makes two full turns.
void RotateBy::update(float t) {
  if (Node* target = getTarget()) target->setRotation(start_ + delta_ * t);
}

Action* RotateBy::clone() const { return create(getDuration(), delta_); }

RotateTo* RotateTo::create(float duration, float degrees) { return make<RotateTo>(duration, degrees); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Whole turns are dropped and the sign is kept: 730 becomes 10, and -30 stays -30.
  start_ = std::fmod(target->getRotation(), 360.0f);
  delta_ = std::fmod(end_, 360.0f) - start_;
  // The short way round.
  if (delta_ > 180) delta_ -= 360;
  // From 350 to 10 the difference is -340, which becomes 20: the node turns forward a little
  // instead of nearly all the way back.
  if (delta_ < -180) delta_ += 360;
}

// The last angle may differ from end_ by whole turns: going from 350 to 10 ends at 370, which
// looks the same.
void RotateTo::update(float t) {
  if (Node* target = getTarget()) target->setRotation(start_ + delta_ * t);
}

Action* RotateTo::clone() const { return create(getDuration(), end_); }

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return make<FadeTo>(duration, opacity); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getOpacity();
}

// Rounds to the nearest step instead of cutting off: from 0 to 255, t = 0.5 gives 127.5 and so
// 128. The result fits uint8_t as long as progress stays within 0 and 1.
void FadeTo::update(float t) {
  if (Node* target = getTarget()) {
    const float value = lerp(static_cast<float>(start_), static_cast<float>(end_), t);
    target->setOpacity(static_cast<uint8_t>(std::lround(value)));
  }
}

Action* FadeTo::clone() const { return create(getDuration(), end_); }

FadeIn* FadeIn::create(float duration) { return make<FadeIn>(duration); }

void FadeIn::startWithTarget(Node* target) {
  // Must come before the base call, which reads the current opacity as the start of the fade.
  target->setOpacity(0);
  FadeTo::startWithTarget(target);
}

Action* FadeIn::clone() const { return create(getDuration()); }

FadeOut* FadeOut::create(float duration) { return make<FadeOut>(duration); }

Action* FadeOut::clone() const { return create(getDuration()); }

// Only the duration counts: in a Sequence it pushes back the start of the parts after it.
DelayTime* DelayTime::create(float duration) { return make<DelayTime>(duration); }

Action* DelayTime::clone() const { return create(getDuration()); }

}  // namespace stage
