/// The device's language as the engine sees it.
#pragma once

#include <string>

namespace stage {

/// Languages the engine recognises; every other language reports `English`.
enum class LanguageType { English, Chinese, Japanese, Korean, French, German, Spanish, Italian, Russian, Portuguese };

/// The language of a POSIX locale name ("zh_CN.UTF-8", "de_DE", "C"); empty, "C", "POSIX" and
/// unknown codes give English.
LanguageType languageFromLocale(const std::string& locale);

/// The current language on the desktop: from the first non-empty of LC_ALL, LC_MESSAGES, LANG.
LanguageType currentLanguage();

}  // namespace stage
