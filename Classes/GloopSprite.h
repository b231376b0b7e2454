/// The factory family every gameplay sprite class shares (ball, basket, net, light): from an
/// image file, from an atlas frame by name, or from a frame. Each returns an autoreleased
/// object of the derived class, or nullptr.
#pragma once

#include <string>

#include "stage/log.h"
#include "stage/sprite.h"
#include "stage/sprite_frame.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture_cache.h"

/// A sprite base that makes objects of `Derived` (which must be default-constructible by it).
template <class Derived>
class GloopSprite : public stage::Sprite {
 public:
  /// A `Derived` showing the whole image `file`; nullptr (the engine logs why) when it cannot
  /// be loaded.
  static Derived* create(const std::string& file) {
    return createWithSpriteFrame(stage::TextureCache::getInstance()->imageFrame(file));
  }

  /// A `Derived` showing the atlas frame `name`; asserts "Invalid spriteFrameName: %s" and
  /// returns nullptr when it is missing.
  static Derived* createWithSpriteFrameName(const std::string& name) {
    stage::SpriteFrame* frame = stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    STAGE_ASSERT(frame != nullptr, "Invalid spriteFrameName: " + name);
    return createWithSpriteFrame(frame);
  }

  /// A `Derived` showing `frame`, or nullptr when there is no frame.
  static Derived* createWithSpriteFrame(stage::SpriteFrame* frame) {
    auto* sprite = new Derived();
    if (frame != nullptr && sprite->initWithFrame(frame)) {
      sprite->autorelease();
      return sprite;
    }
    sprite->release();
    return nullptr;
  }

 protected:
  GloopSprite() = default;
};
