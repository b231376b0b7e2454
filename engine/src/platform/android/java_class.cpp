/*
 * Ties a Java class to a global reference and turns failed lookups and calls into plain return
 * values. `bind` must succeed before `staticMethod` can find anything.
 */
#include "java_class.h"

#include "stage/android/jni_support.h"
#include "stage/log.h"

namespace stage::android {

bool JavaClass::bind(JNIEnv* env, const std::string& package, const char* name) {
  path_ = package + "/" + name;
  jclass local = JniSupport::findClass(env, path_.c_str());
  if (local == nullptr) return false;
  // The local reference is valid only on this thread and until control returns to Java; the global
  // one serves all threads.
  cls_ = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return cls_ != nullptr;
}

jmethodID JavaClass::staticMethod(JNIEnv* env, const char* name, const char* signature) const {
  if (cls_ == nullptr) return nullptr;
  jmethodID method = env->GetStaticMethodID(cls_, name, signature);
  if (method == nullptr) JniSupport::exceptionCheckAndClear(env);
  return method;
}

bool logJavaException(JNIEnv* env, const char* what) {
  const std::string thrown = JniSupport::takeException(env);
  if (thrown.empty()) return false;
  logTagged(LogLevel::Warning, "", "%s: %s", what, thrown.c_str());
  return true;
}

}  // namespace stage::android
