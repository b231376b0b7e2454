/// An activity light: a soft glow that drifts over the background like a billiard ball while
/// nets come quickly. The scene shows, steps and hides its four lights. Game thread only.
#pragma once

#include <string>

#include "GloopSprite.h"
#include "stage/geometry.h"

/// One drifting light.
class GloopLight : public GloopSprite<GloopLight> {
 public:
  /// A light with a random velocity (four random numbers: sign x, sign y, speed x, speed y);
  /// made through the inherited `create(file)`.
  GloopLight();

  /// Puts the light back inside its bounds (reversing the velocity component that crossed),
  /// then moves it by velocity x `dt`.
  void step(float dt);

  /// The state for the headless runner's dump.
  void describe(stage::FieldWriter& fields) const override;

  /// Points per second; each component 10..59 with a random sign.
  stage::Vec2 velocity;
  /// The extent used for the light's bounds.
  float size = 80.0f;
};
