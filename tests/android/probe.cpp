// Test-only natives of gloopjvm.GameProbe: they read the game's state inside the Android-flavoured
// libgloop.so, which the JVM test cannot see otherwise. They are linked into a build of that
// library of their own (tests/android/probe/libgloop.so, the one the activity loads), so that they
// reach the very objects the activity drives, while the shipped library stays free of test code.
// Call them on the GL thread, like every other call into the game.
#include <cxxabi.h>
#include <jni.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "GloopHttp.h"
#include "GloopLanguage.h"
#include "GloopUser.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/net/http_client.h"
#include "stage/android/jni_support.h"
#include "stage/log.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/view.h"

using stage::JniSupport;

namespace {

// __cxa_demangle returns a buffer from malloc, so the unique_ptr releases it with std::free. If
// demangling fails, the raw type name is returned instead, so the result is still a usable string.
std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

// Copies the values into a new Java float array in list order. An empty list gives an array of
// length zero, which the view queries below return when there is no view yet, so the Java side can
// test the length instead of null.
jfloatArray floats(JNIEnv* env, std::initializer_list<float> values) {
  jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
  env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.begin());
  return array;
}

}  // namespace

extern "C" {

// Names the class of the node on show: the child with tag 0 of the running scene. typeid gets the
// dereferenced node, not the pointer, so for a polymorphic Node it yields the derived class. With
// no scene or no such child the string is empty.
JNIEXPORT jstring JNICALL Java_gloopjvm_GameProbe_screen(JNIEnv* env, jclass) {
  stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
  stage::Node* screen = scene != nullptr ? scene->getChildByTag(0) : nullptr;
  return JniSupport::utf8ToJstring(env, screen != nullptr ? demangled(typeid(*screen)) : "");
}

// Six floats in a fixed order the caller has to index by: frame width and height, then the
// viewport's x, y, width and height. The array is empty while the director has no view.
JNIEXPORT jfloatArray JNICALL Java_gloopjvm_GameProbe_view(JNIEnv* env, jclass) {
  stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr) return floats(env, {});
  const stage::Rect port = view->getViewportRect();
  return floats(env, {view->getFrameSize().width, view->getFrameSize().height, port.origin.x, port.origin.y,
                      port.size.width, port.size.height});
}

// Runs a design-space point through the live view's own mapping and returns x, then y, so a test
// can aim touches at a place in the layout. Empty without a view.
JNIEXPORT jfloatArray JNICALL Java_gloopjvm_GameProbe_designToPixels(JNIEnv* env, jclass, jfloat x,
                                                                     jfloat y) {
  stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr) return floats(env, {});
  const stage::Vec2 pixels = view->designToPixels(stage::Vec2(x, y));
  return floats(env, {pixels.x, pixels.y});
}

JNIEXPORT jstring JNICALL Java_gloopjvm_GameProbe_text(JNIEnv* env, jclass, jstring key) {
  return JniSupport::utf8ToJstring(
      env, GloopLanguage::sharedLanguage()->getText(JniSupport::jstringToUtf8(env, key)));
}

// The address is set before the call so that this request already uses it. It is set on the shared
// object and not put back here.
JNIEXPORT void JNICALL Java_gloopjvm_GameProbe_postScore(JNIEnv* env, jclass, jint mode, jint score,
                                                         jstring url) {
  GloopHttp::sharedHttp()->setServerUrl(JniSupport::jstringToUtf8(env, url));
  GloopHttp::sharedHttp()->callURL(mode, score);
}

JNIEXPORT jint JNICALL Java_gloopjvm_GameProbe_rank(JNIEnv*, jclass, jint type) {
  return GloopUser::sharedUser()->rankOf(type);
}

// The cast succeeds only when the engine's current backend is the recording one; another backend,
// or none, gives false.
JNIEXPORT jboolean JNICALL Java_gloopjvm_GameProbe_recordingAudio(JNIEnv*, jclass) {
  return dynamic_cast<stage::RecordingAudioBackend*>(stage::AudioEngine::getInstance()->getBackend()) !=
         nullptr;
}

JNIEXPORT jint JNICALL Java_gloopjvm_GameProbe_playEffect(JNIEnv* env, jclass, jstring file) {
  return static_cast<jint>(
      stage::AudioEngine::getInstance()->playEffect(JniSupport::jstringToUtf8(env, file)));
}

JNIEXPORT jstring JNICALL Java_gloopjvm_GameProbe_fullPath(JNIEnv* env, jclass, jstring name) {
  return JniSupport::utf8ToJstring(
      env, stage::FileUtils::getInstance()->fullPathForFilename(JniSupport::jstringToUtf8(env, name)));
}

// The value is set on the shared client, so it outlasts this call.
JNIEXPORT void JNICALL Java_gloopjvm_GameProbe_setTotalTimeout(JNIEnv*, jclass, jdouble seconds) {
  stage::HttpClient::getInstance()->setTimeoutForRead(seconds);
}

// Calls the assertion handler directly with a fixed file, function and line, so a test can follow
// the reporting path with its own message without making a real check fail.
JNIEXPORT void JNICALL Java_gloopjvm_GameProbe_reportAssertion(JNIEnv* env, jclass, jstring message) {
  stage::assertFailed("probe.cpp", "reportAssertion", 1, JniSupport::jstringToUtf8(env, message));
}

}  // extern "C"
