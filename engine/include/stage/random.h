/// The one random source of the engine and the game.
///
/// By default every value comes from the C library's arc4random. Tests and the headless runner
/// install a seeded source so that a run can be replayed exactly. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace stage {

/// The next 32-bit random value from the installed source.
uint32_t random32();

/// Installs `source` in place of arc4random; an empty function puts arc4random back.
void setRandomSource(std::function<uint32_t()> source);

/// Installs a deterministic source seeded with `seed` (PCG32): the same seed gives the same values.
void setRandomSeed(uint32_t seed);

/// Puts arc4random back as the source.
void resetRandomSource();

}  // namespace stage
