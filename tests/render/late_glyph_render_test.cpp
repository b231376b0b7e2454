// Glyphs packed after the first frame, on a shelf below the first one, reach the device as
// they were rasterised: a page that grows in play sends the rectangle of its new shelf, and
// a row taken from anywhere else garbles exactly the texts a player meets mid-game.
#include <algorithm>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "stage/font.h"
#include "stage/glyph_atlas.h"

namespace rendertest {
namespace {

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// More capitals than the first shelf of a page holds at this size, so the shelf is closed
// before the second label's characters arrive.
const char* const kFirstLabel = "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ";
// Characters the first label has none of, with ink at every height of a line; few enough
// (14) that the page's record of changes, which merges its oldest beyond 16, keeps them apart
// from the first label's.
const char* const kLateLabel = "jawbox 2048\nquit";

class LateGlyphTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    atlas_->clear();
    font_ = stage::Font::load(kFont, 40);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override { atlas_->clear(); }

  stage::GlyphAtlas::PackedText pack(const char* text) { return atlas_->pack(*font_, font_->layout(text), 1); }

  // One frame of `texts` (at most two) at their fixed places, read back.
  stage::FrameImage draw(stage::Gles2Renderer& renderer, stage::View& view,
                         const std::vector<const stage::GlyphAtlas::PackedText*>& texts) {
    const float ys[] = {210, 40};
    renderer.beginFrame(view);
    for (size_t i = 0; i < texts.size(); ++i) {
      atlas_->drawText(renderer, *texts[i], stage::AffineTransform::identity().translated(12, ys[i]),
                       {255, 255, 255, 255});
    }
    renderer.endFrame();
    stage::FrameImage image = renderer.captureFrame();
    context_->finishFrame();
    return image;
  }

  stage::GlyphAtlas* atlas_ = stage::GlyphAtlas::getInstance();
  std::shared_ptr<stage::Font> font_;
};

TEST_F(LateGlyphTest, GlyphsPackedOnALowerShelfAfterTheFirstFrameDrawAsIfPackedBeforeIt) {
  auto view = viewFor(512, 320);

  // The reference: a fresh atlas and renderer, every glyph packed before the first frame, so
  // the page reaches the device in one whole upload.
  stage::FrameImage expected;
  {
    stage::Gles2Renderer renderer;
    const stage::GlyphAtlas::PackedText first = pack(kFirstLabel);
    const stage::GlyphAtlas::PackedText late = pack(kLateLabel);
    ASSERT_EQ(atlas_->pageCount(), 1);
    expected = draw(renderer, *view, {&first, &late});
  }

  // In play: the first label is drawn and presented, then the second one's glyphs are packed
  // into the page that is on the device already.
  atlas_->clear();
  stage::Gles2Renderer renderer;
  const stage::GlyphAtlas::PackedText first = pack(kFirstLabel);
  draw(renderer, *view, {&first});
  stage::Texture* page = atlas_->pageTexture(0);
  ASSERT_NE(page, nullptr);
  const uint64_t onDevice = page->revision();
  int firstShelfBottom = 0;
  bool shelfClosed = false;
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    const stage::GlyphAtlas::Glyph* g = atlas_->glyph(*font_, c);
    ASSERT_NE(g, nullptr);
    if (g->y == stage::GlyphAtlas::kPadding) firstShelfBottom = std::max(firstShelfBottom, g->y + g->height);
    else shelfClosed = true;
  }
  ASSERT_TRUE(shelfClosed) << "the first label no longer fills the first shelf";

  const stage::GlyphAtlas::PackedText late = pack(kLateLabel);
  ASSERT_EQ(atlas_->pageCount(), 1);
  // What the renderer has to send: one rectangle, all of it below the first shelf.
  const stage::PixelRect changed = page->changedSince(onDevice);
  ASSERT_FALSE(changed.empty());
  ASSERT_GT(changed.y, firstShelfBottom) << "the update reaches back to the first shelf";
  const stage::FrameImage image = draw(renderer, *view, {&first, &late});

  // The reference has ink where the late label is (the lower half of the frame), so matching
  // it is not matching a blank.
  int ink = 0;
  for (int y = expected.height / 2; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) ink += expected.at(x, y).r > 200;
  }
  ASSERT_GT(ink, 500);

  // Same atlas places, same quads, same device: the frames match pixel for pixel.
  int differing = 0;
  std::string firstDifference;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto p = expected.at(x, y);
      const ::testing::AssertionResult near = pixelNear(image, x, y, {p.r, p.g, p.b}, 2);
      if (near) continue;
      if (differing++ == 0) firstDifference = near.message();
    }
  }
  EXPECT_EQ(differing, 0) << "first: " << firstDifference;
}

}  // namespace
}  // namespace rendertest
