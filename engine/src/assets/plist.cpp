#include "plist.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

namespace stage {
namespace {

// Deep documents are refused rather than walked recursively without bound.
constexpr int kMaxDepth = 64;

bool convert(const tinyxml2::XMLElement* element, Json::Value& out, std::string& error, int depth) {
  if (depth > kMaxDepth) {
    error = "nesting deeper than " + std::to_string(kMaxDepth);
    return false;
  }
  const char* tag = element->Name();
  const char* text = element->GetText();
  if (std::strcmp(tag, "dict") == 0) {
    out = Json::Value(Json::objectValue);
    for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key; key = key->NextSiblingElement()) {
      if (std::strcmp(key->Name(), "key") != 0) {
        error = std::string("<") + key->Name() + "> where a <key> belongs (line " + std::to_string(key->GetLineNum()) + ")";
        return false;
      }
      const tinyxml2::XMLElement* value = key->NextSiblingElement();
      if (!value) {
        error = "key without a value (line " + std::to_string(key->GetLineNum()) + ")";
        return false;
      }
      const char* name = key->GetText();
      if (!convert(value, out[name ? name : ""], error, depth + 1)) return false;
      key = value;
    }
  } else if (std::strcmp(tag, "array") == 0) {
    out = Json::Value(Json::arrayValue);
    for (const tinyxml2::XMLElement* item = element->FirstChildElement(); item; item = item->NextSiblingElement()) {
      if (!convert(item, out.append(Json::Value()), error, depth + 1)) return false;
    }
  } else if (std::strcmp(tag, "string") == 0 || std::strcmp(tag, "date") == 0 || std::strcmp(tag, "data") == 0) {
    out = text ? text : "";
  } else if (std::strcmp(tag, "integer") == 0) {
    out = Json::Int64(std::strtoll(text ? text : "0", nullptr, 10));
  } else if (std::strcmp(tag, "real") == 0) {
    out = std::strtod(text ? text : "0", nullptr);
  } else if (std::strcmp(tag, "true") == 0) {
    out = true;
  } else if (std::strcmp(tag, "false") == 0) {
    out = false;
  } else {
    error = std::string("unknown element <") + tag + "> (line " + std::to_string(element->GetLineNum()) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool parsePlist(const std::string& xml, Json::Value& out, std::string& error) {
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    error = std::string("not XML: ") + document.ErrorStr();
    return false;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root || std::strcmp(root->Name(), "plist") != 0 || !root->FirstChildElement()) {
    error = "not a property list";
    return false;
  }
  return convert(root->FirstChildElement(), out, error, 0);
}

}  // namespace stage
