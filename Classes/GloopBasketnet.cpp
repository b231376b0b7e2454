/*
 * Applies the basket's shared glide step to the net's own direction.
 */
#include "GloopBasketnet.h"

void GloopBasketnet::move(float dt) { glideStep(*this, direction, dt); }

void GloopBasketnet::describe(stage::FieldWriter& fields) const {
  GloopSprite::describe(fields);
  fields.add("direction", direction);
}
