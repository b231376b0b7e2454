/// Asynchronous HTTP: requests go out on one worker thread (libcurl); replies come back on the
/// game thread when the director calls `dispatchResponses` once per frame.
///
/// Only http and https are spoken (redirects too). Requests and responses are reference counted
/// and touched only on the game thread; the worker works on copies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stage/ref.h"

namespace stage {

class HttpClient;
class HttpResponse;

/// Called on the game thread with the client and the response (valid during the call only;
/// retain it to keep it).
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

/// What to send. Create with `new HttpRequest()` (count 1) or `create()` (autoreleased).
class HttpRequest : public Ref {
 public:
  /// The HTTP method.
  enum class Type { Get, Post };

  /// An empty GET request, autoreleased.
  static HttpRequest* create();

  /// The address ("http://host:port/path?query").
  void setUrl(const std::string& url) { url_ = url; }
  /// The address.
  const std::string& getUrl() const { return url_; }
  /// GET or POST (default GET).
  void setRequestType(Type type) { type_ = type; }
  /// GET or POST.
  Type getRequestType() const { return type_; }
  /// The body, copied (`size` bytes from `data`, no terminator added); sent with POST.
  void setRequestData(const char* data, size_t size);
  /// The body bytes.
  const std::vector<char>& getRequestData() const { return data_; }
  /// A name carried to the response for the caller's logs.
  void setTag(const std::string& tag) { tag_ = tag; }
  /// The tag ("" by default).
  const std::string& getTag() const { return tag_; }
  /// Extra header lines, each "Name: value". A line holding a CR or LF is dropped with a log
  /// line when sent (it would smuggle extra headers in).
  void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
  /// The extra header lines.
  const std::vector<std::string>& getHeaders() const { return headers_; }
  /// The function the client calls with the response, on the game thread.
  void setResponseCallback(HttpResponseCallback callback) { callback_ = std::move(callback); }
  /// The response function (may be empty: the reply is then dropped quietly).
  const HttpResponseCallback& getResponseCallback() const { return callback_; }

 private:
  std::string url_;
  Type type_ = Type::Get;
  std::vector<char> data_;
  std::string tag_;
  std::vector<std::string> headers_;
  HttpResponseCallback callback_;
};

/// The outcome of one exchange.
class HttpResponse : public Ref {
 public:
  /// An empty response to `request` (held), autoreleased.
  static HttpResponse* create(HttpRequest* request) { return make<HttpResponse>(request); }

  /// The request this answers.
  HttpRequest* getHttpRequest() const { return request_.get(); }
  /// True when a reply came back whole with a 2xx status (redirects are followed first).
  bool isSucceed() const { return succeeded_; }
  /// The HTTP status code; 0 when no status line arrived (refused, timed out).
  long getResponseCode() const { return code_; }
  /// Why the exchange failed ("" on success): libcurl's message, "HTTP status 500", or
  /// "reply larger than N bytes" (the body is then dropped).
  const std::string& getErrorBuffer() const { return error_; }
  /// The reply body (kept for a status outside 2xx too; empty when no reply arrived).
  const std::vector<char>& getResponseData() const { return body_; }

  /// Filled by the client.
  void setResult(bool succeeded, long code, std::string error, std::vector<char> body);

 private:
  template <class U, class... A>
  friend U* make(A&&...);
  HttpResponse() = default;
  bool init(HttpRequest* request);

  RefPtr<HttpRequest> request_;
  bool succeeded_ = false;
  long code_ = 0;
  std::string error_;
  std::vector<char> body_;
};

/// The one HTTP client. Its worker thread starts with the first `send` and ends with
/// `shutdown()` or at process exit; either aborts transfers in progress at once. Several
/// requests may be in flight together. Every member is for the game thread.
class HttpClient {
 public:
  /// The singleton.
  static HttpClient* getInstance();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Queues `request` (retained until its response was delivered or dropped). The settings in
  /// force now apply to it. A request without a URL fails (delivered like any reply, with the
  /// next dispatch). Only http and https addresses are fetched; others fail the same way.
  void send(HttpRequest* request);

  /// Delivers every finished exchange: calls each request's callback here, on the calling (game)
  /// thread, in completion order. Returns how many were delivered.
  size_t dispatchResponses();

  /// Stops the worker: the transfer in progress is aborted, queued requests and undelivered
  /// replies are dropped (their callbacks never run, the requests are released). A later `send`
  /// starts a new worker.
  void shutdown();

  /// Back to the first state: `shutdown()`, and the default timeouts and reply cap.
  void reset();

  /// Longest wait for a connection, seconds (default 10; values <= 0 restore the default).
  void setTimeoutForConnect(double seconds) { connectTimeout_ = seconds > 0 ? seconds : kDefaultConnectTimeout; }
  /// Longest wait for a connection, seconds.
  double getTimeoutForConnect() const { return connectTimeout_; }
  /// Longest whole exchange, seconds (default 30; values <= 0 restore the default).
  void setTimeoutForRead(double seconds) { totalTimeout_ = seconds > 0 ? seconds : kDefaultTotalTimeout; }
  /// Longest whole exchange, seconds.
  double getTimeoutForRead() const { return totalTimeout_; }
  /// Largest reply body accepted, bytes (default 1 MiB; 0 restores the default); a larger reply
  /// fails the exchange.
  void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes > 0 ? bytes : kDefaultMaxResponseBytes; }
  /// Largest reply body accepted, bytes.
  size_t getMaxResponseBytes() const { return maxResponseBytes_; }

  /// Requests sent and not yet delivered (queued, in flight or waiting for dispatch).
  size_t pendingCount() const { return inFlight_.size(); }

 private:
  struct Job;
  struct Result;
  HttpClient() = default;
  void startWorker();
  void stopWorker();
  void workerLoop();
  void finish(unsigned long id, bool succeeded, long code, std::string error, std::vector<char> body);

  static constexpr double kDefaultConnectTimeout = 10.0;
  static constexpr double kDefaultTotalTimeout = 30.0;
  static constexpr size_t kDefaultMaxResponseBytes = 1024 * 1024;
  double connectTimeout_ = kDefaultConnectTimeout;
  double totalTimeout_ = kDefaultTotalTimeout;
  size_t maxResponseBytes_ = kDefaultMaxResponseBytes;

  // Game thread only: the requests sent, each held until its reply is delivered or dropped.
  std::vector<std::pair<unsigned long, RefPtr<HttpRequest>>> inFlight_;
  unsigned long nextJobId_ = 1;

  // Shared with the worker, under mutex_. `multi_` (a libcurl multi handle) lives while the
  // worker does; `curl_multi_wakeup` on it is the one call made from both threads.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::deque<std::unique_ptr<Result>> results_;
  bool stopping_ = false;
  void* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace stage
