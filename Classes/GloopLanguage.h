/// The text table of the device's language (English, simplified or traditional Chinese) and the
/// one rule that decides that language.
///
/// The table is loaded once, by the first `sharedLanguage()` call, from "lang_en.json",
/// "lang_zh.json" or "lang_zh-Hant.json" found through the engine's search paths. Screens ask it
/// for texts by key; a missing table or key gives empty texts and the game goes on. Texts are
/// shown as they stand, never used as formats. Game thread only.
#pragma once

#include <functional>
#include <string>

#include <json/value.h>

/// Holder of the text table.
class GloopLanguage {
 public:
  /// The three languages the game has texts for.
  enum class Lang { English, SimplifiedChinese, TraditionalChinese };

  /// The one instance; the first call creates it and loads the table. Never null.
  static GloopLanguage* sharedLanguage();

  /// Logs "Initializing GloopLanguage" and loads the table (`getJsonFromFile`).
  void init();

  /// Decides the language, reads its table file and parses it into the table. A missing, empty
  /// or broken file is reported through the assertion hook; whatever parsed is kept.
  void getJsonFromFile();

  /// The table's text for `key`; "" when the table lacks the key or holds no text under it.
  std::string getText(const std::string& key) const;

  /// The texts of every key that begins with `prefix`, one after another ("" before the table
  /// is loaded).
  std::string textsUnder(const std::string& prefix) const;

  /// Full path of the resource `name` through the engine's search paths ("" when absent).
  std::string getFullPath(const char* name) const;

  /// The language of this device: traditional Chinese when the host's locale begins with
  /// "zh_T" or "zh_H", else simplified Chinese when the engine reports Chinese, else English.
  /// The host is asked anew for each of the two comparisons.
  static Lang decideLanguage();

  /// The same rule over given sources: `hostLocale` is asked once per comparison,
  /// `engineSaysChinese` only when the locale did not decide.
  static Lang decideLanguage(const std::function<std::string()>& hostLocale,
                             const std::function<bool()>& engineSaysChinese);

  /// The table file of `lang`: "lang_en.json", "lang_zh.json" or "lang_zh-Hant.json".
  static const char* tableFileName(Lang lang);

  /// The image-name suffix of `lang`: "", "_zh" or "_zh-Hant".
  static const char* imageSuffix(Lang lang);

  /// `name` with the suffix of `lang` inserted before its first "." ("a.b.png" -> "a_zh.b.png");
  /// `name` unchanged when it has no ".". Empty when the result would exceed 127 characters.
  static std::string composeImageName(const std::string& name, Lang lang);

 private:
  Json::Value table_;  // the parsed table; null until loaded
};
