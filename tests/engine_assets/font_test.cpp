/*
 * Checks font measuring, layout, rasterising, loading and caching against an installed system
 * font, along with UTF-8 decoding and encoding. FontTest loads the face at 24 pixels before each
 * of its tests, and many expectations compare results of the same font instead of naming fixed
 * pixel counts. The tests that give FileUtils another root or source undo it afterwards, because
 * that object is shared by the whole process.
 */
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "stage/file_utils.h"
#include "stage/font.h"
#include "stage/utf8.h"

namespace {

using stage::Font;

const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class FontTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use `font` without
  // checking it.
  void SetUp() override {
    font = Font::load(kFontFile, 24);
    ASSERT_NE(font, nullptr) << "the test font " << kFontFile << " comes with fonts-wqy-microhei";
  }
  std::shared_ptr<Font> font;
};

TEST_F(FontTest, MeasuresWidthByGlyphAdvancesAndHeightByLines) {
  float line = font->lineHeight();
  EXPECT_GT(line, 24 * 0.9f);
  EXPECT_LT(line, 24 * 2.0f);

  stage::Size one = font->measure("i");
  stage::Size four = font->measure("iiii");
  EXPECT_GT(one.width, 0);
  EXPECT_FLOAT_EQ(four.width, 4 * one.width);  // no kerning between equal letters in this face
  EXPECT_GT(font->measure("WWW").width, font->measure("iii").width);
  EXPECT_FLOAT_EQ(one.height, line);

  stage::Size chinese = font->measure("你好世界");
  EXPECT_TRUE(font->hasGlyph(U'你'));
  EXPECT_GT(chinese.width, 3 * 24 * 0.8f);  // ideographs are about one em wide each
  EXPECT_FLOAT_EQ(chinese.height, line);

  // "\n" starts a line: width of the widest line, one line height more per break.
  stage::Size twoLines = font->measure("iiii\nWWW");
  EXPECT_FLOAT_EQ(twoLines.height, 2 * line);
  EXPECT_FLOAT_EQ(twoLines.width, std::max(four.width, font->measure("WWW").width));
  // A trailing break still opens a second, empty line, and "\r\n" counts as one break, not two.
  EXPECT_FLOAT_EQ(font->measure("a\n").height, 2 * line);
  EXPECT_FLOAT_EQ(font->measure("a\r\nb").height, 2 * line);
  stage::Size empty = font->measure("");
  EXPECT_EQ(empty.width, 0);
  EXPECT_FLOAT_EQ(empty.height, line);
}

TEST_F(FontTest, LayoutPlacesGlyphsAlongEachLine) {
  stage::TextLayout layout = font->layout("ab\nc");
  // Four characters give three glyphs: the break only moves the pen back to 0 and raises the line
  // number.
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.glyphs[0].penX, 0);
  EXPECT_FLOAT_EQ(layout.glyphs[1].penX, font->advance('a') + font->kerning('a', 'b'));
  EXPECT_EQ(layout.glyphs[2].line, 1);
  EXPECT_EQ(layout.glyphs[2].penX, 0);
  ASSERT_EQ(layout.lineWidths.size(), 2u);
  EXPECT_FLOAT_EQ(layout.lineWidths[1], font->advance('c'));
}

TEST_F(FontTest, LargerSizesMeasureLarger) {
  std::shared_ptr<Font> big = Font::load(kFontFile, 48);
  ASSERT_NE(big, nullptr);
  EXPECT_NEAR(big->measure("Hello").width, 2 * font->measure("Hello").width, 2.0f);
}

TEST_F(FontTest, RasterisesCoverageBitmaps) {
  stage::GlyphBitmap a;
  ASSERT_TRUE(font->rasterise('A', a));
  EXPECT_GT(a.width, 4);
  EXPECT_GT(a.height, 8);
  // The cast drops the fraction of the line height, so one pixel is added back.
  EXPECT_LE(a.height, int(font->lineHeight()) + 1);
  EXPECT_GT(a.bearingY, 0);  // above the baseline
  EXPECT_FLOAT_EQ(a.advance, font->advance('A'));
  ASSERT_EQ(a.coverage.size(), size_t(a.width) * size_t(a.height));
  int full = 0, empty = 0;
  // Both counts must end above zero: a letter has solid strokes and blank corners, so an
  // all-filled or all-blank bitmap fails.
  for (uint8_t c : a.coverage) full += c > 200, empty += c == 0;
  EXPECT_GT(full, 0);
  EXPECT_GT(empty, 0);

  // A space succeeds with an empty bitmap; its advance is what still separates words.
  stage::GlyphBitmap space;
  ASSERT_TRUE(font->rasterise(' ', space));
  EXPECT_EQ(space.width * space.height, 0);
  EXPECT_GT(space.advance, 0);

  stage::GlyphBitmap ideograph;
  ASSERT_TRUE(font->rasterise(U'好', ideograph));
  EXPECT_GT(ideograph.width, 12);
}

TEST(FontLoading, MissingOrBadFontsGiveNullWithALogLine) {
  test_support::TempDir dir;
  std::string notAFont = dir.write("fake.ttf", "definitely not a font");
  // The capture starts after the file is written, so three lines mean one per failed load: absent
  // file, bad contents, size 0.
  fixture::LogCapture log;
  EXPECT_EQ(Font::load(dir.at("absent.ttf"), 20), nullptr);
  EXPECT_EQ(Font::load(notAFont, 20), nullptr);
  EXPECT_EQ(Font::load(kFontFile, 0), nullptr);
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_NE(log.lines()[0].find("absent.ttf"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("fake.ttf"), std::string::npos);
}

TEST(FontLoading, TheCacheSharesByFileAndSizeAndFindsFontsThroughFileUtils) {
  test_support::TempDir dir;
  stage::FileUtils* files = stage::FileUtils::getInstance();
  files->reset();
  files->setResourceRoot("/usr/share/fonts/truetype");
  stage::FontCache* cache = stage::FontCache::getInstance();
  std::shared_ptr<Font> a = cache->get("wqy/wqy-microhei.ttc", 20);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPath(), kFontFile);
  EXPECT_EQ(cache->get("wqy/wqy-microhei.ttc", 20), a);
  EXPECT_NE(cache->get("wqy/wqy-microhei.ttc", 21), a);
  cache->clear();
  // `a` still holds the old font, so the reloaded one cannot reuse its address and the pointers
  // must differ.
  EXPECT_NE(cache->get("wqy/wqy-microhei.ttc", 20), a);
  EXPECT_FLOAT_EQ(a->getPixelSize(), 20);  // a holder keeps its font after the cache lets go
  cache->clear();
  files->reset();
}

// A package holding one file, the test font, as the APK's assets hold the game's.
class OneFontPackage : public stage::FileSource {
 public:
  bool isFile(const std::string& path) const override { return path == "fonts/test.ttc"; }
  bool read(const std::string& path, std::vector<uint8_t>& data, std::string& error) const override {
    if (!isFile(path)) {
      error = "not in the package";
      return false;
    }
    stage::FileContents contents = stage::FileUtils::readFile(kFontFile);
    data = std::move(contents.bytes);
    return contents.ok;
  }
};

TEST_F(FontTest, AFontInsideAPackageIsTheSameFaceAsOnDisk) {
  stage::FileUtils* files = stage::FileUtils::getInstance();
  files->setResourceSource(std::make_unique<OneFontPackage>());
  std::shared_ptr<Font> packaged = Font::load("fonts/test.ttc", 24);
  // Removed before an ASSERT can return early and leave the package installed for later tests. The
  // measuring and rasterising below then run without the source.
  files->setResourceSource(nullptr);
  ASSERT_NE(packaged, nullptr);
  EXPECT_EQ(packaged->getPath(), "fonts/test.ttc");
  for (const char* text : {"Score 1234", "\xe5\xbe\x97\xe5\x88\x86"}) {
    EXPECT_EQ(packaged->measure(text), font->measure(text)) << text;
  }
  stage::GlyphBitmap a, b;
  ASSERT_TRUE(packaged->rasterise(U'G', a));
  ASSERT_TRUE(font->rasterise(U'G', b));
  EXPECT_EQ(a.coverage, b.coverage);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  constexpr char32_t R = 0xFFFD;
  // A sequence cut short after valid bytes yields one replacement, so E4 BD gives one. Where the
  // second byte cannot follow the lead, the lead is replaced alone and then each leftover
  // continuation byte too: E0 80 AF gives three. Some literals are split because a hex escape
  // would otherwise swallow a following letter such as b.
  struct Case {
    const char* label;
    // A std::string built with an explicit length can hold the zero byte of the NUL case, where a
    // char pointer would end.
    std::string bytes;
    std::vector<char32_t> expected;
  } cases[] = {
      {"ascii", "Hi", {'H', 'i'}},
      {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x8F\x80", {0xE9, 0x4F60, 0x1F3C0}},
      {"stray continuation",
       "a\x80"
       "b",
       {'a', R, 'b'}},
      {"truncated at the end", "a\xE4\xBD", {'a', R}},
      {"truncated before ascii",
       "\xE4\xBD"
       "a",
       {R, 'a'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"never a lead byte", "\xFF\xFE", {R, R}},
      {"lead followed by a new lead", "\xC3\xC3\xA9", {R, 0xE9}},
      {"nul stays", std::string("a\0b", 3), {'a', 0, 'b'}},
  };
  for (const Case& c : cases) EXPECT_EQ(stage::decodeUtf8(c.bytes), c.expected) << c.label;
}

TEST(Utf8, EncodingRoundTripsEveryScalarValueAndReplacesTheRest) {
  // First and last values of each encoded length, plus both sides of the surrogate gap D800 to
  // DFFF.
  const std::vector<char32_t> scalars = {0,      0x7F,   0x80,   0x7FF,   0x800,
                                         0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  std::string text;
  for (char32_t cp : scalars) stage::appendUtf8(text, cp);
  EXPECT_EQ(text.size(), 1u + 1 + 2 + 2 + 3 + 3 + 3 + 3 + 4 + 4);
  EXPECT_EQ(stage::decodeUtf8(text), scalars);
  // Both ends of the surrogate range and the first value past U+10FFFF.
  for (char32_t unencodable : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
    std::string out;
    stage::appendUtf8(out, unencodable);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(unencodable);
  }
}

TEST_F(FontTest, MalformedTextMeasuresAsReplacementCharacters) {
  // FF is replaced by U+FFFD, whose own UTF-8 form is EF BF BD, so both strings measure the same
  // three characters.
  EXPECT_FLOAT_EQ(font->measure("a\xFF"
                                "b")
                      .width,
                  font->measure("a\xEF\xBF\xBD"
                                "b")
                      .width);
}

}  // namespace
