// Apple XML property lists read into JSON values, so that atlas loading works on a plain tree.
#pragma once

#include <string>

#include <json/value.h>

namespace stage {

// Parses an XML property list: dict → object, array → array, string/date/data → string,
// integer → Int64, real → double, true/false → bool. False with `error` set when the text is not
// XML or not a property list.
bool parsePlist(const std::string& xml, Json::Value& out, std::string& error);

}  // namespace stage
