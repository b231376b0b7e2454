#include "GloopJson.h"

#include <json/reader.h>

#include <exception>
#include <memory>

bool GloopJson::parse(const std::string& text, Json::Value& root, std::string& errors) {
  Json::CharReaderBuilder builder;
  // The grammar of the classic reader, plus a depth limit.
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  builder["allowTrailingCommas"] = false;
  builder["strictRoot"] = false;
  builder["stackLimit"] = kStackLimit;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  root = Json::Value();
  errors.clear();
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception& e) {
    // The reader throws when the depth limit is passed; what it built so far stays in root.
    errors = e.what();
    return false;
  }
}
