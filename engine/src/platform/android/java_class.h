// One class of the engine's Java runtime, held for the life of the process, and the checks every
// call into it makes.
#pragma once

#include <jni.h>

#include <string>

namespace stage::android {

/// A class of the Java runtime with a global reference; its static methods are looked up once.
class JavaClass {
 public:
  /// Finds `package`/`name` through the engine's class lookup; false (exception cleared) when
  /// the class is missing.
  bool bind(JNIEnv* env, const std::string& package, const char* name);
  /// The static method `name` `signature`, or nullptr (exception cleared) when the class lacks it.
  jmethodID staticMethod(JNIEnv* env, const char* name, const char* signature) const;
  /// The class (a global reference), or nullptr before `bind`.
  jclass get() const { return cls_; }
  /// The class path, for messages.
  const std::string& path() const { return path_; }

 private:
  jclass cls_ = nullptr;
  std::string path_;
};

/// Clears a Java exception the last call left and logs it with `what`; true when there was one.
bool logJavaException(JNIEnv* env, const char* what);

}  // namespace stage::android
