// The GLES2 renderer on its own: quads in, pixels and statistics out.
#include <cstdio>
#include <unistd.h>

#include "render_fixture.h"
#include "stage/autorelease_pool.h"
#include "stage/null_renderer.h"
#include "test_support/temp_dir.h"

namespace rendertest {
namespace {

using stage::BlendMode;
using stage::Color4B;

class Gles2RendererTest : public RenderTest {};

struct LetterboxCase {
  int frameWidth, frameHeight;
  // Expected viewport in frame pixels, y down: left, top, width, height.
  int left, top, width, height;
};

TEST_F(Gles2RendererTest, ShowAllCentresTheDesignAreaAndClearsTheBorders) {
  const LetterboxCase cases[] = {
      {512, 320, 0, 0, 512, 320},    // same ratio: no border
      {600, 320, 44, 0, 512, 320},   // wider: borders left and right
      {512, 400, 0, 40, 512, 320},   // taller: borders top and bottom
      {960, 640, 0, 20, 960, 600},   // the desktop default: scaled by 1.875
      {1024, 768, 0, 64, 1024, 640}, // a tablet
  };
  auto white = solidTexture({255, 255, 255, 255});
  for (const LetterboxCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frameWidth << "x" << c.frameHeight);
    auto view = viewFor(c.frameWidth, c.frameHeight);
    stage::Gles2Renderer renderer;
    // Two frames: the first paints everything, the second must clear the borders again.
    for (int frame = 0; frame < 2; ++frame) {
      renderer.beginFrame(*view);
      renderer.drawQuad(*white, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
      renderer.endFrame();
    }
    const stage::FrameImage image = renderer.captureFrame();
    ASSERT_EQ(image.width, c.frameWidth);
    ASSERT_EQ(image.height, c.frameHeight);
    const int right = c.left + c.width, bottom = c.top + c.height;
    EXPECT_TRUE(pixelNear(image, c.left + 1, c.top + 1, {255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, right - 2, bottom - 2, {255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, c.frameWidth / 2, c.frameHeight / 2, {255, 255, 255}));
    if (c.left > 0) {
      EXPECT_TRUE(pixelNear(image, c.left - 2, c.frameHeight / 2, {0, 0, 0}));
      EXPECT_TRUE(pixelNear(image, right + 1, c.frameHeight / 2, {0, 0, 0}));
      EXPECT_TRUE(pixelNear(image, 0, 0, {0, 0, 0}));
    }
    if (c.top > 0) {
      EXPECT_TRUE(pixelNear(image, c.frameWidth / 2, c.top - 2, {0, 0, 0}));
      EXPECT_TRUE(pixelNear(image, c.frameWidth / 2, bottom + 1, {0, 0, 0}));
      EXPECT_TRUE(pixelNear(image, c.frameWidth - 1, c.frameHeight - 1, {0, 0, 0}));
    }
  }
}

TEST_F(Gles2RendererTest, QuadLandsWhereTheViewMapsItsDesignPoints) {
  // Letterboxed and scaled: 960x640 shows 512x320 at 1.875 pixels a point, 20 pixels down.
  auto view = viewFor(960, 640);
  auto red = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(100, 200, 40, 20), BlendMode::Alpha);
  renderer.endFrame();
  const stage::FrameImage image = renderer.captureFrame();
  const stage::Vec2 centre = view->designToPixels({120, 210});
  EXPECT_NEAR(centre.x, 120 * 1.875f, 0.01f);
  EXPECT_NEAR(centre.y, 20 + (320 - 210) * 1.875f, 0.01f);
  EXPECT_TRUE(pixelNear(image, int(centre.x), int(centre.y), {255, 0, 0}));
  const stage::Vec2 outsideLeft = view->designToPixels({97, 210});
  const stage::Vec2 outsideAbove = view->designToPixels({120, 223});
  EXPECT_TRUE(pixelNear(image, int(outsideLeft.x), int(outsideLeft.y), {0, 0, 0}));
  EXPECT_TRUE(pixelNear(image, int(outsideAbove.x), int(outsideAbove.y), {0, 0, 0}));
}

struct BlendCase {
  const char* name;
  Color4B texel;
  Color4B tint;
  BlendMode blend;
  Rgb want;  // over a blue background
};

TEST_F(Gles2RendererTest, TexelTintOpacityAndBlendCombineAsStraightAlpha) {
  const BlendCase cases[] = {
      {"opaque texel", {255, 0, 0, 255}, {255, 255, 255, 255}, BlendMode::Alpha, {255, 0, 0}},
      {"tint multiplies", {255, 255, 255, 255}, {0, 255, 0, 255}, BlendMode::Alpha, {0, 255, 0}},
      {"half opacity", {255, 255, 255, 255}, {255, 255, 255, 128}, BlendMode::Alpha, {128, 128, 255}},
      {"half-transparent texel", {255, 0, 0, 128}, {255, 255, 255, 255}, BlendMode::Alpha, {128, 0, 127}},
      {"transparent texel leaves the background", {255, 0, 0, 0}, {255, 255, 255, 255}, BlendMode::Alpha, {0, 0, 255}},
      {"tint and texel alpha together", {255, 255, 255, 128}, {255, 0, 0, 128}, BlendMode::Alpha, {64, 0, 191}},
      {"additive adds light", {255, 0, 0, 255}, {255, 255, 255, 255}, BlendMode::Additive, {255, 0, 255}},
      {"additive scales by alpha", {255, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Additive, {128, 0, 255}},
  };
  auto view = viewFor(512, 320);
  auto blue = solidTexture({0, 0, 255, 255});
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto texel = solidTexture(c.texel);
    stage::Gles2Renderer renderer;
    renderer.beginFrame(*view);
    renderer.drawQuad(*blue, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
    renderer.drawQuad(*texel, rectQuad(100, 100, 50, 50, c.tint), c.blend);
    renderer.endFrame();
    EXPECT_TRUE(pixelNear(renderer.captureFrame(), 125, 320 - 125, c.want));
  }
}

struct BatchCase {
  const char* name;
  const char* pattern;  // one letter a quad: A or B = texture, a = texture A additive
  int drawCalls;
  int textureSwitches;
};

TEST_F(Gles2RendererTest, ConsecutiveQuadsOfOneTextureAndBlendShareADrawCall) {
  const BatchCase cases[] = {
      {"one texture", "AAAAAAAAAA", 1, 1},
      {"alternating", "ABAB", 4, 4},
      {"runs", "AABBBA", 3, 3},
      {"blend change keeps the texture", "AAaaA", 3, 1},
      {"single quad", "B", 1, 1},
      {"empty frame", "", 0, 0},
  };
  auto view = viewFor(512, 320);
  auto a = solidTexture({255, 0, 0, 255});
  auto b = solidTexture({0, 255, 0, 255});
  stage::Gles2Renderer renderer;
  // The headless dump counts with the null renderer: both must tell the same figures.
  stage::NullRenderer counter;
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (stage::Renderer* r : {static_cast<stage::Renderer*>(&renderer), static_cast<stage::Renderer*>(&counter)}) {
      r->beginFrame(*view);
      int n = 0;
      for (const char* p = c.pattern; *p; ++p, ++n) {
        r->drawQuad(*p == 'B' ? *b : *a, rectQuad(float(n * 10), 0, 10, 10), *p == 'a' ? BlendMode::Additive : BlendMode::Alpha);
      }
      r->endFrame();
      EXPECT_EQ(r->lastFrameStats().drawCalls, c.drawCalls);
      EXPECT_EQ(r->lastFrameStats().textureSwitches, c.textureSwitches);
      EXPECT_EQ(r->lastFrameStats().quads, n);
    }
  }
}

TEST_F(Gles2RendererTest, TintedAndUntintedQuadsShareABatchAndKeepTheirColours) {
  // Untinted quads may be drawn by a cheaper program; a tinted one in the same run must not
  // split the batch nor lose its tint, and the untinted ones must not pick one up.
  auto view = viewFor(512, 320);
  auto white = solidTexture({255, 255, 255, 255});
  stage::Gles2Renderer renderer;
  for (int frame = 0; frame < 2; ++frame) {  // the second frame starts on the other program
    renderer.beginFrame(*view);
    renderer.drawQuad(*white, rectQuad(0, 0, 100, 100), BlendMode::Alpha);
    renderer.drawQuad(*white, rectQuad(100, 0, 100, 100, {0, 0, 255, 255}), BlendMode::Alpha);
    renderer.drawQuad(*white, rectQuad(200, 0, 100, 100), BlendMode::Alpha);
    renderer.endFrame();
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
    const stage::FrameImage image = renderer.captureFrame();
    EXPECT_TRUE(pixelNear(image, 50, 270, {255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 150, 270, {0, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 250, 270, {255, 255, 255}));
  }
  // A batch of untinted quads after a tinted batch is drawn untinted.
  auto red = solidTexture({255, 0, 0, 255});
  renderer.beginFrame(*view);
  renderer.drawQuad(*white, rectQuad(0, 0, 100, 100, {0, 255, 0, 255}), BlendMode::Alpha);
  renderer.drawQuad(*red, rectQuad(100, 0, 100, 100), BlendMode::Alpha);
  renderer.endFrame();
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 50, 270, {0, 255, 0}));
  EXPECT_TRUE(pixelNear(image, 150, 270, {255, 0, 0}));
}

TEST_F(Gles2RendererTest, MoreQuadsThanOneBatchHoldsAreAllDrawn) {
  auto view = viewFor(512, 320);
  auto white = solidTexture({255, 255, 255, 255});
  auto green = solidTexture({0, 255, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  const int total = stage::Gles2Renderer::kMaxQuadsPerBatch + 10;
  for (int i = 0; i < total - 1; ++i) renderer.drawQuad(*white, rectQuad(0, 0, 4, 4), BlendMode::Alpha);
  // The last quad of the second batch must reach the screen too.
  renderer.drawQuad(*white, rectQuad(300, 100, 20, 20, {0, 0, 255, 255}), BlendMode::Alpha);
  renderer.drawQuad(*green, rectQuad(400, 100, 20, 20), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_EQ(renderer.lastFrameStats().quads, total + 1);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 3);
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 310, 320 - 110, {0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 410, 320 - 110, {0, 255, 0}));
}

TEST_F(Gles2RendererTest, TexturesComeBackAfterTheContextIsLost) {
  auto view = viewFor(512, 320);
  auto red = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  ASSERT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {255, 0, 0}));
  ASSERT_NE(red->getDeviceHandle(), 0u);

  // The surface is recreated: every GL object of the old context is gone.
  std::string error;
  ASSERT_TRUE(context_->recreate(&error)) << error;
  renderer.invalidateDeviceObjects();
  EXPECT_EQ(red->getDeviceHandle(), 0u);
  auto view2 = viewFor(512, 320);
  renderer.beginFrame(*view2);
  renderer.drawQuad(*red, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_NE(red->getDeviceHandle(), 0u);
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {255, 0, 0}));
}

TEST_F(Gles2RendererTest, TextureChangedByItsHolderIsUploadedAgain) {
  auto view = viewFor(512, 320);
  auto tex = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*tex, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  // A holder that forgets the handle (the texture cache after a context loss does) gets a fresh
  // upload, and the renderer does not keep two names for one texture.
  tex->invalidateDeviceHandle();
  renderer.beginFrame(*view);
  renderer.drawQuad(*tex, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_NE(tex->getDeviceHandle(), 0u);
  EXPECT_EQ(renderer.uploadedTextureCount(), 1u);
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {255, 0, 0}));
}

TEST_F(Gles2RendererTest, TexturesNobodyHoldsAreFreed) {
  auto view = viewFor(512, 320);
  stage::Gles2Renderer renderer;
  auto kept = solidTexture({255, 0, 0, 255});
  {
    auto dropped = solidTexture({0, 255, 0, 255});
    renderer.beginFrame(*view);
    renderer.drawQuad(*kept, rectQuad(0, 0, 10, 10), BlendMode::Alpha);
    renderer.drawQuad(*dropped, rectQuad(20, 0, 10, 10), BlendMode::Alpha);
    renderer.endFrame();
    EXPECT_EQ(renderer.uploadedTextureCount(), 2u);
  }
  stage::AutoreleasePool::current().drain();  // as the director does at the end of every frame
  for (int i = 0; i < 120; ++i) {
    renderer.beginFrame(*view);
    renderer.drawQuad(*kept, rectQuad(0, 0, 10, 10), BlendMode::Alpha);
    renderer.endFrame();
  }
  EXPECT_EQ(renderer.uploadedTextureCount(), 1u);
  EXPECT_NE(kept->getDeviceHandle(), 0u);
}

TEST_F(Gles2RendererTest, ScreenshotIsAPngOfTheFrameSize) {
  auto view = viewFor(600, 320);
  auto red = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(0, 0, 256, 320), BlendMode::Alpha);
  renderer.endFrame();
  const test_support::TempDir dir("render-test");
  const std::string path = dir.at("shot.png");
  std::string error;
  ASSERT_TRUE(stage::writePng(path, renderer.captureFrame(), &error)) << error;
  const stage::Image back = stage::Image::loadPng(path);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.width, 600);
  EXPECT_EQ(back.height, 320);
  const uint8_t* left = &back.pixels[(160 * 600 + 100) * 4];
  const uint8_t* right = &back.pixels[(160 * 600 + 400) * 4];
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(left[3], 255);
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(right[3], 255);  // a screenshot is opaque

  // Failures are reported, not hidden: a folder that does not exist, an empty image.
  EXPECT_FALSE(stage::writePng(dir.at("missing/shot.png"), renderer.captureFrame(), &error));
  EXPECT_NE(error.find("missing/shot.png"), std::string::npos);
  EXPECT_FALSE(stage::writePng(dir.at("empty.png"), stage::FrameImage{}, &error));
}

TEST_F(Gles2RendererTest, AnotherContextComingAndGoingLeavesThisOneDrawing) {
  {
    std::string error;
    auto other = stage::OffscreenContext::create(64, 64, &error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_EQ(other->platformName(), context_->platformName());
  }
  ASSERT_TRUE(context_->makeCurrent());
  auto view = viewFor(512, 320);
  auto red = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {255, 0, 0}));
}

}  // namespace
}  // namespace rendertest
