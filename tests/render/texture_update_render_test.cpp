// Part of a texture changed after its first upload (a glyph packed into an atlas page in play)
// reaches the device where it was painted: drawn on Mesa and read back texel by texel.
#include <vector>

#include "render_fixture.h"

namespace rendertest {
namespace {

class TextureUpdateTest : public RenderTest {};

TEST_F(TextureUpdateTest, ARectangleBelowTheTopRowLandsOnItsOwnRows) {
  auto view = viewFor(512, 320);
  constexpr int kSide = 16;
  auto tex = makeTexture(kSide, kSide, [](int, int) { return stage::Color4B{255, 0, 0, 255}; });
  stage::Gles2Renderer renderer;
  const auto frame = [&] {
    renderer.beginFrame(*view);
    renderer.drawQuad(*tex, rectQuad(0, 0, 512, 320), stage::BlendMode::Alpha);
    renderer.endFrame();
    return renderer.captureFrame();
  };
  frame();  // the first upload: the whole texture

  // Away from every edge, each row of its own colour: rows taken from anywhere but the
  // rectangle's own top (the texture's first rows, say) show up as the wrong colour.
  const stage::PixelRect area{5, 6, 7, 8};
  const auto colourOf = [&](int row) {
    return stage::Color4B{0, static_cast<uint8_t>(60 + 24 * row), static_cast<uint8_t>(250 - 20 * row), 255};
  };
  std::vector<uint8_t> rows(size_t(area.width) * area.height * 4);
  for (int row = 0; row < area.height; ++row) {
    for (int x = 0; x < area.width; ++x) {
      const stage::Color4B c = colourOf(row);
      uint8_t* p = &rows[(size_t(row) * area.width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  tex->updatePixels(area, rows.data());
  const stage::FrameImage image = frame();

  // A texel is 32 x 20 frame pixels; its centre is free of filtering from its neighbours.
  for (int ty = 0; ty < kSide; ++ty) {
    for (int tx = 0; tx < kSide; ++tx) {
      const bool inside = tx >= area.x && tx < area.x + area.width && ty >= area.y && ty < area.y + area.height;
      const stage::Color4B c = inside ? colourOf(ty - area.y) : stage::Color4B{255, 0, 0, 255};
      // Neighbouring rows differ by 20 or more in two channels; filtering at the centre adds a few.
      EXPECT_TRUE(pixelNear(image, tx * 32 + 16, ty * 20 + 10, {c.r, c.g, c.b}, 12)) << "texel " << tx << "," << ty;
    }
  }
}

}  // namespace
}  // namespace rendertest
