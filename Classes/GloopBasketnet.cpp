#include "GloopBasketnet.h"

#include <json/value.h>

void GloopBasketnet::move(float dt) { glideStep(*this, direction, dt); }

void GloopBasketnet::describe(Json::Value& fields) const {
  GloopSprite::describe(fields);
  fields["direction"] = direction;
}
