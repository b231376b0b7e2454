/*
 * Turns picture names into shared textures and sprite frames. A name is resolved to a full path,
 * and a picture packed into a page leads to that page's file, so the map is keyed by the file
 * really loaded and pictures of one page share one texture. New entries are made in loadFile,
 * which both addImage and imageFrame go through. Lookup by key resolves names the same way but
 * loads nothing.
 */
#include "stage/texture_cache.h"

#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/sprite_frame.h"

namespace stage {

TextureCache* TextureCache::getInstance() {
  static TextureCache instance;
  return &instance;
}

Texture* TextureCache::addImage(const std::string& fileName) {
  FileUtils* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(fileName);
  if (full.empty()) {
    logTagged(LogLevel::Warning, "", "texture %s: no such file", fileName.c_str());
    return nullptr;
  }
  // For a packed picture the caller gets the whole page; imageFrame is the call that also applies
  // the picture's rectangle.
  if (const PackedImage* packed = files->findPackedImage(full)) return loadFile(packed->page);
  return loadFile(full);
}

SpriteFrame* TextureCache::imageFrame(const std::string& fileName) {
  FileUtils* files = FileUtils::getInstance();
  const std::string full = files->fullPathForFilename(fileName);
  const PackedImage* packed = full.empty() ? nullptr : files->findPackedImage(full);
  // Not packed, or not found: addImage resolves the name again and logs the missing file, so no
  // message is needed here.
  if (!packed) {
    Texture* texture = addImage(fileName);
    return texture ? SpriteFrame::createWithTexture(texture, fileName) : nullptr;
  }
  Texture* page = loadFile(packed->page);
  if (!page) return nullptr;
  const Rect& r = packed->rectInPixels;
  // The packing data and the page file are separate, so the rectangle is checked against the size
  // read from the page. A picture at x 100 and 50 wide needs a page at least 150 wide.
  if (r.origin.x + r.size.width > float(page->getPixelsWide()) ||
      r.origin.y + r.size.height > float(page->getPixelsHigh())) {
    logTagged(LogLevel::Warning, "", "texture %s: its rectangle lies outside its %dx%d page %s",
              fileName.c_str(), page->getPixelsWide(), page->getPixelsHigh(), packed->page.c_str());
    return nullptr;
  }
  return SpriteFrame::create(page, r, false, Vec2(), r.size, fileName);
}

Texture* TextureCache::loadFile(const std::string& full) {
  auto found = textures_.find(full);
  if (found != textures_.end()) return found->second.get();

  // Only the size now: the pixels are decoded when the texture is first drawn, so pictures the
  // running screen never shows cost no decoding and no memory.
  int width = 0, height = 0;
  std::string error;
  // A failure is not remembered, so the next request for the same path tries the file again.
  if (!Image::readPngSize(full, width, height, error)) {
    logTagged(LogLevel::Warning, "", "texture %s", error.c_str());
    return nullptr;
  }
  // The scale is fixed when the texture is made; a later setContentScaleFactor does not alter
  // textures already in the map.
  Texture* texture = Texture::createWithFile(full, width, height, contentScale_);
  textures_.emplace(full, texture);
  return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& fileName) const {
  // The name is first tried as it stands, which finds a full path without asking FileUtils; only
  // then is it resolved, to the page if the picture is packed.
  auto found = textures_.find(fileName);
  if (found == textures_.end()) {
    const FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(fileName);
    const PackedImage* packed = full.empty() ? nullptr : files->findPackedImage(full);
    found = textures_.find(packed ? packed->page : full);
  }
  return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::reset() {
  removeAllTextures();
  contentScale_ = 1.0f;
}

size_t TextureCache::cpuBytes() const {
  size_t bytes = 0;
  for (const auto& entry : textures_) bytes += entry.second->cpuBytes();
  return bytes;
}

void TextureCache::setContentScaleFactor(float factor) { contentScale_ = factor > 0 ? factor : 1.0f; }

}  // namespace stage
