// Every sound the game plays: short effects and the two looping tunes, by file name.
#pragma once

#include "synth.h"

#include <functional>
#include <map>
#include <string>

namespace assetgen {

/// A synthesised sound and the bit rate it is encoded at.
struct SoundRecipe {
  std::function<Pcm()> make;  ///< renders the sound
  int kbps = 64;              ///< MP3 bit rate
};

/// Every sound's recipe, by its path under the resource root ("sound/click.mp3").
std::map<std::string, SoundRecipe> allSounds();

/// The menu tune, one whole loop (44100 Hz stereo); its length is a whole number of bars.
Pcm openingTune();
/// The play tune, one whole loop (44100 Hz stereo).
Pcm playTune();

}  // namespace assetgen
