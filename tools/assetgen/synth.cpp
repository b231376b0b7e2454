/*
 * Builds sounds sample by sample and turns a finished buffer into MP3 bytes. The oscillators and
 * envelopes depend on their arguments alone, so they can be evaluated in any order. Noise and the
 * two filters carry state from call to call, so each signal needs its own filter object, fed in
 * time order. normalise and fadeEdges rework a whole Pcm in place, and encodeMp3 reads one without
 * changing it.
 */
#include "synth.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

Pcm silence(int rate, int channels, double seconds) {
  Pcm p;
  p.rate = rate;
  p.channels = channels;
  // Rounding to whole frames before multiplying by the channel count keeps the interleaving
  // intact: 0.5 s of stereo at 22050 Hz gives 11025 frames, so 22050 floats.
  p.samples.assign(static_cast<std::size_t>(std::llround(seconds * rate)) * channels, 0.0f);
  return p;
}

double Noise::next() {
  // These shifts never turn a non-zero state into zero, but a zero state would stay zero, hence
  // the constructor's replacement of seed 0.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return (state_ / 4294967295.0) * 2.0 - 1.0;
}

LowPass::LowPass(double cutoff, int rate) : rate_(rate) { setCutoff(cutoff); }

void LowPass::setCutoff(double cutoff) { a_ = 1.0 - std::exp(-2.0 * M_PI * cutoff / rate_); }

double LowPass::operator()(double x) {
  y_ += a_ * (x - y_);
  return y_;
}

BandPass::BandPass(double centre, double q, int rate) : q_(q), rate_(rate) { setCentre(centre); }

// The clamp keeps f_ at or below 2 sin(pi/6) = 1; at 22050 Hz, centres above 3675 Hz act as 3675.
void BandPass::setCentre(double centre) { f_ = 2.0 * std::sin(M_PI * std::min(centre, rate_ / 6.0) / rate_); }

double BandPass::operator()(double x) {
  low_ += f_ * band_;
  double high = x - low_ - band_ / q_;
  band_ += f_ * high;
  return band_;
}

double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double envAD(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) * decay);
}

double envHeld(double t, double length, double attack, double release, double sustain) {
  if (t < 0) return 0;
  double a = t < attack ? t / attack : 1.0;
  // After the attack the level falls from 1 towards sustain: with sustain 0.5 it is about 0.68 a
  // sixth of a second later.
  double level = a * sustain + (1 - sustain) * a * std::exp(-(t - attack) * 6.0);
  if (t > length) level *= std::exp(-(t - length) / release * 5.0);
  return level;
}

double softSquare(double phase, double drive) {
  return std::tanh(drive * std::sin(2 * M_PI * phase)) / std::tanh(drive);
}

double triangle(double phase) {
  double f = phase - std::floor(phase);
  return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

void normalise(Pcm& pcm, double peak) {
  float m = 0;
  for (float s : pcm.samples) m = std::max(m, std::fabs(s));
  if (m <= 0) return;
  float k = static_cast<float>(peak / m);
  for (float& s : pcm.samples) s *= k;
}

void fadeEdges(Pcm& pcm, double ms) {
  // Capping each ramp at half the buffer stops the two fades from overlapping; n = 0 skips the
  // loop and its division.
  std::size_t n = std::min(pcm.frames() / 2, static_cast<std::size_t>(ms / 1000.0 * pcm.rate));
  std::size_t frames = pcm.frames();
  for (std::size_t i = 0; i < n; ++i) {
    float g = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * double(i) / double(n)));
    for (int c = 0; c < pcm.channels; ++c) {
      pcm.samples[i * pcm.channels + c] *= g;
      pcm.samples[(frames - 1 - i) * pcm.channels + c] *= g;
    }
  }
}

std::vector<unsigned char> encodeMp3(const Pcm& pcm, int kbps) {
  lame_t lame = lame_init();
  if (!lame) throw std::runtime_error("LAME does not start");
  lame_set_in_samplerate(lame, pcm.rate);
  lame_set_out_samplerate(lame, pcm.rate);
  lame_set_num_channels(lame, pcm.channels);
  lame_set_mode(lame, pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, 1);  // Info tag: decoders trim the encoder's delay and padding
  lame_set_write_id3tag_automatic(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("LAME rejects the settings");
  }
  std::vector<float> left(pcm.frames()), right(pcm.frames());
  for (std::size_t i = 0; i < pcm.frames(); ++i) {
    left[i] = pcm.samples[i * pcm.channels];
    right[i] = pcm.samples[i * pcm.channels + (pcm.channels - 1)];
  }
  // The first two terms are LAME's worst case for one encode call; the rest leaves room for the
  // flush, which appends after the first n bytes.
  std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * pcm.frames() + 7200 + 16384));
  int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(pcm.frames()),
                                        out.data(), static_cast<int>(out.size()));
  if (n < 0) {
    lame_close(lame);
    throw std::runtime_error("MP3 encoding failed");
  }
  int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  if (m < 0) {
    lame_close(lame);
    throw std::runtime_error("MP3 flush failed");
  }
  out.resize(static_cast<std::size_t>(n) + static_cast<std::size_t>(m));
  // The first frame was reserved for the Info tag; fill it in now that the length is known.
  unsigned char tag[2880];
  // Must come after the flush, which completes the stream, and before lame_close, which frees the
  // encoder.
  std::size_t t = lame_get_lametag_frame(lame, tag, sizeof tag);
  lame_close(lame);
  if (t == 0 || t > out.size()) throw std::runtime_error("no room for the MP3 Info tag");
  std::copy(tag, tag + t, out.begin());
  return out;
}

}  // namespace assetgen
