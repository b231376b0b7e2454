/*
 * Front end for music and sound effects that forwards playback calls to one replaceable backend.
 * File names are resolved to full paths on the way. The engine itself keeps only the two volumes,
 * so that they carry over when the backend is exchanged. A recording backend stands in whenever no
 * other is set, so the calls need no null check.
 */
#include <cmath>

#include "stage/audio.h"
#include "stage/file_utils.h"

namespace stage {
namespace {

float clampVolume(float volume) {
  // Both comparisons below are false for NaN, which would otherwise pass through unclamped.
  if (std::isnan(volume)) return 0.0f;
  return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
  static AudioEngine instance;
  return &instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

void AudioEngine::reset() {
  backend_ = std::make_unique<RecordingAudioBackend>();
  musicVolume_ = 1.0f;
  effectsVolume_ = 1.0f;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // A null argument selects the recording backend, keeping backend_ non-null.
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  // The new backend has not heard the volumes set earlier. A volume of 1 is not sent, so a backend
  // has to start at full volume by itself.
  if (musicVolume_ != 1.0f) backend_->setMusicVolume(musicVolume_);
  if (effectsVolume_ != 1.0f) backend_->setEffectsVolume(effectsVolume_);
}

AudioFile AudioEngine::resolve(const std::string& name) const {
  // The path is passed on unchecked beside the original name, so handling a file that was not
  // found is left to the backend.
  return AudioFile{name, FileUtils::getInstance()->fullPathForFilename(name)};
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  backend_->playMusic(resolve(file), loop);
}
void AudioEngine::stopBackgroundMusic() { backend_->stopMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }
void AudioEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(resolve(file)); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
  // The clamped value is what is stored and sent: 1.5 becomes 1, and -0.2 becomes 0.
  musicVolume_ = clampVolume(volume);
  backend_->setMusicVolume(musicVolume_);
}

unsigned AudioEngine::playEffect(const std::string& file) { return backend_->playEffect(resolve(file)); }
void AudioEngine::stopEffect(unsigned id) { backend_->stopEffect(id); }
void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(resolve(file)); }

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace stage
