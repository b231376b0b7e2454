/*
 * Moves the ball through its bounces and throws, draws its shadow and picks its looks. A throw
 * begins in shot, which starts depthTimer at 0.9; step then counts it down while the ball shrinks
 * and its floor rises. With the timer at 0 the ball falls onto that raised floor, which changes
 * its type and starts the return phase from -0.9. When that ends, the ball is free at the front
 * again. The signs of lift and depthTimer together tell the phases apart, so they must change
 * together.
 */
#include "GloopBall.h"

#include <cmath>
#include <cstdio>

#include "GloopAnimation.h"
#include "GloopScene.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/log.h"
#include "stage/random.h"

namespace {

const std::string kShadowFile = "game/game_shadow.png";
const std::string kBounceSound = "sound/ball_bounce.mp3";

// Applied to both velocity components at every bounce: the one across the surface is reversed, the
// one along it only slowed.
constexpr float kRestitution = 0.75f;
constexpr double kGravity = 1000.0;
// Points the ball's floor rises (and the ball climbs) per second of a depth phase.
constexpr double kLiftSpeed = 100.0;
constexpr float kDriftX = 10.0f;
constexpr float kDriftY = 100.0f;
// Landings slower than this make no sound, which keeps a ball settling on the floor quiet.
constexpr float kSilentLanding = -50.0f;
constexpr float kSnap = 9e-6f;
constexpr float kShotHeight = 160.0f;
constexpr float kShotSpeed = 500.0f;

struct SpecialLook {
  const char* firstFrame;
  const char* pattern;
};

// Indexed by type - 101.
constexpr SpecialLook kSpecialLooks[] = {
    {"ball_multi_e1.png", "ball_multi_e%d.png"},       {"ball_ice_e1.png", "ball_ice_e%d.png"},
    {"ball_fasten_e1.png", "ball_fasten_e%d.png"},     {"ball_golden_e1.png", "ball_golden_e%d.png"},
    {"ball_addition_e1.png", "ball_addition_e%d.png"},
};

std::string plainFrameName(int32_t look) {
  char name[32];
  std::snprintf(name, sizeof name, "ball_%d.png", look);
  return name;
}

}  // namespace

// The shadow joins the scene here but the ball does not, so the caller still has to add the ball.
// The starting velocity is 0 to 499 to the right and 0 to 9 upwards.
GloopBall* GloopBall::createSprite(GloopScene* scene) {
  const int32_t look = static_cast<int32_t>(stage::random32() % 7) + 1;
  GloopBall* ball = createWithSpriteFrameName(plainFrameName(look));
  if (ball == nullptr) return nullptr;
  ball->scene = scene;
  ball->type = look;
  const uint32_t r1 = stage::random32();
  const uint32_t r2 = stage::random32();
  ball->velocity = stage::Vec2{static_cast<float>(r1 % 500), static_cast<float>(r2 % 10)};
  ball->shadow = stage::Sprite::create(kShadowFile);
  if (ball->shadow != nullptr) scene->addChild(ball->shadow);
  return ball;
}

// Follows the scale, so a ball 60 wide has radius 30 at the front and 21 in the back, and its
// wall, floor and ball contacts shrink with it.
float GloopBall::radius() const { return getContentSize().width * getScaleX() / 2; }

void GloopBall::step(float dt) {
  const float floor = GloopScene::floorHeight();
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  stage::Vec2 p = getPosition();

  // A held ball skips all motion and its depth phase; only the shadow and the velocity snap below
  // still run for it.
  if (touchState != kHeld) {
    float r = radius();
    if (p.x - r < 0 || p.x + r > win.width) {
      p.x = p.x - r < 0 ? r : win.width - r;
      velocity.x = -kRestitution * velocity.x;
      velocity.y = kRestitution * velocity.y;
    }

    // The floor under the ball is the front floor plus lift. A ball landing at -200 leaves at 150
    // before gravity is applied.
    if (p.y - r < lift + floor) {
      if (velocity.y < kSilentLanding) stage::AudioEngine::getInstance()->playEffect(kBounceSound);
      p.y = r + floor + lift;
      velocity.y = -kRestitution * velocity.y;
      velocity.x = kRestitution * velocity.x;
      // Falling onto the raised floor in the back ends the throw.
      if (lift > 0 && depthTimer == 0) {
        // A miss costs the combo, and in survival mode a heart as well; a netted ball keeps both.
        if (!scored) {
          if (scene->gameMode == kGameModeSurvival) scene->loseHeart();
          scene->resetComboStack();
        }
        changeType();
        // The negative timer is picked up further down in this same step, so the return begins at
        // once and this landing cannot be counted twice.
        depthTimer = -kDepthSeconds;
        setScale(kBackScale);
        // Above the net's 50, so the ball passes in front of it on the way back.
        scene->reorderChild(this, 99);
      }
    } else if (p.y + r > win.height && getScaleX() == 1.0f) {
      // Only a ball at the front has a ceiling; one in flight may leave the top.
      p.y = win.height - r;
      velocity.y = -kRestitution * velocity.y;
      velocity.x = kRestitution * velocity.x;
    }

    // Velocity is updated before position, so the move below already uses this step's gravity.
    velocity.y = static_cast<float>(velocity.y - kGravity * dt);
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;

    if (depthTimer > 0) {
      depthTimer -= dt;
      // Runs from 0.88 at the start of the phase to 0.7 at its end, while lift grows to about 90.
      setScale(static_cast<float>(depthTimer / 5.0 + 0.7));
      lift = static_cast<float>(lift + kLiftSpeed * dt);
      p.x += kDriftX * dt;
      p.y += kDriftY * dt;
      if (depthTimer <= 0) {
        depthTimer = 0;
        setScale(kBackScale);
        // Behind the net (z 50) so that it can drop into it.
        scene->reorderChild(this, 0);
      }
    } else if (depthTimer < 0) {
      depthTimer += dt;
      setScale(static_cast<float>((depthTimer + 0.9) / 5.0 + 0.7));
      lift = static_cast<float>(lift - kLiftSpeed * dt);
      p.x -= kDriftX * dt;
      p.y -= kDriftY * dt;
      if (depthTimer >= 0) {
        touchState = kFree;
        // Set outright, because the summed steps need not bring lift back to exactly 0, and the
        // tests for a ball at the front compare exactly.
        lift = 0;
        depthTimer = 0;
        setScale(1.0f);
        scored = false;
      }
    }
    setPosition(p);
  }

  if (shadow != nullptr) {
    // 1 with the ball's centre at floor height, falling to 0.7 at the top of the window.
    const float s = 1 - 0.3f * (p.y - floor) / (win.height - floor);
    if (depthTimer == 0 && lift == 0) {
      shadow->setPosition(p.x, floor);
      shadow->setScale(s);
    } else {
      shadow->setPosition(p.x, lift + floor);
      shadow->setScale(s * getScaleX());
    }
  }

  if (std::fabs(velocity.x) < kSnap) velocity.x = 0;
  if (std::fabs(velocity.y) < kSnap) velocity.y = 0;
}

// Leaves touchState and the sideways speed to the caller; step moves the ball only if touchState
// is not kHeld. Without bounces, the forward phase ends near height 295 (160 + 450 - 405 + 90 of
// drift) with the ball falling at about 400.
void GloopBall::shot() {
  velocity.y = kShotSpeed;
  depthTimer = kDepthSeconds;
  setPosition(getPositionX(), kShotHeight);
  lift = 0;
  scored = false;
}

void GloopBall::changeType() {
  const uint32_t r1 = stage::random32();
  // The scene's rate counts in steps of 8 percent: a rate of 1 makes 8 of the 100 remainders
  // special.
  const bool special = static_cast<float>(r1 % 100) < scene->specialRate * 8;
  // Ends the endless animation of an earlier special type, which would otherwise keep replacing
  // the new frame.
  stopAllActions();
  const uint32_t r2 = stage::random32();
  if (special) {
    showSpecial(static_cast<int32_t>(r2 % 5) + kMultiplier);
    return;
  }
  const int32_t look = static_cast<int32_t>(r2 % 7) + 1;
  setSpriteFrame(plainFrameName(look));
  type = look;
}

void GloopBall::changeGoldenBall() { showSpecial(kGolden); }

void GloopBall::showSpecial(int32_t special) {
  type = special;
  // The table is indexed without a check, so special must be 101 to 105; 103 reads entry 2.
  const SpecialLook& look = kSpecialLooks[special - kMultiplier];
  setSpriteFrame(look.firstFrame);
  runAction(stage::RepeatForever::create(GloopAnimation::animate(look.pattern, 2, 0.2f, false)));
}

bool GloopBall::checkCollisions(const GloopBall* other) const {
  const stage::Vec2 d = getPosition() - other->getPosition();
  const float sum = radius() + other->radius();
  // Comparing squares avoids a square root, and equality counts as contact.
  return d.x * d.x + d.y * d.y <= sum * sum;
}

void GloopBall::resolveCollision(GloopBall* other) {
  const stage::Vec2 pa = getPosition();
  const stage::Vec2 pb = other->getPosition();
  stage::Vec2 delta = pa - pb;
  const float sum = radius() + other->radius();
  const float dd = delta.x * delta.x + delta.y * delta.y;
  if (sum * sum < dd) return;

  float d = std::sqrt(dd);
  stage::Vec2 mtd;
  if (d > 0) {
    // As long as the overlap: radii of 20 at distance 30 give a length of 10, and equal masses
    // then move 5 each.
    mtd = delta * ((sum - d) / d);
  } else {
    // Same centre: push a right and b left by about half a point each.
    d = sum - 1;
    delta = stage::Vec2{sum, 0};
    mtd = delta * ((sum - d) / d);
  }

  const float ia = 1 / mass;
  const float ib = 1 / other->mass;
  setPosition(pa + mtd * (ia / (ia + ib)));
  other->setPosition(pb - mtd * (ib / (ia + ib)));

  // Circles that just touch give a zero mtd, whose direction is not a number: no impulse.
  const float mtdLength = std::sqrt(mtd.x * mtd.x + mtd.y * mtd.y);
  const stage::Vec2 normal = mtd * (1 / mtdLength);
  const stage::Vec2 dv = velocity - other->velocity;
  const float vn = dv.x * normal.x + dv.y * normal.y;
  // A positive vn means the balls are already parting, and an impulse would pull them back
  // together.
  if (std::isnan(vn) || vn > 0) return;

  // Restitution 0.75, scaled down by 10; the impulse runs along mtd, so deeper overlaps push harder.
  const float i = static_cast<float>((vn * -1.75 / 10.0) / (ia + ib));
  // Closing at 100 with an overlap of 10 and masses of 100, i is 875, and each ball's velocity
  // changes by 87.5.
  const stage::Vec2 impulse = mtd * i;
  velocity = velocity + impulse * ia;
  other->velocity = other->velocity - impulse * ib;
}

void GloopBall::describe(stage::FieldWriter& fields) const {
  GloopSprite::describe(fields);
  fields.add("touchState", touchState);
  fields.add("type", type);
  fields.add("scored", scored);
  fields.add("lift", lift);
  fields.add("depthTimer", depthTimer);
  fields.object("velocity").add("x", velocity.x);
  fields.object("velocity").add("y", velocity.y);
  fields.add("mass", mass);
  fields.add("radius", radius());
}
