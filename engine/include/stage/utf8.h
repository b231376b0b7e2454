/// The engine's one UTF-8 codec: labels, fonts and the Java bridge read and write text through it.
///
/// One policy for bad input everywhere: malformed bytes (a stray continuation byte, a truncated
/// sequence, an overlong form, a surrogate, a value above U+10FFFF, the bytes F5..FF) never stop
/// decoding; each maximal ill-formed part becomes one U+FFFD, as Unicode recommends, and decoding
/// resumes at the first byte that does not belong to it ("\xE4\xBDa" gives U+FFFD 'a'; "\xC0\xAF",
/// two U+FFFD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

/// What malformed input decodes to, and what an unencodable code point encodes as.
constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes the character that starts at `text[at]` and moves `at` past it (past the ill-formed
/// part only, when it is malformed). `at` must be below `text.size()`.
char32_t decodeUtf8At(std::string_view text, std::size_t& at);

/// Decodes the whole of `text` into code points.
std::vector<char32_t> decodeUtf8(std::string_view text);

/// Appends the UTF-8 form of `codepoint`; a surrogate or a value above U+10FFFF, which have
/// none, is appended as U+FFFD.
void appendUtf8(std::string& out, char32_t codepoint);

}  // namespace stage
