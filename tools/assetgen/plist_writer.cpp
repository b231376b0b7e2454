/*
 * Builds an XML property list as text in a string stream, one element to a line, with the nesting
 * depth setting the indent. The caller gives the order: a key before its value, each begin matched
 * by its end, and finish() last.
 */
#include "plist_writer.h"

namespace assetgen {
namespace {

// Escapes in one pass over the input, so the ampersand of an entity just written is not escaped
// again.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

PlistWriter::PlistWriter() {
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
}

void PlistWriter::line(const std::string& element) {
  out_ << std::string(4 * depth_, ' ') << element << "\n";
}

void PlistWriter::key(const std::string& name) { line("<key>" + escaped(name) + "</key>"); }

void PlistWriter::beginDict() {
  line("<dict>");
  ++depth_;
}

void PlistWriter::endDict() {
  // Stepping out first lines the closing tag up with its opening tag.
  --depth_;
  line("</dict>");
}

void PlistWriter::beginArray() {
  line("<array>");
  ++depth_;
}

void PlistWriter::endArray() {
  --depth_;
  line("</array>");
}

void PlistWriter::string(const std::string& text) { line("<string>" + escaped(text) + "</string>"); }

void PlistWriter::integer(long long value) { line("<integer>" + std::to_string(value) + "</integer>"); }

void PlistWriter::boolean(bool value) { line(value ? "<true/>" : "<false/>"); }

// Adds the closing tag to the stream itself, so call it once.
std::string PlistWriter::finish() {
  out_ << "</plist>\n";
  return out_.str();
}

}  // namespace assetgen
