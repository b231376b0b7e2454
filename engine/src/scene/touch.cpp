/*
 * Tracks one finger: each move saves the current location as the previous one, leaving the start
 * unchanged.
 */
#include "stage/touch.h"

namespace stage {

Touch::Touch(int id, Vec2 location, Vec2 inView)
    : id_(id), location_(location), previous_(location), start_(location), inView_(inView) {}

void Touch::moveTo(Vec2 location, Vec2 inView) {
  previous_ = location_;
  location_ = location;
  inView_ = inView;
}

}  // namespace stage
