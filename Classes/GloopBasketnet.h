/// The basket's net: drawn in front of a ball that drops into the basket, gliding with the
/// basket board. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "GloopBasket.h"
#include "GloopSprite.h"

/// The net sprite; its glide is the basket's, so a net given the basket's position and
/// direction stays with it.
class GloopBasketnet : public GloopSprite<GloopBasketnet> {
 public:
  // Made through the inherited factories: createWithSpriteFrameName(name) for the net.

  /// One step of the side-to-side glide.
  void move(float dt);

  /// The state for the headless runner's dump.
  void describe(stage::FieldWriter& fields) const override;

  /// +1 moving right, -1 moving left.
  int32_t direction = randomGlideDirection();
};
