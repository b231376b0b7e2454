/*
 * Makes textures that either own their pixels in memory or only name a PNG file, and hands pixels
 * back on request. A memory texture can be partly overwritten; a write raises its revision and
 * records the changed rectangle. A reader keeps the revision it last saw and later asks for one
 * rectangle covering the writes since. A file-backed texture holds no pixels from its creation and
 * decodes its file again at each read.
 */
#include "stage/texture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "stage/log.h"

namespace stage {

namespace {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle must not count, or its corner would stretch the result. Otherwise the
  // bounding box is taken: {0,0,2,2} and {5,1,1,1} give {0,0,6,2}.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Texture* Texture::createWithImage(Image image, const std::string& name, float contentScale) {
  if (!image.ok()) return nullptr;
  Texture* texture = make<Texture>();
  texture->width_ = image.width;
  texture->height_ = image.height;
  // Zero, negative and NaN scales become 1, because getContentSize divides by this value.
  texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
  texture->pixels_ = std::move(image.pixels);
  texture->path_ = name;
  return texture;
}

Texture* Texture::createWithFile(const std::string& path, int width, int height, float contentScale) {
  if (width <= 0 || height <= 0) return nullptr;
  Texture* texture = make<Texture>();
  texture->width_ = width;
  texture->height_ = height;
  texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
  texture->fileBacked_ = true;
  texture->path_ = path;
  return texture;
}

Size Texture::getContentSizeInPixels() const { return Size(float(width_), float(height_)); }

Size Texture::getContentSize() const {
  return Size(float(width_) / contentScale_, float(height_) / contentScale_);
}

Image Texture::readPixels() const {
  if (!fileBacked_) {
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels = pixels_;
    return image;
  }
  Image image = Image::loadPng(path_);
  // Callers have laid things out by the size given at creation, so a file with other dimensions
  // yields an error image without pixels.
  if (image.ok() && (image.width != width_ || image.height != height_)) {
    image = Image();
    image.error = path_ + ": the file changed size since it was loaded";
  }
  return image;
}

void Texture::updatePixels(const PixelRect& area, const uint8_t* rgba) {
  if (fileBacked_ || area.empty() || area.x < 0 || area.y < 0 || area.x + area.width > width_ ||
      area.y + area.height > height_ || !rgba) {
    STAGE_ASSERT(false, "Texture::updatePixels outside a texture made from memory");
    return;
  }
  const size_t rowBytes = size_t(area.width) * 4;
  for (int row = 0; row < area.height; ++row) {
    // Rows are copied one by one because the source is tightly packed while the target row is the
    // full texture width. At x 2, y 1 in a texture 10 wide, the first byte is (1 * 10 + 2) * 4 =
    // 48.
    std::memcpy(&pixels_[(size_t(area.y + row) * width_ + area.x) * 4], rgba + row * rowBytes, rowBytes);
  }
  ++revision_;
  // Merging needs kChangesKept to be at least 2, since entry 1 is written.
  if (changes_.size() == kChangesKept) {
    // The two oldest become one: it covers both, with the later revision.
    changes_[1].area = unite(changes_[0].area, changes_[1].area);
    changes_.erase(changes_.begin());
  }
  changes_.push_back({revision_, area});
}

// The answer may cover too much but not too little. If revisions 1 and 2 were merged, asking since
// 1 returns both areas. Revisions rise along the list, so the walk from the newest stops at the
// first one already seen.
PixelRect Texture::changedSince(uint64_t since) const {
  PixelRect out;
  for (auto it = changes_.rbegin(); it != changes_.rend() && it->revision > since; ++it)
    out = unite(out, it->area);
  return out;
}

}  // namespace stage
