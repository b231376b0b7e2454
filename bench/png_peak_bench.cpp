// Peak memory of decoding the largest picture the engine accepts (8192 x 8192 RGBA): the
// decoder should need the pixels once plus small change, not a second copy. Prints the growth
// of the peak resident set of a child process that only decodes, against the pixel bytes.
//   build/bench/png_peak_bench [side]   (default 8192)
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stage/image.h"

namespace {

// A picture that compresses well but is not uniform, so the decoder does real work.
std::vector<uint8_t> encodeTestPicture(int side) {
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
      p[3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  png.resize(size);
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : stage::Image::kMaxSide;
  const std::vector<uint8_t> png = encodeTestPicture(side);
  if (png.empty()) {
    std::fprintf(stderr, "could not encode the test picture\n");
    return 1;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const stage::Image image = stage::Image::decodePng(png.data(), png.size(), "bench.png");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    const double result[3] = {image.ok() ? 1.0 : 0.0, double(after.ru_maxrss - before.ru_maxrss), seconds};
    (void)!::write(pipeFds[1], result, sizeof result);
    ::_exit(0);
  }
  double result[3] = {};
  const bool got = ::read(pipeFds[0], result, sizeof result) == sizeof result;
  ::waitpid(child, nullptr, 0);
  if (!got || result[0] != 1.0) {
    std::fprintf(stderr, "decoding failed\n");
    return 1;
  }
  const double pixelMiB = double(side) * side * 4 / (1 << 20);
  const double peakMiB = result[1] / 1024;
  std::printf(
      "%d x %d: %.1f MiB compressed, %.0f MiB of pixels, peak grew %.0f MiB (%.2f x the pixels), %.2f s\n",
      side, side, double(png.size()) / (1 << 20), pixelMiB, peakMiB, peakMiB / pixelMiB, result[2]);
  return 0;
}
