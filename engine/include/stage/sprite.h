/// A node that shows one picture: a whole image file or a frame of an atlas.
#pragma once

#include <string>

#include "stage/node.h"
#include "stage/renderer.h"

namespace stage {

class SpriteFrame;
class Texture;

/// Shows a sprite frame. Anchor (0.5, 0.5); content size = the frame's untrimmed size in
/// points. Colour and opacity tint the picture; `setFlipX` mirrors it.
class Sprite : public Node {
 public:
  // The factories below make a `T`: Sprite, or a class derived from it whose own factories
  // forward here (default-constructible by `Maker`, without an `init` of its own that hides
  // Sprite's).

  /// A sprite of the image `file` (found through the search paths; a picture packed into a page
  /// shows its rectangle of the page, at the picture's size); null with a log line when the
  /// file is missing or unreadable.
  template <class T = Sprite>
  static T* create(const std::string& file) {
    return createWithSpriteFrame<T>(frameOfImage(file));
  }
  /// A sprite of the atlas frame `name`; when absent: the assertion "Invalid spriteFrameName: %s"
  /// and null.
  template <class T = Sprite>
  static T* createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame<T>(frameNamed(name));
  }
  /// A sprite showing `frame`; null for a null frame.
  template <class T = Sprite>
  static T* createWithSpriteFrame(SpriteFrame* frame) {
    return frame ? make<T>(frame) : nullptr;
  }
  /// A sprite showing all of `texture`; null for a null texture.
  static Sprite* createWithTexture(Texture* texture);
  /// A sprite showing nothing until a frame is set.
  static Sprite* create();
  ~Sprite() override;

  /// Shows `frame` (null is refused with an assertion); content size follows the frame.
  void setSpriteFrame(SpriteFrame* frame);
  /// Same as `setSpriteFrame`.
  void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
  /// Shows the atlas frame `name`; an absent name asserts and keeps the current frame.
  void setSpriteFrame(const std::string& name);
  /// The frame shown (null when none).
  SpriteFrame* getDisplayFrame() const { return frame_.get(); }
  /// True when `frame` is the frame shown (the same object, or the same texture and rectangle).
  bool isFrameDisplayed(const SpriteFrame* frame) const;
  /// Shows all of `texture`.
  void setTexture(Texture* texture);
  /// The texture of the frame shown (null when none).
  Texture* getTexture() const;
  /// Mirrors the picture left-right.
  void setFlipX(bool flip);

  void setContentSize(Size size) override;
  void setOpacity(uint8_t opacity) override;
  void setColor(Color3B color) override;
  void draw(Renderer& renderer, const AffineTransform& world) override;
  void describe(FieldWriter& fields) const override;
  std::string describeImage() const override;

  /// The quad of the frame in the sprite's own points (the renderer's world transform not
  /// applied): what `draw` sends after transforming the corners.
  const Quad& localQuad() const;

 protected:
  friend struct Maker;
  Sprite();  // out of line, like the destructor: the frame's type is complete only there
  /// An empty sprite: anchor in the middle.
  bool init() override;
  /// A sprite showing `frame` (false for a null frame).
  bool init(SpriteFrame* frame);

 private:
  static SpriteFrame* frameOfImage(const std::string& file);
  static SpriteFrame* frameNamed(const std::string& name);

  RefPtr<SpriteFrame> frame_;  // a file's frame carries the file name
  bool flipX_ = false;
  mutable Quad localQuad_;  // rebuilt when the frame, flips, size or tint change
  mutable bool quadDirty_ = true;
};

}  // namespace stage
