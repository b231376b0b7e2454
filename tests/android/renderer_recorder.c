/* The renderer's natives as a recorder, for the Java side's contract test: each call is written
   down (with a mark when it comes from another thread than the first call's, the GL thread) and
   nativeFrameDelayMillis answers what the test chose. No game behind it. */
#include <jni.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char calls[1 << 16];
static size_t used;
static pthread_t gl;
static int known;
static jint delay;

static void record(const char* format, ...) {
  pthread_mutex_lock(&lock);
  if (!known) {
    gl = pthread_self();
    known = 1;
  }
  if (!pthread_equal(gl, pthread_self()) && used + 16 < sizeof calls) used += (size_t)snprintf(calls + used, sizeof calls - used, "OFF-THREAD ");
  va_list args;
  va_start(args, format);
  if (used + 64 < sizeof calls) used += (size_t)vsnprintf(calls + used, sizeof calls - used, format, args);
  va_end(args);
  if (used + 1 < sizeof calls) calls[used++] = '\n';
  calls[used] = 0;
  pthread_mutex_unlock(&lock);
}

#define NATIVE(type, name) JNIEXPORT type JNICALL Java_com_gloop_stage_StageRenderer_##name
NATIVE(void, nativeInit)(JNIEnv* e, jclass c, jint w, jint h) { record("init %d %d", w, h); }
NATIVE(void, nativeResize)(JNIEnv* e, jclass c, jint w, jint h) { record("resize %d %d", w, h); }
NATIVE(void, nativeRender)(JNIEnv* e, jclass c) { record("render"); }
NATIVE(jint, nativeFrameDelayMillis)(JNIEnv* e, jclass c) {
  pthread_mutex_lock(&lock);
  jint answer = delay;
  pthread_mutex_unlock(&lock);
  return answer;
}
NATIVE(void, nativeOnPause)(JNIEnv* e, jclass c) { record("pause"); }
NATIVE(void, nativeOnResume)(JNIEnv* e, jclass c) { record("resume"); }
NATIVE(void, nativeTouchesBegin)(JNIEnv* e, jclass c, jint id, jfloat x, jfloat y) { record("touch begin %d", id); }
NATIVE(void, nativeTouchesEnd)(JNIEnv* e, jclass c, jint id, jfloat x, jfloat y) { record("touch end %d", id); }
NATIVE(void, nativeTouchesMove)(JNIEnv* e, jclass c, jintArray ids, jfloatArray xs, jfloatArray ys) { record("touch move"); }
NATIVE(void, nativeTouchesCancel)(JNIEnv* e, jclass c, jintArray ids, jfloatArray xs, jfloatArray ys) { record("touch cancel"); }
NATIVE(jboolean, nativeKeyDown)(JNIEnv* e, jclass c, jint key) {
  record("key %d", key);
  return JNI_TRUE;
}

/* The test's side (gloopjvm.Recorder). */
JNIEXPORT jstring JNICALL Java_gloopjvm_Recorder_take(JNIEnv* env, jclass c) {
  pthread_mutex_lock(&lock);
  jstring text = (*env)->NewStringUTF(env, calls);
  used = 0;
  calls[0] = 0;
  pthread_mutex_unlock(&lock);
  return text;
}

JNIEXPORT void JNICALL Java_gloopjvm_Recorder_answer(JNIEnv* env, jclass c, jint millis) {
  pthread_mutex_lock(&lock);
  delay = millis;
  pthread_mutex_unlock(&lock);
}
