/// The one cache of loaded textures, keyed by full path.
#pragma once

#include <string>
#include <unordered_map>

#include "stage/ref.h"
#include "stage/texture.h"

namespace stage {

class SpriteFrame;

/// Loads each picture once and keeps it until removed. Game thread only.
class TextureCache {
 public:
  /// The singleton.
  static TextureCache* getInstance();

  /// The texture of the PNG `fileName` (resolved through FileUtils' search paths), made on
  /// first request from the file's header (its pixels are decoded when it is first drawn). The
  /// cache owns it (not autoreleased): retain it to keep it past a removal. Missing file or a
  /// header that is not a PNG's: one log line and nullptr. A picture packed into a page (see
  /// FileUtils::addImagePages) answers with its page's texture.
  Texture* addImage(const std::string& fileName);

  /// A frame showing the picture `fileName` (autoreleased, named `fileName`): its rectangle of
  /// the page it is packed into, or the whole texture of a file of its own; either way its
  /// size in points is the picture's. nullptr with one log line when it cannot be loaded.
  SpriteFrame* imageFrame(const std::string& fileName);

  /// The cached texture for `fileName` (resource name or full path; a packed picture's page),
  /// or nullptr; never loads.
  Texture* getTextureForKey(const std::string& fileName) const;

  /// Drops every texture the cache holds.
  void removeAllTextures();

  /// Back to the first state: no textures, content scale factor 1.
  void reset();

  /// Pixels per point for textures loaded from now on; the director forwards its content scale
  /// factor here. Textures already loaded keep theirs.
  void setContentScaleFactor(float factor);
  /// Pixels per point used for new textures (default 1).
  float getContentScaleFactor() const { return contentScale_; }

  /// How many textures the cache holds.
  size_t textureCount() const { return textures_.size(); }
  /// Bytes of pixels its textures keep in memory (0 while every one is file-backed).
  size_t cpuBytes() const;

 private:
  TextureCache() = default;
  // The texture of the PNG at the full path `full`, decoded on first request.
  Texture* loadFile(const std::string& full);

  std::unordered_map<std::string, RefPtr<Texture>> textures_;
  float contentScale_ = 1.0f;
};

}  // namespace stage
