/*
 * Forwards HTTP exchanges to a transport created from a part on first use and kept in `curl_`
 * afterwards.
 */
#include "curl_part_transport.h"

#include <string>
#include <utility>

#include "parts.h"
#include "stage/log.h"

namespace gloop {

bool CurlPartTransport::start(stage::HttpExchange exchange, Completion done) {
  if (!curl_) {
    std::string error;
    auto* create =
        loadPartEntry<decltype(gloop_curl_transport_create)>(kCurlPart, "gloop_curl_transport_create", error);
    if (create == nullptr) {
      stage::logTagged(stage::LogLevel::Error, "", "HTTP request %s: no libcurl transport: %s",
                       exchange.url.c_str(), error.c_str());
      stage::HttpOutcome outcome;
      outcome.error = "no libcurl transport: " + error;
      // `done` runs here, before `start` returns; `curl_` stays null, so the next exchange tries
      // the load again.
      done(std::move(outcome));
      return true;
    }
    curl_.reset(create());
  }
  return curl_->start(std::move(exchange), std::move(done));
}

void CurlPartTransport::stop() {
  // Before a first successful load there is no transport, hence nothing to stop.
  if (curl_) curl_->stop();
}

}  // namespace gloop
