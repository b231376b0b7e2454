#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "stage/log.h"
#include "test_support/temp_dir.h"

#if defined(GLOOP_FUZZ_BINARY)
// AddressSanitizer records a stack trace with every allocation, walking frame pointers. Debian's
// jsoncpp, which every JSON target goes through, is built without them: the walk runs on through
// whatever the stack holds, almost every trace is new, and the sanitizer keeps each one for the
// life of the process (its stack depot, outside the heap: 24 MB were live when a 5-minute run
// passed 512 MB). Two frames are always real ones (the allocator and its caller); the depot then
// stays small. A report's own stack is unwound properly all the same; for deeper allocation
// stacks rerun the crashing input with ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0.
extern "C" const char* __asan_default_options() { return "malloc_context_size=2"; }
#endif

namespace fuzz {

const std::string& scratchDir() {
  // Never destroyed by a static destructor: an exit handler removes the folder, and the fuzzer may
  // still be using the path while static objects go. A folder that cannot be made throws, which
  // ends the run like any other failure here.
  static test_support::TempDir* folder = nullptr;
  static const std::string* slashed = [] {
    // The overload with an error code answers false when the path cannot be examined, where the
    // other one would throw.
    std::error_code ignored;
    folder = new test_support::TempDir("gloop-fuzz",
                                       std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "");
    // Registered only after the folder exists. The lambda needs no capture because `folder` has
    // static storage.
    std::atexit([] { delete folder; });
    return new std::string(folder->slashed());
  }();
  return *slashed;
}

void writeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) fail(__FILE__, __LINE__, ("cannot write " + path).c_str());
  // An empty input may come with a null pointer, so fwrite is skipped; opening with "wb" has
  // already left an empty file.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose stands first so that the file is closed even after a short write. It also reports
  // buffered bytes that could not be flushed.
  if (std::fclose(file) != 0 || !written) fail(__FILE__, __LINE__, ("cannot write " + path).c_str());
}

void silenceLogs() {
  stage::setLogSink([](stage::LogLevel, const std::string&, const std::string&) {});
}

void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

bool isValidUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned lead = p[i];
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      // The lead byte's high bits give the length and the mask keeps its payload: five bits here,
      // then four, then three.
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else {
      // A continuation byte (0x80 to 0xBF) with no lead before it, or a byte from 0xF8 up.
      return false;
    }
    // `i < n` holds here, so the subtraction cannot wrap; a sequence cut off by the end of the
    // text is ill-formed.
    if (n - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    // Decode first, then judge the value: shortest form, no surrogate, within Unicode.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length, so slots 0 and 1 are fillers. C0 80 decodes to 0, below the
    // 0x80 a two-byte form must reach, and is rejected.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string encodeUtf8(const std::vector<char32_t>& codepoints) {
  std::string out;
  for (const char32_t cp : codepoints) {
    // Tested first, because a surrogate would otherwise fit the three-byte branch below.
    if (cp >= 0xD800 && cp <= 0xDFFF) fail(__FILE__, __LINE__, "surrogate code point");
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      fail(__FILE__, __LINE__, "code point above U+10FFFF");
    }
  }
  return out;
}

}  // namespace fuzz
