/// HTTP in a browser: the HTTP client's transport on the page's fetch.
///
/// The client's limits hold as on every transport: the connect timeout runs until the reply's
/// status line and headers arrived, the total timeout over the whole exchange, and a body over
/// the cap is cut off as `tooLarge` while it streams in. A POST without a Content-Type line is
/// sent as a form (application/x-www-form-urlencoded, as libcurl does). What the browser keeps to
/// itself: it follows redirects by its own rule (up to 20, http and https), picks the proxy, and
/// answers a cross-origin address only when that server allows the page's origin (CORS); a
/// refused one is a failed exchange like a refused connection. Game thread only: fetch runs on
/// the page's event loop and completes there.
#pragma once

#include <map>

#include "stage/net/http_client.h"

namespace stage {

/// fetch behind the engine's HTTP transport interface.
class WebHttpTransport : public HttpTransport {
 public:
  WebHttpTransport();
  /// Stops every exchange.
  ~WebHttpTransport() override;
  WebHttpTransport(const WebHttpTransport&) = delete;
  WebHttpTransport& operator=(const WebHttpTransport&) = delete;

  /// Starts `exchange` with fetch; false for an address that is not http or https.
  bool start(HttpExchange exchange, Completion done) override;
  /// Aborts every exchange; their completions never run.
  void stop() override;

  /// The page's fetch finished exchange `id` (called from the page's script only).
  void finished(unsigned long id, HttpOutcome outcome);

 private:
  std::map<unsigned long, Completion> live_;
};

}  // namespace stage
