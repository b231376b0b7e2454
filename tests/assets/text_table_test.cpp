// The three text tables: each parses, holds exactly the keys the game asks for, reads in its
// language, fits the label it is shown on, and the shipped font has every glyph.
#include "asset_files.h"
#include "catalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <json/json.h>

#include "stage/file_utils.h"
#include "stage/font.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace assets_test;

namespace {

// Parses one table from the config folder. An unreadable, empty or malformed file gives a null
// value, so callers test isObject() on the result. An empty file is turned away before the parser
// runs, and then `errors` is left as it was.
Json::Value readTable(const std::string& file, std::string* errors) {
  const auto bytes = readBytes(resourceRoot() / assetgen::kConfigFolder / file);
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value doc;
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  if (bytes.empty() || !reader->parse(begin, begin + bytes.size(), &doc, errors)) return Json::Value();
  return doc;
}

// Decodes UTF-8: the lead byte gives the length n, and each following byte adds six bits. The
// bytes E4 B8 AD give n = 3, then 0x4, 0x138 and at last 0x4E2D.
std::vector<char32_t> codepoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
    // The second condition keeps a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k < n && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Ideographs, CJK punctuation and full-width forms. One full-width comma is therefore enough to
// count as Chinese, and enough to fail an English text.
bool isCjk(char32_t c) {
  return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3000 && c <= 0x303f) || (c >= 0xff00 && c <= 0xffef);
}

// Opens the shipped font with FreeType itself, apart from the engine's font code. Both handles
// start as null because googletest runs TearDown() even after a failed assertion in SetUp().
class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
    const std::string path = (resourceRoot() / assetgen::kFontFile).string();
    ASSERT_EQ(FT_New_Face(lib_, path.c_str(), 0, &face_), 0) << "font does not open: " << path;
  }
  void TearDown() override {
    // The face belongs to the library, so it goes first.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

TEST(TextTables, EachParsesAndHoldsExactlyTheGameKeysAsNonEmptyStrings) {
  // The keys are checked in both directions: each one must be in the table, and the table may hold
  // no others.
  std::set<std::string> keys;
  for (const assetgen::TextKey& k : assetgen::textKeys()) keys.insert(k.key);
  for (const std::string& table : assetgen::textTables()) {
    SCOPED_TRACE(table);
    std::string errors;
    const Json::Value doc = readTable(table, &errors);
    // Fatal, because the member calls below need an object.
    ASSERT_TRUE(doc.isObject()) << errors;
    for (const std::string& key : keys) {
      ASSERT_TRUE(doc.isMember(key)) << "missing " << key;
      EXPECT_TRUE(doc[key].isString()) << key;
      EXPECT_FALSE(doc[key].asString().empty()) << key;
    }
    for (const std::string& member : doc.getMemberNames())
      EXPECT_TRUE(keys.count(member)) << "unknown key " << member;
  }
}

TEST(TextTables, ChineseTablesAreWrittenInChineseAndDifferInScript) {
  std::string errors;
  const Json::Value en = readTable("lang_en.json", &errors), zh = readTable("lang_zh.json", &errors),
                    hant = readTable("lang_zh-Hant.json", &errors);
  ASSERT_TRUE(en.isObject() && zh.isObject() && hant.isObject());
  // Counts the keys whose two Chinese texts differ. The bound below is an integer half: with 41
  // keys it is 20, so at least 21 must differ.
  int scriptDiffers = 0;
  for (const assetgen::TextKey& k : assetgen::textKeys()) {
    SCOPED_TRACE(k.key);
    for (const Json::Value* t : {&zh, &hant}) {
      const auto cps = codepoints((*t)[k.key].asString());
      EXPECT_TRUE(std::any_of(cps.begin(), cps.end(), isCjk)) << "not Chinese: " << (*t)[k.key].asString();
    }
    const auto cps = codepoints(en[k.key].asString());
    EXPECT_FALSE(std::any_of(cps.begin(), cps.end(), isCjk));
    if (zh[k.key].asString() != hant[k.key].asString()) ++scriptDiffers;
  }
  // Simplified and traditional share some words, but most texts carry characters that differ.
  EXPECT_GT(scriptDiffers, static_cast<int>(assetgen::textKeys().size()) / 2);
}

TEST_F(Font, HasAGlyphForEveryCharacterOfEveryTable) {
  std::set<char32_t> needed;
  // Printable ASCII is needed whatever the tables hold.
  for (char32_t c = 0x20; c < 0x7f; ++c) needed.insert(c);
  for (const std::string& table : assetgen::textTables()) {
    std::string errors;
    const Json::Value doc = readTable(table, &errors);
    // A table that does not parse is null and has no members, so it adds nothing here; the parsing
    // test above reports it.
    for (const std::string& key : doc.getMemberNames())
      for (char32_t c : codepoints(doc[key].asString())) needed.insert(c);
  }
  // FreeType returns index 0 for a character that the font's character map lacks.
  for (char32_t c : needed)
    EXPECT_NE(FT_Get_Char_Index(face_, c), 0u) << "no glyph for U+" << std::hex << unsigned(c);
}

TEST(TextTables, EveryTextFitsTheLabelItIsShownOn) {
  // Measured by the engine's own font code, as its labels lay the text out.
  stage::FileUtils::getInstance()->setResourceRoot(resourceRoot().string());
  // FileUtils is one shared instance, set up before the first load because the font is asked for
  // by its resource name, not by a full path.
  stage::FileUtils::getInstance()->setSearchPaths(sdSearchPaths());
  for (const std::string& table : assetgen::textTables()) {
    std::string errors;
    const Json::Value doc = readTable(table, &errors);
    ASSERT_TRUE(doc.isObject());
    for (const assetgen::TextKey& k : assetgen::textKeys()) {
      // Loaded for each key, since the size comes from the key.
      auto font = stage::Font::load(assetgen::kFontFile, float(k.fontSize));
      ASSERT_NE(font, nullptr);
      const std::string text = doc[k.key].asString();
      const stage::Size size = font->measure(text);
      EXPECT_LE(size.width, k.maxWidth) << table << " " << k.key << ": \"" << text << "\" at " << k.fontSize;
      // A second line would add far more than half a unit; the allowance only absorbs rounding.
      EXPECT_LE(size.height, font->lineHeight() + 0.5f) << "one line only: " << k.key;
    }
  }
}
