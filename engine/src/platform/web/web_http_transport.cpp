/*
 * Runs the engine's HTTP exchanges through the browser's fetch. start files the completion under
 * the exchange's id and calls JavaScript, which gathers the reply and calls the exported
 * stage_web_http_done; that builds an outcome for the transport's finished, which runs the
 * completion. The page and the C++ side each keep a table of live exchanges, and a result whose
 * entry is gone is dropped. The exported function finds its target through one global pointer,
 * hence a single transport at a time.
 */
#include "stage/web/web_http_transport.h"

#include <emscripten.h>

#include <string>
#include <utility>

#include "stage/log.h"

namespace {

// The one transport the page's completions reach.
stage::WebHttpTransport* liveTransport = nullptr;

}  // namespace

extern "C" {

// The page's fetch finished exchange `id`: `code` 0 when no status arrived, `error` null when a
// whole reply did, the body (owned by the caller) otherwise.
EMSCRIPTEN_KEEPALIVE void stage_web_http_done(unsigned long id, int code, const char* error, int tooLarge,
                                              const char* body, int bodySize) {
  // A result may arrive when no transport exists any more.
  if (liveTransport == nullptr) return;
  stage::HttpOutcome outcome;
  outcome.code = code;
  if (error != nullptr) outcome.error = error;
  outcome.tooLarge = tooLarge != 0;
  // The body is copied because the page frees its buffer as soon as this function returns.
  if (body != nullptr && bodySize > 0) outcome.body.assign(body, body + bodySize);
  liveTransport->finished(id, std::move(outcome));
}

}  // extern "C"

EM_JS(void, stage_web_http_start,
      (unsigned long id, const char* urlText, int post, const char* body, int bodySize, const char* headerText,
       int connectMs, int totalMs, double maxBytes),
      {
  var http = Module.stageHttp || (Module.stageHttp = { live: {} });
  var url = UTF8ToString(urlText);
  var headers = new Headers();
  UTF8ToString(headerText).split("\n").forEach(function(line) {
    // Cutting at the first colon lets values contain colons. Lines without a name are skipped, and
    // a header the browser rejects is left out without failing the request.
    var colon = line.indexOf(":");
    if (colon > 0) {
      try { headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); } catch (e) {}
    }
  });
  var init = { method: post ? "POST" : "GET", headers: headers, redirect: "follow", credentials: "omit",
               cache: "no-store" };
  if (post) {
    // slice copies the body out of the heap, since the C++ exchange that owns it is gone once
    // start returns, while the upload may still be running.
    init.body = HEAPU8.slice(body, body + bodySize);
    if (!headers.has("Content-Type")) headers.set("Content-Type", "application/x-www-form-urlencoded");
  }
  var control = new AbortController();
  init.signal = control.signal;
  var exchange = { control: control, why: "" };
  http.live[id] = exchange;
  var abortFor = function(why) { return function() { exchange.why = why; control.abort(); }; };
  var connectTimer = setTimeout(abortFor("connection timed out after " + connectMs + " ms"), connectMs);
  var totalTimer = setTimeout(abortFor("timed out after " + totalMs + " ms"), totalMs);
  var finish = function(code, error, tooLarge, bytes) {
    clearTimeout(connectTimer);
    clearTimeout(totalTimer);
    // The entry disappears on the first finish or on a stop, so an exchange reports at most once.
    if (http.live[id] !== exchange) return;  // stopped meanwhile
    delete http.live[id];
    var errorPtr = 0, bodyPtr = 0, size = bytes ? bytes.length : 0;
    if (error !== null) {
      // The byte count leaves out the terminating zero, which the C++ side needs.
      var n = lengthBytesUTF8(error) + 1;
      errorPtr = _malloc(n);
      stringToUTF8(error, errorPtr, n);
    }
    if (size > 0) {
      bodyPtr = _malloc(size);
      // HEAPU8 is looked up after _malloc, which can grow the heap and replace the view.
      HEAPU8.set(bytes, bodyPtr);
    }
    _stage_web_http_done(id, code, errorPtr, tooLarge ? 1 : 0, bodyPtr, size);
    if (errorPtr) _free(errorPtr);
    if (bodyPtr) _free(bodyPtr);
  };
  fetch(url, init).then(function(response) {
    // The headers are in, so the connection phase is over; the total timer keeps running for the
    // body.
    clearTimeout(connectTimer);
    var code = response.status, chunks = [], received = 0;
    var reader = response.body ? response.body.getReader() : null;
    var whole = function() {
      var bytes = new Uint8Array(received), at = 0;
      chunks.forEach(function(chunk) { bytes.set(chunk, at); at += chunk.length; });
      return bytes;
    };
    if (!reader) { finish(code, null, false, null); return; }
    var pump = function() {
      return reader.read().then(function(step) {
        if (step.done) { finish(code, null, false, whole()); return; }
        received += step.value.length;
        // A reply of exactly maxBytes passes. The chunk that crosses the limit is not stored, so
        // no more than maxBytes is gathered.
        if (received > maxBytes) {
          exchange.why = "reply larger than " + maxBytes + " bytes";
          control.abort();
          finish(code, null, true, null);
          return;
        }
        chunks.push(step.value);
        return pump();
      });
    };
    return pump().catch(function(e) {
      // The status has already arrived, so it is passed on with the error. A timeout's own text in
      // exchange.why takes precedence over the browser's general abort message.
      finish(code, exchange.why || ("reply cut off: " + (e && e.message || e)), false, null);
    });
  }).catch(function(e) {
    // No response came at all, so the code is 0.
    finish(0, exchange.why || ("fetch failed: " + (e && e.message || e)), false, null);
  });
});

// The table is replaced before the aborts, so the failures they cause find no entry and report
// nothing.
EM_JS(void, stage_web_http_stop, (), {
  var http = Module.stageHttp;
  if (!http) return;
  var live = http.live;
  http.live = {};
  Object.keys(live).forEach(function(id) { live[id].control.abort(); });
});

namespace stage {

WebHttpTransport::WebHttpTransport() {
  STAGE_ASSERT(liveTransport == nullptr, "one web HTTP transport at a time");
  liveTransport = this;
}

WebHttpTransport::~WebHttpTransport() {
  // Pending completions are discarded without being called.
  stop();
  if (liveTransport == this) liveTransport = nullptr;
}

// On false the completion is never called, so the return value is all the caller learns of the
// refusal.
bool WebHttpTransport::start(HttpExchange exchange, Completion done) {
  const std::string& url = exchange.url;
  if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) {
    logTagged(LogLevel::Warning, "", "stage: HTTP refuses %s: only http and https", url.c_str());
    return false;
  }
  std::string headers;
  // The page splits this text at newlines again, so a header line must not contain one.
  for (const std::string& line : exchange.headers) headers += line + "\n";
  live_[exchange.id] = std::move(done);
  stage_web_http_start(exchange.id, url.c_str(), exchange.post ? 1 : 0, exchange.body.data(),
                       static_cast<int>(exchange.body.size()), headers.c_str(),
                       static_cast<int>(exchange.connectTimeoutMs), static_cast<int>(exchange.totalTimeoutMs),
                       static_cast<double>(exchange.maxResponseBytes));
  return true;
}

void WebHttpTransport::stop() {
  stage_web_http_stop();
  live_.clear();
}

void WebHttpTransport::finished(unsigned long id, HttpOutcome outcome) {
  auto found = live_.find(id);
  if (found == live_.end()) return;
  // Moving the completion out and erasing its entry first lets it start or stop exchanges, which
  // changes live_, while it runs.
  Completion done = std::move(found->second);
  live_.erase(found);
  done(std::move(outcome));
}

}  // namespace stage
