/// One ball of the game: rests and bounces on the front floor, is held and thrown, flies into
/// the back of the playfield (drawn smaller on a raised floor), lands there and rolls forward
/// to rest again.
///
/// Each ball integrates its own motion in `step`; the scene decides when it meets other balls,
/// the rim or the net. Depth is faked: `lift` raises the ball's floor and the scale shrinks it
/// while it is in the back; a scale of exactly 1.0 means it is at the front. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "GloopSprite.h"
#include "stage/geometry.h"

class GloopScene;

/// A ball: a sprite with its own velocity, depth phase and type.
class GloopBall : public GloopSprite<GloopBall> {
 public:
  /// Touch states.
  static constexpr int32_t kFree = 0;  ///< resting, bouncing or rolling back
  static constexpr int32_t kHeld = 1;  ///< under the player's finger
  static constexpr int32_t kShot = 2;  ///< thrown, in flight

  /// Special type codes; 1..7 are the plain looks.
  static constexpr int32_t kMultiplier = 101;
  static constexpr int32_t kIce = 102;
  static constexpr int32_t kFasten = 103;
  static constexpr int32_t kGolden = 104;
  static constexpr int32_t kAddition = 105;

  /// Length of each depth phase (forward into the back, return to the front).
  static constexpr float kDepthSeconds = 0.9f;
  /// Scale of a ball in the back of the playfield.
  static constexpr float kBackScale = 0.7f;

  /// A new ball of a random plain look and random starting velocity for `scene`, its shadow
  /// added to the scene; autoreleased and not yet added anywhere. nullptr (and no shadow) when
  /// the look's frame is missing.
  static GloopBall* createSprite(GloopScene* scene);

  /// Advances the ball by `dt` seconds: walls, floor, gravity, motion, depth phase, shadow.
  void step(float dt);
  /// Throws the ball straight up from height 160 at 500 points per second into its forward phase.
  void shot();
  /// A new random plain look, or (with the scene's special rate) a random special type.
  void changeType();
  /// Makes the ball a golden special ball (type 104, animated).
  void changeGoldenBall();
  /// Content width x x scale / 2.
  float radius() const;
  /// Points per second.
  stage::Vec2 getVelocity() const { return velocity; }
  /// Points per second.
  void setVelocity(stage::Vec2 v) { velocity = v; }

  /// True when the two circles touch or overlap.
  bool checkCollisions(const GloopBall* other) const;
  /// Separates two overlapping balls by their inverse masses and applies a damped impulse
  /// along the line between their centres.
  void resolveCollision(GloopBall* other);

  /// The state for the headless runner's dump.
  void describe(stage::FieldWriter& fields) const override;

  /// kFree, kHeld or kShot; written by the scene's touch handlers, set back to kFree by the
  /// ball when its return phase ends.
  int32_t touchState = kFree;
  /// The owning scene (not retained: the scene owns the ball).
  GloopScene* scene = nullptr;
  /// The ball's shadow on the floor, a child of the scene.
  stage::Sprite* shadow = nullptr;
  /// Netted during its current throw; set by the scene.
  bool scored = false;
  /// 1..7 plain looks, 101..105 special types.
  int32_t type = 0;
  /// How far the ball's floor is raised while it is in the back; 0 at the front.
  float lift = 0;
  /// Points per second.
  stage::Vec2 velocity;
  /// 0 at rest; counts down from +0.9 in the forward phase, up from -0.9 in the return phase.
  float depthTimer = 0;
  /// Used by the ball-to-ball response.
  float mass = 100.0f;

 private:
  /// Shows the first frame of special `type` and runs its animation forever.
  void showSpecial(int32_t special);
};
