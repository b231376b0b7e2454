/// Asynchronous HTTP: requests are handed to a transport (libcurl on the desktop, the platform's
/// own elsewhere), which does the exchange off the game thread; replies come back on the game
/// thread in the first frame after they arrived, through a timer of the director's scheduler
/// that the client keeps while anything is on its way.
///
/// Only http and https are spoken (redirects too). Requests and responses are reference counted
/// and touched only on the game thread; transports work on copies.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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
  /// Why the exchange failed ("" on success): the transport's message, "HTTP status 500", or
  /// "reply larger than N bytes" (the body is then dropped).
  const std::string& getErrorBuffer() const { return error_; }
  /// The reply body (kept for a status outside 2xx too; empty when no reply arrived).
  const std::vector<char>& getResponseData() const { return body_; }

  /// Filled by the client.
  void setResult(bool succeeded, long code, std::string error, std::vector<char> body);

 private:
  friend struct Maker;
  HttpResponse() = default;
  bool init(HttpRequest* request);

  RefPtr<HttpRequest> request_;
  bool succeeded_ = false;
  long code_ = 0;
  std::string error_;
  std::vector<char> body_;
};

/// One exchange as a transport receives it: a copy of the request made on the game thread, with
/// the client's limits in force when it was sent.
struct HttpExchange {
  unsigned long id = 0;              ///< The client's number for the exchange.
  std::string url;                   ///< http or https address.
  bool post = false;                 ///< POST with `body`, else GET.
  std::vector<char> body;            ///< The body bytes of a POST.
  std::vector<std::string> headers;  ///< Extra "Name: value" lines, none holding a line break.
  long connectTimeoutMs = 0;         ///< Longest wait for a connection.
  long totalTimeoutMs = 0;           ///< Longest whole exchange.
  size_t maxResponseBytes = 0;       ///< Largest reply body; a larger one is `tooLarge`.
};

/// What a transport found out about one exchange.
struct HttpOutcome {
  long code = 0;           ///< HTTP status of the final reply; 0 when no status line arrived.
  std::string error;       ///< Why no whole reply arrived (refused, timed out, cut off); "" when one did.
  bool tooLarge = false;   ///< The reply body went over `maxResponseBytes` (the body is dropped).
  std::vector<char> body;  ///< The reply body.
};

/// Carries exchanges over the network off the game thread: the one thing a platform provides
/// for HTTP. A transport follows redirects (at most 5, http and https only), never sends
/// loopback traffic through a proxy, and honours the exchange's timeouts and body cap.
class HttpTransport {
 public:
  /// Receives the outcome of one exchange; may be called on any thread.
  using Completion = std::function<void(HttpOutcome outcome)>;
  virtual ~HttpTransport() = default;
  /// Starts `exchange` and returns at once. `done` is called exactly once with its outcome,
  /// from any thread, unless `stop` comes first. False when the exchange cannot even start
  /// (`done` is then never called).
  virtual bool start(HttpExchange exchange, Completion done) = 0;
  /// Aborts every exchange at once and drops those not yet started; once it returns no
  /// `done` of them runs any more. A later `start` works again.
  virtual void stop() = 0;
};

/// The one HTTP client. Exchanges go through the transport a platform installed; without one
/// every request fails (logged, delivered like any reply). Several requests may be in flight
/// together. Every member is for the game thread.
class HttpClient {
 public:
  /// The singleton.
  static HttpClient* getInstance();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Installs the transport later requests go through (null: none). The previous one is
  /// stopped first: its requests are dropped as by `shutdown`.
  void setTransport(std::unique_ptr<HttpTransport> transport);
  /// The transport in use, or null.
  HttpTransport* getTransport() const { return transport_.get(); }

  /// Queues `request` (retained until its response was delivered or dropped). The settings in
  /// force now apply to it. A request without a URL, or sent with no transport installed, fails
  /// (delivered like any reply, in the next frame).
  void send(HttpRequest* request);

  /// Delivers every finished exchange: calls each request's callback here, on the calling (game)
  /// thread, in completion order. Returns how many were delivered. The client's scheduler timer
  /// calls it once a frame while anything is pending.
  size_t dispatchResponses();

  /// Stops the transport: exchanges in progress are aborted, queued requests and undelivered
  /// replies are dropped (their callbacks never run, the requests are released). A later `send`
  /// goes out again.
  void shutdown();

  /// Back to the first state: `shutdown()`, and the default timeouts and reply cap. The transport
  /// stays: it belongs to the platform that installed it.
  void reset();

  /// Longest wait for a connection, seconds (default 10; values <= 0 restore the default).
  void setTimeoutForConnect(double seconds) {
    connectTimeout_ = seconds > 0 ? seconds : kDefaultConnectTimeout;
  }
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
  struct Finished {
    unsigned long id = 0;
    HttpOutcome outcome;
  };
  struct InFlight {
    unsigned long id = 0;
    RefPtr<HttpRequest> request;
    size_t maxResponseBytes = 0;  // the cap it was sent with, for the error text
  };
  HttpClient();
  void finish(unsigned long id, HttpOutcome outcome);
  void armPump();

  static constexpr double kDefaultConnectTimeout = 10.0;
  static constexpr double kDefaultTotalTimeout = 30.0;
  static constexpr size_t kDefaultMaxResponseBytes = 1024 * 1024;
  double connectTimeout_ = kDefaultConnectTimeout;
  double totalTimeout_ = kDefaultTotalTimeout;
  size_t maxResponseBytes_ = kDefaultMaxResponseBytes;

  // Game thread only: the transport, and the requests sent, each held until its reply is
  // delivered or dropped.
  std::unique_ptr<HttpTransport> transport_;
  std::vector<InFlight> inFlight_;
  unsigned long nextJobId_ = 1;

  // Filled by the transport's completions on any thread, drained on the game thread.
  std::mutex mutex_;
  std::deque<Finished> finished_;
};

}  // namespace stage
