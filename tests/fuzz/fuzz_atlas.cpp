// Atlas loading: the XML property-list reader, then the sprite-frame cache over the same bytes
// written as an atlas beside a real 64 x 32 texture. Every frame the cache keeps must lie inside
// its texture (the renderer samples it blindly), and a load reported as failed keeps no frame.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plist.h"
#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture.h"

namespace {

constexpr int kTextureWidth = 64;
constexpr int kTextureHeight = 32;

// The folder holding "atlas.png", the texture every corpus atlas names.
const std::string& atlasFolder() {
  static const std::string folder = [] {
    fuzz::silenceLogs();
    const std::string& dir = fuzz::scratchDir();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kTextureWidth;
    image.height = kTextureHeight;
    image.format = PNG_FORMAT_RGBA;
    const std::vector<uint8_t> pixels(size_t(kTextureWidth) * kTextureHeight * 4, 0x80);
    if (!png_image_write_to_file(&image, (dir + "atlas.png").c_str(), 0, pixels.data(), 0, nullptr)) {
      fuzz::fail(__FILE__, __LINE__, image.message);
    }
    return dir;
  }();
  return folder;
}

// The area a frame takes in its texture: rotated frames lie on their side.
bool insideTexture(const stage::SpriteFrame& frame) {
  const stage::Rect rect = frame.getRectInPixels();
  const float w = frame.isRotated() ? rect.size.height : rect.size.width;
  const float h = frame.isRotated() ? rect.size.width : rect.size.height;
  const stage::Texture* texture = frame.getTexture();
  return texture && rect.origin.x >= 0 && rect.origin.y >= 0 && w > 0 && h > 0 &&
         rect.origin.x + w <= float(texture->getPixelsWide()) &&
         rect.origin.y + h <= float(texture->getPixelsHigh());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = atlasFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);

  stage::PlistValue document;
  std::string error;
  const bool parsed = stage::parsePlist(text, document, error);
  FUZZ_CHECK(parsed || !error.empty());

  const std::string path = folder + "atlas.plist";
  fuzz::writeFile(path, text.data(), text.size());
  stage::FileUtils::getInstance()->purgeCachedEntries();
  stage::SpriteFrameCache* cache = stage::SpriteFrameCache::getInstance();
  cache->removeAll();
  const bool loaded = cache->addSpriteFramesWithFile(path);
  if (!loaded) FUZZ_CHECK(cache->frameCount() == 0);

  if (parsed) {
    for (const auto& [name, record] : document["frames"].dict) {
      const stage::SpriteFrame* frame = cache->getSpriteFrameByName(name);
      if (frame) FUZZ_CHECK(insideTexture(*frame));
    }
  }
  cache->removeAll();
  stage::AutoreleasePool::current().drain();
  return 0;
}
