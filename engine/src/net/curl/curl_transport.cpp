/*
 * Runs HTTP exchanges on one worker thread that drives many libcurl transfers through a single
 * multi handle. start() creates the worker on first use and queues a job under the mutex; the
 * worker takes the queue, sets up an easy handle per job, and calls each job's completion on its
 * own thread once the transfer is done. stop() discards queued and running exchanges without
 * calling their completions, and a later start() begins again with a new worker and multi handle.
 */
#include "stage/net/curl/curl_transport.h"

#include <curl/curl.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "stage/log.h"

namespace stage {
namespace {

// Keeps the number quoted in the oversized-header error equal to the limit libcurl really applies.
static_assert(CurlTransport::kMaxHeaderBytes == CURL_MAX_HTTP_HEADER, "the limit is libcurl's");

CURLM* asMulti(void* handle) { return static_cast<CURLM*>(handle); }

// One exchange on the worker thread.
struct Transfer {
  // libcurl uses this list without copying it, so it is freed only in release(), after the handle
  // has left the multi handle.
  curl_slist* headers = nullptr;
  std::vector<char> body;
  size_t maxBytes = 0;
  bool overflow = false;
  bool headerEnded = false;  // the current reply's header section is complete
  char errorText[CURL_ERROR_SIZE] = "";
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Each reply (a redirect's, a 100 Continue) starts with its status line and ends blank.
  if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) transfer->headerEnded = false;
  // Accepts a bare line feed as well as CRLF. Trailers after a chunked body don't begin with a
  // status line, so they leave the flag set.
  if ((bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n'))
    transfer->headerEnded = true;
  return bytes;
}

// libcurl reports a header line over its limit as running out of memory (CURLE_TOO_LARGE from
// 8.6 on); before the header section has ended, that is what it is.
bool isHeaderTooLarge(CURLcode outcome, const Transfer& transfer) {
#if LIBCURL_VERSION_NUM >= 0x080600
  if (outcome == CURLE_TOO_LARGE) return !transfer.headerEnded;
#endif
  return outcome == CURLE_OUT_OF_MEMORY && !transfer.headerEnded;
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // The body never outgrows maxBytes, so the subtraction can't wrap, whereas adding the sizes
  // might. With a limit of 1000 and 900 bytes held, a chunk of 100 is taken and one of 101 aborts
  // the transfer.
  if (bytes > transfer->maxBytes - transfer->body.size()) {
    transfer->overflow = true;
    return 0;  // anything but `bytes` makes libcurl abort with CURLE_WRITE_ERROR
  }
  transfer->body.insert(transfer->body.end(), data, data + bytes);
  return bytes;
}

HttpOutcome failed(std::string why) {
  HttpOutcome outcome;
  outcome.error = std::move(why);
  return outcome;
}

}  // namespace

CurlTransport::~CurlTransport() { stop(); }

// False means the worker could not be started and `done` will not be called; the caller has to
// report that failure itself.
bool CurlTransport::start(HttpExchange exchange, Completion done) {
  if (!worker_.joinable() && !startWorker()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({std::move(exchange), std::move(done)});
  }
  wake_.notify_one();
  // The worker sleeps on the condition variable when it has no transfers and in curl_multi_poll()
  // when it has some, so both are woken.
  curl_multi_wakeup(asMulti(multi_));
  return true;
}

bool CurlTransport::startWorker() {
  // A function-local static, so the global initialisation runs once per process however often the
  // worker is restarted.
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curlReady) logTagged(LogLevel::Error, "", "libcurl did not initialise; HTTP requests will fail");
  multi_ = curl_multi_init();
  if (!multi_) {
    logTagged(LogLevel::Error, "", "libcurl could not create its transfer set; HTTP requests will fail");
    return false;
  }
  stopping_ = false;
  worker_ = std::thread([this] { workerLoop(); });
  return true;
}

// Must be called from a thread other than the worker, which it joins. The multi handle is cleaned
// up only after the join, because the worker uses it until its last release().
void CurlTransport::stop() {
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

void CurlTransport::workerLoop() {
  CURLM* multi = asMulti(multi_);
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::unordered_map<CURL*, Job> jobsByHandle;

  // The order matters: the handle leaves the multi handle first, and the Transfer its callbacks
  // point to is erased only after the handle is gone.
  auto release = [&](CURL* easy) {
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(transfers[easy]->headers);
    curl_easy_cleanup(easy);
    transfers.erase(easy);
    jobsByHandle.erase(easy);
  };

  for (;;) {
    std::deque<Job> incoming;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Waits only when nothing is in flight; otherwise the lock is held just long enough to take
      // the new jobs, and the transfers keep moving.
      if (transfers.empty()) wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      incoming.swap(jobs_);
    }

    for (Job& incomingJob : incoming) {
      CURL* easy = curl_easy_init();
      if (!easy) {
        incomingJob.done(failed("libcurl could not create a transfer"));
        continue;
      }
      const HttpExchange* job = &incomingJob.exchange;
      // On the heap because libcurl is given its address below, which must stay the same when
      // ownership moves into the map.
      auto transfer = std::make_unique<Transfer>();
      transfer->maxBytes = job->maxResponseBytes;
      // Without this libcurl waits for "100 Continue" before sending larger bodies.
      transfer->headers = curl_slist_append(nullptr, "Expect:");
      for (const std::string& header : job->headers)
        transfer->headers = curl_slist_append(transfer->headers, header.c_str());

      curl_easy_setopt(easy, CURLOPT_URL, job->url.c_str());
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      // Redirects get the same list, so a reply can't lead the transfer to another scheme such as
      // file.
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
      // Keeps libcurl from using signals for its timeouts, which is unsuitable off the main
      // thread.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      // Loopback traffic never goes through a proxy from the environment.
      curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job->connectTimeoutMs);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job->totalTimeoutMs);
      // Refuses a reply whose announced length is already too large; onBodyBytes() catches one
      // that gives no length.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job->maxResponseBytes));
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
      if (job->post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // An explicit size lets the body contain zero bytes. libcurl keeps a pointer to the body,
        // not a copy, so the job stays in jobsByHandle until release().
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job->body.empty() ? "" : job->body.data());
      }
      curl_multi_add_handle(multi, easy);
      transfers.emplace(easy, std::move(transfer));
      jobsByHandle.emplace(easy, std::move(incomingJob));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      // Copied out now, since the message does not outlive the removal of its handle in release().
      CURLcode outcome = message->data.result;
      Transfer& transfer = *transfers[easy];
      HttpOutcome result;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.code);
      // Tested before the general error branch: the abort from onBodyBytes() arrives as a write
      // error and would otherwise be reported as one.
      if (transfer.overflow || outcome == CURLE_FILESIZE_EXCEEDED) {
        result.tooLarge = true;
      } else if (isHeaderTooLarge(outcome, transfer)) {
        result.error = "reply header larger than the transport's limit of " +
                       std::to_string(CurlTransport::kMaxHeaderBytes) + " bytes";
      } else if (outcome != CURLE_OK) {
        result.error = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(outcome);
      } else {
        result.body = std::move(transfer.body);
      }
      // Moved out before release() erases the job. It then runs with no lock held, so it can queue
      // another exchange.
      Completion done = std::move(jobsByHandle[easy].done);
      release(easy);
      done(std::move(result));
    }
    // Sleeps until there is socket activity, a wakeup from start() or stop(), or one second has
    // passed.
    if (!transfers.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  while (!transfers.empty()) release(transfers.begin()->first);
}

}  // namespace stage
