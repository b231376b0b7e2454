#include "stage/net/http_client.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "stage/director.h"
#include "stage/engine.h"
#include "stage/log.h"

// A leak checker (AddressSanitizer's) is told about the requests parked at exit, which are kept
// on purpose (see ~HttpClient); without it every process that exits reports them.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define STAGE_KEPT_AT_EXIT(object) __lsan_ignore_object(object)
#else
#define STAGE_KEPT_AT_EXIT(object) static_cast<void>(object)
#endif

namespace stage {
namespace {

// The key of the client's own timer in the director's scheduler (it has no node).
constexpr const char* kPumpKey = "stage.http.dispatch";

long toMilliseconds(double seconds) { return std::max(1L, long(std::lround(seconds * 1000.0))); }

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

HttpOutcome failure(std::string why) {
  HttpOutcome outcome;
  outcome.error = std::move(why);
  return outcome;
}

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
  return &instance;
}

// The core cannot name the client: it is told how to put it back once the client exists.
HttpClient::HttpClient() {
  installWorkersReset([] { getInstance()->reset(); });
}

void HttpClient::reset() {
  shutdown();
  connectTimeout_ = kDefaultConnectTimeout;
  totalTimeout_ = kDefaultTotalTimeout;
  maxResponseBytes_ = kDefaultMaxResponseBytes;
}

HttpClient::~HttpClient() {
  // At process exit only the transport is stopped; requests still held are left to the
  // process's end, since releasing them could run game code that has already been torn down.
  if (transport_) transport_->stop();
  if (inFlight_.empty()) return;
  STAGE_KEPT_AT_EXIT(new (std::nothrow) decltype(inFlight_)(std::move(inFlight_)));
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
  shutdown();
  transport_ = std::move(transport);
}

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  unsigned long id = nextJobId_++;
  inFlight_.push_back({id, request, maxResponseBytes_});
  armPump();

  const std::string& url = request->getUrl();
  if (url.empty()) {
    finish(id, failure("request has no URL"));
    return;
  }
  if (!transport_) {
    logTagged(LogLevel::Error, "", "HTTP request %s: no transport installed", url.c_str());
    finish(id, failure("no HTTP transport installed"));
    return;
  }
  HttpExchange exchange;
  exchange.id = id;
  exchange.url = url;
  exchange.post = request->getRequestType() == HttpRequest::Type::Post;
  exchange.body = request->getRequestData();
  for (const std::string& header : request->getHeaders()) {
    if (hasLineBreak(header)) {
      logTagged(LogLevel::Warning, "", "HTTP header with a line break dropped (request %s)", url.c_str());
      continue;
    }
    exchange.headers.push_back(header);
  }
  exchange.connectTimeoutMs = toMilliseconds(connectTimeout_);
  exchange.totalTimeoutMs = toMilliseconds(totalTimeout_);
  exchange.maxResponseBytes = maxResponseBytes_;
  if (!transport_->start(std::move(exchange),
                         [this, id](HttpOutcome outcome) { finish(id, std::move(outcome)); })) {
    finish(id, failure("the HTTP transport could not start the exchange"));
  }
}

void HttpClient::finish(unsigned long id, HttpOutcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back({id, std::move(outcome)});
}

// Replies are delivered by a timer of the director's scheduler, kept only while something is on
// its way: an idle frame does not pay for the reply queue. A reset of the director drops the
// timer; the next send arms it again.
void HttpClient::armPump() {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (scheduler->isScheduled(kPumpKey, nullptr)) return;
  scheduler->schedule(
      [this, scheduler](float) {
        dispatchResponses();
        if (inFlight_.empty()) scheduler->unschedule(kPumpKey, nullptr);
      },
      nullptr, kPumpKey, 0, Scheduler::kRepeatForever, 0, false);
}

size_t HttpClient::dispatchResponses() {
  std::deque<Finished> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(finished_);
  }
  size_t delivered = 0;
  for (Finished& done : ready) {
    auto entry =
        std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& e) { return e.id == done.id; });
    if (entry == inFlight_.end()) continue;  // dropped by a shutdown inside an earlier callback
    const RefPtr<HttpRequest> request = std::move(entry->request);
    const size_t cap = entry->maxResponseBytes;
    inFlight_.erase(entry);

    HttpOutcome& outcome = done.outcome;
    const RefPtr<HttpResponse> response = HttpResponse::create(request.get());
    if (outcome.tooLarge) {
      response->setResult(false, outcome.code, "reply larger than " + std::to_string(cap) + " bytes", {});
    } else if (!outcome.error.empty()) {
      response->setResult(false, outcome.code, std::move(outcome.error), {});
    } else if (outcome.code < 200 || outcome.code >= 300) {
      // Redirects with a Location were followed by the transport; what is left (a 3xx leading
      // nowhere, a 304, a 4xx or 5xx) is not the answer asked for, whatever its body says.
      response->setResult(false, outcome.code, "HTTP status " + std::to_string(outcome.code),
                          std::move(outcome.body));
    } else {
      response->setResult(true, outcome.code, "", std::move(outcome.body));
    }
    // Copied: the callback may replace its own request's callback while it runs.
    HttpResponseCallback callback = request->getResponseCallback();
    if (callback) callback(this, response.get());
    ++delivered;
  }
  return delivered;
}

void HttpClient::shutdown() {
  if (transport_) transport_->stop();
  // Released after the lock: a request's last release may run game code that sends again.
  std::vector<InFlight> dropped;
  dropped.swap(inFlight_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.clear();
  }
}

}  // namespace stage
