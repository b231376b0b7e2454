// The ranking server's reply handling over any body: a reply delivered as a successful exchange
// never crashes or throws, and it changes the profile's ranks only through a "success" reply,
// one rank at most.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GloopHttp.h"
#include "GloopUser.h"
#include "fuzz_support.h"
#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/net/http_client.h"
#include "stage/ref.h"

namespace {

GloopUser* profile() {
  static GloopUser* user = [] {
    fuzz::silenceLogs();
    // The profile the reply writes lives in the scratch folder, never in the user's own.
    stage::FileUtils::getInstance()->setWritablePath(fuzz::scratchDir());
    return GloopUser::sharedUser();
  }();
  return user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GloopUser* user = profile();
  user->mode1_rank = user->mode2_rank = user->mode3_rank = -7;  // a value no reply handling makes on its own

  stage::HttpRequest* request = stage::HttpRequest::create();
  request->setTag(GloopHttp::kRequestTag);
  stage::HttpResponse* response = stage::HttpResponse::create(request);
  response->setResult(true, 200, "", std::vector<char>(data, data + size));
  GloopHttp::sharedHttp()->onHttpRequestCompleted(nullptr, response);

  const int changed = (user->mode1_rank != -7) + (user->mode2_rank != -7) + (user->mode3_rank != -7);
  FUZZ_CHECK(changed <= 1);
  const std::string body(reinterpret_cast<const char*>(data), size);
  if (changed == 1)
    FUZZ_CHECK(body.find("success") != std::string::npos || body.find("\\u") != std::string::npos);
  stage::AutoreleasePool::current().drain();
  return 0;
}
