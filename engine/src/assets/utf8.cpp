#include "stage/font.h"

namespace stage {

std::vector<char32_t> decodeUtf8(const std::string& text) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and values
    // above U+10FFFF in one check.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool valid = true;
    for (int k = 1; k < length; ++k, ++j) {
      unsigned char c = j < size ? bytes[j] : 0;
      unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
      if (j >= size || c < min || c > max) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // An invalid sequence yields one replacement for its valid prefix; decoding resumes at the
    // offending byte, which may start a good sequence of its own.
    out.push_back(valid ? cp : kReplacement);
    i = j;
  }
  return out;
}

}  // namespace stage
