// Engine log lines to android.util.Log, through the Java runtime: Android discards stderr, and
// going through Java keeps liblog (and any NDK-only library) out of the native side.
#include <cstdio>

#include "android_services.h"
#include "java_class.h"
#include "stage/android/jni_support.h"

namespace stage::android {
namespace {

// android.util.Log's priorities.
jint priorityOf(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return 3;
    case LogLevel::Info:
      return 4;
    case LogLevel::Warning:
      return 5;
    case LogLevel::Error:
      return 6;
  }
  return 3;
}

}  // namespace

LogSink makeLogSink(JNIEnv* env, const std::string& package, const std::string& logTag) {
  JavaClass runtime;
  if (!runtime.bind(env, package, "StageRuntime")) return nullptr;
  jmethodID write = runtime.staticMethod(env, "log", "(ILjava/lang/String;Ljava/lang/String;)V");
  if (write == nullptr) return nullptr;
  return [runtime, write, logTag](LogLevel level, const std::string& tag, const std::string& line) {
    JNIEnv* env = JniSupport::getEnv();
    // A thread with a Java exception pending may not call Java; the line must not be lost, nor
    // may a failure here log again (it would come straight back to this sink).
    if (env == nullptr || env->ExceptionCheck()) {
      writeLogLine(stderr, level, tag.empty() ? logTag : tag, line);
      return;
    }
    jstring jtag = JniSupport::utf8ToJstring(env, tag.empty() ? logTag : tag);
    jstring jline = JniSupport::utf8ToJstring(env, line);
    if (jtag != nullptr && jline != nullptr)
      env->CallStaticVoidMethod(runtime.get(), write, priorityOf(level), jtag, jline);
    const bool failed = jtag == nullptr || jline == nullptr || JniSupport::exceptionCheckAndClear(env);
    if (jtag != nullptr) env->DeleteLocalRef(jtag);
    if (jline != nullptr) env->DeleteLocalRef(jline);
    if (failed) writeLogLine(stderr, level, tag.empty() ? logTag : tag, line);
  };
}

}  // namespace stage::android
