/// The device's locale and language as the engine sees it.
///
/// One reader of the locale for the whole process: on the desktop the POSIX environment, on a
/// platform that installs a locale source (Android asks its Java runtime) that source.
#pragma once

#include <functional>
#include <string>

namespace stage {

/// Languages the engine recognises; every other language reports `English`.
enum class LanguageType {
  English,
  Chinese,
  Japanese,
  Korean,
  French,
  German,
  Spanish,
  Italian,
  Russian,
  Portuguese
};

/// The language of a locale name ("zh_CN.UTF-8", "de_DE", "zh-Hant", "C"); empty, "C", "POSIX"
/// and unknown codes give English.
LanguageType languageFromLocale(const std::string& locale);

/// Answers the device's locale as "ll_RR" (language code, "_", region code; the region may be
/// missing), or "" when the device cannot tell.
using LocaleSource = std::function<std::string()>;

/// Installs the platform's locale source; an empty function goes back to the environment.
void setLocaleSource(LocaleSource source);

/// The device's locale as "ll_RR" ("zh_CN", "en_US"), or "" when none is known. Without an
/// installed source: the first non-empty of LC_ALL, LC_MESSAGES, LANG without its encoding or
/// modifier ("zh_CN.UTF-8@x" gives "zh_CN"); "C" and "POSIX" give "".
std::string deviceLocale();

/// The device's language: `languageFromLocale(deviceLocale())`.
LanguageType currentLanguage();

}  // namespace stage
