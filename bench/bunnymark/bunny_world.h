/// The bunnymark world shared by the three contenders: the same atlas, the same seeded bunnies,
/// the same motion, the same frame size, the same timing, so the figures differ only in how
/// each one gets the sprites to the GPU.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bunnymark {

constexpr int kFrameWidth = 960;   ///< Frame width in pixels (the desktop default).
constexpr int kFrameHeight = 640;  ///< Frame height in pixels.
constexpr int kBunnyWidth = 26;    ///< One bunny cell in the atlas, pixels.
constexpr int kBunnyHeight = 37;   ///< One bunny cell in the atlas, pixels.
constexpr int kBunnyKinds = 4;     ///< Cells across the atlas, one colour each.
constexpr int kAtlasWidth = 128;   ///< Atlas width (cells side by side, power of two).
constexpr int kAtlasHeight = 64;   ///< Atlas height.
constexpr int kWarmupFrames = 30;  ///< Frames drawn before the clock starts.

/// An RGBA8 atlas of kBunnyKinds bunnies, premultiplied alpha (transparent around them).
inline std::vector<uint8_t> makeAtlas() {
  std::vector<uint8_t> px(kAtlasWidth * kAtlasHeight * 4, 0);
  const uint8_t tints[kBunnyKinds][3] = {{250, 250, 250}, {255, 200, 120}, {150, 220, 255}, {200, 255, 160}};
  for (int k = 0; k < kBunnyKinds; ++k) {
    for (int y = 0; y < kBunnyHeight; ++y) {
      for (int x = 0; x < kBunnyWidth; ++x) {
        // Body: an ellipse in the lower part; ears: two thin ellipses above it.
        const float bx = (x - 13.0f) / 12.0f, by = (y - 25.0f) / 11.5f;
        const float e1x = (x - 8.0f) / 3.0f, e2x = (x - 18.0f) / 3.0f, ey = (y - 8.0f) / 8.0f;
        const bool body = bx * bx + by * by <= 1.0f;
        const bool ear = (e1x * e1x + ey * ey <= 1.0f) || (e2x * e2x + ey * ey <= 1.0f);
        const bool eye = (y == 22) && (x == 9 || x == 17);
        if (!body && !ear) continue;
        uint8_t* p = &px[(y * kAtlasWidth + k * 32 + x) * 4];
        const uint8_t pink[3] = {255, 150, 180};
        const uint8_t* c = ear && !body ? pink : tints[k];
        p[0] = eye ? 20 : c[0];
        p[1] = eye ? 20 : c[1];
        p[2] = eye ? 20 : c[2];
        p[3] = 255;
      }
    }
  }
  return px;
}

/// One bunny: position of its top-left corner in frame pixels (y down), velocity per frame.
struct Bunny {
  float x = 0, y = 0, vx = 0, vy = 0;
  int kind = 0;
};

/// N bunnies bouncing under gravity, seeded so that every contender moves the same ones.
class World {
 public:
  /// Places `count` bunnies with a fixed seed.
  explicit World(int count) : bunnies_(count) {
    uint32_t s = 0x9e3779b9u;
    auto next = [&s] {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      return (s & 0xffffff) / float(0x1000000);
    };
    for (int i = 0; i < count; ++i) {
      Bunny& b = bunnies_[i];
      b.x = next() * (kFrameWidth - kBunnyWidth);
      b.y = next() * (kFrameHeight / 2.0f);
      b.vx = next() * 10.0f - 5.0f;
      b.vy = next() * 10.0f - 5.0f;
      b.kind = i % kBunnyKinds;
    }
  }
  /// One frame of motion: gravity, walls, a floor that throws them up again.
  void step() {
    for (Bunny& b : bunnies_) {
      b.x += b.vx;
      b.y += b.vy;
      b.vy += 0.75f;
      if (b.x < 0) {
        b.x = 0;
        b.vx = -b.vx;
      }
      if (b.x > kFrameWidth - kBunnyWidth) {
        b.x = float(kFrameWidth - kBunnyWidth);
        b.vx = -b.vx;
      }
      if (b.y > kFrameHeight - kBunnyHeight) {
        b.y = float(kFrameHeight - kBunnyHeight);
        b.vy *= -0.85f;
      }
      if (b.y < 0) {
        b.y = 0;
        b.vy = 0;
      }
    }
  }
  /// The bunnies in drawing order.
  const std::vector<Bunny>& bunnies() const { return bunnies_; }

 private:
  std::vector<Bunny> bunnies_;
};

/// The common command line: `--count N --frames F`.
struct Options {
  int count = 1000;  ///< Bunnies.
  int frames = 200;  ///< Timed frames after warm-up.
};

/// Parses `--count N` and `--frames F`; exits with a usage line on anything else.
inline Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--count" && i + 1 < argc)
      o.count = std::atoi(argv[++i]);
    else if (a == "--frames" && i + 1 < argc)
      o.frames = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: %s [--count N] [--frames F]\n", argv[0]);
      std::exit(2);
    }
  }
  if (o.count < 1 || o.frames < 1) {
    std::fprintf(stderr, "%s: --count and --frames must be positive\n", argv[0]);
    std::exit(2);
  }
  return o;
}

/// The GL draw calls counted so far by the preloaded counter (gl_draw_counter.c), or -1
/// when it is not preloaded.
inline long countedDrawCalls() {
  using Counter = unsigned long (*)();
  static const Counter counter = reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "bunnymark_draw_calls"));
  return counter ? static_cast<long>(counter()) : -1;
}

/// Runs warm-up and timed frames of `frame()` (which must wait for the GPU to finish) and
/// prints one result line. Draw calls of one more frame come from the preloaded counter when
/// it is there, else from `ownCount()` (< 0: the contender cannot tell).
template <class Frame, class DrawCalls>
int runAndReport(const char* contender, const Options& o, Frame frame, DrawCalls ownCount) {
  for (int i = 0; i < kWarmupFrames; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < o.frames; ++i) frame();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long before = countedDrawCalls();
  frame();
  const long after = countedDrawCalls();
  const int calls = before >= 0 ? static_cast<int>(after - before) : ownCount();
  char callsText[32];
  if (calls >= 0)
    std::snprintf(callsText, sizeof callsText, "%d", calls);
  else
    std::snprintf(callsText, sizeof callsText, "n/a");
  std::printf("%-20s sprites=%-6d frames=%-4d ms_per_frame=%-8.3f fps=%-7.1f draw_calls=%s\n", contender,
              o.count, o.frames, ms / o.frames, 1000.0 * o.frames / ms, callsText);
  return 0;
}

}  // namespace bunnymark
