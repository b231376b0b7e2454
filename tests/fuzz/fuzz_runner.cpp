// The headless runner's script lines over any input: malformed, mistyped or hostile lines are
// reported as failed lines and the run goes on; nothing crashes, throws or hangs. Runs the
// engine's own empty scene (no game, no network commands).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "stage/headless/headless.h"

namespace {

std::FILE* sink() {
  static std::FILE* devNull = [] {
    std::FILE* file = std::fopen("/dev/null", "w");
    if (!file) fuzz::fail(__FILE__, __LINE__, "cannot open /dev/null");
    return file;
  }();
  return devNull;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::istringstream input(script);
  stage::RunnerOptions options;
  options.frameWidth = 480;
  options.frameHeight = 320;
  options.seeded = true;
  options.seed = 1;
  const int failed = stage::runScript(input, sink(), sink(), options);

  // Each failed line is one line of the script.
  size_t lines = 0;
  std::istringstream count(script);
  for (std::string line; std::getline(count, line);) ++lines;
  FUZZ_CHECK(failed >= 0 && size_t(failed) <= lines);
  return 0;
}
