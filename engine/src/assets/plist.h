// Apple XML property lists read into a plain tree, so that atlas loading works on values
// instead of XML elements.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace stage {

// One value of a property list. Reading a key of anything but a dict, or a key the dict does
// not hold, gives the shared null value, so lookups chain without checks.
struct PlistValue {
  enum class Type { Null, Dict, Array, String, Integer, Real, Bool };

  Type type = Type::Null;
  std::string text;                        // String (also date and data)
  long long integer = 0;                   // Integer
  double real = 0;                         // Real
  bool boolean = false;                    // Bool
  std::map<std::string, PlistValue> dict;  // Dict: a later key of the same name wins
  std::vector<PlistValue> array;           // Array

  bool isDict() const { return type == Type::Dict; }
  bool isString() const { return type == Type::String; }
  bool isBool() const { return type == Type::Bool; }
  bool isNumber() const { return type == Type::Integer || type == Type::Real; }
  // The number as a float (0 for anything but Integer and Real).
  float number() const;
  bool has(const std::string& key) const { return isDict() && dict.count(key) > 0; }
  const PlistValue& operator[](const std::string& key) const;
};

// Parses an XML property list: dict, array, string/date/data (as text), integer, real,
// true/false. False with `error` set when the text is not XML or not a property list.
bool parsePlist(const std::string& xml, PlistValue& out, std::string& error);

}  // namespace stage
