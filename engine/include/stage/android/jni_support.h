/// JNI support: the Java VM that loaded the library, the JNI environment of any thread, static
/// method lookup through the application's class loader, and string conversions.
///
/// The library load hook hands the VM over once (`setJavaVM`); everything else may then run on
/// any thread. A thread that the VM does not know yet is attached on its first `getEnv` and
/// detached again when it exits. Without a VM every call answers "no environment".
#pragma once

#include <jni.h>

#include <string>

namespace stage {

/// What a successful method lookup gives: the calling thread's environment, the class (a local
/// reference that the caller deletes) and the method.
struct JniMethodInfo {
  JNIEnv* env = nullptr;         ///< environment of the calling thread
  jclass classID = nullptr;      ///< local reference to the class; delete it after the call
  jmethodID methodID = nullptr;  ///< the method found by name and signature
};

/// The engine's access to the Java VM. All functions are safe to call from any thread.
class JniSupport {
 public:
  /// Stores the VM for all later calls (the load hook does this); nullptr forgets it.
  static void setJavaVM(JavaVM* vm);

  /// The stored VM, or nullptr before the load hook ran.
  static JavaVM* getJavaVM();

  /// Remembers the class loader of `className` (a "/" separated class path) so that classes of
  /// the application can be found from threads the VM started without it (native threads see
  /// only the system loader). Call it from the load hook, where the application's loader is in
  /// effect. Returns false, with any exception cleared, when the class cannot be found.
  static bool cacheClassLoader(JNIEnv* env, const char* className);

  /// The JNI environment of the calling thread. Attaches the thread when the VM does not know
  /// it yet; such a thread is detached when it exits. nullptr without a VM or when attaching fails.
  static JNIEnv* getEnv();

  /// Finds the class `className` ("/" separated) through the cached class loader, or through
  /// FindClass when none is cached. Returns a local reference, or nullptr with any pending
  /// exception cleared.
  static jclass findClass(JNIEnv* env, const char* className);

  /// Looks up the static method `methodName` with signature `signature` on `className`. On
  /// success fills `info` (the class is a local reference the caller deletes) and returns true;
  /// on failure clears any pending exception, leaves `info` empty and returns false.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);

  /// The characters of `text` as standard UTF-8 (not the VM's modified form), a lone surrogate
  /// as U+FFFD; "" for null.
  static std::string jstringToUtf8(JNIEnv* env, jstring text);

  /// A new Java string (local reference) holding the UTF-8 `text`; malformed bytes become
  /// U+FFFD as the engine's codec reads them (stage/utf8.h). nullptr only when the VM is out of
  /// memory (the exception is then cleared).
  static jstring utf8ToJstring(JNIEnv* env, const std::string& text);

  /// Clears a pending Java exception. Returns true when there was one.
  static bool exceptionCheckAndClear(JNIEnv* env);

  /// Clears a pending Java exception and describes it ("java.lang.Foo: message"); "" when none
  /// was pending.
  static std::string takeException(JNIEnv* env);
};

/// Writes one printf-style debug line with `tag` to the engine's log, which the Android platform
/// sends on to the Android log. The host bridge logs through this with its own tag.
void jniLog(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace stage
