/// Sound in a browser: an AudioBackend on Web Audio.
///
/// Every sound file is decoded once (by the browser's own decoders: MP3, OGG, WAV) into an
/// AudioBuffer kept by full path. Music is one looping or single buffer source behind the music
/// gain; effects are buffer sources behind the effects gain. Pausing remembers where each sound
/// was and resuming starts it again there. Browsers start an AudioContext only once the user
/// touched, clicked or pressed a key: until then sounds are scheduled on a suspended context and
/// are heard from the first gesture on (the backend resumes the context on it). Decoding is
/// asynchronous: music asked for before its file is decoded starts when it is. A missing or
/// undecodable file costs one log line and plays nothing. Game thread only.
#pragma once

#include <set>
#include <string>

#include "stage/audio.h"

namespace stage {

/// Web Audio behind the engine's audio facade.
class WebAudioBackend : public AudioBackend {
 public:
  /// Makes the page's audio context (suspended until the first user gesture).
  WebAudioBackend();
  /// Stops every sound and closes the context.
  ~WebAudioBackend() override;
  WebAudioBackend(const WebAudioBackend&) = delete;
  WebAudioBackend& operator=(const WebAudioBackend&) = delete;

  // The AudioBackend operations, as that interface documents them.
  void playMusic(const AudioFile& file, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  bool isMusicPlaying() const override;
  void preloadMusic(const AudioFile& file) override;
  unsigned playEffect(const AudioFile& file) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void preloadEffect(const AudioFile& file) override;

 private:
  // Hands `file`'s bytes to the browser's decoder once; false (logged once) when unreadable.
  bool load(const AudioFile& file);

  std::set<std::string> handed_;  // full paths whose bytes the browser has
  std::set<std::string> failed_;  // names already reported
  unsigned lastEffectId_ = 0;
};

}  // namespace stage
