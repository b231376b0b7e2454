#include "stage/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "stage/engine.h"
#include "stage/log.h"

namespace stage {

// A copy of what the worker needs: the worker never touches the reference-counted request.
struct HttpClient::Job {
  unsigned long id = 0;
  std::string url;
  bool post = false;
  std::vector<char> body;
  std::vector<std::string> headers;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  size_t maxResponseBytes = 0;
};

struct HttpClient::Result {
  unsigned long id = 0;
  bool succeeded = false;
  long code = 0;
  std::string error;
  std::vector<char> body;
};

namespace {

CURLM* asMulti(void* handle) { return static_cast<CURLM*>(handle); }

long toMilliseconds(double seconds) { return std::max(1L, long(std::lround(seconds * 1000.0))); }

// One exchange on the worker thread.
struct Transfer {
  curl_slist* headers = nullptr;
  std::vector<char> body;
  size_t maxBytes = 0;
  bool overflow = false;
  char errorText[CURL_ERROR_SIZE] = "";
};

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (bytes > transfer->maxBytes - transfer->body.size()) {
    transfer->overflow = true;
    return 0;  // anything but `bytes` makes libcurl abort with CURLE_WRITE_ERROR
  }
  transfer->body.insert(transfer->body.end(), data, data + bytes);
  return bytes;
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

HttpRequest* HttpRequest::create() { return make<HttpRequest>(); }

void HttpRequest::setRequestData(const char* data, size_t size) {
  if (data && size > 0)
    data_.assign(data, data + size);
  else
    data_.clear();
}

bool HttpResponse::init(HttpRequest* request) {
  request_ = request;
  return true;
}

void HttpResponse::setResult(bool succeeded, long code, std::string error, std::vector<char> body) {
  succeeded_ = succeeded;
  code_ = code;
  error_ = std::move(error);
  body_ = std::move(body);
}

HttpClient* HttpClient::getInstance() {
  static HttpClient instance;
  static const bool registered = (registerEngineService(ResetStage::Workers, [] { instance.reset(); }), true);
  (void)registered;
  return &instance;
}

void HttpClient::reset() {
  shutdown();
  connectTimeout_ = kDefaultConnectTimeout;
  totalTimeout_ = kDefaultTotalTimeout;
  maxResponseBytes_ = kDefaultMaxResponseBytes;
}

HttpClient::~HttpClient() {
  // At process exit only the thread is stopped; requests still held are left to the process's
  // end, since releasing them could run game code that has already been torn down.
  stopWorker();
  static const auto* const abandoned = new decltype(inFlight_)(std::move(inFlight_));
  (void)abandoned;
}

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  unsigned long id = nextJobId_++;
  inFlight_.emplace_back(id, request);

  const std::string& url = request->getUrl();
  if (url.empty()) {
    finish(id, false, 0, "request has no URL", {});
    return;
  }
  auto job = std::make_unique<Job>();
  job->id = id;
  job->url = url;
  job->post = request->getRequestType() == HttpRequest::Type::Post;
  job->body = request->getRequestData();
  for (const std::string& header : request->getHeaders()) {
    if (hasLineBreak(header)) {
      logTagged(LogLevel::Warning, "", "HTTP header with a line break dropped (request %s)", url.c_str());
      continue;
    }
    job->headers.push_back(header);
  }
  job->connectTimeoutMs = toMilliseconds(connectTimeout_);
  job->totalTimeoutMs = toMilliseconds(totalTimeout_);
  job->maxResponseBytes = maxResponseBytes_;

  if (!worker_.joinable()) startWorker();
  if (!worker_.joinable()) {
    finish(id, false, 0, "libcurl could not start", {});
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  curl_multi_wakeup(asMulti(multi_));
}

void HttpClient::finish(unsigned long id, bool succeeded, long code, std::string error, std::vector<char> body) {
  auto result = std::make_unique<Result>();
  result->id = id;
  result->succeeded = succeeded;
  result->code = code;
  result->error = std::move(error);
  result->body = std::move(body);
  std::lock_guard<std::mutex> lock(mutex_);
  results_.push_back(std::move(result));
}

size_t HttpClient::dispatchResponses() {
  std::deque<std::unique_ptr<Result>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(results_);
  }
  size_t delivered = 0;
  for (auto& result : ready) {
    auto entry = std::find_if(inFlight_.begin(), inFlight_.end(),
                              [&](const auto& e) { return e.first == result->id; });
    if (entry == inFlight_.end()) continue;  // dropped by a shutdown inside an earlier callback
    const RefPtr<HttpRequest> request = std::move(entry->second);
    inFlight_.erase(entry);

    const RefPtr<HttpResponse> response = HttpResponse::create(request.get());
    response->setResult(result->succeeded, result->code, std::move(result->error), std::move(result->body));
    // Copied: the callback may replace its own request's callback while it runs.
    HttpResponseCallback callback = request->getResponseCallback();
    if (callback) callback(this, response.get());
    ++delivered;
  }
  return delivered;
}

void HttpClient::shutdown() {
  stopWorker();
  // Released after the lock: a request's last release may run game code that sends again.
  std::vector<std::pair<unsigned long, RefPtr<HttpRequest>>> dropped;
  dropped.swap(inFlight_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.clear();
  }
}

void HttpClient::startWorker() {
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curlReady) logTagged(LogLevel::Error, "", "libcurl did not initialise; HTTP requests will fail");
  multi_ = curl_multi_init();
  if (!multi_) {
    logTagged(LogLevel::Error, "", "libcurl could not create its transfer set; HTTP requests will fail");
    return;
  }
  stopping_ = false;
  worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::stopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  curl_multi_wakeup(asMulti(multi_));
  worker_.join();
  curl_multi_cleanup(asMulti(multi_));
  multi_ = nullptr;
  stopping_ = false;
}

void HttpClient::workerLoop() {
  CURLM* multi = asMulti(multi_);
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::unordered_map<CURL*, std::unique_ptr<Job>> jobsByHandle;

  auto release = [&](CURL* easy) {
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(transfers[easy]->headers);
    curl_easy_cleanup(easy);
    transfers.erase(easy);
    jobsByHandle.erase(easy);
  };

  for (;;) {
    std::deque<std::unique_ptr<Job>> incoming;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (transfers.empty()) wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      incoming.swap(jobs_);
    }

    for (auto& job : incoming) {
      CURL* easy = curl_easy_init();
      if (!easy) {
        finish(job->id, false, 0, "libcurl could not create a transfer", {});
        continue;
      }
      auto transfer = std::make_unique<Transfer>();
      transfer->maxBytes = job->maxResponseBytes;
      // Without this libcurl waits for "100 Continue" before sending larger bodies.
      transfer->headers = curl_slist_append(nullptr, "Expect:");
      for (const std::string& header : job->headers) transfer->headers = curl_slist_append(transfer->headers, header.c_str());

      curl_easy_setopt(easy, CURLOPT_URL, job->url.c_str());
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      // Loopback traffic never goes through a proxy from the environment.
      curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job->connectTimeoutMs);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job->totalTimeoutMs);
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job->maxResponseBytes));
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
      if (job->post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job->body.empty() ? "" : job->body.data());
      }
      curl_multi_add_handle(multi, easy);
      transfers.emplace(easy, std::move(transfer));
      jobsByHandle.emplace(easy, std::move(job));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode outcome = message->data.result;
      Transfer& transfer = *transfers[easy];
      const Job& job = *jobsByHandle[easy];
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      if (transfer.overflow || outcome == CURLE_FILESIZE_EXCEEDED) {
        finish(job.id, false, code, "reply larger than " + std::to_string(job.maxResponseBytes) + " bytes", {});
      } else if (outcome != CURLE_OK) {
        std::string why = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(outcome);
        finish(job.id, false, code, why, {});
      } else if (code < 200 || code >= 300) {
        // Redirects with a Location were followed above; what is left (a 3xx leading nowhere, a
        // 304, a 4xx or 5xx) is not the answer asked for, whatever its body says.
        finish(job.id, false, code, "HTTP status " + std::to_string(code), std::move(transfer.body));
      } else {
        finish(job.id, true, code, "", std::move(transfer.body));
      }
      release(easy);
    }
    if (!transfers.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  while (!transfers.empty()) release(transfers.begin()->first);
}

}  // namespace stage
