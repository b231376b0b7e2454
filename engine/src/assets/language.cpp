/*
 * Works out the user's language from a locale name. currentLanguage takes the name from
 * deviceLocale, which asks the installed source or, without one, the environment, and
 * languageFromLocale maps it.
 */
#include "stage/language.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace stage {
namespace {

// Guarded: the language may be asked from the HTTP worker's log lines as well as the game thread.
struct InstalledSource {
  std::mutex mutex;
  LocaleSource source;
};

InstalledSource& installed() {
  static InstalledSource value;
  return value;
}

// The first variable that is set and not empty decides, even when it says "C", which gives an
// empty result. "pt_BR.UTF-8" becomes "pt_BR".
std::string environmentLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string text(value, std::strcspn(value, ".@"));
    return text == "C" || text == "POSIX" ? std::string() : text;
  }
  return {};
}

}  // namespace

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
  // The whole code must match, in lower case: "zh-Hant" is cut to "zh" and found, while "zho"
  // falls through to English, as does an empty locale.
  for (const Code& entry : kCodes) {
    if (code == entry.prefix) return entry.language;
  }
  return LanguageType::English;
}

// An empty source brings back the environment lookup.
void setLocaleSource(LocaleSource source) {
  InstalledSource& slot = installed();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.source = std::move(source);
}

std::string deviceLocale() {
  LocaleSource source;
  {
    InstalledSource& slot = installed();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Copied under the lock but called after it is released, so a source may be slow or call
    // setLocaleSource without deadlock.
    source = slot.source;
  }
  return source ? source() : environmentLocale();
}

LanguageType currentLanguage() { return languageFromLocale(deviceLocale()); }

}  // namespace stage
