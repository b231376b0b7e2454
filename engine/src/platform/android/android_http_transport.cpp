// HTTP on Android: each exchange goes to StageHttp (HttpURLConnection on a Java worker); the
// outcome comes back through StageHttp.finished, a native registered here, on that worker, and
// goes to the client's completion, which hands it to the game thread.
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "android_services.h"
#include "java_class.h"
#include "stage/android/jni_support.h"

namespace stage::android {
namespace {

// The completions waiting for Java, by transport and exchange. Process-wide because Java calls
// back through a static native; a transport that stopped or went away has none left here, so a
// late answer finds nothing and is dropped.
struct Waiting {
  std::mutex mutex;
  std::map<std::pair<jlong, jlong>, HttpTransport::Completion> completions;
};

// Never destroyed: its users outlive any static object. The HTTP client, itself a static, stops
// its transport from its destructor at exit, and a Java worker may answer while the process ends;
// a table destroyed before them would be walked after its nodes were freed.
Waiting& waiting() {
  static Waiting* const table = new Waiting;
  return *table;
}

std::atomic<jlong> g_nextTransport{1};

void JNICALL finished(JNIEnv* env, jclass, jlong transport, jlong id, jint code, jstring error,
                      jboolean tooLarge, jbyteArray body) {
  HttpOutcome outcome;
  outcome.code = code;
  outcome.error = JniSupport::jstringToUtf8(env, error);
  outcome.tooLarge = tooLarge != JNI_FALSE;
  if (body != nullptr) {
    const jsize length = env->GetArrayLength(body);
    outcome.body.resize(static_cast<size_t>(length));
    env->GetByteArrayRegion(body, 0, length, reinterpret_cast<jbyte*>(outcome.body.data()));
  }
  Waiting& table = waiting();
  // Held while the completion runs (it only queues the outcome): once `stop` has the lock, no
  // completion of the stopped exchanges runs any more.
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.completions.find({transport, id});
  if (found == table.completions.end()) return;
  HttpTransport::Completion done = std::move(found->second);
  table.completions.erase(found);
  done(std::move(outcome));
}

class AndroidHttpTransport : public HttpTransport {
 public:
  AndroidHttpTransport(JavaClass http, jmethodID start) : http_(http), start_(start) {}
  ~AndroidHttpTransport() override { stop(); }

  bool start(HttpExchange exchange, Completion done) override {
    JNIEnv* env = JniSupport::getEnv();
    if (env == nullptr) return false;
    const jlong id = static_cast<jlong>(exchange.id);
    {
      std::lock_guard<std::mutex> lock(waiting().mutex);
      waiting().completions[{token_, id}] = std::move(done);
    }
    bool started = false;
    jstring url = JniSupport::utf8ToJstring(env, exchange.url);
    jbyteArray body = env->NewByteArray(static_cast<jsize>(exchange.body.size()));
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray headers =
        stringClass != nullptr && body != nullptr
            ? env->NewObjectArray(static_cast<jsize>(exchange.headers.size()), stringClass, nullptr)
            : nullptr;
    if (url != nullptr && body != nullptr && headers != nullptr) {
      env->SetByteArrayRegion(body, 0, static_cast<jsize>(exchange.body.size()),
                              reinterpret_cast<const jbyte*>(exchange.body.data()));
      for (size_t i = 0; i < exchange.headers.size(); ++i) {
        jstring line = JniSupport::utf8ToJstring(env, exchange.headers[i]);
        env->SetObjectArrayElement(headers, static_cast<jsize>(i), line);
        if (line != nullptr) env->DeleteLocalRef(line);
      }
      started = env->CallStaticBooleanMethod(http_.get(), start_, token_, id, url, jboolean(exchange.post),
                                             body, headers, static_cast<jint>(exchange.connectTimeoutMs),
                                             static_cast<jint>(exchange.totalTimeoutMs),
                                             static_cast<jint>(exchange.maxResponseBytes)) != JNI_FALSE;
      if (logJavaException(env, "StageHttp.start")) started = false;
    } else {
      JniSupport::exceptionCheckAndClear(env);
    }
    for (jobject local : {static_cast<jobject>(url), static_cast<jobject>(body),
                          static_cast<jobject>(headers), static_cast<jobject>(stringClass)}) {
      if (local != nullptr) env->DeleteLocalRef(local);
    }
    if (!started) {
      std::lock_guard<std::mutex> lock(waiting().mutex);
      waiting().completions.erase({token_, id});
    }
    return started;
  }

  // The exchanges still running finish in Java and find no completion any more.
  void stop() override {
    Waiting& table = waiting();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto it = table.completions.begin(); it != table.completions.end();) {
      it = it->first.first == token_ ? table.completions.erase(it) : std::next(it);
    }
  }

 private:
  JavaClass http_;
  jmethodID start_;
  const jlong token_ = g_nextTransport++;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport(JNIEnv* env, const std::string& package) {
  JavaClass http;
  if (!http.bind(env, package, "StageHttp")) return nullptr;
  jmethodID start = http.staticMethod(env, "start", "(JJLjava/lang/String;Z[B[Ljava/lang/String;III)Z");
  if (start == nullptr) return nullptr;
  const JNINativeMethod natives[] = {
      {const_cast<char*>("finished"), const_cast<char*>("(JJILjava/lang/String;Z[B)V"),
       reinterpret_cast<void*>(&finished)},
  };
  if (env->RegisterNatives(http.get(), natives, 1) != JNI_OK) {
    JniSupport::exceptionCheckAndClear(env);
    return nullptr;
  }
  return std::make_unique<AndroidHttpTransport>(http, start);
}

}  // namespace stage::android
