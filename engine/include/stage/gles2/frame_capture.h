/// Reading back what the GPU drew and saving it as PNG: the screenshot command, render tests
/// and the desktop player's screenshot key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

/// An RGBA8 image, rows from the top, not premultiplied: what a PNG file holds.
struct FrameImage {
  int width = 0;              ///< Pixels across.
  int height = 0;             ///< Pixels down.
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes.

  /// The pixel at (x, y), y counted from the top; {0,0,0,0} outside the image.
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  /// Reads one pixel; out-of-range coordinates give a transparent black pixel.
  Pixel at(int x, int y) const;
};

/// Reads `width` x `height` pixels from the bottom-left corner of the bound framebuffer of the
/// current GL context and turns them the right way up. Empty image when no context is current.
FrameImage readFramebuffer(int width, int height);

/// Writes `image` as an 8-bit RGBA PNG at `path`, replaced through `FileSystem::replaceFile` so a
/// reader never sees half a file. False with `error` filled (and a failed write logged) on any failure.
bool writePng(const std::string& path, const FrameImage& image, std::string* error = nullptr);

}  // namespace stage
