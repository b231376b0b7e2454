// The APK's assets as the engine's resource package, through StageAssets (AssetManager): files
// are read where they lie in the package, nothing is unpacked.
#include "android_services.h"
#include "java_class.h"
#include "stage/android/jni_support.h"

namespace stage::android {
namespace {

// Each query takes the calling thread's JNI environment, passes the path as a Java string to a
// static method and deletes the local references it made. The JavaClass copy shares the global
// reference its factory bound, which keeps both method ids valid.
class AssetSource : public FileSource {
 public:
  AssetSource(JavaClass assets, jmethodID isFile, jmethodID read)
      : assets_(assets), isFile_(isFile), read_(read) {}

  // False covers a failed call as well as an absent file.
  bool isFile(const std::string& path) const override {
    JNIEnv* env = JniSupport::getEnv();
    if (env == nullptr) return false;
    jstring jpath = JniSupport::utf8ToJstring(env, path);
    if (jpath == nullptr) return false;
    const jboolean found = env->CallStaticBooleanMethod(assets_.get(), isFile_, jpath);
    // Deleted by hand because a native thread may not return to Java for a long time, and its
    // local references would pile up until then.
    env->DeleteLocalRef(jpath);
    // Checked before `found` is used: after an exception the returned value means nothing.
    if (logJavaException(env, "StageAssets.isFile")) return false;
    return found != JNI_FALSE;
  }

  // On failure `error` is set and `data` keeps its old content; an empty Java array is a success
  // with empty `data`.
  bool read(const std::string& path, std::vector<uint8_t>& data, std::string& error) const override {
    JNIEnv* env = JniSupport::getEnv();
    if (env == nullptr) {
      error = "no JNI environment on this thread";
      return false;
    }
    jstring jpath = JniSupport::utf8ToJstring(env, path);
    if (jpath == nullptr) {
      error = "out of Java memory";
      return false;
    }
    auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(assets_.get(), read_, jpath));
    env->DeleteLocalRef(jpath);
    error = JniSupport::takeException(env);
    if (!error.empty() || bytes == nullptr) {
      // Java returned null without an exception text, which counts as a missing file.
      if (error.empty()) error = "the package has no such file";
      if (bytes != nullptr) env->DeleteLocalRef(bytes);
      return false;
    }
    const jsize length = env->GetArrayLength(bytes);
    data.resize(static_cast<size_t>(length));
    env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(data.data()));
    env->DeleteLocalRef(bytes);
    return true;
  }

 private:
  JavaClass assets_;
  jmethodID isFile_;
  jmethodID read_;
};

}  // namespace

std::unique_ptr<FileSource> makeAssetSource(JNIEnv* env, const std::string& package) {
  JavaClass assets;
  if (!assets.bind(env, package, "StageAssets")) return nullptr;
  // The signatures must match the Java declarations exactly: a String argument, with Z for a
  // boolean result and [B for a byte array.
  jmethodID isFile = assets.staticMethod(env, "isFile", "(Ljava/lang/String;)Z");
  jmethodID read = assets.staticMethod(env, "read", "(Ljava/lang/String;)[B");
  if (isFile == nullptr || read == nullptr) return nullptr;
  return std::make_unique<AssetSource>(assets, isFile, read);
}

}  // namespace stage::android
