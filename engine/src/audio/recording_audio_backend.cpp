#include "stage/audio.h"

namespace stage {

Json::Value& RecordingAudioBackend::record(const char* op) {
  ++calls_;
  if (entries_.size() == kKeptEntries) {
    entries_.pop_front();
    ++dropped_;
  }
  Json::Value& entry = entries_.emplace_back(Json::objectValue);
  entry["op"] = op;
  return entry;
}

Json::Value& RecordingAudioBackend::record(const char* op, const AudioFile& file) {
  Json::Value& entry = record(op);
  entry["file"] = file.name;
  return entry;
}

Json::Value RecordingAudioBackend::takeEntries() {
  Json::Value taken(Json::arrayValue);
  for (Json::Value& entry : entries_) taken.append(std::move(entry));
  entries_.clear();
  return taken;
}

void RecordingAudioBackend::playMusic(const AudioFile& file, bool loop) {
  record("playBackgroundMusic", file)["loop"] = loop;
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
  musicPaused_ = musicLoaded_;
}

void RecordingAudioBackend::resumeMusic() {
  record("resumeBackgroundMusic");
  musicPaused_ = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
  record("setBackgroundMusicVolume")["volume"] = double(volume);
}

bool RecordingAudioBackend::isMusicPlaying() const { return musicLoaded_ && !musicPaused_; }

void RecordingAudioBackend::preloadMusic(const AudioFile& file) { record("preloadBackgroundMusic", file); }

unsigned RecordingAudioBackend::playEffect(const AudioFile& file) {
  record("playEffect", file);
  return ++lastEffectId_;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
  record("stopEffect")["id"] = id;
}

void RecordingAudioBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingAudioBackend::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingAudioBackend::stopAllEffects() { record("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
  record("setEffectsVolume")["volume"] = double(volume);
}

void RecordingAudioBackend::preloadEffect(const AudioFile& file) { record("preloadEffect", file); }

}  // namespace stage
