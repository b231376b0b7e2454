/*
 * Gives native code a JNI environment on any thread, finds application classes from there, and
 * converts strings and exceptions between Java and C++. The VM must be set before `getEnv` can
 * work, and the class loader cached before `findClass` can use it; until then `findClass` falls
 * back to FindClass. The VM pointer is atomic and the loader sits behind a mutex, as both are
 * shared by all threads. Failed lookups and conversions clear the Java exception and return null,
 * false or an empty string.
 */
#include "stage/android/jni_support.h"

#include "stage/identity.h"
#include "stage/log.h"
#include "stage/utf8.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace stage {
namespace {

// Null until `setJavaVM` runs; `getEnv` then returns nullptr.
std::atomic<JavaVM*> g_vm{nullptr};

// The application's class loader and its loadClass method, taken in the load hook. Guarded
// because any thread may look a class up while the hook or a test replaces them.
struct ClassLoaderCache {
  std::mutex mutex;
  jobject loader = nullptr;  // global reference
  jmethodID loadClass = nullptr;
};

ClassLoaderCache& loaderCache() {
  static ClassLoaderCache cache;
  return cache;
}

// Threads that getEnv attached carry the VM in this key; its destructor detaches them at exit.
pthread_key_t g_attachedKey;
// Makes sure that threads attaching at the same time create only one key.
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

void detachAtThreadExit(void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); }

void makeAttachedKey() { pthread_key_create(&g_attachedKey, detachAtThreadExit); }

}  // namespace

void JniSupport::setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* JniSupport::getJavaVM() { return g_vm.load(); }

// Call it where FindClass sees the application's classes, as in JNI_OnLoad. On a thread attached
// from native code FindClass searches the system loader, which doesn't know them; that is why the
// loader is kept.
bool JniSupport::cacheClassLoader(JNIEnv* env, const char* className) {
  jclass cls = env->FindClass(className);
  if (!cls) {
    exceptionCheckAndClear(env);
    return false;
  }
  jclass classClass = env->GetObjectClass(cls);  // java/lang/Class
  jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = getClassLoader ? env->CallObjectMethod(cls, getClassLoader) : nullptr;
  // Cleared here because the FindClass below may not run with an exception pending.
  exceptionCheckAndClear(env);
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(cls);
  if (!loader) return false;  // the boot loader: FindClass already sees everything it has

  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  jmethodID loadClass =
      loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                  : nullptr;
  exceptionCheckAndClear(env);
  if (loaderClass) env->DeleteLocalRef(loaderClass);
  if (!loadClass) {
    env->DeleteLocalRef(loader);
    return false;
  }
  ClassLoaderCache& cache = loaderCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A repeated call replaces the loader, and the old global reference has to be released or it
  // would leak.
  if (cache.loader) env->DeleteGlobalRef(cache.loader);
  cache.loader = env->NewGlobalRef(loader);
  cache.loadClass = loadClass;
  env->DeleteLocalRef(loader);
  return cache.loader != nullptr;
}

// Safe to call repeatedly: a thread that is already attached gets its environment from GetEnv, and
// only a detached one is attached.
JNIEnv* JniSupport::getEnv() {
  JavaVM* vm = g_vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (rc == JNI_OK) return env;
  if (rc != JNI_EDETACHED) {
    jniLog(identity().jniLogTag.c_str(), "GetEnv failed (%d)", static_cast<int>(rc));
    return nullptr;
  }
  pthread_once(&g_keyOnce, makeAttachedKey);
  char name[] = "stage-native";
  JavaVMAttachArgs args{JNI_VERSION_1_4, name, nullptr};
#ifdef __ANDROID__
  // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
  const jint attached = vm->AttachCurrentThread(&env, &args);
#else
  const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
  if (attached != JNI_OK || !env) {
    jniLog(identity().jniLogTag.c_str(), "AttachCurrentThread failed (%d)", static_cast<int>(attached));
    return nullptr;
  }
  // Set only for threads attached here. Threads that Java made returned above and must not be
  // detached by this code.
  pthread_setspecific(g_attachedKey, vm);
  return env;
}

// Takes the name with slashes. The result is a local reference the caller must delete, or nullptr
// with the exception cleared.
jclass JniSupport::findClass(JNIEnv* env, const char* className) {
  ClassLoaderCache& cache = loaderCache();
  jobject loader = nullptr;
  jmethodID loadClass = nullptr;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.loader) {
      // A local reference taken under the lock keeps the loader alive if `cacheClassLoader`
      // deletes the global one meanwhile. The Java call itself then runs without the lock, so
      // class loading can't block on it.
      loader = env->NewLocalRef(cache.loader);
      loadClass = cache.loadClass;
    }
  }
  if (!loader) {
    jclass cls = env->FindClass(className);
    if (!cls) exceptionCheckAndClear(env);
    return cls;
  }
  std::string dotted = className;
  // loadClass wants dots where FindClass wants slashes: "java/lang/String" becomes
  // "java.lang.String".
  for (char& c : dotted) {
    if (c == '/') c = '.';
  }
  jstring jname = utf8ToJstring(env, dotted);
  jobject cls = jname ? env->CallObjectMethod(loader, loadClass, jname) : nullptr;
  if (exceptionCheckAndClear(env)) cls = nullptr;
  if (jname) env->DeleteLocalRef(jname);
  env->DeleteLocalRef(loader);
  return static_cast<jclass>(cls);
}

// On success `info.classID` is a local reference that the caller must delete, and `info.env`
// belongs to the calling thread only. On failure `info` stays reset.
bool JniSupport::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
  info = JniMethodInfo{};
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = findClass(env, className);
  if (!cls) return false;
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (!method) {
    exceptionCheckAndClear(env);
    env->DeleteLocalRef(cls);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

std::string JniSupport::jstringToUtf8(JNIEnv* env, jstring text) {
  if (!env || !text) return {};
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars) {
    exceptionCheckAndClear(env);
    return {};
  }
  std::string out;
  out.reserve(static_cast<size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    char32_t cp = chars[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of `i` skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, cp);  // a lone surrogate has no UTF-8 form: it becomes U+FFFD
  }
  env->ReleaseStringChars(text, chars);
  return out;
}

jstring JniSupport::utf8ToJstring(JNIEnv* env, const std::string& text) {
  // NewStringUTF expects the VM's modified UTF-8, which standard four-byte sequences are not
  // (Android's checked JNI aborts on them): build the UTF-16 form ourselves.
  std::vector<jchar> units;
  // Enough for valid UTF-8: sequences of one to three bytes give one unit, those of four bytes
  // give two.
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = decodeUtf8At(text, i);
    if (cp >= 0x10000) {
      // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
      // lower ten bits 0x200 give DE00.
      units.push_back(static_cast<jchar>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<jchar>(cp));
    }
  }
  jstring result = env->NewString(units.data(), static_cast<jsize>(units.size()));
  if (!result) exceptionCheckAndClear(env);
  return result;
}

bool JniSupport::exceptionCheckAndClear(JNIEnv* env) {
  if (!env || !env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

std::string JniSupport::takeException(JNIEnv* env) {
  if (!env) return {};
  jthrowable thrown = env->ExceptionOccurred();
  if (!thrown) return {};
  // Must come before the calls below, since toString can't be called while the exception is
  // pending.
  env->ExceptionClear();
  std::string text = "java exception";
  jclass cls = env->GetObjectClass(thrown);  // java/lang/Throwable
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  jstring described = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
  // If toString itself throws or returns null, the general text above remains.
  if (!exceptionCheckAndClear(env) && described) text = jstringToUtf8(env, described);
  if (described) env->DeleteLocalRef(described);
  if (cls) env->DeleteLocalRef(cls);
  env->DeleteLocalRef(thrown);
  return text;
}

// Takes a printf-style format and logs at Debug level, also for the failures `getEnv` reports.
void jniLog(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logText(LogLevel::Debug, tag, formatV(format, args));
  va_end(args);
}

}  // namespace stage
