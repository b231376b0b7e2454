// Sound on Android: the calls go to StageAudio, which hands each one to its worker and returns at
// once (SoundPool for effects, MediaPlayer for music; both decode MP3 themselves). The native
// side keeps only what it must answer without asking Java: the effect ids it gave and the
// music's state. Nothing is kept per call.
#include "android_services.h"
#include "java_class.h"
#include "stage/android/jni_support.h"

namespace stage::android {
namespace {

// Commands go out through `call`, or through `withPath` when they carry a file. Effect ids and
// track numbers are made here and sent along, so a caller gets its id without waiting for Java.
class AndroidAudioBackend : public AudioBackend {
 public:
  struct Methods {
    jmethodID preloadEffect, playEffect, stopEffect, pauseAllEffects, resumeAllEffects, stopAllEffects,
        setEffectsVolume, preloadMusic, playMusic, stopMusic, pauseMusic, resumeMusic, setMusicVolume,
        finishedTrack;
  };

  AndroidAudioBackend(JavaClass audio, Methods methods) : audio_(audio), m_(methods) {}

  void playMusic(const AudioFile& file, bool loop) override {
    // A file without a path leaves the current track, its number and the flags as they were.
    if (!playable(file)) return;
    // Every accepted start gets a new number, even for the same file. If track 1 reports its end
    // after track 2 was started, the numbers differ and track 2 still counts as playing.
    ++track_;
    withPath(file, [&](JNIEnv* env, jstring path) {
      env->CallStaticVoidMethod(audio_.get(), m_.playMusic, static_cast<jint>(track_), path, jboolean(loop));
    });
    musicLoaded_ = true;
    musicPaused_ = false;
  }
  void stopMusic() override {
    call(m_.stopMusic);
    musicLoaded_ = false;
    musicPaused_ = false;
  }
  void pauseMusic() override {
    call(m_.pauseMusic);
    // Pausing with nothing loaded records no pause.
    musicPaused_ = musicLoaded_;
  }
  void resumeMusic() override {
    call(m_.resumeMusic);
    musicPaused_ = false;
  }
  void setMusicVolume(float volume) override { call(m_.setMusicVolume, static_cast<jfloat>(volume)); }

  // A track that played to its end (not looping) is over: Java tells which one finished last.
  bool isMusicPlaying() const override {
    // Stopped and paused music is answered from the flags, with no call into Java.
    if (!musicLoaded_ || musicPaused_) return false;
    JNIEnv* env = JniSupport::getEnv();
    // When Java can't be asked, here or after an exception below, the flags decide: loaded and not
    // paused means playing.
    if (env == nullptr) return true;
    const jint finished = env->CallStaticIntMethod(audio_.get(), m_.finishedTrack);
    if (logJavaException(env, "StageAudio.finishedTrack")) return true;
    // With track_ at 4, an answer of 3 means an earlier track ended and 4 still plays; an answer
    // of 4 means it is over. The cast back to unsigned undoes the jint cast made in `playMusic`,
    // also for numbers above the jint range.
    return static_cast<unsigned>(finished) != track_;
  }

  void preloadMusic(const AudioFile& file) override {
    if (!playable(file)) return;
    withPath(file, [&](JNIEnv* env, jstring path) {
      env->CallStaticVoidMethod(audio_.get(), m_.preloadMusic, path);
    });
  }

  // Returns the id that `stopEffect` takes, or 0 when the file has no path or no call to Java was
  // made.
  unsigned playEffect(const AudioFile& file) override {
    if (!playable(file)) return 0;
    const unsigned id = nextEffectId_++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1.
    if (nextEffectId_ == 0) nextEffectId_ = 1;  // 0 means "nothing plays"
    // Stays false when `withPath` returns before invoking, for want of an environment or a string;
    // the id is then used up but not given out.
    bool sent = false;
    withPath(file, [&](JNIEnv* env, jstring path) {
      env->CallStaticVoidMethod(audio_.get(), m_.playEffect, static_cast<jint>(id), path);
      sent = true;
    });
    return sent ? id : 0;
  }
  void stopEffect(unsigned id) override { call(m_.stopEffect, static_cast<jint>(id)); }
  void pauseAllEffects() override { call(m_.pauseAllEffects); }
  void resumeAllEffects() override { call(m_.resumeAllEffects); }
  void stopAllEffects() override { call(m_.stopAllEffects); }
  void setEffectsVolume(float volume) override { call(m_.setEffectsVolume, static_cast<jfloat>(volume)); }

  void preloadEffect(const AudioFile& file) override {
    if (!playable(file)) return;
    withPath(file, [&](JNIEnv* env, jstring path) {
      env->CallStaticVoidMethod(audio_.get(), m_.preloadEffect, path);
    });
  }

 private:
  // An empty path marks a file that was not found, so the warning shows the name instead.
  static bool playable(const AudioFile& file) {
    if (!file.path.empty()) return true;
    logTagged(LogLevel::Warning, "", "cannot play %s: no such file in the search paths", file.name.c_str());
    return false;
  }

  // The arguments pass through C varargs, where nothing checks them against the Java signature.
  // Callers therefore cast to jint or jfloat first.
  template <class... Args>
  void call(jmethodID method, Args... args) const {
    JNIEnv* env = JniSupport::getEnv();
    if (env == nullptr) return;
    env->CallStaticVoidMethod(audio_.get(), method, args...);
    // Also clears the exception, since most JNI calls are not allowed while one is pending.
    logJavaException(env, "StageAudio");
  }

  // Calls `invoke` with the file's package path as a Java string.
  template <class Invoke>
  void withPath(const AudioFile& file, Invoke invoke) const {
    JNIEnv* env = JniSupport::getEnv();
    if (env == nullptr) return;
    jstring path = JniSupport::utf8ToJstring(env, file.path);
    if (path == nullptr) return;
    invoke(env, path);
    // Deleting a local reference is allowed with an exception pending, so this can come before the
    // check. `invoke` must not make a second Java call after its first, as nothing checks for an
    // exception in between.
    env->DeleteLocalRef(path);
    logJavaException(env, "StageAudio");
  }

  JavaClass audio_;
  Methods m_;
  // Number of the latest track started; the first one is 1.
  unsigned track_ = 0;
  unsigned nextEffectId_ = 1;
  bool musicLoaded_ = false;
  bool musicPaused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(JNIEnv* env, const std::string& package) {
  JavaClass audio;
  if (!audio.bind(env, package, "StageAudio")) return nullptr;
  const auto method = [&](const char* name, const char* signature) {
    // A failed lookup leaves no exception pending, so the remaining lookups can still run.
    return audio.staticMethod(env, name, signature);
  };
  // Filled by position: the order must be that of the fields in `Methods`. All fields have one
  // type, so two swapped entries would compile and call the wrong Java method.
  AndroidAudioBackend::Methods m{
      method("preloadEffect", "(Ljava/lang/String;)V"),
      method("playEffect", "(ILjava/lang/String;)V"),
      method("stopEffect", "(I)V"),
      method("pauseAllEffects", "()V"),
      method("resumeAllEffects", "()V"),
      method("stopAllEffects", "()V"),
      method("setEffectsVolume", "(F)V"),
      method("preloadMusic", "(Ljava/lang/String;)V"),
      method("playMusic", "(ILjava/lang/String;Z)V"),
      method("stopMusic", "()V"),
      method("pauseMusic", "()V"),
      method("resumeMusic", "()V"),
      method("setMusicVolume", "(F)V"),
      method("finishedTrack", "()I"),
  };
  // One missing method rejects the whole backend, which lets the class use its ids without
  // checking them. A method added to `Methods` must be added to this list too.
  for (jmethodID id : {m.preloadEffect, m.playEffect, m.stopEffect, m.pauseAllEffects, m.resumeAllEffects,
                       m.stopAllEffects, m.setEffectsVolume, m.preloadMusic, m.playMusic, m.stopMusic,
                       m.pauseMusic, m.resumeMusic, m.setMusicVolume, m.finishedTrack}) {
    if (id == nullptr) return nullptr;
  }
  return std::make_unique<AndroidAudioBackend>(audio, m);
}

}  // namespace stage::android
