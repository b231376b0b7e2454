/*
 * Turns property list XML into a tree of PlistValue. parsePlist checks the document and hands the
 * first element inside the root to convert, which calls itself for the contents of dicts and
 * arrays. Readers then walk the tree with operator[] and number, which answer missing or
 * mismatched values with defaults.
 */
#include "plist.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

namespace stage {
namespace {

// Deep documents are refused rather than walked recursively without bound.
constexpr int kMaxDepth = 64;

// On failure error says why, and out may hold the part converted so far. The top value has depth
// 0, so depth 64 is accepted and 65 refused.
bool convert(const tinyxml2::XMLElement* element, PlistValue& out, std::string& error, int depth) {
  if (depth > kMaxDepth) {
    error = "nesting deeper than " + std::to_string(kMaxDepth);
    return false;
  }
  const char* tag = element->Name();
  const char* text = element->GetText();
  if (std::strcmp(tag, "dict") == 0) {
    out.type = PlistValue::Type::Dict;
    // Children are read in pairs. Setting key to its value at the end makes the loop's own step
    // land on the next key.
    for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key;
         key = key->NextSiblingElement()) {
      if (std::strcmp(key->Name(), "key") != 0) {
        error = std::string("<") + key->Name() + "> where a <key> belongs (line " +
                std::to_string(key->GetLineNum()) + ")";
        return false;
      }
      const tinyxml2::XMLElement* value = key->NextSiblingElement();
      if (!value) {
        error = "key without a value (line " + std::to_string(key->GetLineNum()) + ")";
        return false;
      }
      const char* name = key->GetText();
      PlistValue& slot = out.dict[name ? name : ""];
      // A repeated key reuses its slot, so it is reset first: the last value wins, with nothing
      // left of the earlier one.
      slot = PlistValue();
      if (!convert(value, slot, error, depth + 1)) return false;
      key = value;
    }
  } else if (std::strcmp(tag, "array") == 0) {
    out.type = PlistValue::Type::Array;
    for (const tinyxml2::XMLElement* item = element->FirstChildElement(); item;
         item = item->NextSiblingElement()) {
      // The reference stays valid during the call, because the recursion grows only the new item's
      // own containers.
      if (!convert(item, out.array.emplace_back(), error, depth + 1)) return false;
    }
  } else if (std::strcmp(tag, "string") == 0 || std::strcmp(tag, "date") == 0 ||
             std::strcmp(tag, "data") == 0) {
    out.type = PlistValue::Type::String;
    out.text = text ? text : "";
  } else if (std::strcmp(tag, "integer") == 0) {
    out.type = PlistValue::Type::Integer;
    // Reads the leading decimal digits: "12px" gives 12, text without digits gives 0, and a number
    // out of range is clamped to the limit of long long.
    out.integer = std::strtoll(text ? text : "0", nullptr, 10);
  } else if (std::strcmp(tag, "real") == 0) {
    out.type = PlistValue::Type::Real;
    out.real = std::strtod(text ? text : "0", nullptr);
  } else if (std::strcmp(tag, "true") == 0) {
    out.type = PlistValue::Type::Bool;
    out.boolean = true;
  } else if (std::strcmp(tag, "false") == 0) {
    out.type = PlistValue::Type::Bool;
    out.boolean = false;
  } else {
    error = std::string("unknown element <") + tag + "> (line " + std::to_string(element->GetLineNum()) + ")";
    return false;
  }
  return true;
}

}  // namespace

// Lets callers accept integer and real alike; other types, including numeric strings, give 0.
float PlistValue::number() const {
  if (type == Type::Integer) return static_cast<float>(integer);
  if (type == Type::Real) return static_cast<float>(real);
  return 0.0f;
}

// A missing key or a value that is not a dict gives a shared null value, so lookups can be
// chained, as in v["a"]["b"], without testing each step.
const PlistValue& PlistValue::operator[](const std::string& key) const {
  static const PlistValue kNull;
  if (!isDict()) return kNull;
  auto found = dict.find(key);
  return found == dict.end() ? kNull : found->second;
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string& error) {
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    error = std::string("not XML: ") + document.ErrorStr();
    return false;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  // The check for a child element comes before convert, which uses its element without a null
  // test.
  if (!root || std::strcmp(root->Name(), "plist") != 0 || !root->FirstChildElement()) {
    error = "not a property list";
    return false;
  }
  return convert(root->FirstChildElement(), out, error, 0);
}

}  // namespace stage
