#include "stage/random.h"

#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace stage {
namespace {

std::function<uint32_t()>& source() {
  static std::function<uint32_t()> s;
  return s;
}

// PCG32 (O'Neill): small, fast and good enough for a game; the same seed replays a run.
class Pcg32 {
 public:
  explicit Pcg32(uint32_t seed) {
    next();
    state_ += seed;
    next();
  }
  uint32_t next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Masking keeps the left shift at 0 when rot is 0; shifting by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  }

 private:
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
  uint64_t state_ = 0;
};

#ifdef __EMSCRIPTEN__
// A page's libc has no arc4random: the browser's crypto.getRandomValues (behind getentropy)
// answers, a block at a time, since each call crosses into the page's script.
uint32_t arc4random() {
  static uint32_t block[64];
  static size_t left = 0;
  if (left == 0) {
    if (getentropy(block, sizeof block) != 0) return static_cast<uint32_t>(std::rand());
    left = sizeof block / sizeof block[0];
  }
  return block[--left];
}
#endif

}  // namespace

uint32_t random32() {
  if (source()) return source()();
  return arc4random();
}

void setRandomSource(std::function<uint32_t()> s) { source() = std::move(s); }

void setRandomSeed(uint32_t seed) {
  // The generator's state lives inside the stored closure, so seeding again restarts the sequence.
  source() = [pcg = Pcg32(seed)]() mutable { return pcg.next(); };
}

void resetRandomSource() { source() = nullptr; }

}  // namespace stage
