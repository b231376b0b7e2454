/*
 * Moves the drifting background lights and plays the short bursts for combos and crosses. A light
 * draws its velocity when built; after that, step corrects a position outside the bounds before it
 * moves the light on. A burst is a one-shot sprite: showCombo or showCross prepares it and its
 * motion, and runBurst adds the frame animation and the final removal, so callers have nothing to
 * clean up.
 */
#include "GloopLight.h"

#include <cstdio>

#include "GloopAnimation.h"
#include "GloopCommon.h"
#include "stage/actions.h"
#include "stage/director.h"
#include "stage/random.h"

namespace {

// +1 or -1 from the lowest bit of one random number.
double randomSign() { return (stage::random32() & 1u) != 0 ? 1.0 : -1.0; }
// 10..59 points per second.
double randomSpeed() { return static_cast<double>(stage::random32() % 50 + 10); }

// Lights stay clear of the basket's strip at the top of the playfield.
constexpr float kTopMargin = 120.0f;

}  // namespace

GloopLight::GloopLight() {
  // Separate statements fix the order of the four draws; as arguments of one function call their
  // order would be unspecified, and the same random sequence could give different lights.
  const double signX = randomSign();
  const double signY = randomSign();
  const double speedX = randomSpeed();
  const double speedY = randomSpeed();
  velocity = stage::Vec2{static_cast<float>(signX * speedX), static_cast<float>(signY * speedY)};
}

void GloopLight::step(float dt) {
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  stage::Vec2 p = getPosition();
  // The reset to the edge matters as much as the reversal: a light still outside on the next step
  // would be reversed again and get stuck. With size 80, x = 38 and speed -30, x becomes 40 and
  // the speed +30, so dt = 0.1 ends at 43.
  if (p.x - size / 2 < 0) {
    p.x = size / 2;
    velocity.x = -velocity.x;
  } else if (p.x + size / 2 > win.width) {
    p.x = win.width - size / 2;
    velocity.x = -velocity.x;
  }
  // The vertical bounds are uneven: a third of the size below the position, the whole size above
  // it. At size 80 and window height 480, y is held between about 26.7 and 280.
  if (p.y - size / 3 < 0) {
    p.y = size / 3;
    velocity.y = -velocity.y;
  } else if (p.y + size > win.height - kTopMargin) {
    p.y = win.height - kTopMargin - size;
    velocity.y = -velocity.y;
  }
  setPosition(p.x + velocity.x * dt, p.y + velocity.y * dt);
}

void GloopLight::describe(stage::FieldWriter& fields) const {
  GloopSprite::describe(fields);
  fields.object("velocity").add("x", velocity.x);
  fields.object("velocity").add("y", velocity.y);
  fields.add("size", size);
}

// ---- the bursts that accompany big nets -------------------------------------------------------

namespace {

// Three frames of `pattern`, 0.1 s each, played three times (0.9 s).
stage::FiniteTimeAction* flicker(const char* pattern) {
  stage::Animate* once = GloopAnimation::animate(pattern, 3, 0.1f, false);
  return once != nullptr ? stage::Repeat::create(once, 3) : nullptr;
}

// Runs `spawn` side by side with the flicker of `pattern`, then removes the burst.
void runBurst(stage::Sprite* burst, stage::FiniteTimeAction* motion, const char* pattern) {
  stage::FiniteTimeAction* frames = flicker(pattern);
  // A spawn lasts as long as its longer part. Both motions used here take 1.0 s against 0.9 s of
  // flicker, so the motion decides when the sprite goes; without frames it runs alone and the
  // removal still follows.
  stage::FiniteTimeAction* together = frames != nullptr ? stage::Spawn::create({motion, frames}) : motion;
  burst->runAction(stage::Sequence::create({together, stage::RemoveSelf::create()}));
}

}  // namespace

void GloopCommon::showCombo(stage::Vec2 point, stage::Node* parent, int count) {
  int c = count;
  // Picture sets are picked from 2 to 9: a count of 1 or less shows set 3, and 12 shows set 9.
  if (c <= 1) c = 3;
  if (c > 9) c = 9;
  char first[32];
  std::snprintf(first, sizeof first, "combo_%d_e1.png", c);
  stage::Sprite* burst = stage::Sprite::createWithSpriteFrameName(first);
  if (burst == nullptr) return;
  burst->setPosition(point.x, point.y + 30);
  parent->addChild(burst, 99);
  char pattern[32];
  // The doubled percent sign survives this formatting as "%d" for the frame number: c = 4 gives
  // "combo_4_e%d.png".
  std::snprintf(pattern, sizeof pattern, "combo_%d_e%%d.png", c);
  stage::FiniteTimeAction* pops = stage::Sequence::create({
      stage::ScaleTo::create(0.05f, 1.5f),
      stage::ScaleTo::create(0.05f, 1.0f),
      stage::DelayTime::create(0.8f),
      stage::ScaleTo::create(0.05f, 1.5f),
      stage::ScaleTo::create(0.05f, 1.0f),
  });
  runBurst(burst, pops, pattern);
}

void GloopCommon::showCross(stage::Vec2 point, stage::Node* parent, int size) {
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, "cross%d_e%%d.png", size);
  char first[32];
  std::snprintf(first, sizeof first, "cross%d_e1.png", size);
  stage::Sprite* burst = stage::Sprite::createWithSpriteFrameName(first);
  if (burst == nullptr) return;
  burst->setPosition(point.x, point.y + 20);
  parent->addChild(burst);
  runBurst(burst, stage::MoveBy::create(1.0f, stage::Vec2(0, 60)), pattern);
}
