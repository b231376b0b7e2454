/// What every fuzz target shares: a private scratch folder, silent logs, checks that stop the
/// run, and an independent UTF-8 validator for properties over decoded text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

/// A folder of this process's own (under /dev/shm when it exists, else the temporary folder),
/// created on the first call and removed at exit. Always ends in "/".
const std::string& scratchDir();

/// Writes `size` bytes to `path`, replacing the file; a failure stops the run (the target
/// cannot test anything without its input on disk).
void writeFile(const std::string& path, const void* data, size_t size);

/// Drops every log line: parsers log the documents they read, which would drown the fuzzer's
/// output and cost most of its time.
void silenceLogs();

/// Reports `what` with the source line on standard error and aborts, so the fuzzer keeps the
/// input and the regression run fails.
[[noreturn]] void fail(const char* file, int line, const char* what);

/// True when `text` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(const std::string& text);

/// `codepoints` encoded as UTF-8; each must be a scalar value.
std::string encodeUtf8(const std::vector<char32_t>& codepoints);

}  // namespace fuzz

/// Stops the run when `cond` does not hold.
#define FUZZ_CHECK(cond)                                  \
  do {                                                    \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, #cond); \
  } while (0)
