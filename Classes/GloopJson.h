/// How the game reads its JSON files (the profile, the text tables, server replies).
#pragma once

#include <string>

#include <json/value.h>

/// A JSON reader that never throws and never recurses without bound.
class GloopJson {
 public:
  /// Deepest nesting accepted; deeper documents fail to parse instead of exhausting the stack.
  static constexpr int kStackLimit = 1000;

  /// Parses `text` into `root` with comments allowed but not kept. Returns false on any error,
  /// with the reader's messages in `errors`; `root` then holds what was read before the error.
  static bool parse(const std::string& text, Json::Value& root, std::string& errors);
};
