/// The Android platform's services: the engine's Java runtime (a package of small Java classes
/// shipped with the game: StageRuntime, StageAssets, StageAudio, StageHttp) reached over JNI, so
/// that the native side needs nothing beyond jni.h, EGL and GLES2.
///
/// - log: every engine line and assertion report goes to the Android log (`android.util.Log`),
///   tagged with its module's tag, untagged engine lines with `logTag`;
/// - locale: the engine's locale and language come from the Java runtime's default locale;
/// - files: resources are read from the APK through the AssetManager (nothing is unpacked), the
///   writable directory is the application's files directory;
/// - audio: effects through SoundPool, music through MediaPlayer, both on a Java worker so that
///   the game thread never waits for them;
/// - HTTP: the HTTP client's transport is HttpURLConnection on Java workers, with the client's
///   timeouts and reply cap; the outcome is handed back to the game thread by the client.
#pragma once

#include <jni.h>

#include <string>

namespace stage {

/// Where the engine's Java runtime lives and what the game calls itself in the log.
struct AndroidRuntime {
  std::string javaPackage;  ///< "/"-separated package of the runtime classes ("org/example/stage")
  std::string logTag;       ///< tag of the engine's own (untagged) log lines
};

/// Binds the runtime's classes and installs every service above. Call it once from the library's
/// load hook, whose thread sees the application's class loader. A runtime class that cannot be
/// found leaves its service at the engine's default, with a line on standard error (the log may
/// be the service that is missing); returns false then.
bool installAndroidServices(JNIEnv* env, const AndroidRuntime& runtime);

}  // namespace stage
