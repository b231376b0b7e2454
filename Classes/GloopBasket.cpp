#include "GloopBasket.h"

#include <cmath>

#include "GloopBall.h"
#include "stage/log.h"
#include "stage/random.h"

namespace {

constexpr double kGlideSpeed = 10.0;
constexpr float kRimOffset = 30.0f;
constexpr float kRimReach = 19.0f;
constexpr float kRimHeight = 12.0f;
constexpr float kSoftReach = 12.0f;
constexpr float kNetHalfWidth = 14.0f;
constexpr float kNetBelow = -20.0f;
constexpr float kNetAbove = 10.0f;
constexpr float kRimLift = 5.0f;

// A ball can meet the rim or the net only in the back, after its forward phase.
bool inTheBack(const GloopBall* ball) { return ball->lift > 0 && ball->depthTimer == 0; }

// One rim case: the ball is `side * o + offset` points from a rim end (0..reach), and is thrown
// by `side` in x. Tried in table order; the first that holds wins.
struct RimCase {
  float side;
  float offset;
  float reach;
};
constexpr RimCase kRimCases[] = {
    {-1, -kRimOffset, kSoftReach},  // outside the left end
    {+1, -kRimOffset, kSoftReach},  // outside the right end
    {-1, -kRimOffset, kRimReach},   // further out on the left
    {+1, -kRimOffset, kRimReach},   // further out on the right
    {-1, +kRimOffset, kSoftReach},  // inside the right end
    {+1, +kRimOffset, kSoftReach},  // inside the left end
    {-1, +kRimOffset, kRimReach},   // further in on the right
    {+1, +kRimOffset, kRimReach},   // further in on the left
};

}  // namespace

int32_t randomGlideDirection() { return (stage::random32() & 1u) != 0 ? 1 : -1; }

void glideStep(stage::Node& node, int32_t& direction, float dt) {
  if (direction == -1) {
    const float x = static_cast<float>(node.getPositionX() - kGlideSpeed * dt);
    node.setPositionX(x);
    if (x <= kGlideLeft) direction = 1;
  } else {
    const float x = static_cast<float>(node.getPositionX() + kGlideSpeed * dt);
    node.setPositionX(x);
    if (x >= kGlideRight) direction = -1;
  }
}

void GloopBasket::move(float dt) { glideStep(*this, direction, dt); }

bool GloopBasket::isHitBasket(const GloopBall* ball) const {
  if (ball->scored || !inTheBack(ball)) return false;
  const float o = ball->getPositionX() - getPositionX();
  const float v = ball->getPositionY() - getPositionY();
  return std::fabs(v) <= kRimHeight &&
         (std::fabs(o + kRimOffset) <= kRimReach || std::fabs(o - kRimOffset) <= kRimReach);
}

bool GloopBasket::isIn(const GloopBall* ball) const {
  if (!inTheBack(ball)) return false;
  const float o = ball->getPositionX() - getPositionX();
  const float v = ball->getPositionY() - getPositionY();
  return v >= kNetBelow && v <= kNetAbove && std::fabs(o) <= kNetHalfWidth;
}

void GloopBasket::resolveHitBasket(GloopBall* ball) const {
  const float o = ball->getPositionX() - getPositionX();
  const float v = ball->getPositionY() - getPositionY();
  bool hit = false;
  if (std::fabs(v) <= kRimHeight) {
    for (int n = 0; n < 8; ++n) {
      const RimCase& c = kRimCases[n];
      const float distance = c.side * o + c.offset;
      if (distance < 0 || distance > c.reach) continue;
      const bool soft = c.reach == kSoftReach;
      const uint32_t rx = stage::random32();
      const uint32_t ry = stage::random32();
      const float kick = soft ? static_cast<float>(rx % 50 + 30) : static_cast<float>(rx % 100 + 100);
      ball->velocity.x += c.side * kick;
      ball->velocity.y = soft ? static_cast<float>(ry % 200 + 200) : static_cast<float>(ry % 150 + 300);
      stage::log("resolve ball %d %f %f", n + 1, ball->velocity.x, ball->velocity.y);
      hit = true;
      break;
    }
  }
  if (!hit) stage::log("NO condition hit");
  // Clear of the rim, so that the throw-off is not undone by the next frame's test.
  ball->setPositionY(ball->getPositionY() + kRimLift);
}

void GloopBasket::describe(stage::FieldWriter& fields) const {
  GloopSprite::describe(fields);
  fields.add("direction", direction);
}
