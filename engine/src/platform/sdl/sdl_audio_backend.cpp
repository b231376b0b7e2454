/*
 * Plays music and sound effects through SDL_mixer. Play and preload calls share a lookup that
 * loads a file on first use and keeps the result by path until the backend is destroyed, so a
 * preload spares the later play its load. Files that cannot be found or loaded are logged once per
 * name and otherwise stay silent. Effects are known to callers by ids that grow with each play,
 * and a table from mixer channel to id leads from an id back to the channel to stop.
 */
#include "stage/sdl/sdl_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "stage/log.h"

namespace stage {

namespace {

// Rounds to the nearest step of the mixer's scale, which ends at 128: 0.5 gives 64. Nothing is
// clamped here; SDL_mixer caps larger values and takes a negative one as a query that changes
// nothing.
int mixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  // Decoders load on demand; a missing one only means that format will not play.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = std::string("Mix_OpenAudio: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Channel numbers index channelEffect_, so the mixer gets exactly the channels that the loops
  // here cover.
  Mix_AllocateChannels(kEffectChannels);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
  // Playback halts before the sounds are freed, and they are freed while the device is still open.
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& m : musics_) Mix_FreeMusic(m.second);
  for (auto& c : chunks_) Mix_FreeChunk(c.second);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::reportOnce(const AudioFile& file, const std::string& why) {
  // insert reports true only for a name not seen before, so a sound requested again and again logs
  // one line.
  if (failed_.insert(file.name).second) {
    logTagged(LogLevel::Warning, "", "cannot play sound %s: %s", file.name.c_str(), why.c_str());
  }
}

bool SdlAudioBackend::usable(const AudioFile& file, const char* kind) {
  if (!file.path.empty()) return true;
  reportOnce(file, std::string(kind) + " file not found");
  return false;
}

_Mix_Music* SdlAudioBackend::music(const AudioFile& file) {
  if (!usable(file, "music")) return nullptr;
  auto found = musics_.find(file.path);
  if (found != musics_.end()) return found->second;
  Mix_Music* m = Mix_LoadMUS(file.path.c_str());
  if (!m) {
    reportOnce(file, Mix_GetError());
    return nullptr;
  }
  // Only successful loads are kept: a failed file is tried again on the next request.
  musics_[file.path] = m;
  return m;
}

Mix_Chunk* SdlAudioBackend::chunk(const AudioFile& file) {
  if (!usable(file, "effect")) return nullptr;
  auto found = chunks_.find(file.path);
  if (found != chunks_.end()) return found->second;
  Mix_Chunk* c = Mix_LoadWAV(file.path.c_str());
  if (!c) {
    reportOnce(file, Mix_GetError());
    return nullptr;
  }
  chunks_[file.path] = c;
  return c;
}

void SdlAudioBackend::playMusic(const AudioFile& file, bool loop) {
  // Halting comes before the lookup, so a file that fails to load leaves silence, not the previous
  // track.
  Mix_HaltMusic();
  Mix_Music* m = music(file);
  // For music the argument counts plays: -1 repeats without end, 1 plays once.
  if (m && Mix_PlayMusic(m, loop ? -1 : 1) != 0) reportOnce(file, Mix_GetError());
}

void SdlAudioBackend::stopMusic() { Mix_HaltMusic(); }

void SdlAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void SdlAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void SdlAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }

// The mixer still reports paused music as playing, hence the second test.
bool SdlAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioBackend::preloadMusic(const AudioFile& file) { music(file); }

unsigned SdlAudioBackend::playEffect(const AudioFile& file) {
  Mix_Chunk* c = chunk(file);
  if (!c) return 0;
  const int channel = Mix_PlayChannel(-1, c, 0);
  // Every channel busy: this effect is dropped, as a phone drops one when its pool is full.
  if (channel < 0 || channel >= kEffectChannels) return 0;
  // The new id overwrites that of the effect that last used this channel, so the old id stops
  // matching.
  channelEffect_[channel] = ++lastEffectId_;
  return lastEffectId_;
}

void SdlAudioBackend::stopEffect(unsigned id) {
  for (int channel = 0; channel < kEffectChannels; ++channel) {
    // Stopped channels hold 0, which is also what playEffect returns for a dropped effect, so 0
    // must match nothing.
    if (id != 0 && channelEffect_[channel] == id) {
      // The channel may have finished and been reused by a later effect with a new id; only
      // a channel still holding this id is stopped.
      Mix_HaltChannel(channel);
      channelEffect_[channel] = 0;
    }
  }
}

void SdlAudioBackend::pauseAllEffects() { Mix_Pause(-1); }

void SdlAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void SdlAudioBackend::stopAllEffects() {
  Mix_HaltChannel(-1);
  std::fill(channelEffect_.begin(), channelEffect_.end(), 0u);
}

void SdlAudioBackend::setEffectsVolume(float volume) { Mix_Volume(-1, mixVolume(volume)); }

void SdlAudioBackend::preloadEffect(const AudioFile& file) { chunk(file); }

}  // namespace stage
