// The services of the Android platform, each made from its class of the engine's Java runtime.
// Every factory returns nullptr when its class or one of its methods is missing.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "stage/audio.h"
#include "stage/file_utils.h"
#include "stage/net/http_client.h"
#include "stage/log.h"

namespace stage::android {

/// A log sink writing to android.util.Log through StageRuntime.log; untagged lines get `logTag`.
LogSink makeLogSink(JNIEnv* env, const std::string& package, const std::string& logTag);

/// The APK's assets through StageAssets (AssetManager): a package file source.
std::unique_ptr<FileSource> makeAssetSource(JNIEnv* env, const std::string& package);

/// Sound through StageAudio (SoundPool and MediaPlayer on a Java worker).
std::unique_ptr<AudioBackend> makeAudioBackend(JNIEnv* env, const std::string& package);

/// HTTP exchanges through StageHttp (HttpURLConnection on Java workers).
std::unique_ptr<HttpTransport> makeHttpTransport(JNIEnv* env, const std::string& package);

}  // namespace stage::android
