// The sounds decode as MP3 at a sensible length and level, and the two tunes loop cleanly.
#include "asset_files.h"
#include "catalog.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>

using namespace assets_test;

namespace {

struct Decoded {
  bool ok = false;
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

// Decodes a whole file with mpg123 (which trims the encoder delay and padding that the MP3's
// Info tag declares, as gapless players do).
Decoded decode(const std::string& file) {
  Decoded d;
  static const bool ready = mpg123_init() == MPG123_OK;
  if (!ready) return d;
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return d;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS, 0.0);
  if (mpg123_open(h, file.c_str()) == MPG123_OK) {
    int encoding = 0;
    mpg123_getformat(h, &d.rate, &d.channels, &encoding);
    std::vector<unsigned char> buf(1 << 16);
    size_t got = 0;
    int rc;
    while ((rc = mpg123_read(h, buf.data(), buf.size(), &got)) == MPG123_OK || rc == MPG123_NEW_FORMAT ||
           got > 0) {
      const float* f = reinterpret_cast<const float*>(buf.data());
      d.samples.insert(d.samples.end(), f, f + got / sizeof(float));
      if (rc == MPG123_DONE) break;
    }
    d.ok = rc == MPG123_DONE && encoding == MPG123_ENC_FLOAT_32;
    mpg123_close(h);
  }
  mpg123_delete(h);
  return d;
}

}  // namespace

TEST(Sounds, EveryEffectAndTuneDecodesAtAPlausibleLengthAndLevel) {
  for (const assetgen::SoundEntry& s : assetgen::sounds()) {
    SCOPED_TRACE(s.name);
    const Decoded d = decode((resourceRoot() / s.name).string());
    ASSERT_TRUE(d.ok) << "does not decode";
    EXPECT_GE(d.seconds(), s.minSeconds);
    EXPECT_LE(d.seconds(), s.maxSeconds);
    float peak = 0;
    for (float v : d.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f) << "too quiet to hear";
    EXPECT_LT(peak, 0.999f) << "clipped";
  }
}

TEST(Sounds, TunesLoopWithoutAClickAtTheSeam) {
  for (const assetgen::SoundEntry& s : assetgen::sounds()) {
    if (!s.loops) continue;
    SCOPED_TRACE(s.name);
    const Decoded d = decode((resourceRoot() / s.name).string());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.channels, 2);
    const std::size_t frames = d.samples.size() / 2;
    ASSERT_GT(frames, 1000u);
    for (int c = 0; c < 2; ++c) {
      const float first = d.samples[c], last = d.samples[2 * (frames - 1) + c];
      // Both edges sit at silence (within the codec's own noise, about 0.006), so the jump
      // from the last sample back to the first is inaudible, also for players that pad the
      // seam with silence. A note cut off at the end leaves about 0.02 there.
      EXPECT_LT(std::fabs(first), 0.012);
      EXPECT_LT(std::fabs(last), 0.012);
      EXPECT_LT(std::fabs(last - first), 0.015);
    }
  }
}
