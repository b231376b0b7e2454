/// The program's HTTP transport: libcurl from the curl part (parts.h), loaded when the first
/// exchange starts, so that a run that posts no score never loads libcurl and its libraries.
#pragma once

#include <memory>

#include "stage/net/http_client.h"

namespace gloop {

/// Hands every exchange to the libcurl transport of gloop-curl.so, which it loads on the first
/// `start`. While the part cannot be loaded, each exchange completes at once as a failure whose
/// error is the loader's reason (also logged), and the next one tries again. Game thread only,
/// as the HTTP client calls it.
class CurlPartTransport : public stage::HttpTransport {
 public:
  /// See HttpTransport; a failure to load the part is an outcome, never false.
  bool start(stage::HttpExchange exchange, Completion done) override;
  /// See HttpTransport.
  void stop() override;

 private:
  std::unique_ptr<stage::HttpTransport> curl_;  // made by the part, which stays loaded
};

}  // namespace gloop
