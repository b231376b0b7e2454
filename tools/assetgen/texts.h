// The game's texts in its three languages, and the JSON tables written from them.
#pragma once

#include <map>
#include <string>

namespace assetgen {

/// One key's text in each language.
struct Translation {
  std::string en;      ///< English
  std::string zh;      ///< simplified Chinese
  std::string zhHant;  ///< traditional Chinese
};

/// Every text, by key.
const std::map<std::string, Translation>& translations();

/// The JSON document of one table: "lang_en.json", "lang_zh.json" or "lang_zh-Hant.json".
/// UTF-8 written as it is (not escaped), keys in sorted order.
std::string tableJson(const std::string& tableFile);

}  // namespace assetgen
