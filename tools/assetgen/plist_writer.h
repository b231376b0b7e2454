// Writing XML property lists (the atlas frame lists, the page indexes) one element at a time,
// indented four spaces a level.
#pragma once

#include <sstream>
#include <string>

namespace assetgen {

/// Builds one property list document; its root is whatever the first value written is.
class PlistWriter {
 public:
  /// Starts the document with the XML declaration, the doctype and the open <plist>.
  PlistWriter();

  /// A <key> inside the open dict.
  void key(const std::string& name);
  /// Opens a <dict>; each one is closed by endDict().
  void beginDict();
  void endDict();
  /// Opens an <array>; each one is closed by endArray().
  void beginArray();
  void endArray();
  /// A <string>, its text escaped for XML.
  void string(const std::string& text);
  /// An <integer>.
  void integer(long long value);
  /// <true/> or <false/>.
  void boolean(bool value);

  /// The whole document, closing <plist>.
  std::string finish();

 private:
  void line(const std::string& element);

  std::ostringstream out_;
  int depth_ = 1;
};

}  // namespace assetgen
