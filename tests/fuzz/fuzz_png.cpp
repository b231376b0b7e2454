// PNG decoding from memory: any bytes give either a whole RGBA8 picture within the size cap or
// an error text, never a crash, a short buffer or a half-filled image.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "stage/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const stage::Image image = stage::Image::decodePng(data, size, "fuzz.png");
  if (image.ok()) {
    FUZZ_CHECK(image.width <= stage::Image::kMaxSide && image.height <= stage::Image::kMaxSide);
    FUZZ_CHECK(image.pixels.size() == size_t(image.width) * size_t(image.height) * 4);
  } else {
    FUZZ_CHECK(!image.error.empty());
    FUZZ_CHECK(image.pixels.empty());
    // Errors name their source, so a log line says which file was broken.
    FUZZ_CHECK(image.error.find("fuzz.png") != std::string::npos);
  }
  return 0;
}
