#include "stage/texture.h"

namespace stage {

Texture* Texture::createWithImage(Image image, const std::string& path, float contentScale) {
  if (!image.ok()) return nullptr;
  auto* texture = new Texture;
  texture->width_ = image.width;
  texture->height_ = image.height;
  texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
  texture->pixels_ = std::move(image.pixels);
  texture->path_ = path;
  texture->autorelease();
  return texture;
}

Size Texture::getContentSizeInPixels() const { return Size(float(width_), float(height_)); }

Size Texture::getContentSize() const {
  return Size(float(width_) / contentScale_, float(height_) / contentScale_);
}

}  // namespace stage
