#include "stage/image.h"

#include <png.h>

#include "stage/file_utils.h"

namespace stage {
namespace {

Image failure(const std::string& label, const std::string& why) {
  Image image;
  image.error = label + ": " + why;
  return image;
}

}  // namespace

Image Image::loadPng(const std::string& name) {
  FileUtils* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(name);
  if (full.empty()) return failure(name, "no such file");
  std::vector<uint8_t> bytes = files->getDataFromFile(full);
  if (bytes.empty()) return failure(full, "empty or unreadable file");
  return decodePng(bytes.data(), bytes.size(), full);
}

// libpng's simplified reader keeps its setjmp error handling inside the library and reports
// failure through its return value and `message`, so no jump crosses our C++ objects.
Image Image::decodePng(const uint8_t* data, size_t size, const std::string& label) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return failure(label, "not a PNG file");

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size))
    return failure(label, std::string("corrupt PNG: ") + png.message);

  if (png.width == 0 || png.height == 0 || png.width > png_uint_32(kMaxSide) || png.height > png_uint_32(kMaxSide)) {
    std::string why = "size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                      " outside 1.." + std::to_string(kMaxSide);
    png_image_free(&png);
    return failure(label, why);
  }

  // Straight (non-premultiplied) 8-bit RGBA, whatever the stored colour type and depth.
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::string why = std::string("corrupt PNG: ") + png.message;
    png_image_free(&png);
    return failure(label, why);
  }
  image.width = int(png.width);
  image.height = int(png.height);
  return image;
}

}  // namespace stage
