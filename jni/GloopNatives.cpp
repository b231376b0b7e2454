// The library's entry points called by the host: the load hook and the host activity's natives.
#include <jni.h>

#include <memory>

#include "GameApp.h"
#include "GloopUser.h"
#include "JniHost.h"
#include "gloop/host_natives.h"
#include "gloop/settings.h"
#include "stage/android/jni_support.h"
#include "stage/engine.h"
#include "stage/net/http_client.h"
#include "stage/platform.h"
#ifdef GLOOP_HTTP_CURL
#include "stage/net/curl/curl_transport.h"
#endif
#if GLOOP_ANDROID_SERVICES
#include "stage/android/android_platform.h"
#endif

namespace {
constexpr const char* kTag = "GloopJni";
// The tag of the engine's own log lines on Android.
constexpr const char* kEngineLogTag = "Gloop";
}  // namespace

extern "C" {

/// The library's start-up: the engine started with the game's names, its launch entry for the
/// renderer's natives, the JNI host for the game, the HTTP transport; then hands the Java VM to
/// the engine and remembers the application's class loader, so that the host class can be found
/// from any thread; on Android it also installs the platform's services (log, locale, assets,
/// audio, HTTP) from the engine's Java runtime. The host calls it when it loads the library.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  stage::startEngine(GameApp::identity());
  stage::Platform::setLaunchEntry(&GameApp::launch);
  GloopHost::install(&jniHost());
#ifdef GLOOP_HTTP_CURL
  stage::HttpClient::getInstance()->setTransport(std::make_unique<stage::CurlTransport>());
#endif
  stage::JniSupport::setJavaVM(vm);
  JNIEnv* env = stage::JniSupport::getEnv();
  if (env && !stage::JniSupport::cacheClassLoader(env, gloop::settings::kHostClass)) {
    stage::jniLog(kTag, "JNI_OnLoad: host class %s not found; classes are looked up by FindClass",
                  gloop::settings::kHostClass);
  }
#if GLOOP_ANDROID_SERVICES
  if (env) stage::installAndroidServices(env, {gloop::settings::kStageJavaPackage, kEngineLogTag});
#endif
  return JNI_VERSION_1_4;
}

/// The host activity hands itself over; every instance-method call reaches the newest one.
JNIEXPORT void JNICALL GLOOP_HOST_NATIVE(initJNIBridge)(JNIEnv* env, jobject activity) {
  stage::jniLog(kTag, "%s()", GLOOP_HOST_NATIVE_NAME(initJNIBridge));
  setHostActivity(env, activity);
}

/// The profile's flag: the player declined the Google sign-in.
JNIEXPORT jboolean JNICALL GLOOP_HOST_NATIVE(isRefuseGoogle)(JNIEnv*, jobject) {
  return GloopUser::sharedUser()->isRefuseGoogle ? JNI_TRUE : JNI_FALSE;
}

/// The profile's flag: the player is signed in to Google.
JNIEXPORT jboolean JNICALL GLOOP_HOST_NATIVE(isLoginGoogle)(JNIEnv*, jobject) {
  return GloopUser::sharedUser()->isLoginGoogle ? JNI_TRUE : JNI_FALSE;
}

/// Sets the declined flag (any non-zero byte is true) and writes the profile at once.
JNIEXPORT void JNICALL GLOOP_HOST_NATIVE(updateRefuseGoogle)(JNIEnv*, jobject, jboolean refused) {
  GloopUser* user = GloopUser::sharedUser();
  user->isRefuseGoogle = refused != JNI_FALSE;
  user->writeFile();
}

/// Sets the signed-in flag (any non-zero byte is true) and writes the profile at once.
JNIEXPORT void JNICALL GLOOP_HOST_NATIVE(updateLoginGoogle)(JNIEnv*, jobject, jboolean signedIn) {
  GloopUser* user = GloopUser::sharedUser();
  user->isLoginGoogle = signedIn != JNI_FALSE;
  user->writeFile();
}

}  // extern "C"
