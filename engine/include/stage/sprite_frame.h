/// One picture inside a texture: an atlas frame or a whole image.
#pragma once

#include <string>

#include "stage/geometry.h"
#include "stage/ref.h"
#include "stage/texture.h"

namespace stage {

/// Texture coordinates of a frame's four upright corners, in 0..1 of the texture: u grows to the
/// right, v grows downwards (v = 0 is the texture's first, top row, as uploaded). "Upright"
/// means as the sprite is shown, whether or not it is stored rotated.
struct FrameTexCoords {
  Vec2 bottomLeft;   ///< Upright bottom-left corner.
  Vec2 bottomRight;  ///< Upright bottom-right corner.
  Vec2 topLeft;      ///< Upright top-left corner.
  Vec2 topRight;     ///< Upright top-right corner.
};

/// Where a sprite's pixels lie in a texture and how it was trimmed.
///
/// `getRectInPixels()` is the frame as atlas tools write it: origin = the top-left corner of the
/// frame's area in the texture (pixels, y down from the texture's top row); size = the upright
/// (displayed) width and height. A rotated frame is stored turned 90 degrees clockwise, so in the
/// texture it covers width `size.height` and height `size.width` from that origin, and the
/// upright top-left pixel sits at the area's top-right corner. `texCoords()` does that mapping.
///
/// Trimming: `getOriginalSizeInPixels()` is the untrimmed size; `getOffsetInPixels()` is how far
/// the trimmed rectangle's centre lies from the untrimmed centre (x right, y up).
/// The point variants divide by the texture's content scale factor.
class SpriteFrame : public Ref {
 public:
  /// A frame of `texture` (autoreleased; retains the texture); nullptr when `texture` is null.
  static SpriteFrame* create(Texture* texture, const Rect& rectInPixels, bool rotated, Vec2 offsetInPixels,
                             Size originalSizeInPixels, const std::string& name = "");

  /// A frame covering the whole texture, untrimmed, unrotated (autoreleased; nullptr for null).
  static SpriteFrame* createWithTexture(Texture* texture, const std::string& name = "");

  /// The texture the frame lies in.
  Texture* getTexture() const { return texture_.get(); }
  /// The frame's area in texture pixels (see the class comment for rotation).
  Rect getRectInPixels() const { return rectInPixels_; }
  /// True when the frame is stored turned 90 degrees clockwise.
  bool isRotated() const { return rotated_; }
  /// Centre offset of the trimmed area from the untrimmed centre, pixels, y up.
  Vec2 getOffsetInPixels() const { return offsetInPixels_; }
  /// Untrimmed size in pixels.
  Size getOriginalSizeInPixels() const { return originalSizeInPixels_; }

  /// `getRectInPixels()` in points.
  Rect getRect() const;
  /// `getOffsetInPixels()` in points.
  Vec2 getOffset() const;
  /// `getOriginalSizeInPixels()` in points: the content size of a sprite showing this frame.
  Size getOriginalSize() const;

  /// The upright corners' texture coordinates, rotation applied.
  FrameTexCoords texCoords() const;

  /// The name the frame is known by in the frame cache ("" for a frame made in code).
  const std::string& getName() const { return name_; }

 private:
  friend struct Maker;
  SpriteFrame() = default;
  float scale() const;

  RefPtr<Texture> texture_;
  Rect rectInPixels_;
  bool rotated_ = false;
  Vec2 offsetInPixels_;
  Size originalSizeInPixels_;
  std::string name_;
};

}  // namespace stage
