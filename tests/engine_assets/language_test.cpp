/*
 * Checks how a locale name becomes a language, and where that name is taken from. The first test
 * passes names straight to languageFromLocale, the second goes through the process environment,
 * and the third through an installed callback. The last two change state that outlives a
 * statement, so each puts it back: LocaleEnvironment restores the variables in its destructor, and
 * the callback is removed at the end of its test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "stage/language.h"

namespace {

using stage::LanguageType;

TEST(Language, LocaleNamesMapToLanguages) {
  struct Case {
    const char* locale;
    LanguageType expected;
  } cases[] = {
      {"zh_CN.UTF-8", LanguageType::Chinese}, {"zh_TW", LanguageType::Chinese},
      {"zh", LanguageType::Chinese},          {"zh-Hant", LanguageType::Chinese},
      {"en_US.UTF-8", LanguageType::English}, {"de_DE@euro", LanguageType::German},
      {"ja_JP", LanguageType::Japanese},      {"C", LanguageType::English},
      {"POSIX", LanguageType::English},       {"", LanguageType::English},
      {"zhx_CN", LanguageType::English},      {"xx_YY", LanguageType::English},
  };
  for (const Case& c : cases) EXPECT_EQ(stage::languageFromLocale(c.locale), c.expected) << c.locale;
}

// Sets LC_ALL, LC_MESSAGES and LANG (nullptr unsets) for one scope.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* all, const char* messages, const char* lang) {
    const char* values[3] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      // The value is copied because a later setenv or unsetenv may invalidate the pointer that
      // getenv returned. The flag keeps an unset variable apart from one set to the empty string,
      // so the destructor can bring back either state.
      saved_[i] = {old != nullptr, old ? old : ""};
      values[i] ? ::setenv(kNames[i], values[i], 1) : ::unsetenv(kNames[i]);
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i)
      saved_[i].first ? ::setenv(kNames[i], saved_[i].second.c_str(), 1) : ::unsetenv(kNames[i]);
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::pair<bool, std::string> saved_[3];
};

TEST(Language, TheFirstSetLocaleVariableDecides) {
  struct Case {
    const char *all, *messages, *lang;
    LanguageType expected;
  } cases[] = {
      {"zh_CN.UTF-8", "en_US", "en_US", LanguageType::Chinese},
      {nullptr, "zh_CN", "en_US", LanguageType::Chinese},
      {"", "", "zh_TW.UTF-8", LanguageType::Chinese},  // empty values are skipped
      {"C", "zh_CN", "zh_CN", LanguageType::English},  // "C" is set, and means English
      {nullptr, nullptr, nullptr, LanguageType::English},
  };
  for (const Case& c : cases) {
    LocaleEnvironment env(c.all, c.messages, c.lang);
    EXPECT_EQ(stage::currentLanguage(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(Language, AnInstalledLocaleSourceReplacesTheEnvironment) {
  LocaleEnvironment env(nullptr, nullptr, "en_US.UTF-8");
  EXPECT_EQ(stage::deviceLocale(), "en_US");
  std::string hostLocale = "zh_CN";
  // The lambda holds hostLocale by reference, so assigning to the string below changes what the
  // source reports without installing it again. For the same reason the source has to be removed
  // before hostLocale goes out of scope.
  stage::setLocaleSource([&] { return hostLocale; });
  EXPECT_EQ(stage::deviceLocale(), "zh_CN");
  EXPECT_EQ(stage::currentLanguage(), LanguageType::Chinese);
  hostLocale = "";  // the host cannot tell: English, not the environment's guess
  EXPECT_EQ(stage::currentLanguage(), LanguageType::English);
  stage::setLocaleSource(nullptr);
  EXPECT_EQ(stage::deviceLocale(), "en_US");
}

}  // namespace
