/// A picture the renderer can draw: its size and where its pixels come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/image.h"
#include "stage/ref.h"

namespace stage {

/// A rectangle of pixels, x to the right and y down from the top-left corner.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  /// True when it covers no pixel.
  bool empty() const { return width <= 0 || height <= 0; }
};

/// RGBA8 pixels (straight alpha, top row first) of a known size, with the content scale factor
/// they were made for. A texture loaded from a file holds no pixels: the renderer decodes the
/// file when it uploads it (on first draw, and again after a lost context) and keeps nothing
/// in memory afterwards. A texture made from pixels in memory keeps them, since nothing else
/// could give them back after a lost context; its holder may change them in place. Which
/// device objects exist for a texture is the renderer's business alone. Game thread only.
class Texture : public Ref {
 public:
  /// A texture keeping `image`'s pixels (autoreleased); nullptr when the image is not `ok()`.
  /// `name` names it in logs; `contentScale` is pixels per point (<= 0 counts as 1).
  static Texture* createWithImage(Image image, const std::string& name, float contentScale);
  /// A texture of the PNG file at `path` (a full path) of `width` x `height` pixels, decoded
  /// only when its pixels are read (autoreleased); nullptr for a size that is not positive.
  /// `contentScale` is pixels per point (2 for the "imagehd" artwork, else 1).
  static Texture* createWithFile(const std::string& path, int width, int height, float contentScale);

  /// Width in pixels.
  int getPixelsWide() const { return width_; }
  /// Height in pixels.
  int getPixelsHigh() const { return height_; }
  /// Size in pixels.
  Size getContentSizeInPixels() const;
  /// Size in points: pixels divided by the content scale factor.
  Size getContentSize() const;
  /// Pixels per point this texture was made for.
  float getContentScale() const { return contentScale_; }
  /// The file the texture comes from (full path), or the name given at creation.
  const std::string& getPath() const { return path_; }

  /// True when the pixels come from the file (decoded on every read), false when they are kept.
  bool isFileBacked() const { return fileBacked_; }
  /// The pixels: decoded from the file for a file-backed texture (an image with `error` set when
  /// the file can no longer be decoded or changed its size); a copy of the kept ones otherwise.
  Image readPixels() const;
  /// Bytes of pixels held in memory: 0 for a file-backed texture.
  size_t cpuBytes() const { return pixels_.size(); }
  /// The kept pixels (empty for a file-backed texture), width * height * 4 bytes.
  const std::vector<uint8_t>& keptPixels() const { return pixels_; }

  /// Copies `rgba` (`area.width` x `area.height` pixels, RGBA8, top row first) into the kept
  /// pixels at `area`; renderers then upload only what changed. Only for a texture made from
  /// memory, with `area` inside it (else an assertion, and nothing changes).
  void updatePixels(const PixelRect& area, const uint8_t* rgba);
  /// Counts the updates so far (0 for a texture never changed).
  uint64_t revision() const { return revision_; }
  /// The smallest rectangle that holds every change made after revision `since` (empty when
  /// nothing changed since). A renderer that uploaded at `since` sends just this.
  PixelRect changedSince(uint64_t since) const;

 private:
  friend struct Maker;
  Texture() = default;
  // The changes of revisions (previous entry's revision, revision], oldest first; neighbours
  // merge when the list is full, so every change since creation stays covered.
  struct Change {
    uint64_t revision = 0;
    PixelRect area;
  };
  static constexpr size_t kChangesKept = 16;

  int width_ = 0;
  int height_ = 0;
  float contentScale_ = 1.0f;
  bool fileBacked_ = false;
  std::vector<uint8_t> pixels_;
  std::string path_;
  uint64_t revision_ = 0;
  std::vector<Change> changes_;
};

}  // namespace stage
