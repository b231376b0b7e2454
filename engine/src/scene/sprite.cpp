/*
 * Shows one SpriteFrame as a textured quad. The quad is cached in the node's own coordinates: a
 * change of frame, flip, size, colour or opacity marks it stale, and localQuad() rebuilds it when
 * next asked. draw() moves a copy into world space, so moving or turning the sprite does not touch
 * the cache. The static helpers find frames by image file or by name.
 */
#include "stage/sprite.h"

#include <utility>

#include "stage/director.h"
#include "stage/log.h"
#include "stage/sprite_frame.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture.h"
#include "stage/texture_cache.h"

namespace stage {

Sprite* Sprite::create() { return make<Sprite>(); }

// A missing image gives null and a log line; init(SpriteFrame*) turns that null into a failed
// creation.
SpriteFrame* Sprite::frameOfImage(const std::string& file) {
  SpriteFrame* frame = TextureCache::getInstance()->imageFrame(file);
  if (!frame) log("Sprite: cannot load image %s", file.c_str());
  return frame;
}

SpriteFrame* Sprite::frameNamed(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  STAGE_ASSERT(frame, "Invalid spriteFrameName: " + name);
  return frame;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  if (!texture) return nullptr;
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, texture->getPath()));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

// The plain init() goes first because it sets the centred anchor; the frame then brings the
// content size.
bool Sprite::init(SpriteFrame* frame) {
  if (!frame || !init()) return false;
  setSpriteFrame(frame);
  return static_cast<bool>(frame_);
}

// Out of line: the frame's type is complete only here.
Sprite::Sprite() = default;
Sprite::~Sprite() = default;

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    STAGE_ASSERT(false, "setSpriteFrame of a null frame");
    return;
  }
  frame_ = frame;
  quadDirty_ = true;
  Director::getInstance()->setNeedsRedraw();  // another picture, maybe of the same size
  // The size is that of the untrimmed picture, so frames of an animation that were trimmed
  // differently keep the same box and anchor.
  setContentSize(frame->getOriginalSize());
}

void Sprite::setFlipX(bool flip) {
  if (flip == flipX_) return;
  flipX_ = flip;
  quadDirty_ = true;
  Director::getInstance()->setNeedsRedraw();
}

// The trimmed area is placed relative to the full size, so the quad must follow it. The same holds
// for the two setters below, as colour and opacity are stored in the quad.
void Sprite::setContentSize(Size size) {
  Node::setContentSize(size);
  quadDirty_ = true;
}

void Sprite::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  quadDirty_ = true;
}

void Sprite::setColor(Color3B color) {
  Node::setColor(color);
  quadDirty_ = true;
}

void Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    STAGE_ASSERT(false, "Invalid spriteFrameName: " + name);
    return;
  }
  setSpriteFrame(frame);
}

// Two frame objects count as the same picture if texture, pixel area and rotation agree; their
// names are not compared.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
  if (!frame || !frame_) return false;
  if (frame == frame_.get()) return true;
  return frame->getTexture() == frame_->getTexture() &&
         frame->getRectInPixels() == frame_->getRectInPixels() && frame->isRotated() == frame_->isRotated();
}

void Sprite::setTexture(Texture* texture) {
  if (!texture) {
    STAGE_ASSERT(false, "setTexture of a null texture");
    return;
  }
  setSpriteFrame(SpriteFrame::createWithTexture(texture, texture->getPath()));
}

Texture* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

// Without a frame the result is a default quad. The reference is to the cached member, so a later
// rebuild changes what it shows.
const Quad& Sprite::localQuad() const {
  if (!quadDirty_) return localQuad_;
  quadDirty_ = false;
  Quad& quad = localQuad_;
  quad = Quad();
  if (!frame_) return quad;
  const Size full = getContentSize();
  const Rect rect = frame_->getRect();  // trimmed area, points
  const Vec2 offset = frame_->getOffset();
  // Centres the trimmed area in the full size, then shifts it by the offset. A 60x40 area in
  // 100x80 with offset (5,-10) starts at x = 20+5 = 25 and y = 20-10 = 10.
  float x0 = (full.width - rect.size.width) / 2 + offset.x;
  float y0 = (full.height - rect.size.height) / 2 + offset.y;
  const float w = rect.size.width;
  const float h = rect.size.height;
  FrameTexCoords tc = frame_->texCoords();
  // Mirroring takes two steps: the area moves to the other side of the box, here from 25 to
  // 100-(25+60) = 15, and the left and right texture corners swap. Without the move, an area
  // trimmed off centre would sit on the wrong side.
  if (flipX_) {
    x0 = full.width - (x0 + w);
    std::swap(tc.bottomLeft, tc.bottomRight);
    std::swap(tc.topLeft, tc.topRight);
  }
  const Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
  const Vec2 uv[4] = {tc.bottomLeft, tc.bottomRight, tc.topLeft, tc.topRight};
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = corners[i].x;
    quad.y[i] = corners[i].y;
    quad.u[i] = uv[i].x;
    quad.v[i] = uv[i].y;
  }
  const Color3B c = getColor();
  quad.color = Color4B{c.r, c.g, c.b, getOpacity()};
  return quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
  Texture* texture = getTexture();
  if (!texture) return;
  // A copy, because the corners are overwritten with world positions; writing them into the cache
  // would apply the transform again on the next draw.
  Quad quad = localQuad();
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = world.apply(Vec2(quad.x[i], quad.y[i]));
    quad.x[i] = p.x;
    quad.y[i] = p.y;
  }
  renderer.drawQuad(*texture, quad, BlendMode::Alpha);
}

// Writes only what differs from an unflipped, fully opaque sprite.
void Sprite::describe(FieldWriter& fields) const {
  if (flipX_) fields.add("flipX", true);
  if (getOpacity() != 255) fields.add("opacity", getOpacity());
}

std::string Sprite::describeImage() const { return frame_ ? frame_->getName() : std::string(); }

}  // namespace stage
