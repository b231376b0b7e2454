// Test-only natives of gloopjvm.Probe: they make the game library call its host exactly as the
// game does, and show what it logged. They are linked into a build of libgloop.so of their own
// (tests/jvm/probe/libgloop.so, the library the test's host loads), so that they reach the very
// objects the host talks to, while the shipped library stays free of test code.
#include <jni.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GloopHost.h"
#include "GloopLanguage.h"
#include "gloop/host_natives.h"
#include "stage/director.h"
#include "stage/android/jni_support.h"
#include "stage/log.h"
#include "stage/view.h"

using stage::JniSupport;

// Natives that let Java drive the game's host functions and read back what came of it. The plain
// wrappers convert their Java arguments, call the free function the game itself calls, and convert
// the result back. Log lines and assertion messages take another path: callbacks installed by
// startLogCapture and watchAssertions append them to one process-wide store, which takeLog and
// takeAssertions drain, so a capture has to be installed before the calls it should witness. Two
// natives make their host call on a new thread that the Java VM did not start.
extern "C" JNIEXPORT void JNICALL GLOOP_HOST_NATIVE(updateLoginGoogle)(JNIEnv*, jobject, jboolean);

namespace {

// One mutex guards both lists, since the callbacks append on whichever thread logs or asserts
// while a Java thread drains them.
struct CapturedLog {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::string> assertions;  // engine assertions' messages (any thread)
};

// The static local is built on first use, and C++ makes that initialisation thread-safe. It lets
// the captureless callbacks and the natives share one store.
CapturedLog& captured() {
  static CapturedLog log;
  return log;
}

std::string text(JNIEnv* env, jstring s) { return JniSupport::jstringToUtf8(env, s); }

// The strings kept in `field`, handed to Java as a String[] and forgotten here.
jobjectArray takeStrings(JNIEnv* env, std::vector<std::string> CapturedLog::*field) {
  std::vector<std::string> taken;
  {
    CapturedLog& log = captured();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The swap empties the list while the lock is held and leaves the JNI work for after its
    // release. A line logged during the conversion below can then take the mutex, and it waits for
    // the next take.
    taken.swap(log.*field);
  }
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(taken.size()), stringClass, nullptr);
  for (size_t i = 0; i < taken.size(); ++i) {
    jstring line = JniSupport::utf8ToJstring(env, taken[i]);
    env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
    // Local references otherwise live until the native returns, so a long log would hold one per
    // line.
    env->DeleteLocalRef(line);
  }
  env->DeleteLocalRef(stringClass);
  return array;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_gloopjvm_Probe_startLogCapture(JNIEnv*, jclass) {
  // Lines are stored as tag, bar, text, such as "GloopJni|finish". Starting again does not clear
  // lines already held.
  stage::setLogSink([](stage::LogLevel, const std::string& tag, const std::string& line) {
    CapturedLog& log = captured();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.lines.push_back(tag + "|" + line);
  });
}

JNIEXPORT jfloatArray JNICALL Java_gloopjvm_Probe_viewFrame(JNIEnv* env, jclass) {
  const stage::View* view = stage::Director::getInstance()->getView();
  // With no view the array has length 0, which Java can tell from the six values of a real one.
  if (view == nullptr) return env->NewFloatArray(0);
  const stage::Size frame = view->getFrameSize();
  const stage::Rect viewport = view->getViewportRect();
  // Java receives these by position: frame width and height, then viewport x, y, width and height.
  const jfloat values[] = {frame.width,       frame.height,        viewport.origin.x,
                           viewport.origin.y, viewport.size.width, viewport.size.height};
  jfloatArray array = env->NewFloatArray(6);
  // A null array means the allocation failed with a Java exception pending, which is thrown once
  // this returns.
  if (array != nullptr) env->SetFloatArrayRegion(array, 0, 6, values);
  return array;
}

JNIEXPORT jobjectArray JNICALL Java_gloopjvm_Probe_takeLog(JNIEnv* env, jclass) {
  return takeStrings(env, &CapturedLog::lines);
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_watchAssertions(JNIEnv*, jclass) {
  // Messages go to their own list, so takeLog does not consume them.
  stage::setAssertHandler([](const stage::AssertReport& report) {
    CapturedLog& log = captured();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.assertions.push_back(report.message);
  });
}

JNIEXPORT jobjectArray JNICALL Java_gloopjvm_Probe_takeAssertions(JNIEnv* env, jclass) {
  return takeStrings(env, &CapturedLog::assertions);
}

JNIEXPORT jboolean JNICALL Java_gloopjvm_Probe_isSignedInGoogle(JNIEnv*, jclass) {
  return isSignedInGoogle() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_showFullAds(JNIEnv* env, jclass, jstring placement) {
  showFullAds(text(env, placement));
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_showLeaderboards(JNIEnv*, jclass, jint board) {
  showLeaderboards(board);
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_showAchievements(JNIEnv*, jclass) { showAchievements(); }

JNIEXPORT void JNICALL Java_gloopjvm_Probe_updateLeaderboard(JNIEnv*, jclass, jint mode, jint score) {
  updateLeaderboard(mode, score);
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_updateAchievement(JNIEnv*, jclass, jint achievement) {
  updateAchievement(achievement);
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_updateAchievementIncremental(JNIEnv*, jclass, jint achievement,
                                                                        jint steps) {
  updateAchievementIncremental(achievement, steps);
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_finish(JNIEnv*, jclass) { finish(); }

JNIEXPORT void JNICALL Java_gloopjvm_Probe_showBanner(JNIEnv*, jclass) { showBanner(); }

JNIEXPORT void JNICALL Java_gloopjvm_Probe_openURL(JNIEnv* env, jclass, jstring url) {
  openURLJNI(text(env, url));
}

JNIEXPORT jstring JNICALL Java_gloopjvm_Probe_getDeviceID(JNIEnv* env, jclass) {
  return JniSupport::utf8ToJstring(env, getDeviceID());
}

JNIEXPORT jstring JNICALL Java_gloopjvm_Probe_getLanguage(JNIEnv* env, jclass) {
  return JniSupport::utf8ToJstring(env, getLanguage());
}

// Taking an int lets Java pass bytes that its own boolean cannot express. The cast to the 8-bit
// jboolean keeps the low byte: 2 stays 2, while 256 becomes 0.
JNIEXPORT void JNICALL Java_gloopjvm_Probe_updateLoginGoogleRaw(JNIEnv* env, jclass, jobject activity,
                                                                jint raw) {
  GLOOP_HOST_NATIVE(updateLoginGoogle)(env, activity, static_cast<jboolean>(raw));
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_showFullAdsFromNativeThread(JNIEnv* env, jclass,
                                                                       jstring placement) {
  // The text is converted before the thread starts because env and the placement reference belong
  // to the calling thread. The join means the host call has returned before Java continues.
  const std::string p = text(env, placement);
  std::thread([p] { showFullAds(p); }).join();
}

JNIEXPORT jstring JNICALL Java_gloopjvm_Probe_getLanguageFromNativeThread(JNIEnv* env, jclass) {
  std::string language;
  // The join also ends the thread's use of the captured local before it is read here, and the Java
  // string is made with the caller's own env.
  std::thread([&language] { language = getLanguage(); }).join();
  return JniSupport::utf8ToJstring(env, language);
}

JNIEXPORT jstring JNICALL Java_gloopjvm_Probe_tableFileName(JNIEnv* env, jclass) {
  return JniSupport::utf8ToJstring(env, GloopLanguage::tableFileName(GloopLanguage::decideLanguage()));
}

JNIEXPORT void JNICALL Java_gloopjvm_Probe_setLocaleEnv(JNIEnv* env, jclass, jstring lang) {
  // LC_ALL and LC_MESSAGES outrank LANG in the usual locale lookup, so they are removed to let
  // LANG decide. The change lasts for the whole process.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", text(env, lang).c_str(), 1);
}

}  // extern "C"
