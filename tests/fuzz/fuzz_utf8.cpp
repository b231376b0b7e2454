// The UTF-8 decoder behind every label, checked against an independent validator: well-formed
// text decodes to exactly its own code points, ill-formed text yields at least one U+FFFD,
// every output is a Unicode scalar value, and decoding the re-encoded result changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "stage/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<char32_t> decoded = stage::decodeUtf8(text);

  // Every byte is consumed by at most one code point and every code point consumes a byte.
  FUZZ_CHECK(decoded.size() <= text.size());
  FUZZ_CHECK(text.empty() == decoded.empty());
  for (const char32_t cp : decoded) FUZZ_CHECK(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF));

  const std::string reencoded = fuzz::encodeUtf8(decoded);
  if (fuzz::isValidUtf8(text)) {
    FUZZ_CHECK(reencoded == text);
  } else {
    FUZZ_CHECK(std::find(decoded.begin(), decoded.end(), char32_t(0xFFFD)) != decoded.end());
  }
  FUZZ_CHECK(stage::decodeUtf8(reencoded) == decoded);

  // ASCII bytes are never swallowed by a broken sequence before them (decoding resumes at the
  // first byte that does not belong to it).
  const size_t asciiIn =
      size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }));
  const size_t asciiOut =
      size_t(std::count_if(decoded.begin(), decoded.end(), [](char32_t c) { return c < 0x80; }));
  FUZZ_CHECK(asciiIn == asciiOut);
  return 0;
}
