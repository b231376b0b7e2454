/// The basket board that glides from side to side in the back of the playfield, and the
/// geometry of scoring: whether a ball in the back touches a rim end, how the rim throws it off,
/// and whether it has dropped into the basket.
///
/// The rim has two ends 30 points left and right of the basket's centre, at its height. A ball
/// can meet the rim or the net only in the back, after its forward phase (`lift` above 0 and
/// `depthTimer` exactly 0). Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "GloopSprite.h"

class GloopBall;

/// Left bound of the glide: a node moving left at or past it turns right.
constexpr float kGlideLeft = 140.0f;
/// Right bound of the glide: a node moving right at or past it turns left.
constexpr float kGlideRight = 340.0f;

/// +1 or -1 from one random number (+1 when its lowest bit is set).
int32_t randomGlideDirection();
/// One step of the glide of `node` at 10 points per second in `direction`, turning at the
/// bounds (one step may overshoot a bound before the turn). Basket and net share it, so two
/// that start together stay together.
void glideStep(stage::Node& node, int32_t& direction, float dt);

/// The basket board with its rim.
class GloopBasket : public GloopSprite<GloopBasket> {
 public:
  // Made through the inherited factories: create(file) for the board.

  /// One step of the side-to-side glide.
  void move(float dt);

  /// The ball touches a rim end: in the back, not netted, within 12 points vertically and
  /// within 19 points of a rim end horizontally (its radius plays no part).
  bool isHitBasket(const GloopBall* ball) const;
  /// The ball has dropped into the basket: in the back, 20 below to 10 above the basket's
  /// height and within 14 points of its centre. Does not look at `scored`.
  bool isIn(const GloopBall* ball) const;
  /// Throws the ball off the rim (outwards from outside a rim end, inwards from inside it,
  /// softer within 12 points of the end) and lifts it 5 points clear.
  void resolveHitBasket(GloopBall* ball) const;

  /// The state for the headless runner's dump.
  void describe(stage::FieldWriter& fields) const override;

  /// +1 moving right, -1 moving left.
  int32_t direction = randomGlideDirection();
};
