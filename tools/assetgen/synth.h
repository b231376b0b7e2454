// Sample-level synthesis: buffers, oscillators, envelopes, filters and a seeded noise source,
// and MP3 encoding of the result.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

/// Interleaved float samples in -1..1.
struct Pcm {
  int rate = 22050;            ///< samples per second per channel
  int channels = 1;            ///< 1 mono, 2 stereo
  std::vector<float> samples;  ///< interleaved, frames() x channels

  /// Number of sample frames.
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

/// A mono buffer of `seconds` at `rate`, silent.
Pcm silence(int rate, int channels, double seconds);

/// Seeded noise source (xorshift32); equal seeds give equal sequences.
class Noise {
 public:
  /// A source with a non-zero seed.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  /// Next value, uniform in -1..1.
  double next();

 private:
  std::uint32_t state_;
};

/// One-pole low-pass filter.
class LowPass {
 public:
  /// Cut-off frequency in Hz at a sample rate.
  LowPass(double cutoff, int rate);
  /// Filters one sample.
  double operator()(double x);
  /// Moves the cut-off.
  void setCutoff(double cutoff);

 private:
  double a_ = 0, y_ = 0;
  int rate_ = 0;
};

/// Two-pole resonant band-pass (state-variable filter).
class BandPass {
 public:
  /// Centre frequency in Hz and quality at a sample rate.
  BandPass(double centre, double q, int rate);
  /// Filters one sample.
  double operator()(double x);
  /// Moves the centre.
  void setCentre(double centre);

 private:
  double f_ = 0, q_ = 1, low_ = 0, band_ = 0;
  int rate_ = 0;
};

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midi);
/// Attack-decay envelope: linear rise over `attack` s, then exponential fall at `decay` per s.
double envAD(double t, double attack, double decay);
/// Gate envelope for a held note: attack, hold at `sustain`, release after `length` s.
double envHeld(double t, double length, double attack, double release, double sustain = 1.0);
/// A band-limited soft square: tanh of a sine, `drive` sets how square.
double softSquare(double phase, double drive);
/// Triangle wave of a phase in turns.
double triangle(double phase);

/// Scales samples so the largest magnitude is `peak`.
void normalise(Pcm& pcm, double peak);
/// Fades the first and last `ms` milliseconds to zero (smooth cosine).
void fadeEdges(Pcm& pcm, double ms);

/// Encodes PCM as constant-bit-rate MP3 (LAME, fixed settings, an Info tag for gapless players,
/// no ID3 tag); equal input gives equal bytes.
std::vector<unsigned char> encodeMp3(const Pcm& pcm, int kbps);

}  // namespace assetgen
