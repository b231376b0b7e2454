#include "JniHost.h"

#include <mutex>

#include "gloop/settings.h"
#include "stage/android/jni_support.h"

using stage::JniMethodInfo;
using stage::JniSupport;

namespace {

constexpr const char* kTag = "GloopJni";

// The newest host activity, a global reference. The host registers from its UI thread while the
// game thread calls it, so a caller takes a local reference of its own under the lock, and a
// replaced activity's global reference is deleted only once nobody can take it any more.
std::mutex g_hostActivityLock;
jobject g_hostActivity = nullptr;

// A local reference to the host activity for this call (to be deleted by the caller), or null.
jobject takeHostActivity(JNIEnv* env) {
  std::lock_guard<std::mutex> hold(g_hostActivityLock);
  return g_hostActivity ? env->NewLocalRef(g_hostActivity) : nullptr;
}

// Calls the host activity's instance method `method` with `signature` through `invoke` on
// behalf of the library function `function`. A missing environment, activity or method, or an
// exception the method throws, is cleared and logged; the call then counts as not made (false).
template <class Invoke>
bool callHost(const char* function, const char* method, const char* signature, Invoke invoke) {
  JNIEnv* env = JniSupport::getEnv();
  if (!env) return false;
  jobject activity = takeHostActivity(env);
  if (!activity) {
    stage::jniLog(kTag, "%s: no host activity yet (initJNIBridge has not been called)", function);
    return false;
  }
  jclass cls = env->GetObjectClass(activity);
  jmethodID id = cls ? env->GetMethodID(cls, method, signature) : nullptr;
  if (cls) env->DeleteLocalRef(cls);
  if (!id) {
    env->DeleteLocalRef(activity);
    JniSupport::exceptionCheckAndClear(env);
    stage::jniLog(kTag, "%s: the host activity has no method %s %s", function, method, signature);
    return false;
  }
  invoke(env, activity, id);
  const std::string thrown = JniSupport::takeException(env);
  env->DeleteLocalRef(activity);
  if (!thrown.empty()) {
    stage::jniLog(kTag, "%s: host method %s threw %s", function, method, thrown.c_str());
    return false;
  }
  return true;
}

// Calls the host class's static method `method`; `invoke` gets the lookup. Failures are
// cleared and logged as for instance methods.
template <class Invoke>
bool callHostStatic(const char* function, const char* method, const char* signature, Invoke invoke) {
  if (!JniSupport::getEnv()) return false;
  JniMethodInfo info;
  if (!JniSupport::getStaticMethodInfo(info, gloop::settings::kHostClass, method, signature)) {
    stage::jniLog(kTag, "%s: the host class has no static method %s %s", function, method, signature);
    return false;
  }
  invoke(info);
  info.env->DeleteLocalRef(info.classID);
  const std::string thrown = JniSupport::takeException(info.env);
  if (!thrown.empty()) {
    stage::jniLog(kTag, "%s: host method %s threw %s", function, method, thrown.c_str());
    return false;
  }
  return true;
}

// Calls a static "()Ljava/lang/String;" method and copies its text; "" when it cannot be made.
std::string callHostStaticText(const char* function, const char* method) {
  std::string text;
  callHostStatic(function, method, "()Ljava/lang/String;", [&](const JniMethodInfo& info) {
    jobject result = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    if (info.env->ExceptionCheck()) return;
    text = JniSupport::jstringToUtf8(info.env, static_cast<jstring>(result));
    if (result) info.env->DeleteLocalRef(result);
  });
  return text;
}

// Every call becomes the host activity's method of the same name, except where noted.
class JniHost : public GloopHost {
 public:
  bool isSignedInGoogle() override {
    jboolean signedIn = JNI_FALSE;
    const bool made = callHost("isSignedInGoogle", "isSignedInGoogle", "()Z",
                               [&](JNIEnv* env, jobject activity, jmethodID id) {
                                 signedIn = env->CallBooleanMethod(activity, id);
                               });
    return made && signedIn != JNI_FALSE;
  }

  void showFullAds(const std::string& placement) override {
    callHost("showFullAds", "showFullAds", "(Ljava/lang/String;)V",
             [&](JNIEnv* env, jobject activity, jmethodID id) {
               jstring text = JniSupport::utf8ToJstring(env, placement);
               if (!text) return;
               env->CallVoidMethod(activity, id, text);
               env->DeleteLocalRef(text);
             });
  }

  void showLeaderboards(int board) override {
    callHost("showLeaderboards", "showLeaderboards", "(I)V",
             [&](JNIEnv* env, jobject activity, jmethodID id) {
               env->CallVoidMethod(activity, id, static_cast<jint>(board));
             });
  }

  void showAchievements() override {
    callHost("showAchievements", "showAchievements", "()V",
             [&](JNIEnv* env, jobject activity, jmethodID id) { env->CallVoidMethod(activity, id); });
  }

  void updateLeaderboard(int mode, int score) override {
    callHost("updateLeaderboard", "updateLeaderboard", "(II)V",
             [&](JNIEnv* env, jobject activity, jmethodID id) {
               env->CallVoidMethod(activity, id, static_cast<jint>(mode), static_cast<jint>(score));
             });
  }

  void updateAchievement(int achievement) override {
    callHost("updateAchievement", "updateAchievement", "(I)V",
             [&](JNIEnv* env, jobject activity, jmethodID id) {
               env->CallVoidMethod(activity, id, static_cast<jint>(achievement));
             });
  }

  void updateAchievementIncremental(int achievement, int steps) override {
    // The host has no method of this name: its two-argument updateAchievement takes the steps.
    callHost("updateAchievementIncremental", "updateAchievement", "(II)V",
             [&](JNIEnv* env, jobject activity, jmethodID id) {
               env->CallVoidMethod(activity, id, static_cast<jint>(achievement), static_cast<jint>(steps));
             });
  }

  void finish() override {
    callHost("finish", "finish", "()V",
             [&](JNIEnv* env, jobject activity, jmethodID id) { env->CallVoidMethod(activity, id); });
  }

  void showBanner() override {
    callHost("showBanner", "showBanner", "()V",
             [&](JNIEnv* env, jobject activity, jmethodID id) { env->CallVoidMethod(activity, id); });
  }

  void openURL(const std::string& url) override {
    callHostStatic("openURLJNI", "openURL", "(Ljava/lang/String;)V", [&](const JniMethodInfo& info) {
      jstring text = JniSupport::utf8ToJstring(info.env, url);
      if (!text) return;
      info.env->CallStaticVoidMethod(info.classID, info.methodID, text);
      info.env->DeleteLocalRef(text);
    });
  }

  std::string getDeviceID() override { return callHostStaticText("getDeviceID", "getIMEI"); }

  std::string getLanguage() override { return callHostStaticText("getLanguage", "getLanguage"); }
};

}  // namespace

GloopHost& jniHost() {
  static JniHost host;
  return host;
}

void setHostActivity(JNIEnv* env, jobject activity) {
  jobject newest = activity ? env->NewGlobalRef(activity) : nullptr;
  jobject replaced = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_hostActivityLock);
    replaced = g_hostActivity;
    g_hostActivity = newest;
  }
  // A recreated activity must not keep the old one (and its whole view tree) alive for good.
  if (replaced) env->DeleteGlobalRef(replaced);
}
