/*
 * Makes sprite frames, named rectangles of a texture, and converts their pixel values for drawing
 * and layout. Values are stored in pixels as given; the point getters divide by the texture's
 * content scale on every call, while texCoords divides by the texture's pixel size. Both factories
 * refuse a null texture, so the getters use texture_ without a check.
 */
#include "stage/sprite_frame.h"

namespace stage {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels, bool rotated,
                                 Vec2 offsetInPixels, Size originalSizeInPixels, const std::string& name) {
  if (!texture) return nullptr;
  SpriteFrame* frame = make<SpriteFrame>();
  frame->texture_ = texture;
  frame->rectInPixels_ = rectInPixels;
  frame->rotated_ = rotated;
  frame->offsetInPixels_ = offsetInPixels;
  frame->originalSizeInPixels_ = originalSizeInPixels;
  frame->name_ = name;
  return frame;
}

// The whole picture as one upright frame, with no offset and nothing trimmed.
SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const std::string& name) {
  if (!texture) return nullptr;
  Size size = texture->getContentSizeInPixels();
  return create(texture, Rect(0, 0, size.width, size.height), false, Vec2(), size, name);
}

float SpriteFrame::scale() const { return texture_->getContentScale(); }

// At content scale 2, a 64x32 pixel rectangle at (10,20) reads as 32x16 at (5,10).
Rect SpriteFrame::getRect() const {
  float s = scale();
  return Rect(rectInPixels_.origin.x / s, rectInPixels_.origin.y / s, rectInPixels_.size.width / s,
              rectInPixels_.size.height / s);
}

Vec2 SpriteFrame::getOffset() const { return Vec2(offsetInPixels_.x / scale(), offsetInPixels_.y / scale()); }

Size SpriteFrame::getOriginalSize() const {
  return Size(originalSizeInPixels_.width / scale(), originalSizeInPixels_.height / scale());
}

FrameTexCoords SpriteFrame::texCoords() const {
  float texW = float(texture_->getPixelsWide());
  float texH = float(texture_->getPixelsHigh());
  float x = rectInPixels_.origin.x;
  float y = rectInPixels_.origin.y;
  float w = rectInPixels_.size.width;
  float h = rectInPixels_.size.height;
  FrameTexCoords uv;
  if (!rotated_) {
    float left = x / texW, right = (x + w) / texW, top = y / texH, bottom = (y + h) / texH;
    uv.bottomLeft = Vec2(left, bottom);
    uv.bottomRight = Vec2(right, bottom);
    uv.topLeft = Vec2(left, top);
    uv.topRight = Vec2(right, top);
  } else {
    // Stored turned clockwise: the upright top edge runs down the stored area's right side.
    float left = x / texW, right = (x + h) / texW, top = y / texH, bottom = (y + w) / texH;
    // The rectangle keeps its upright size, so width and height trade places: a 30x10 frame at
    // (0,0) of a 100x100 texture spans 0 to 0.1 across and 0 to 0.3 down, with topLeft at (0.1,0)
    // and topRight at (0.1,0.3).
    uv.bottomLeft = Vec2(left, top);
    uv.bottomRight = Vec2(left, bottom);
    uv.topLeft = Vec2(right, top);
    uv.topRight = Vec2(right, bottom);
  }
  return uv;
}

}  // namespace stage
