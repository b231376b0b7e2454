// Comparing a drawn frame with a golden picture the way SDL's render tests do: a pixel differs
// when one of its channels is further than a tolerance from the golden's, and a frame matches
// when no more than a small fraction of its pixels differ (llvmpipe's filtering and rounding
// move by a step or two between Mesa versions; a moved button or a missing label moves
// hundreds of pixels by far more).
#pragma once

#include <string>

#include "stage/gles2/frame_capture.h"
#include "stage/image.h"

namespace golden {

/// Channel distance below which a pixel still counts as equal.
constexpr int kChannelTolerance = 24;
/// Share of the frame's pixels that may differ in a matching frame.
constexpr double kAllowedFraction = 0.0005;

/// How a frame compares with its golden picture.
struct Difference {
  bool sameSize = false;  ///< False when the sizes differ (nothing else is then compared).
  long differing = 0;     ///< Pixels with a channel further than the tolerance.
  long total = 0;         ///< Pixels compared.
  int worst = 0;          ///< The largest channel distance found.
  stage::FrameImage map;  ///< The frame dimmed, with the differing pixels in red.

  /// True when the frame matches (same size, few enough differing pixels).
  bool matches() const { return sameSize && differing <= static_cast<long>(total * kAllowedFraction); }
  /// "1234 of 153600 pixels differ (worst channel distance 255)".
  std::string describe() const;
};

/// Compares `frame` with `golden` (both RGBA, rows from the top; alpha is not compared: a
/// screenshot is opaque).
Difference compare(const stage::FrameImage& frame, const stage::Image& golden);

}  // namespace golden
