/// A picture in memory, ready for the renderer to upload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/image.h"
#include "stage/ref.h"

namespace stage {

/// RGBA8 pixels (straight alpha, top row first) with their size, the content scale factor they
/// were loaded for, and the renderer's device handle. The pixels stay in memory after upload so
/// that the renderer can upload them again when the graphics context is lost.
class Texture : public Ref {
 public:
  /// A texture holding `image`'s pixels (autoreleased); nullptr when the image is not `ok()`.
  /// `path` is the file it came from (kept for the renderer's logs and the cache key);
  /// `contentScale` is pixels per point (2 for the "imagehd" artwork, else 1; <= 0 counts as 1).
  static Texture* createWithImage(Image image, const std::string& path, float contentScale);

  /// Width in pixels.
  int getPixelsWide() const { return width_; }
  /// Height in pixels.
  int getPixelsHigh() const { return height_; }
  /// Size in pixels.
  Size getContentSizeInPixels() const;
  /// Size in points: pixels divided by the content scale factor.
  Size getContentSize() const;
  /// Pixels per point this texture was loaded for.
  float getContentScale() const { return contentScale_; }

  /// The pixels: width * height * 4 bytes, RGBA8, straight alpha, top row first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// The file the texture was loaded from (full path), or the name given at creation.
  const std::string& getPath() const { return path_; }

  /// The renderer's handle (a GL texture name); 0 until uploaded, and again after invalidation.
  uint32_t getDeviceHandle() const { return deviceHandle_; }
  /// Set by the renderer after uploading.
  void setDeviceHandle(uint32_t handle) { deviceHandle_ = handle; }
  /// Forgets the device handle without touching the device (the context that owned it is gone):
  /// the renderer uploads again on next use.
  void invalidateDeviceHandle() { deviceHandle_ = 0; }

 private:
  Texture() = default;

  int width_ = 0;
  int height_ = 0;
  float contentScale_ = 1.0f;
  std::vector<uint8_t> pixels_;
  std::string path_;
  uint32_t deviceHandle_ = 0;
};

}  // namespace stage
