// Text through the shared glyph atlas: where the ink lands, and that texts batch.
#include "stage/glyph_atlas.h"
#include "render_fixture.h"
#include "stage/font.h"
#include "stage/null_renderer.h"

namespace rendertest {
namespace {

// A system font, read from its installed path. The tests need both Latin and Chinese glyphs from
// it.
const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The atlas is one instance shared by the whole process, so it is cleared before and after each
// test. Otherwise glyph and page counts would depend on which tests ran earlier.
class GlyphAtlasTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    stage::GlyphAtlas::getInstance()->clear();
    font_ = stage::Font::load(kFont, 32);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
    // font_ without checking it.
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override { stage::GlyphAtlas::getInstance()->clear(); }

  // Counts bright pixels inside and outside the design rectangle (x, y, w, h) widened by 2.
  static std::pair<int, int> ink(const stage::FrameImage& image, float x, float y, float w, float h) {
    int inside = 0, outside = 0;
    for (int py = 0; py < image.height; ++py) {
      for (int px = 0; px < image.width; ++px) {
        const stage::FrameImage::Pixel p = image.at(px, py);
        // Skips the dark backdrop and the faintest edge pixels: a grey of 99 per channel sums to
        // 297 and is ignored, one of 100 counts.
        if (p.r + p.g + p.b < 300) continue;
        // Image rows run downwards and design coordinates upwards, so in an image 320 high, row 70
        // lies at y = 250. Pixels are compared with design units directly, which needs a view at a
        // scale of one.
        const float dx = float(px), dy = float(image.height - py);
        const bool in = dx >= x - 2 && dx <= x + w + 2 && dy >= y - 2 && dy <= y + h + 2;
        (in ? inside : outside)++;
      }
    }
    return {inside, outside};
  }

  std::shared_ptr<stage::Font> font_;
};

TEST_F(GlyphAtlasTest, TextInksItsMeasuredBoxInLatinAndChinese) {
  struct Case {
    const char* text;
    float pixelsPerPoint;
  };
  const Case cases[] = {
      {"Score 1234", 1},
      {"\xe5\xbe\x97\xe5\x88\x86 \xe4\xbd\xa0\xe5\xa5\xbd", 1},  // "得分 你好"
      {"two\nlines", 1},
      {"hd art", 2},  // a font opened at twice the pixels covers the same points
  };
  auto view = viewFor(512, 320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto font = stage::Font::load(kFont, 32 * c.pixelsPerPoint);
    ASSERT_NE(font, nullptr);
    const stage::TextLayout layout = font->layout(c.text);
    // The layout is measured in the font's own pixels. For "hd art" the font is opened at 64
    // instead of 32, so its size is halved to get the box in points.
    const float w = layout.size.width / c.pixelsPerPoint, h = layout.size.height / c.pixelsPerPoint;
    stage::Gles2Renderer renderer;
    renderer.beginFrame(*view);
    // The text's origin is the lower left corner of the box that ink() checks, which extends right
    // and up from (100, 120).
    const stage::AffineTransform at = stage::AffineTransform::identity().translated(100, 120);
    stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
    const int quads =
        atlas->drawText(renderer, atlas->pack(*font, layout, c.pixelsPerPoint), at, {255, 255, 255, 255});
    renderer.endFrame();
    EXPECT_GT(quads, 3);
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
    const auto [inside, outside] = ink(renderer.captureFrame(), 100, 120, w, h);
    // Guards against a blank image, which would satisfy the check for no ink outside all by
    // itself.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(GlyphAtlasTest, TextsOfAScreenShareOneDrawCallAndGlyphsArePackedOnce) {
  auto view = viewFor(512, 320);
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  auto small = stage::Font::load(kFont, 16);
  ASSERT_NE(small, nullptr);
  const auto pack = [&](const stage::Font& font, const char* text) {
    return atlas->pack(font, font.layout(text), 1);
  };
  const stage::GlyphAtlas::PackedText texts[] = {pack(*font_, "Time 90"), pack(*small, "Best 120"),
                                                 pack(*font_, "Time 89")};
  // The tints differ on purpose: a change of colour between texts must not split the batch.
  const stage::Color4B colors[] = {{255, 255, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
  const float ys[] = {250, 200, 100};
  stage::Gles2Renderer renderer;
  // Packed before the first frame: every frame, the first included, is one call on one page.
  for (int frame = 0; frame < 2; ++frame) {
    renderer.beginFrame(*view);
    for (int i = 0; i < 3; ++i) {
      atlas->drawText(renderer, texts[i], stage::AffineTransform::identity().translated(10, ys[i]),
                      colors[i]);
    }
    renderer.endFrame();
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
  }
  const size_t packed = atlas->glyphCount();
  // "Time 90" and "Time 89" have already brought in every character of this text at this size.
  pack(*font_, "Time 98");
  EXPECT_EQ(atlas->glyphCount(), packed);  // nothing new: same characters, same font
  EXPECT_EQ(atlas->pageCount(), 1);
  // Yellow tint reaches the pixels of the first text.
  const stage::FrameImage image = renderer.captureFrame();
  int yellow = 0;
  // The yellow text sits at y = 250 in a view 320 high, so its ink lies above row 70. The other
  // texts are further down and stay out of the count.
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 200; ++x) {
      const auto p = image.at(x, y);
      // White text is also high in red and green; only the low blue tells the tint apart.
      if (p.r > 200 && p.g > 200 && p.b < 40) ++yellow;
    }
  }
  EXPECT_GT(yellow, 20);
}

TEST_F(GlyphAtlasTest, NewGlyphsLandOnTheUploadedPageInPlace) {
  // A text drawn, then a second text with new characters packed onto the same page: the page
  // stays one texture with one GL name, and both texts ink their boxes.
  auto view = viewFor(512, 320);
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  stage::Gles2Renderer renderer;
  const stage::GlyphAtlas::PackedText first = atlas->pack(*font_, font_->layout("AB"), 1);
  const stage::AffineTransform at1 = stage::AffineTransform::identity().translated(20, 200);
  renderer.beginFrame(*view);
  atlas->drawText(renderer, first, at1, {255, 255, 255, 255});
  renderer.endFrame();
  stage::Texture* page = atlas->pageTexture(0);
  ASSERT_NE(page, nullptr);
  // Read after the first frame, because drawing is what uploads the page and gives it a name on
  // the device.
  const uint32_t name = renderer.deviceHandle(*page);
  ASSERT_NE(name, 0u);

  // Shares no character with "AB", so packing it has to add glyphs to a page that is already
  // uploaded.
  const stage::TextLayout layout = font_->layout("xyz");
  const stage::GlyphAtlas::PackedText second = atlas->pack(*font_, layout, 1);
  EXPECT_EQ(atlas->pageCount(), 1);
  EXPECT_EQ(atlas->pageTexture(0), page);
  const stage::AffineTransform at2 = stage::AffineTransform::identity().translated(20, 60);
  renderer.beginFrame(*view);
  // The first text is drawn from its old packing, so glyphs added later must not move those
  // already placed.
  atlas->drawText(renderer, first, at1, {255, 255, 255, 255});
  atlas->drawText(renderer, second, at2, {255, 255, 255, 255});
  renderer.endFrame();
  // An unchanged name together with a single uploaded texture shows that the page was updated in
  // place and not replaced by a new one.
  EXPECT_EQ(renderer.deviceHandle(*page), name);
  EXPECT_EQ(renderer.uploadedTextureCount(), 1u);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
  const stage::FrameImage image = renderer.captureFrame();
  // Only the inside count is used, since the other text's ink falls outside this box.
  EXPECT_GT(ink(image, 20, 60, layout.size.width, layout.size.height).first,
            50);  // the new glyphs reached the device
  EXPECT_GT(ink(image, 20, 200, font_->measure("AB").width, font_->measure("AB").height).first, 50);
}

TEST_F(GlyphAtlasTest, AClearedAtlasLeavesPackedTextsStale) {
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  const stage::GlyphAtlas::PackedText text = atlas->pack(*font_, font_->layout("Hi"), 1);
  EXPECT_TRUE(atlas->isCurrent(text));
  // One piece for each of the two glyphs.
  EXPECT_EQ(text.pieces.size(), 2u);
  atlas->clear();
  EXPECT_FALSE(atlas->isCurrent(text));
  stage::NullRenderer renderer;
  EXPECT_EQ(atlas->drawText(renderer, text, stage::AffineTransform::identity(), {}), 0);  // no page behind it
  // A text that was never packed counts as stale, just like one whose atlas was cleared.
  EXPECT_FALSE(atlas->isCurrent(stage::GlyphAtlas::PackedText{}));
}

TEST_F(GlyphAtlasTest, PrewarmPacksEveryCharacterOnce) {
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  // The result counts newly packed glyphs only: ten different digits, with the repeated 0 to 3
  // left out.
  EXPECT_EQ(atlas->prewarm(*font_, "0123456789\n0123"), 10u);  // line breaks are not glyphs
  EXPECT_EQ(atlas->prewarm(*font_, "9876"), 0u);
  const size_t packed = atlas->glyphCount();
  atlas->pack(*font_, font_->layout("2048"), 1);
  EXPECT_EQ(atlas->glyphCount(), packed);
}

TEST_F(GlyphAtlasTest, ManyGlyphsSpillOntoNewPagesWithoutOverlap) {
  // 400 distinct CJK characters at 40 px cannot fit one 512 x 512 page.
  auto big = stage::Font::load(kFont, 40);
  ASSERT_NE(big, nullptr);
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  std::vector<const stage::GlyphAtlas::Glyph*> glyphs;
  // A page has room for 12 x 12 = 144 full squares of 40 px, far fewer than the 400 characters
  // from U+4E00 to U+4F8F.
  for (char32_t c = 0x4e00; c < 0x4e00 + 400; ++c) {
    const auto* g = atlas->glyph(*big, c);
    ASSERT_NE(g, nullptr);
    // The pointers are kept while further glyphs and pages are added and are read only afterwards,
    // so the atlas must not move its glyph entries as it grows.
    glyphs.push_back(g);
  }
  EXPECT_GT(atlas->pageCount(), 1);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto* a = glyphs[i];
    // A negative page means the glyph has no place in the atlas, so its position says nothing.
    if (a->page < 0) continue;
    EXPECT_LE(a->x + a->width, stage::GlyphAtlas::kPageSize);
    EXPECT_LE(a->y + a->height, stage::GlyphAtlas::kPageSize);
    // Starting at i + 1 visits each pair once and never compares a glyph with itself.
    for (size_t j = i + 1; j < glyphs.size(); ++j) {
      const auto* b = glyphs[j];
      if (b->page != a->page) continue;
      // Two boxes are apart when a gap of at least kPadding separates them along one axis,
      // whichever that is. Boxes that merely touch fail, as filtered sampling at an edge could
      // pick up the neighbour's ink.
      const bool apart = a->x + a->width + stage::GlyphAtlas::kPadding <= b->x ||
                         b->x + b->width + stage::GlyphAtlas::kPadding <= a->x ||
                         a->y + a->height + stage::GlyphAtlas::kPadding <= b->y ||
                         b->y + b->height + stage::GlyphAtlas::kPadding <= a->y;
      // Stops at the first overlap, since one misplaced glyph could otherwise report a long run of
      // pairs.
      ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
    }
  }
}

}  // namespace
}  // namespace rendertest
