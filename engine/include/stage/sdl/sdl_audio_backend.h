/// The desktop's real sound: an AudioBackend on SDL_mixer.
///
/// MP3, OGG and WAV. One music stream (loop flag, volume); effects on a pool of mixer
/// channels sharing one volume. Decoded sounds are kept by full path, so an effect played
/// often is read from disk once. A file that is missing or cannot be decoded costs one log line
/// (once per file) and plays nothing. Game thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "stage/audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace stage {

/// SDL_mixer behind the engine's audio facade.
class SdlAudioBackend : public AudioBackend {
 public:
  /// Effects that can sound at the same time.
  static constexpr int kEffectChannels = 16;

  /// Opens the audio device (44.1 kHz stereo); nullptr with `error` filled when there is none.
  static std::unique_ptr<SdlAudioBackend> open(std::string* error = nullptr);
  /// Stops everything, frees the decoded sounds and closes the device.
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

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
  SdlAudioBackend() = default;
  _Mix_Music* music(const AudioFile& file);
  Mix_Chunk* chunk(const AudioFile& file);
  bool usable(const AudioFile& file, const char* kind);
  void reportOnce(const AudioFile& file, const std::string& why);

  std::map<std::string, _Mix_Music*> musics_;                                        // owned, by full path
  std::map<std::string, Mix_Chunk*> chunks_;                                         // owned, by full path
  std::set<std::string> failed_;                                                     // names already reported
  std::vector<unsigned> channelEffect_ = std::vector<unsigned>(kEffectChannels, 0);  // effect id per channel
  unsigned lastEffectId_ = 0;
};

}  // namespace stage
