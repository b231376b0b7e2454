/*
 * Connects the engine to its Java runtime by building each service from a Java class and handing
 * it to the engine object that uses it. The log sink goes first, so that warnings from the later
 * steps can already reach it. Each step stands alone: one that fails is reported on standard
 * error, the engine keeps its default there and the next step still runs. The result is true only
 * when all of them succeeded.
 */
#include "stage/android/android_platform.h"

#include <cstdio>

#include "android_services.h"
#include "java_class.h"
#include "stage/android/jni_support.h"
#include "stage/language.h"

namespace stage {
namespace {

// Java's answer as UTF-8 from a static method "()Ljava/lang/String;"; "" on any failure.
std::string askString(const android::JavaClass& cls, jmethodID method) {
  JNIEnv* env = JniSupport::getEnv();
  if (env == nullptr) return {};
  auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls.get(), method));
  // The class path names the source in the log; `text` is not used after an exception.
  if (android::logJavaException(env, cls.path().c_str())) return {};
  std::string result = JniSupport::jstringToUtf8(env, text);
  if (text != nullptr) env->DeleteLocalRef(text);
  return result;
}

void missing(const std::string& package, const char* what) {
  // Standard error, not the log: the log itself may be the service that is missing.
  std::fprintf(stderr, "stage: %s of the Java runtime %s not found; the engine's default stays\n", what,
               package.c_str());
}

}  // namespace

bool installAndroidServices(JNIEnv* env, const AndroidRuntime& runtime) {
  const std::string& package = runtime.javaPackage;
  bool complete = true;
  if (LogSink sink = android::makeLogSink(env, package, runtime.logTag)) {
    setLogSink(std::move(sink));
  } else {
    missing(package, "StageRuntime.log");
    complete = false;
  }

  android::JavaClass host;
  jmethodID locale = host.bind(env, package, "StageRuntime")
                         ? host.staticMethod(env, "locale", "()Ljava/lang/String;")
                         : nullptr;
  // Needs no check of `bind`: without a class `staticMethod` returns nullptr, and both lookups end
  // in their own `missing` branch.
  jmethodID writable = host.staticMethod(env, "writableDir", "()Ljava/lang/String;");
  if (locale != nullptr) {
    // The lambda keeps its own copy of the class and asks Java at each call, not once here.
    setLocaleSource([host, locale] { return askString(host, locale); });
  } else {
    missing(package, "StageRuntime.locale");
    complete = false;
  }
  // Asked once, now. A missing method, an exception, a null and an empty answer all end as "" and
  // leave the default path in place.
  const std::string writableDir = writable != nullptr ? askString(host, writable) : std::string();
  if (!writableDir.empty()) {
    FileUtils::getInstance()->setWritablePath(writableDir);
  } else {
    missing(package, "StageRuntime.writableDir");
    complete = false;
  }

  if (auto assets = android::makeAssetSource(env, package)) {
    FileUtils::getInstance()->setResourceSource(std::move(assets));
  } else {
    missing(package, "StageAssets");
    complete = false;
  }
  if (auto audio = android::makeAudioBackend(env, package)) {
    AudioEngine::getInstance()->setBackend(std::move(audio));
  } else {
    missing(package, "StageAudio");
    complete = false;
  }
  if (auto http = android::makeHttpTransport(env, package)) {
    HttpClient::getInstance()->setTransport(std::move(http));
  } else {
    missing(package, "StageHttp");
    complete = false;
  }
  return complete;
}

}  // namespace stage
