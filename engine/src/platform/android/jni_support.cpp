#include "stage/jni_support.h"

#include "stage/identity.h"
#include "stage/log.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace stage {
namespace {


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
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

void detachAtThreadExit(void* vm) {
  static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeAttachedKey() {
  pthread_key_create(&g_attachedKey, detachAtThreadExit);
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Overlong forms, surrogates, values above
// U+10FFFF and cut sequences give U+FFFD and consume one byte.
uint32_t decodeUtf8(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  uint32_t cp = 0;
  uint32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

void JniSupport::setJavaVM(JavaVM* vm) {
  g_vm.store(vm);
}

JavaVM* JniSupport::getJavaVM() {
  return g_vm.load();
}

bool JniSupport::cacheClassLoader(JNIEnv* env, const char* className) {
  jclass cls = env->FindClass(className);
  if (!cls) {
    exceptionCheckAndClear(env);
    return false;
  }
  jclass classClass = env->GetObjectClass(cls);
  jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = getClassLoader ? env->CallObjectMethod(cls, getClassLoader) : nullptr;
  exceptionCheckAndClear(env);
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(cls);
  if (!loader) return false;  // the boot loader: FindClass already sees everything it has

  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  jmethodID loadClass =
      loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
  exceptionCheckAndClear(env);
  if (loaderClass) env->DeleteLocalRef(loaderClass);
  if (!loadClass) {
    env->DeleteLocalRef(loader);
    return false;
  }
  ClassLoaderCache& cache = loaderCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.loader) env->DeleteGlobalRef(cache.loader);
  cache.loader = env->NewGlobalRef(loader);
  cache.loadClass = loadClass;
  env->DeleteLocalRef(loader);
  return cache.loader != nullptr;
}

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
  const jint attached = vm->AttachCurrentThread(&env, &args);
#else
  const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
  if (attached != JNI_OK || !env) {
    jniLog(identity().jniLogTag.c_str(), "AttachCurrentThread failed (%d)", static_cast<int>(attached));
    return nullptr;
  }
  pthread_setspecific(g_attachedKey, vm);
  return env;
}

jclass JniSupport::findClass(JNIEnv* env, const char* className) {
  ClassLoaderCache& cache = loaderCache();
  jobject loader = nullptr;
  jmethodID loadClass = nullptr;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.loader) {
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
    uint32_t cp = chars[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    appendUtf8(out, cp);
  }
  env->ReleaseStringChars(text, chars);
  return out;
}

jstring JniSupport::utf8ToJstring(JNIEnv* env, const std::string& text) {
  // NewStringUTF expects the VM's modified UTF-8, which standard four-byte sequences are not
  // (Android's checked JNI aborts on them): build the UTF-16 form ourselves.
  std::vector<jchar> units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = decodeUtf8(text, i);
    if (cp >= 0x10000) {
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
  env->ExceptionClear();
  std::string text = "java exception";
  jclass cls = env->GetObjectClass(thrown);
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  jstring described = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
  if (!exceptionCheckAndClear(env) && described) text = jstringToUtf8(env, described);
  if (described) env->DeleteLocalRef(described);
  if (cls) env->DeleteLocalRef(cls);
  env->DeleteLocalRef(thrown);
  return text;
}

void jniLog(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
#ifdef __ANDROID__
  __android_log_vprint(ANDROID_LOG_DEBUG, tag, format, args);
#else
  logText(LogLevel::Debug, tag, formatV(format, args));
#endif
  va_end(args);
}

}  // namespace stage
