/*
 * Builds PNG files in memory and records the engine log for tests. encodePng takes ready RGBA
 * pixels through libpng's simplified API, while encodeRawPng drives the row writer so a test can
 * choose colour type, depth and palette. Both return the file's bytes and throw std::runtime_error
 * when libpng reports a failure. LogCapture is the engine's log sink from construction to
 * destruction.
 */
#include "fixture_files.h"

#include <png.h>

#include <stdexcept>

namespace fixture {

std::string encodePng(const Pixels& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pixels.width);
  image.height = png_uint_32(pixels.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // This libpng macro takes the addresses itself and writes no data; it only reports the buffer
  // size needed for the real write below.
  if (!png_image_write_get_memory_size(image, size, 0, pixels.rgba.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.rgba.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  out.resize(size);
  return out;
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string encodeRawPng(const RawPng& raw) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Only plain data lives across this jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(raw.width), png_uint_32(raw.height), raw.bitDepth, raw.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < raw.palette.size(); i += 3)
    palette.push_back({raw.palette[i], raw.palette[i + 1], raw.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!raw.alphas.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(raw.alphas.data()), int(raw.alphas.size()), nullptr);
  png_write_info(png, info);
  // Rows must have equal length and height must not be zero: 16 bytes over height 1 give one row
  // of 16.
  size_t stride = raw.rows.size() / size_t(raw.height);
  for (int y = 0; y < raw.height; ++y) png_write_row(png, raw.rows.data() + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The sink holds `this`, so a capture must stay where it was built, and nested captures must end
// in reverse order to restore the right sink.
LogCapture::LogCapture() {
  previous_ = stage::setLogSink(
      [this](stage::LogLevel, const std::string&, const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { stage::setLogSink(previous_); }

int LogCapture::count(const std::string& text) const {
  int n = 0;
  for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
  return n;
}

}  // namespace fixture
