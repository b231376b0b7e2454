/// PNG decoding into 8-bit RGBA pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

/// Multiplies the colour channels of `count` RGBA8 pixels at `rgba` by their alpha, into `out`
/// (which may be `rgba` itself): straight alpha in, the premultiplied form renderers blend out.
void premultiplyAlpha(const uint8_t* rgba, size_t count, uint8_t* out);

/// A decoded image: RGBA8 pixels, rows from the top of the picture down, no padding between rows.
/// Alpha is straight (not premultiplied): colour channels keep their stored values; the renderer
/// chooses its blending for that.
struct Image {
  int width = 0;                ///< Width in pixels; 0 when decoding failed.
  int height = 0;               ///< Height in pixels; 0 when decoding failed.
  std::vector<uint8_t> pixels;  ///< width * height * 4 bytes, R G B A.
  std::string error;            ///< Why decoding failed; empty on success.

  /// True when the image holds pixels.
  bool ok() const { return error.empty() && width > 0 && height > 0; }

  /// Reads and decodes the PNG `name` (a resource name or an absolute path, via FileUtils).
  /// Any colour type and bit depth becomes RGBA8. A missing, truncated or corrupt file gives an
  /// image with `error` set (naming the file); it never aborts the process.
  static Image loadPng(const std::string& name);

  /// Reads the size of the PNG `name` from its header without decoding its pixels (a file is
  /// read, a texture's pixels wait for their first draw). False, with `error` naming the file
  /// as `loadPng` would, when the file is missing or its header is not a valid PNG's.
  static bool readPngSize(const std::string& name, int& width, int& height, std::string& error);

  /// Decodes PNG bytes held in memory; `label` names the source in error texts.
  static Image decodePng(const uint8_t* data, size_t size, const std::string& label);

  /// The largest width or height accepted; larger images are refused with an error (no GLES2
  /// device takes a bigger texture, and the cap keeps a broken header from asking for gigabytes).
  static constexpr int kMaxSide = 8192;
};

}  // namespace stage
