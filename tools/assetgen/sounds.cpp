/*
 * Synthesises the effects and the two tunes from formulas and note tables, and lists them by
 * resource path with their bit rates. An effect is a function of time that effect() samples and
 * finishEffect() levels and fades. A tune is a table of chords and melody notes that compose()
 * turns into instrument voices and mixes into a Loop. Noise sources, filters and running phases
 * carry state from one sample to the next, so voices must be sampled in time order, starting at
 * zero.
 */
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace assetgen {
namespace {

constexpr double kTau = 2 * M_PI;
// Build a filter with the rate of the sound it runs in: this one for the effects, kTuneRate for
// the instruments.
constexpr int kEffectRate = 22050;
constexpr int kTuneRate = 44100;

// Renders a mono effect of `seconds` from a per-sample function of time.
template <typename Fn>
Pcm effect(double seconds, Fn fn) {
  Pcm p = silence(kEffectRate, 1, seconds);
  // Calls fn exactly once per sample, in order; the captured noise and filters depend on that.
  for (std::size_t i = 0; i < p.frames(); ++i) p.samples[i] = static_cast<float>(fn(double(i) / kEffectRate));
  return p;
}

// Each effect passes its own peak, from 0.5 for the coin to 0.9 for the bounce, which balances
// them against each other.
Pcm finishEffect(Pcm p, double peak) {
  normalise(p, peak);
  fadeEdges(p, 2.0);
  return p;
}

Pcm click() {
  Noise n(11);
  return finishEffect(effect(0.07,
                             [&](double t) {
                               double tone = std::sin(kTau * 1750 * t) + 0.35 * std::sin(kTau * 3500 * t);
                               return tone * envAD(t, 0.001, 75) + 0.5 * n.next() * envAD(t, 0.0005, 600);
                             }),
                      0.6);
}

Pcm bounce() {
  Noise n(23);
  LowPass lp(900, kEffectRate);
  double phase = 0;
  return finishEffect(effect(0.28,
                             [&](double t) {
                               double f = 55 + 110 * std::exp(-t * 28);
                               // The pitch falls from 165 Hz towards 55 Hz, so the phase is summed
                               // step by step. Using f * t instead would bend the heard pitch
                               // below f while it falls.
                               phase += f / kEffectRate;
                               double body = std::sin(kTau * phase) * envAD(t, 0.002, 16);
                               double slap = lp(n.next()) * envAD(t, 0.001, 70) * 2.5;
                               return body + slap;
                             }),
                      0.9);
}

Pcm rim() {
  Noise n(37);
  // Each row is a partial: frequency in Hz, gain and decay figure. The frequencies are not whole
  // multiples of the first (1187 / 523 is about 2.27), which makes the ring metallic.
  const double partial[5][3] = {
      {523, 1.0, 7}, {1187, 0.7, 9}, {1736, 0.45, 12}, {2462, 0.3, 15}, {3310, 0.2, 20}};
  return finishEffect(effect(0.75,
                             [&](double t) {
                               double v = 0;
                               for (const auto& p : partial)
                                 v += p[1] * std::sin(kTau * p[0] * t) * envAD(t, 0.001, p[2]);
                               return v + 0.6 * n.next() * envAD(t, 0.0005, 200);
                             }),
                      0.55);
}

Pcm net() {
  Noise n(41);
  BandPass bp(4000, 1.4, kEffectRate);
  LowPass hiss(7000, kEffectRate);
  return finishEffect(effect(0.45,
                             [&](double t) {
                               // The centre slides from 5700 Hz at the start to about 2040 Hz at
                               // 0.45 s, which gives the swish its falling sound.
                               bp.setCentre(4800 * std::exp(-t * 3.2) + 900);
                               double env = envAD(t, 0.03, 7.5);
                               double s = bp(n.next());
                               return (s + 0.25 * hiss(n.next())) * env;
                             }),
                      0.6);
}

Pcm critical() {
  Noise n(53);
  const double notes[4] = {84, 88, 91, 96};  // C E G C, rising
  return finishEffect(
      effect(0.9,
             [&](double t) {
               double v = 0;
               for (int k = 0; k < 4; ++k) {
                 // Note k has its own clock, starting 65 ms after the one before, so its phase and
                 // envelope begin at zero. The last note enters at 0.195 s; until then its u is
                 // negative and it is skipped.
                 double u = t - k * 0.065;
                 if (u < 0) continue;
                 double f = noteHz(notes[k]);
                 v += (std::sin(kTau * f * u) + 0.4 * std::sin(kTau * f * 2.76 * u) * std::exp(-u * 9)) *
                      envAD(u, 0.002, 5.5);
               }
               // The bracketed sine stays between 0 and 1, so the noise flutters 31 times a second
               // without changing sign.
               double sparkle =
                   n.next() * envAD(t - 0.2, 0.02, 6) * 0.15 * (0.5 + 0.5 * std::sin(kTau * 31 * t));
               return v + sparkle;
             }),
      0.55);
}

Pcm finish() {
  // A friendly horn: a short chord, then a held one a fourth higher.
  const double chordA[3] = {55, 59, 62};      // G major
  const double chordB[4] = {60, 64, 67, 72};  // C major
  LowPass lp(2200, kEffectRate);
  return finishEffect(effect(1.7,
                             [&](double t) {
                               double v = 0;
                               double a = envHeld(t, 0.18, 0.01, 0.08, 0.9);
                               for (double m : chordA) v += softSquare(noteHz(m) * t, 2.2) * a;
                               // The second chord counts time from its own start at 0.26 s, so its
                               // oscillators begin at phase zero.
                               double u = t - 0.26;
                               if (u > 0) {
                                 double b = envHeld(u, 1.0, 0.02, 0.35, 0.85);
                                 double vib = 1 + 0.004 * std::sin(kTau * 5.5 * u) * std::min(1.0, u * 2);
                                 for (double m : chordB) v += softSquare(noteHz(m) * vib * u, 2.2) * b;
                               }
                               // One filter runs over the sum of both chords, so its state carries
                               // across the change from one to the other.
                               return lp(v);
                             }),
                      0.7);
}

Pcm statistics() {
  // A coin "ding": two quick notes, the second ringing.
  return finishEffect(
      effect(0.35,
             [&](double t) {
               // The notes never overlap: the first is cut at 0.06 s, just where the second
               // starts, five semitones higher.
               double first =
                   t < 0.06 ? softSquare(noteHz(83) * t, 1.6) * envHeld(t, 0.05, 0.002, 0.01, 1.0) : 0;
               double u = t - 0.06;
               double second = u > 0 ? softSquare(noteHz(88) * u, 1.6) * envAD(u, 0.002, 9) : 0;
               return 0.8 * first + second;
             }),
      0.5);
}

// A loop of whole bars into which notes are mixed with wrap-around, so that a note ringing past
// the end continues at the start: the loop has no seam in its music.
class Loop {
 public:
  // The length is rounded once, for the whole loop, so rounding does not build up from bar to bar.
  // At 112 bpm a beat is 23625 frames, and 12 bars make 1134000.
  Loop(double bpm, int bars)
      : spb_(kTuneRate * 60.0 / bpm), frames_(static_cast<std::size_t>(std::llround(spb_ * 4 * bars))) {
    left_.assign(frames_, 0.0);
    right_.assign(frames_, 0.0);
  }

  template <typename Voice>
  void add(double beat, double seconds, double pan, double gain, Voice voice) {
    auto start = static_cast<std::size_t>(std::llround(beat * spb_));
    auto count = static_cast<std::size_t>(seconds * kTuneRate);
    // Equal-power panning: -1 is left only, 1 is right only, and 0 gives each side about 0.71 of
    // the gain, so a note keeps its power wherever it is placed.
    double gl = std::cos((pan + 1) * M_PI / 4) * gain, gr = std::sin((pan + 1) * M_PI / 4) * gain;
    for (std::size_t i = 0; i < count; ++i) {
      double v = voice(double(i) / kTuneRate);
      // In a loop of 1134000 frames at 112 bpm, a one-second note on beat 47 starts at frame
      // 1110375, and its last 20475 samples are added at the beginning.
      std::size_t k = (start + i) % frames_;
      left_[k] += v * gl;
      right_[k] += v * gr;
    }
  }

  double secondsPerBeat() const { return spb_ / kTuneRate; }

  Pcm finish() const {
    Pcm p = silence(kTuneRate, 2, double(frames_) / kTuneRate);
    // The trip through seconds could round the length by a frame; the resize fixes it at exactly
    // one left and one right sample per loop frame.
    p.samples.resize(frames_ * 2);
    for (std::size_t i = 0; i < frames_; ++i) {
      // Many notes can add up to more than 1 here; tanh bends such sums smoothly into range
      // instead of clipping them.
      p.samples[2 * i] = static_cast<float>(std::tanh(left_[i] * 1.2));
      p.samples[2 * i + 1] = static_cast<float>(std::tanh(right_[i] * 1.2));
    }
    normalise(p, 0.82);
    // Players that do not trim the encoder's padding see a short silence at the seam; the
    // fade keeps that edge from clicking.
    fadeEdges(p, 6.0);
    return p;
  }

 private:
  // Frames per beat, possibly fractional. It must stay declared before frames_, whose initialiser
  // reads it.
  double spb_;
  std::size_t frames_;
  std::vector<double> left_, right_;
};

// beat counts from the start of the note's own bar and length is in beats; compose() adds the
// bar's offset and converts the length to seconds.
struct Note {
  double beat, length, midi;
};

// Instruments.
auto lead(double midi, double length) {
  double f = noteHz(midi);
  // Like the other instruments, this returns a function of the seconds since the note began, for
  // Loop::add() to sample. It captures by value because it outlives this call.
  return [f, length](double t) {
    double vib = 1 + 0.005 * std::sin(kTau * 5.2 * t) * std::min(1.0, std::max(0.0, (t - 0.12) * 5));
    double ph = f * vib * t;
    double v = 0.7 * softSquare(ph, 1.3) + 0.3 * std::sin(kTau * 2 * ph);
    return v * envHeld(t, length, 0.012, 0.12, 0.55);
  };
}

auto bell(double midi) {
  double f = noteHz(midi);
  return [f](double t) {
    return (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * f * 3.0 * t) * std::exp(-t * 12)) *
           envAD(t, 0.002, 7);
  };
}

auto pad(double midi, double length) {
  double f = noteHz(midi);
  return [f, length](double t) {
    // The second triangle is 0.4 per cent sharp, so at 220 Hz the pair drifts in and out of step
    // about 0.9 times a second, which thickens the pad.
    double v = triangle(f * t) + triangle(f * 1.004 * t + 0.3) + 0.5 * std::sin(kTau * 2 * f * t);
    return v * envHeld(t, length, 0.25, 0.4, 1.0) * 0.3;
  };
}

auto bass(double midi, double length) {
  double f = noteHz(midi);
  return [f, length](double t) {
    double v = std::sin(kTau * f * t) + 0.35 * triangle(2 * f * t) + 0.15 * softSquare(f * t, 3);
    return v * envHeld(t, length, 0.004, 0.05, 0.8);
  };
}

auto kick() {
  return [](double t) {
    // The phase in cycles of a pitch falling from 150 Hz to 50 Hz, integrated in closed form, so
    // unlike bounce() it needs no running sum.
    double ph = 50 * t + (150 - 50) / 30.0 * (1 - std::exp(-t * 30));
    return std::sin(kTau * ph) * envAD(t, 0.001, 11);
  };
}

auto snare(std::uint32_t seed) {
  // Held by pointer because a lambda's captured values are const when it is called, while the
  // noise and the filter must advance. Copies of the voice share that state, so each hit needs a
  // newly made voice.
  auto n = std::make_shared<Noise>(seed);
  auto bp = std::make_shared<BandPass>(1900, 0.9, kTuneRate);
  return [n, bp](double t) {
    return (*bp)(n->next()) * envAD(t, 0.001, 20) * 1.4 +
           std::sin(kTau * 190 * t) * envAD(t, 0.001, 30) * 0.5;
  };
}

auto hat(std::uint32_t seed, double decay) {
  auto n = std::make_shared<Noise>(seed);
  auto lp = std::make_shared<LowPass>(7000, kTuneRate);
  return [n, lp, decay](double t) {
    double x = n->next();
    // Taking the low-passed noise away from the noise leaves the part above roughly 7000 Hz.
    return (x - (*lp)(x)) * envAD(t, 0.0005, decay);
  };
}

struct Chord {
  double root;      // bass note
  double tones[3];  // pad and arpeggio notes
};

// bars sets the loop's length and must not be empty. melody holds one list of notes per bar.
// driving chooses the busier backing, with bass on every eighth, a kick on every beat and twice as
// many hats.
Pcm compose(double bpm, const std::vector<Chord>& bars, const std::vector<std::vector<Note>>& melody,
            bool driving) {
  Loop loop(bpm, static_cast<int>(bars.size()));
  const double spb = loop.secondsPerBeat();
  // Raised before each snare and hat, so no two hits in a tune get the same seed, yet the seeds
  // are the same on every run.
  std::uint32_t seed = 1000;
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    const Chord& c = bars[bar];
    double b0 = 4.0 * bar;
    // The held part ends 0.1 s before the bar does, but the voice is rendered 0.5 s beyond it, so
    // its tail overlaps the next chord.
    for (double m : c.tones) loop.add(b0, 4 * spb + 0.5, 0.0, 0.09, pad(m, 4 * spb - 0.1));
    // bass
    if (driving) {
      for (int e = 0; e < 8; ++e) {
        // The root falls on the beat and its octave between beats.
        double m = c.root + ((e % 2) ? 12 : 0);
        loop.add(b0 + e * 0.5, 0.5 * spb + 0.08, 0.0, 0.3, bass(m, 0.5 * spb * 0.8));
      }
    } else {
      // Each row is the start beat, the length in beats and the semitones above the root; the last
      // row plays a fifth above it.
      const double pattern[5][3] = {{0, 1, 0}, {1.5, 0.5, 0}, {2, 1, 0}, {3, 0.5, 12}, {3.5, 0.5, 7}};
      for (const auto& p : pattern)
        loop.add(b0 + p[0], p[1] * spb + 0.08, 0.0, 0.32, bass(c.root + p[2], p[1] * spb * 0.85));
    }
    // arpeggio
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    // Plays the chord an octave up, alternating left and right. Over C (60, 64, 67) the notes are
    // 72, 76, 79, 76, 72, 79, 76, 79.
    for (int e = 0; e < 8; ++e)
      loop.add(b0 + e * 0.5, 0.7, (e % 2) ? 0.45 : -0.45, driving ? 0.07 : 0.09, bell(c.tones[arp[e]] + 12));
    // drums
    for (int beat = 0; beat < 4; ++beat) {
      bool kickHere = driving || beat % 2 == 0;
      if (kickHere) loop.add(b0 + beat, 0.35, 0.0, 0.55, kick());
      // In the calmer backing, every second bar gets an extra kick half a beat after its third
      // beat.
      if (!driving && beat == 2 && bar % 2 == 1) loop.add(b0 + 2.5, 0.35, 0.0, 0.4, kick());
      if (beat % 2 == 1) loop.add(b0 + beat, 0.25, 0.05, 0.28, snare(++seed));
      int hats = driving ? 4 : 2;
      for (int h = 0; h < hats; ++h) {
        double off = double(h) / hats;
        // The hat halfway through the beat is louder and has a lower decay figure. Both 1/2 and
        // 2/4 are exactly 0.5 in binary, so the comparison holds.
        double g = (off == 0.5) ? 0.16 : 0.09;
        loop.add(b0 + beat + off, 0.08, 0.3, g, hat(++seed, off == 0.5 ? 35 : 60));
      }
    }
  }
  // The melody, with a soft echo three eighths later on the other side; the echo wraps round
  // the loop like every other note.
  for (std::size_t bar = 0; bar < melody.size(); ++bar)
    for (const Note& n : melody[bar]) {
      // A note at beat 2.5 of bar index 3 lands on beat 14.5 of the loop. The extra 0.3 s leaves
      // room for the release, and holding for 0.92 of the length separates repeated notes.
      const double beat = 4.0 * bar + n.beat, seconds = n.length * spb + 0.3;
      loop.add(beat, seconds, -0.15, 0.27, lead(n.midi, n.length * spb * 0.92));
      loop.add(beat + 0.75, seconds, 0.5, 0.08, lead(n.midi, n.length * spb * 0.92));
    }
  return loop.finish();
}

}  // namespace

Pcm openingTune() {
  const Chord C{36, {60, 64, 67}}, Am{33, {57, 60, 64}}, F{41, {57, 60, 65}}, G{43, {55, 59, 62}};
  // One chord per bar, matching the 12 melody entries below; the lengths in each melody bar add up
  // to 4 beats.
  const std::vector<Chord> bars = {C, Am, F, G, C, Am, F, C, F, G, C, G};
  const std::vector<Note> b1 = {{0, 1, 76}, {1, 1, 79}, {2, 0.5, 81}, {2.5, 1.5, 79}};
  const std::vector<Note> b2 = {{0, 1, 76}, {1, 0.5, 72}, {1.5, 0.5, 74}, {2, 2, 76}};
  const std::vector<Note> b3 = {{0, 1, 77}, {1, 1, 81}, {2, 0.5, 84}, {2.5, 1, 81}, {3.5, 0.5, 79}};
  const std::vector<std::vector<Note>> melody = {
      b1,
      b2,
      b3,
      {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 1, 74}},
      b1,
      b2,
      b3,
      {{0, 1, 74}, {1, 1, 76}, {2, 2, 72}},
      {{0, 0.5, 81}, {0.5, 0.5, 84}, {1, 1, 81}, {2, 1, 77}, {3, 1, 81}},
      {{0, 0.5, 83}, {0.5, 0.5, 86}, {1, 1, 83}, {2, 1, 79}, {3, 1, 74}},
      {{0, 1, 84}, {1, 1, 79}, {2, 1, 76}, {3, 1, 79}},
      {{0, 2, 74}, {2, 1, 79}, {3, 0.5, 77}, {3.5, 0.5, 74}},
  };
  return compose(112, bars, melody, false);  // 12 bars at 112 bpm: 25.7 s
}

Pcm playTune() {
  const Chord Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, C{48, {55, 60, 64}}, G{43, {55, 59, 62}};
  std::vector<Chord> bars;
  // Four rounds of the same four chords give the 16 bars that the melody's 16 entries need.
  for (int i = 0; i < 4; ++i) bars.insert(bars.end(), {Am, F, C, G});
  const std::vector<Note> b1 = {{0, 0.5, 76}, {0.5, 0.5, 74}, {1, 0.5, 72},  {1.5, 0.5, 74},
                                {2, 1, 76},   {3, 0.5, 81},   {3.5, 0.5, 79}};
  const std::vector<Note> b2 = {{0, 1, 77}, {1, 0.5, 76}, {1.5, 0.5, 74}, {2, 1.5, 72}, {3.5, 0.5, 74}};
  const std::vector<Note> b3 = {{0, 0.5, 76},   {0.5, 0.5, 79}, {1, 0.5, 84},
                                {1.5, 0.5, 83}, {2, 1, 79},     {3, 1, 76}};
  const std::vector<std::vector<Note>> melody = {
      b1,
      b2,
      b3,
      {{0, 1.5, 74}, {1.5, 0.5, 76}, {2, 0.5, 79}, {2.5, 0.5, 76}, {3, 1, 74}},
      b1,
      b2,
      b3,
      {{0, 1, 74}, {1, 1, 71}, {2, 2, 69}},
      {{0, 1, 81}, {1, 0.5, 84}, {1.5, 0.5, 81}, {2, 1, 79}, {3, 1, 76}},
      {{0, 0.5, 77}, {0.5, 0.5, 81}, {1, 1, 84}, {2, 1, 81}, {3, 1, 77}},
      {{0, 0.5, 79}, {0.5, 0.5, 84}, {1, 1, 88}, {2, 0.5, 86}, {2.5, 0.5, 84}, {3, 1, 79}},
      {{0, 2, 83}, {2, 1, 86}, {3, 1, 83}},
      b1,
      b2,
      b3,
      {{0, 1, 79}, {1, 1, 76}, {2, 1, 74}, {3, 1, 71}},
  };
  return compose(140, bars, melody, true);  // 16 bars at 140 bpm: 27.4 s
}

// Stores the functions without calling them, so a sound is rendered only when its make is invoked.
// The mono effects use 64 kbps and the stereo tunes 128.
std::map<std::string, SoundRecipe> allSounds() {
  return {
      {"sound/click.mp3", {click, 64}},           {"sound/ball_bounce.mp3", {bounce, 64}},
      {"sound/ball_rim.mp3", {rim, 64}},          {"sound/ball_net.mp3", {net, 64}},
      {"sound/critical.mp3", {critical, 64}},     {"sound/finish.mp3", {finish, 64}},
      {"sound/statistics.mp3", {statistics, 64}}, {"sound/opening.mp3", {openingTune, 128}},
      {"sound/mode_sound.mp3", {playTune, 128}},
  };
}

}  // namespace assetgen
