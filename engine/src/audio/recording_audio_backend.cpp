/*
 * A backend that plays nothing: it logs each call and tracks just enough state to answer whether
 * music is playing. The log is bounded, with the oldest entries giving way to new ones, while
 * calls_ goes on counting every call. Callers collect the log through takeEntries.
 */
#include "stage/audio.h"

#include <iterator>

namespace stage {

AudioCall& RecordingAudioBackend::record(const char* op) {
  ++calls_;
  // At the limit the oldest entry goes and dropped_ counts it, so the log never exceeds
  // kKeptEntries.
  if (entries_.size() == kKeptEntries) {
    entries_.pop_front();
    ++dropped_;
  }
  AudioCall& entry = entries_.emplace_back();
  entry.op = op;
  return entry;
}

AudioCall& RecordingAudioBackend::record(const char* op, const AudioFile& file) {
  AudioCall& entry = record(op);
  // Just the name as the caller wrote it is logged, not the resolved path.
  entry.file = file.name;
  return entry;
}

std::vector<AudioCall> RecordingAudioBackend::takeEntries() {
  std::vector<AudioCall> taken(std::make_move_iterator(entries_.begin()),
                               std::make_move_iterator(entries_.end()));
  // Empties the log only; calls_ and dropped_ keep their totals.
  entries_.clear();
  return taken;
}

void RecordingAudioBackend::playMusic(const AudioFile& file, bool loop) {
  record("playBackgroundMusic", file).loop = loop;
  musicLoaded_ = true;
  musicPaused_ = false;
}

void RecordingAudioBackend::stopMusic() {
  record("stopBackgroundMusic");
  musicLoaded_ = false;
  musicPaused_ = false;
}

void RecordingAudioBackend::pauseMusic() {
  record("pauseBackgroundMusic");
  // Pausing with no music loaded leaves the flag false.
  musicPaused_ = musicLoaded_;
}

void RecordingAudioBackend::resumeMusic() {
  record("resumeBackgroundMusic");
  musicPaused_ = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
  // Widening to double shows the float's rounding: 0.1f is logged as about 0.100000001.
  record("setBackgroundMusicVolume").volume = double(volume);
}

// Play gives true, pause false, resume true, stop false. Music never ends by itself here, even
// when not looped.
bool RecordingAudioBackend::isMusicPlaying() const { return musicLoaded_ && !musicPaused_; }

void RecordingAudioBackend::preloadMusic(const AudioFile& file) { record("preloadBackgroundMusic", file); }

unsigned RecordingAudioBackend::playEffect(const AudioFile& file) {
  record("playEffect", file);
  // Each effect gets a new id, one above the last, whether or not its file was found.
  return ++lastEffectId_;
}

void RecordingAudioBackend::stopEffect(unsigned id) { record("stopEffect").id = id; }

void RecordingAudioBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingAudioBackend::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingAudioBackend::stopAllEffects() { record("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
  record("setEffectsVolume").volume = double(volume);
}

void RecordingAudioBackend::preloadEffect(const AudioFile& file) { record("preloadEffect", file); }

}  // namespace stage
