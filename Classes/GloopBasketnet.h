/// The basket's net: drawn in front of a ball that drops into the basket, gliding with the
/// basket board. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "GloopBasket.h"
#include "stage/sprite.h"

namespace stage {
class SpriteFrame;
}  // namespace stage

/// The net sprite; its glide is the basket's, so a net given the basket's position and
/// direction stays with it.
class GloopBasketnet : public stage::Sprite {
 public:
  /// A net from the image file `file` (autoreleased), or nullptr when it cannot be loaded.
  static GloopBasketnet* create(const std::string& file);
  /// A net showing the atlas frame `name`; asserts "Invalid spriteFrameName: %s" when it is
  /// missing and returns nullptr.
  static GloopBasketnet* createWithSpriteFrameName(const std::string& name);
  /// A net showing `frame` (autoreleased), or nullptr when there is no frame.
  static GloopBasketnet* createWithSpriteFrame(stage::SpriteFrame* frame);

  /// One step of the side-to-side glide.
  void move(float dt);

  /// The state for the headless runner's dump.
  void describe(Json::Value& fields) const override;

  /// +1 moving right, -1 moving left.
  int32_t direction = randomGlideDirection();
};
