/// The factory family every gameplay sprite class shares (ball, basket, net, light): from an
/// image file, from an atlas frame by name, or from a frame, made by the engine's sprite
/// factories. Each returns an autoreleased object of the derived class, or nullptr.
#pragma once

#include <string>

#include "stage/sprite.h"

/// A sprite base that makes objects of `Derived` (which `stage::Maker` must be able to
/// default-construct).
template <class Derived>
class GloopSprite : public stage::Sprite {
 public:
  /// A `Derived` showing the whole image `file`; nullptr (the engine logs why) when it cannot
  /// be loaded.
  static Derived* create(const std::string& file) { return stage::Sprite::create<Derived>(file); }

  /// A `Derived` showing the atlas frame `name`; asserts "Invalid spriteFrameName: %s" and
  /// returns nullptr when it is missing.
  static Derived* createWithSpriteFrameName(const std::string& name) {
    return stage::Sprite::createWithSpriteFrameName<Derived>(name);
  }

  /// A `Derived` showing `frame`, or nullptr when there is no frame.
  static Derived* createWithSpriteFrame(stage::SpriteFrame* frame) {
    return stage::Sprite::createWithSpriteFrame<Derived>(frame);
  }

 protected:
  GloopSprite() = default;
};
