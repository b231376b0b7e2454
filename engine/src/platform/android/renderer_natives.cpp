// The natives of the engine's Java renderer: a new context, the same context at a new size, one
// frame, pause and resume, fingers and keys, each handed to the platform contract like every other platform's.
// The Java side calls all of them on its GL thread, which is the game thread. The renderer's
// class path is the game's setting: CMake passes the JNI prefix it gives (STAGE_RENDERER_JNI_PREFIX).
//
// With a current GL context (a real device) the first surface-ready call installs the GLES2
// renderer; without one (a JVM in a test) the director keeps its null renderer.

#include <EGL/egl.h>
#include <jni.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "stage/director.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/platform.h"
#include "stage/view.h"

#define STAGE_JNI_JOIN2(prefix, name) prefix##_##name
#define STAGE_JNI_JOIN(prefix, name) STAGE_JNI_JOIN2(prefix, name)
// The exported symbol of the renderer's native `name` (JNI's naming rule on the class path).
#define STAGE_RENDERER_NATIVE(name) STAGE_JNI_JOIN(STAGE_RENDERER_JNI_PREFIX, name)

namespace {

// Android's key codes of the two keys the game listens to.
constexpr jint kKeyCodeBack = 4;
constexpr jint kKeyCodeMenu = 82;

// What the Java renderer's natives keep between calls: the GL renderer they installed and the
// frame clock.
struct RendererNatives {
  std::unique_ptr<stage::Gles2Renderer> renderer;
  stage::FrameClock clock;

  static RendererNatives& instance() {
    static RendererNatives natives;
    return natives;
  }
};

// Hands `count` fingers from Java arrays to `deliver` (one of the view's touch handlers).
template <class Deliver>
void deliverTouches(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, Deliver deliver) {
  stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr || ids == nullptr || xs == nullptr || ys == nullptr) return;
  const jsize count = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
  if (count <= 0) return;
  std::vector<jint> idValues(static_cast<size_t>(count));
  std::vector<jfloat> xValues(static_cast<size_t>(count));
  std::vector<jfloat> yValues(static_cast<size_t>(count));
  env->GetIntArrayRegion(ids, 0, count, idValues.data());
  env->GetFloatArrayRegion(xs, 0, count, xValues.data());
  env->GetFloatArrayRegion(ys, 0, count, yValues.data());
  std::vector<int> idInts(idValues.begin(), idValues.end());
  (view->*deliver)(static_cast<size_t>(count), idInts.data(), xValues.data(), yValues.data());
}

// One finger from scalar arguments.
template <class Deliver>
void deliverTouch(jint id, jfloat x, jfloat y, Deliver deliver) {
  stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr) return;
  const int ids[] = {id};
  const float xs[] = {x};
  const float ys[] = {y};
  (view->*deliver)(1, ids, xs, ys);
}

}  // namespace

extern "C" {

/// A new GL context is ready (the first surface: the game starts; later: the context was lost
/// and made again, maybe at a new size; after the quit button: the game starts again). Only this
/// entry makes the device objects again, since the old context took them with it.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeInit)(JNIEnv*, jclass, jint width, jint height) {
  RendererNatives& natives = RendererNatives::instance();
  if (!natives.renderer && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    natives.renderer = std::make_unique<stage::Gles2Renderer>();
    stage::Director::getInstance()->setRenderer(natives.renderer.get());
  }
  natives.clock.restart();
  stage::Platform::surfaceReady(width, height);
}

/// The same context at a new size (a rotation, split screen, a freeform window): the view takes
/// the size and lays the letterbox out again. Every texture, buffer and program stays on the
/// device; nothing is decoded again.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeResize)(JNIEnv*, jclass, jint width, jint height) {
  stage::Platform::surfaceResized(width, height);
}

/// Draws one frame (updates, actions, drawing) of the time since the previous one, clamped.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeRender)(JNIEnv*, jclass) {
  stage::Director::getInstance()->mainLoop(RendererNatives::instance().clock.tick());
}

/// Asked right after each nativeRender: 0 when the next frame must be drawn (something runs or
/// changed), n > 0 when nothing changes before a timer due in n ms, -1 when nothing changes until
/// input or the host. The GL view renders when asked to: until the next frame, the time goes to
/// the timers whole (the clock sleeps), not clamped into one frame.
JNIEXPORT jint JNICALL STAGE_RENDERER_NATIVE(nativeFrameDelayMillis)(JNIEnv*, jclass) {
  const double seconds = stage::Director::getInstance()->secondsUntilChange();
  if (seconds <= 0) return 0;
  RendererNatives::instance().clock.sleep();
  if (seconds == std::numeric_limits<double>::infinity()) return -1;
  // Rounded up: a frame asked for before the timer is due would find it not due yet.
  const double millis = std::ceil(seconds * 1000.0);
  return millis < double(std::numeric_limits<jint>::max()) ? static_cast<jint>(millis)
                                                           : std::numeric_limits<jint>::max();
}

/// The host paused the application.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeOnPause)(JNIEnv*, jclass) {
  stage::Platform::enterBackground();
}

/// The host resumed the application; only once there is a view.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeOnResume)(JNIEnv*, jclass) {
  if (stage::Platform::enterForeground()) RendererNatives::instance().clock.restart();
}

/// A finger went down at frame pixel (x, y), y down.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeTouchesBegin)(JNIEnv*, jclass, jint id, jfloat x,
                                                                 jfloat y) {
  deliverTouch(id, x, y, &stage::View::handleTouchesBegin);
}

/// A finger went up at frame pixel (x, y), y down.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
  deliverTouch(id, x, y, &stage::View::handleTouchesEnd);
}

/// Fingers moved.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeTouchesMove)(JNIEnv* env, jclass, jintArray ids,
                                                                jfloatArray xs, jfloatArray ys) {
  deliverTouches(env, ids, xs, ys, &stage::View::handleTouchesMove);
}

/// The system took the fingers away.
JNIEXPORT void JNICALL STAGE_RENDERER_NATIVE(nativeTouchesCancel)(JNIEnv* env, jclass, jintArray ids,
                                                                  jfloatArray xs, jfloatArray ys) {
  deliverTouches(env, ids, xs, ys, &stage::View::handleTouchesCancel);
}

/// A device key went down; true when the game took it (back and menu).
JNIEXPORT jboolean JNICALL STAGE_RENDERER_NATIVE(nativeKeyDown)(JNIEnv*, jclass, jint keyCode) {
  stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr) return JNI_FALSE;
  if (keyCode == kKeyCodeBack) {
    view->handleBackKey();
    return JNI_TRUE;
  }
  if (keyCode == kKeyCodeMenu) {
    view->handleMenuKey();
    return JNI_TRUE;
  }
  return JNI_FALSE;
}

}  // extern "C"
