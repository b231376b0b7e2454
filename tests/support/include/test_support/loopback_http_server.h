/// A real HTTP/1.1 server on 127.0.0.1 for tests of code that talks HTTP.
///
/// The server binds an ephemeral port on the loopback interface when constructed and answers on
/// its own threads (one per connection, keep-alive supported) until destroyed. Each request it
/// receives is recorded and answered with the next scripted reply (first in, first out), or with
/// the default reply when none is queued. A reply can wait before it is sent, or close the
/// connection without answering, so that timeouts and broken exchanges can be staged. Waits end
/// at once when the server stops, so a test never hangs on its own server.
///
/// Typical use:
///
///     test_support::LoopbackHttpServer server;
///     server.pushReply({500, "{\"error\":1}"});
///     client.post(server.url("/postranking"), "a=1");
///     ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
///     EXPECT_EQ(server.requests()[0].body, "a=1");
///
/// All members are safe to call from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

/// One scripted answer.
struct HttpReply {
  /// 200 with an empty body.
  HttpReply() = default;
  /// `status` with `body`; set the other fields afterwards.
  HttpReply(int status, std::string body) : status(status), body(std::move(body)) {}

  int status = 200;                                          ///< Status code of the reply.
  std::string body;                                          ///< Body bytes.
  std::string contentType = "application/json";              ///< Content-Type header value.
  std::vector<std::pair<std::string, std::string>> headers;  ///< Extra header lines.
  std::chrono::milliseconds delay{0};  ///< Wait this long after the request before answering.
  bool closeWithoutReply = false;      ///< Close the connection instead of answering.
  bool chunked = false;                ///< Send the body chunked, without a Content-Length.
};

/// One request as the server received it.
struct ReceivedHttpRequest {
  std::string method;                          ///< "GET", "POST" ...
  std::string target;                          ///< Request target as sent: path and query ("/a?b=1").
  std::string path;                            ///< `target` without the query.
  std::string query;                           ///< The part after "?", or "".
  std::map<std::string, std::string> headers;  ///< Header fields, names in lower case.
  std::string body;                            ///< Body bytes (as many as Content-Length says).

  /// The value of header `name` (any case), or "" when absent.
  std::string header(const std::string& name) const;
};

/// The server; see the file comment.
class LoopbackHttpServer {
 public:
  /// Binds 127.0.0.1 on an ephemeral port and starts serving. Throws std::system_error when the
  /// socket cannot be set up.
  LoopbackHttpServer();
  /// Stops serving, closes every connection and joins the threads.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  /// The port the server listens on.
  uint16_t port() const { return port_; }
  /// "http://127.0.0.1:<port>" followed by `path` (which should start with "/").
  std::string url(const std::string& path = "/") const;

  /// Queues `reply` for the next request that has no reply yet.
  void pushReply(HttpReply reply);
  /// The reply used when the queue is empty (initially 200 with an empty body).
  void setDefaultReply(HttpReply reply);

  /// Every request received so far, in arrival order.
  std::vector<ReceivedHttpRequest> requests() const;
  /// How many requests arrived so far.
  size_t requestCount() const;
  /// Waits until at least `count` requests arrived; false when `timeout` passed first.
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

  /// Stops serving now (the destructor does it too). Idempotent.
  void stop();

 private:
  void acceptLoop();
  void serveConnection(int fd);
  bool waitReadable(int fd) const;
  HttpReply takeReply();

  int listenFd_ = -1;
  int wakeFd_ = -1;  // an eventfd that becomes readable when the server stops
  uint16_t port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<HttpReply> replies_;
  HttpReply defaultReply_;
  std::vector<ReceivedHttpRequest> received_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

/// A loopback port with no listener right now (bound once to find a free one, then closed), for
/// staging "connection refused".
uint16_t unusedLoopbackPort();

}  // namespace test_support
