// The language decision, the text tables and the per-language image names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "GloopCommon.h"
#include "GloopLanguage.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "test_support/assert_guard.h"
#include "test_support/temp_dir.h"

namespace {

using Lang = GloopLanguage::Lang;

TEST(LanguageDecision, LocaleThenEngineThenEnglish) {
  struct Case {
    const char* locale;
    bool engineSaysChinese;
    Lang expected;
  };
  // The rows show that the match is on a four-character prefix, zh_T or zh_H, with exact case and
  // an underscore: zh_Txyz counts as Traditional, ZH_TW and zh-TW do not. Every other locale, even
  // en_US or an empty one, is left to the engine's answer.
  const Case cases[] = {
      {"zh_TW", false, Lang::TraditionalChinese},
      {"zh_HK", false, Lang::TraditionalChinese},
      {"zh_Txyz", true, Lang::TraditionalChinese},
      {"zh_Hans", false, Lang::TraditionalChinese},
      {"zh_TW.UTF-8", true, Lang::TraditionalChinese},
      {"zh_CN", true, Lang::SimplifiedChinese},
      {"zh_CN", false, Lang::English},
      {"zh_SG", true, Lang::SimplifiedChinese},
      {"en_US", false, Lang::English},
      {"en_US", true, Lang::SimplifiedChinese},
      {"", false, Lang::English},
      {"", true, Lang::SimplifiedChinese},
      {"zh_", false, Lang::English},
      {"zh", true, Lang::SimplifiedChinese},
      {"ZH_TW", false, Lang::English},
      {"zh-TW", false, Lang::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("locale \"") + c.locale + "\", engine Chinese " +
                 (c.engineSaysChinese ? "yes" : "no"));
    int hostAsked = 0;
    bool engineAsked = false;
    // Both sources are passed in as callables, so the test controls the answers and can also see
    // how often each one was asked.
    const Lang lang = GloopLanguage::decideLanguage(
        [&] {
          ++hostAsked;
          return std::string(c.locale);
        },
        [&] {
          engineAsked = true;
          return c.engineSaysChinese;
        });
    EXPECT_EQ(lang, c.expected);
    // The host is asked once per comparison; the engine only when the locale did not decide.
    const bool traditional = c.expected == Lang::TraditionalChinese;
    EXPECT_EQ(engineAsked, !traditional);
    // zh_TW matches the first comparison and costs one question. zh_HK fails it and matches the
    // second, so it costs two, as does zh_CN, which fails both before the engine is asked.
    EXPECT_EQ(hostAsked, traditional && std::string(c.locale).compare(0, 4, "zh_T") == 0 ? 1 : 2);
  }
}

TEST(LanguageDecision, TablesAndSuffixesOfEachLanguage) {
  EXPECT_STREQ(GloopLanguage::tableFileName(Lang::TraditionalChinese), "lang_zh-Hant.json");
  EXPECT_STREQ(GloopLanguage::tableFileName(Lang::SimplifiedChinese), "lang_zh.json");
  EXPECT_STREQ(GloopLanguage::tableFileName(Lang::English), "lang_en.json");
  EXPECT_STREQ(GloopLanguage::imageSuffix(Lang::TraditionalChinese), "_zh-Hant");
  EXPECT_STREQ(GloopLanguage::imageSuffix(Lang::SimplifiedChinese), "_zh");
  EXPECT_STREQ(GloopLanguage::imageSuffix(Lang::English), "");
}

TEST(LanguageDecision, ImageNamesGetTheSuffixBeforeTheFirstDot) {
  struct Case {
    const char* name;
    Lang lang;
    const char* expected;
  };
  // Only the first dot counts, so a.b.png becomes a_zh.b.png, and a leading dot puts the suffix at
  // the very start. A name without a dot has no place for the suffix and comes back as it was.
  const Case cases[] = {
      {"menu/menu_title.png", Lang::SimplifiedChinese, "menu/menu_title_zh.png"},
      {"menu/menu_title.png", Lang::TraditionalChinese, "menu/menu_title_zh-Hant.png"},
      {"menu/menu_title.png", Lang::English, "menu/menu_title.png"},
      {"a.b.png", Lang::SimplifiedChinese, "a_zh.b.png"},
      {"noextension", Lang::SimplifiedChinese, "noextension"},
      {".hidden", Lang::SimplifiedChinese, "_zh.hidden"},
      {"", Lang::TraditionalChinese, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GloopLanguage::composeImageName(c.name, c.lang), c.expected) << c.name;
  }
  // The composed name must fit 127 characters; a longer one is no name at all.
  const std::string fits = std::string(119, 'x') + ".png";  // 123 + "_zh" = 126
  // 119 + 4 + 3 = 126 characters, one below the limit, so the whole name comes back.
  EXPECT_EQ(GloopLanguage::composeImageName(fits, Lang::SimplifiedChinese).size(), 126u);
  const std::string tooLong = std::string(120, 'x') + ".png";  // 124 + "_zh-Hant" = 132
  // 120 + 4 + 8 = 132 characters is over the limit; the result is empty, not a name cut to fit.
  EXPECT_EQ(GloopLanguage::composeImageName(tooLong, Lang::TraditionalChinese), "");
}

// Tables in a temporary resource folder, the desktop host's locale from the environment.
class LanguageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, so that the resource root and search path set below apply to the
    // engine state this test will use.
    stage::resetEngine();
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setResourceRoot(dir_);
    files->setSearchPaths({"config"});
    temp_.makeDir("config");
    // The sink holds `this`, so the previous one is kept and TearDown must put it back before the
    // fixture is destroyed.
    previousSink_ =
        stage::setLogSink([this](stage::LogLevel level, const std::string&, const std::string& line) {
          lines_.push_back(line);
          if (level == stage::LogLevel::Error) errors_.push_back(line);
        });
    // Both outrank LANG in the usual locale order. With them gone, the LANG value that
    // loadWithLocale sets is the one that decides.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    GloopHost::install(&DesktopHost::instance());
  }

  void TearDown() override {
    stage::setLogSink(previousSink_);
    stage::resetEngine();
    // The desktop host is a single object shared by the tests in this process, so its recorded
    // calls are dropped here and cannot add to a later test's count.
    DesktopHost::instance().takeCalls();
    GloopHost::install(nullptr);
  }

  void writeTable(const std::string& file, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the cache is purged. A subfolder in `file` must already exist, since a stream does not
    // create folders.
    std::ofstream(dir_ + "/config/" + file, std::ios::binary) << text;
    // Tests rewrite a table under the same name or add one after a failed lookup; the purge keeps
    // an earlier lookup result from being used again.
    stage::FileUtils::getInstance()->purgeCachedEntries();
  }

  // Each call builds a new object and runs init on it, so one test can load several locales
  // without going through sharedLanguage. LANG stays set afterwards.
  GloopLanguage loadWithLocale(const char* lang) {
    setenv("LANG", lang, 1);
    GloopLanguage language;
    language.init();
    return language;
  }

  bool logged(const std::string& needle) const {
    for (const std::string& line : lines_) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  test_support::TempDir temp_{"gloop-language"};
  // Initialized from `temp_`, so it must stay declared after it: members are built in declaration
  // order.
  const std::string dir_ = temp_.path();
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
  stage::LogSink previousSink_;
};

TEST_F(LanguageTableTest, TheLocaleChoosesItsTable) {
  writeTable("lang_en.json", R"({"menu.time.text": "Time"})");
  writeTable("lang_zh.json", R"({"menu.time.text": "计时"})");
  writeTable("lang_zh-Hant.json", R"({"menu.time.text": "計時"})");
  struct Case {
    const char* locale;
    const char* text;
  };
  // The desktop engine derives its language from the same environment: zh_CN is Chinese there.
  const Case cases[] = {{"zh_TW.UTF-8", "計時"}, {"zh_HK", "計時"}, {"zh_CN.UTF-8", "计时"},
                        {"en_US.UTF-8", "Time"}, {"de_DE", "Time"}, {"C", "Time"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(loadWithLocale(c.locale).getText("menu.time.text"), c.text);
  }
  EXPECT_TRUE(logged("Initializing GloopLanguage"));
  // The search is for part of a line, so this also matches the full locale zh_TW.UTF-8 used above.
  EXPECT_TRUE(logged("android lang zh_TW"));
  EXPECT_TRUE(errors_.empty());
  // The locale was asked once for the log line and once per comparison.
  DesktopHost::instance().takeCalls();
  loadWithLocale("en_US");
  // en_US matches neither prefix, so both comparisons run: 1 for the log line + 2 = 3. The calls
  // of the six loads above were taken out beforehand.
  EXPECT_EQ(DesktopHost::instance().takeCalls().size(), 3u);
}

TEST_F(LanguageTableTest, MissingKeysAndNonTextsGiveEmptyTexts) {
  // A number, an object and a text with percent signs sit beside a normal entry, so that each kind
  // of value is looked up in a table that parsed well.
  writeTable("lang_en.json",
             R"({"game.over": "Game over", "count": 3, "nested": {"a": "b"}, "pct": "100%s%n"})");
  const GloopLanguage language = loadWithLocale("en_US");
  EXPECT_EQ(language.getText("game.over"), "Game over");
  EXPECT_EQ(language.getText("game.timeout"), "");
  EXPECT_EQ(language.getText("game.timeout"), "");  // asking again changes nothing
  EXPECT_EQ(language.getText("count"), "");
  EXPECT_EQ(language.getText("nested"), "");
  EXPECT_EQ(language.getText("GAME.OVER"), "");
  EXPECT_EQ(language.getText("pct"), "100%s%n");  // a text, never a format
}

TEST_F(LanguageTableTest, AMissingOrEmptyTableLeavesEveryTextEmpty) {
  // The order matters: the missing file has to be tried first, while the folder is still fresh,
  // because the second pass leaves an empty table there.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "no file");
    if (empty) writeTable("lang_en.json", "");
    // Both guards must exist before the load, since the assertions are raised during it. An empty
    // file is reported like a missing one: one failure to open, then one parse error for the empty
    // text.
    const test_support::ExpectedAssert unreadable("file is open fail!");
    const test_support::ExpectedAssert parseError("Json::Reader Parse error!");
    const GloopLanguage language = loadWithLocale("en_US");
    EXPECT_EQ(unreadable.count(), 1);
    EXPECT_EQ(parseError.count(), 1);
    EXPECT_EQ(language.getText("menu.time.text"), "");
  }
}

TEST_F(LanguageTableTest, ABrokenTableKeepsWhatParsed) {
  struct Case {
    const char* name;
    std::string text;
    const char* first;  // the text of "a" after loading
  };
  // In the first two rows "a" is complete before the damage, so its text survives while "b" stays
  // empty. The array parses but has no keys, so "a" is empty too. The last row lacks its closing
  // brace, and its odd bytes come back unchanged.
  const Case cases[] = {
      {"cut short", R"({"a": "first", "b": "sec)", "first"},
      {"nested too deep", R"({"a": "first", "b": )" + std::string(5000, '[') + "]", "first"},
      {"not an object", R"(["a", "first"])", ""},
      {"bytes that are not UTF-8", "{\"a\": \"\xff\xfe\", \"b\": 1", "\xff\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeTable("lang_en.json", c.text);
    // A table that parses but is no object is not a parse error; any other assertion fails the test.
    std::optional<test_support::ExpectedAssert> parseError;
    // The guard is made only for rows that fail to parse, hence the optional; the array row is the
    // one that starts with a bracket.
    if (c.text[0] != '[') parseError.emplace("Json::Reader Parse error!");
    const GloopLanguage language = loadWithLocale("en_US");
    if (parseError) {
      EXPECT_EQ(parseError->count(), 1);
    }
    EXPECT_EQ(language.getText("a"), c.first);
    EXPECT_EQ(language.getText("b"), "");
  }
}

TEST_F(LanguageTableTest, SharedLanguageLoadsOnce) {
  writeTable("lang_en.json", R"({"k": "one"})");
  setenv("LANG", "en_US", 1);
  GloopLanguage* first = GloopLanguage::sharedLanguage();
  // The file now says "two", so a second load would show in the text, and a second object would
  // show in the pointer compared below.
  writeTable("lang_en.json", R"({"k": "two"})");
  EXPECT_EQ(GloopLanguage::sharedLanguage(), first);
  EXPECT_EQ(first->getText("k"), "one");
}

TEST_F(LanguageTableTest, ImageVariantsAreUsedOnlyWhenTheyExist) {
  temp_.makeDir("config/menu");
  // writeTable serves here as a plain file writer; three letters are enough because only the
  // presence of the image matters.
  writeTable("menu/menu_title_zh.png", "png");
  writeTable("a_zh.b.png", "png");
  struct Case {
    const char* locale;
    const char* name;
    const char* expected;
  };
  // For zh_TW the composed name is menu/menu_title_zh-Hant.png, which is not on disk, so the plain
  // name is used. The lookup does not fall back to the _zh image of the other Chinese.
  const Case cases[] = {
      {"zh_CN.UTF-8", "menu/menu_title.png", "menu/menu_title_zh.png"},
      {"zh_CN.UTF-8", "a.b.png", "a_zh.b.png"},
      {"zh_CN.UTF-8", "menu/other.png", "menu/other.png"},            // no variant on disk
      {"zh_CN.UTF-8", "menu_title", "menu_title"},                    // no dot: unchanged
      {"zh_TW.UTF-8", "menu/menu_title.png", "menu/menu_title.png"},  // only the _zh variant exists
      {"en_US.UTF-8", "menu/menu_title.png", "menu/menu_title.png"},
  };
  for (const Case& c : cases) {
    setenv("LANG", c.locale, 1);
    EXPECT_EQ(GloopCommon::getFileByLang(c.name), c.expected) << c.locale << " " << c.name;
  }
}

}  // namespace
