#include "stage/language.h"

#include <cstdlib>
#include <cstring>

namespace stage {

LanguageType languageFromLocale(const std::string& locale) {
  struct Code {
    const char* prefix;
    LanguageType language;
  };
  static const Code kCodes[] = {
      {"zh", LanguageType::Chinese}, {"ja", LanguageType::Japanese}, {"ko", LanguageType::Korean},
      {"fr", LanguageType::French},  {"de", LanguageType::German},   {"es", LanguageType::Spanish},
      {"it", LanguageType::Italian}, {"ru", LanguageType::Russian},  {"pt", LanguageType::Portuguese},
  };
  // The language code is the part before any region, encoding or modifier ("zh_TW.UTF-8@x").
  std::string code = locale.substr(0, locale.find_first_of("_-.@"));
  for (const Code& entry : kCodes) {
    if (code == entry.prefix) return entry.language;
  }
  return LanguageType::English;
}

LanguageType currentLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return languageFromLocale(value);
  }
  return LanguageType::English;
}

}  // namespace stage
