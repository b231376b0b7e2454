/// The desktop's HTTP transport: libcurl on one worker thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "stage/net/http_client.h"

namespace stage {

/// Runs every exchange on one worker thread through a libcurl multi handle, so that several
/// are in flight together. The worker starts with the first exchange and ends with `stop` or
/// the transport's destruction; either aborts the transfers in progress at once.
class CurlTransport : public HttpTransport {
 public:
  /// The longest reply header line libcurl takes; a longer one fails the exchange with
  /// "reply header larger than the transport's limit of <n> bytes".
  static constexpr size_t kMaxHeaderBytes = 100 * 1024;

  CurlTransport() = default;
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  /// See HttpTransport: queues the exchange for the worker (started on first use).
  bool start(HttpExchange exchange, Completion done) override;
  /// See HttpTransport: joins the worker; queued exchanges are dropped.
  void stop() override;

 private:
  struct Job {
    HttpExchange exchange;
    Completion done;
  };
  bool startWorker();
  void workerLoop();

  // Shared with the worker, under mutex_. `multi_` (a libcurl multi handle) lives while the
  // worker does; `curl_multi_wakeup` on it is the one call made from both threads.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  void* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace stage
