// Compares a screenshot with a golden picture by the golden suite's own rule (tests/golden):
//   web_golden_diff SHOT.png GOLDEN.png DIFF.png [X,Y,W,H ...]
// prints "match|differ: <description>" and exits 0 on a match, 1 on a difference, 2 when a
// picture cannot be read. A differing comparison writes its map to DIFF.png. The rectangles
// (pixels, from the top-left corner) are left out: there the shot counts as the golden (what
// moves on its own in real time, where the golden has it at one exact moment).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "golden_compare.h"

namespace {

stage::Image load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return stage::Image::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: web_golden_diff SHOT.png GOLDEN.png DIFF.png [X,Y,W,H ...]\n");
    return 2;
  }
  const stage::Image shot = load(argv[1]);
  const stage::Image golden = load(argv[2]);
  if (!shot.ok() || !golden.ok()) {
    std::fprintf(stderr, "web_golden_diff: %s\n", (!shot.ok() ? shot.error : golden.error).c_str());
    return 2;
  }
  stage::FrameImage frame;
  frame.width = shot.width;
  frame.height = shot.height;
  frame.rgba = shot.pixels;
  for (int i = 4; i < argc; ++i) {
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w < 0 || h < 0) {
      std::fprintf(stderr, "web_golden_diff: %s is no X,Y,W,H rectangle\n", argv[i]);
      return 2;
    }
    if (shot.width != golden.width || shot.height != golden.height) continue;
    for (int row = std::max(0, y); row < std::min(shot.height, y + h); ++row) {
      for (int column = std::max(0, x); column < std::min(shot.width, x + w); ++column) {
        const size_t at = (static_cast<size_t>(row) * shot.width + column) * 4;
        std::copy_n(golden.pixels.begin() + at, 4, frame.rgba.begin() + at);
      }
    }
  }
  const golden::Difference difference = golden::compare(frame, golden);
  std::printf("%s: %s\n", difference.matches() ? "match" : "differ", difference.describe().c_str());
  if (!difference.matches() && difference.sameSize) stage::writePng(argv[3], difference.map);
  return difference.matches() ? 0 : 1;
}
