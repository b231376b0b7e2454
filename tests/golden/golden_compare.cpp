/*
 * Measures how far a drawn frame is from its golden picture, pixel by pixel, and puts the result
 * into words. The comparison fills the counts and the map in one pass, and the description reads
 * them afterwards.
 */
#include "golden_compare.h"

#include <algorithm>
#include <cstdlib>

namespace golden {

std::string Difference::describe() const {
  if (!sameSize) return "the frame and the golden picture differ in size";
  // The allowance is cut to a whole number as in matches(): 153600 pixels allow 76, not 76.8.
  return std::to_string(differing) + " of " + std::to_string(total) + " pixels differ by more than " +
         std::to_string(kChannelTolerance) + " (allowed " +
         std::to_string(static_cast<long>(total * kAllowedFraction)) + ", worst channel distance " +
         std::to_string(worst) + ")";
}

Difference compare(const stage::FrameImage& frame, const stage::Image& golden) {
  Difference result;
  // Empty frames also leave sameSize false, so they can never match.
  if (frame.width != golden.width || frame.height != golden.height || frame.width <= 0 || frame.height <= 0) {
    return result;
  }
  result.sameSize = true;
  result.total = static_cast<long>(frame.width) * frame.height;
  result.map.width = frame.width;
  result.map.height = frame.height;
  result.map.rgba.resize(frame.rgba.size());
  for (long i = 0; i < result.total; ++i) {
    const uint8_t* got = &frame.rgba[i * 4];
    const uint8_t* want = &golden.pixels[i * 4];
    int distance = 0;
    for (int c = 0; c < 3; ++c) distance = std::max(distance, std::abs(int(got[c]) - int(want[c])));
    result.worst = std::max(result.worst, distance);
    uint8_t* out = &result.map.rgba[i * 4];
    // A distance of exactly 24 still passes; 25 counts.
    if (distance > kChannelTolerance) {
      ++result.differing;
      out[0] = 255, out[1] = 0, out[2] = 0;
    } else {
      // A third of the average brightness, at most 85, keeps the red visible.
      const auto dim = static_cast<uint8_t>((int(got[0]) + int(got[1]) + int(got[2])) / 9);
      out[0] = out[1] = out[2] = dim;
    }
    out[3] = 255;
  }
  return result;
}

}  // namespace golden
