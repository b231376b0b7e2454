/// Background music and sound effects: a facade over a replaceable backend.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stage {

/// A sound file as the game named it and where FileUtils found it.
struct AudioFile {
  std::string name;  ///< The name the game gave ("sound/click.mp3").
  std::string path;  ///< Its full path, or "" when no search path holds it.
};

/// What a sound system must do for the facade. Volumes arrive already clamped to 0..1. A backend
/// that plays real sound logs a file it cannot open (empty `path`, bad data) and goes on.
/// Game thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Starts `file` as the background music, replacing any; repeats forever when `loop`.
  virtual void playMusic(const AudioFile& file, bool loop) = 0;
  /// Stops the background music.
  virtual void stopMusic() = 0;
  /// Pauses the background music where it is.
  virtual void pauseMusic() = 0;
  /// Resumes paused background music.
  virtual void resumeMusic() = 0;
  /// Sets the music volume.
  virtual void setMusicVolume(float volume) = 0;
  /// True while music is audibly playing (not paused, not stopped, not finished).
  virtual bool isMusicPlaying() const = 0;
  /// Loads `file` so that a later `playMusic` starts without delay.
  virtual void preloadMusic(const AudioFile& file) = 0;

  /// Plays `file` once as an effect; returns an id (> 0) for it, or 0 when nothing plays.
  virtual unsigned playEffect(const AudioFile& file) = 0;
  /// Stops the effect `id` if it still plays.
  virtual void stopEffect(unsigned id) = 0;
  /// Pauses every playing effect.
  virtual void pauseAllEffects() = 0;
  /// Resumes every paused effect.
  virtual void resumeAllEffects() = 0;
  /// Stops every effect.
  virtual void stopAllEffects() = 0;
  /// Sets the volume of every effect, playing or to come.
  virtual void setEffectsVolume(float volume) = 0;
  /// Loads `file` so that a later `playEffect` starts without delay.
  virtual void preloadEffect(const AudioFile& file) = 0;
};

/// One call that reached the recording backend; the parts a call does not have stay empty.
struct AudioCall {
  std::string op;                   ///< The facade method name ("playEffect", "setEffectsVolume").
  std::optional<std::string> file;  ///< The file name as the game gave it.
  std::optional<bool> loop;         ///< The music's loop flag.
  std::optional<double> volume;     ///< A volume, 0..1.
  std::optional<unsigned> id;       ///< The effect a stop names.
};

/// A backend that plays nothing and keeps every call, for tests and the headless runner (whose
/// dump shows each as `{"op":"playEffect","file":"sound/click.mp3"}`). It also keeps the music
/// state so that `isMusicPlaying` answers like a real backend. Memory stays bounded however long
/// it runs: only the newest `kKeptEntries` entries are kept; older ones are counted and forgotten.
class RecordingAudioBackend : public AudioBackend {
 public:
  /// How many entries are kept at most (the newest ones).
  static constexpr std::size_t kKeptEntries = 256;

  /// The calls kept since the last take, oldest first, and forgets them.
  std::vector<AudioCall> takeEntries();
  /// Every call recorded since the backend was made, kept or not.
  std::size_t callCount() const { return calls_; }
  /// Calls whose entries were forgotten because newer ones took their place.
  std::size_t droppedCount() const { return dropped_; }

  /// The AudioBackend operations, as that interface documents them; each one records an entry.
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
  AudioCall& record(const char* op);
  AudioCall& record(const char* op, const AudioFile& file);

  std::deque<AudioCall> entries_;
  std::size_t calls_ = 0;
  std::size_t dropped_ = 0;
  bool musicLoaded_ = false;
  bool musicPaused_ = false;
  unsigned lastEffectId_ = 0;
};

/// The audio engine the game calls. It clamps volumes to 0..1 (NaN counts as 0), remembers them,
/// resolves file names through FileUtils and hands both name and path to the backend.
/// Starts with a `RecordingAudioBackend`; a platform installs its real one. Game thread only.
class AudioEngine {
 public:
  /// The singleton.
  static AudioEngine* getInstance();

  /// Replaces the backend (nullptr installs a fresh recording backend). A backend starts at
  /// volume 1: volumes the game already changed are passed on to the new one at once. Entries a
  /// replaced recording backend still held are lost with it.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  /// The backend in use (never null).
  AudioBackend* getBackend() const { return backend_.get(); }

  /// Starts `file` as the background music; repeats forever when `loop`.
  void playBackgroundMusic(const std::string& file, bool loop = false);
  /// Stops the background music.
  void stopBackgroundMusic();
  /// Pauses the background music.
  void pauseBackgroundMusic();
  /// Resumes paused background music.
  void resumeBackgroundMusic();
  /// True while background music plays.
  bool isBackgroundMusicPlaying() const;
  /// Sets the music volume, clamped to 0..1.
  void setBackgroundMusicVolume(float volume);
  /// The music volume (default 1).
  float getBackgroundMusicVolume() const { return musicVolume_; }
  /// Loads `file` ahead of `playBackgroundMusic`.
  void preloadBackgroundMusic(const std::string& file);

  /// Plays `file` once; returns the effect's id, 0 when nothing plays.
  unsigned playEffect(const std::string& file);
  /// Stops the effect `id`.
  void stopEffect(unsigned id);
  /// Pauses every effect.
  void pauseAllEffects();
  /// Resumes every paused effect.
  void resumeAllEffects();
  /// Stops every effect.
  void stopAllEffects();
  /// Sets the effects volume, clamped to 0..1.
  void setEffectsVolume(float volume);
  /// The effects volume (default 1).
  float getEffectsVolume() const { return effectsVolume_; }
  /// Loads `file` ahead of `playEffect`.
  void preloadEffect(const std::string& file);

  /// Back to the first state: a fresh recording backend, both volumes at 1.
  void reset();

 private:
  AudioEngine();
  AudioFile resolve(const std::string& name) const;

  std::unique_ptr<AudioBackend> backend_;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace stage
