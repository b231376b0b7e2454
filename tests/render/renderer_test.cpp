// The GLES2 renderer on its own: quads in, pixels and statistics out.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "render_fixture.h"
#include "stage/autorelease_pool.h"
#include "stage/log.h"
#include "stage/null_renderer.h"
#include "stage/texture_cache.h"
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
      {512, 320, 0, 0, 512, 320},     // same ratio: no border
      {600, 320, 44, 0, 512, 320},    // wider: borders left and right
      {512, 400, 0, 40, 512, 320},    // taller: borders top and bottom
      {960, 640, 0, 20, 960, 600},    // the desktop default: scaled by 1.875
      {1024, 768, 0, 64, 1024, 640},  // a tablet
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
      {"transparent texel leaves the background",
       {255, 0, 0, 0},
       {255, 255, 255, 255},
       BlendMode::Alpha,
       {0, 0, 255}},
      {"tint and texel alpha together",
       {255, 255, 255, 128},
       {255, 0, 0, 128},
       BlendMode::Alpha,
       {64, 0, 191}},
      {"additive adds light", {255, 0, 0, 255}, {255, 255, 255, 255}, BlendMode::Additive, {255, 0, 255}},
      {"additive scales by alpha",
       {255, 0, 0, 255},
       {255, 255, 255, 128},
       BlendMode::Additive,
       {128, 0, 255}},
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
  const char* pattern;  // a quad a letter: A to P a texture of its own colour, lower case additive
  int drawCalls;
  int textureBinds;
};

TEST_F(Gles2RendererTest, BatchesDrawEveryQuadFromItsOwnTexture) {
  const BatchCase cases[] = {
      {"one texture", "AAAAAAAAAA", 1, 1},
      {"alternating", "ABAB", 4, 4},
      {"runs of textures", "AABBBCCA", 4, 4},
      {"sixteen textures", "ABCDEFGHIJKLMNOP", 16, 16},
      {"blend change keeps the texture", "AAaaA", 3, 1},
      {"additive runs between", "ABaBb", 5, 4},
      {"single quad", "B", 1, 1},
      {"empty frame", "", 0, 0},
  };
  auto view = viewFor(512, 320);
  // Texture i has red 20 + 14 i: every quad's pixel tells which texture it came from.
  std::vector<stage::RefPtr<stage::Texture>> textures;
  const auto colour = [](int i) {
    return Color4B{uint8_t(20 + 14 * i), uint8_t(200 - 10 * i), uint8_t(30 + i % 2 * 200), 255};
  };
  for (int i = 0; i < 16; ++i) textures.push_back(solidTexture(colour(i)));
  // One renderer for every case and two frames each: what was bound in a frame or a case
  // before must not leak into the next.
  stage::Gles2Renderer renderer;
  // The headless dump counts with the null renderer: both must tell the same figures.
  stage::NullRenderer counter;
  const Color4B tint{255, 128, 255, 255};  // every third quad: the tinted programs too
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int frame = 0; frame < 2; ++frame) {
      for (stage::Renderer* r :
           {static_cast<stage::Renderer*>(&renderer), static_cast<stage::Renderer*>(&counter)}) {
        r->beginFrame(*view);
        int n = 0;
        for (const char* p = c.pattern; *p; ++p, ++n) {
          const bool additive = *p >= 'a';
          r->drawQuad(*textures[size_t(*p - (additive ? 'a' : 'A'))],
                      rectQuad(float(8 + n * 30), 100, 24, 24, n % 3 == 2 ? tint : Color4B{}),
                      additive ? BlendMode::Additive : BlendMode::Alpha);
        }
        r->endFrame();
        EXPECT_EQ(r->lastFrameStats().drawCalls, c.drawCalls);
        EXPECT_EQ(r->lastFrameStats().textureSwitches, c.textureBinds);
        EXPECT_EQ(r->lastFrameStats().quads, n);
      }
      const stage::FrameImage image = renderer.captureFrame();
      int n = 0;
      for (const char* p = c.pattern; *p; ++p, ++n) {
        const Color4B want = colour(*p - (*p >= 'a' ? 'a' : 'A'));
        const int g = n % 3 == 2 ? (want.g * 128 + 127) / 255 : want.g;
        EXPECT_TRUE(pixelNear(image, 8 + n * 30 + 12, 320 - 112, {want.r, g, want.b})) << "quad " << n;
      }
    }
  }
}

TEST_F(Gles2RendererTest, QuadsOfDifferentTexturesBlendInTheOrderTheyCame) {
  auto view = viewFor(512, 320);
  auto white = solidTexture({255, 255, 255, 255});
  auto red = solidTexture({255, 0, 0, 255});
  auto halfGreen = solidTexture({0, 255, 0, 128});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*white, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.drawQuad(*red, rectQuad(100, 100, 100, 100), BlendMode::Alpha);
  renderer.drawQuad(*white, rectQuad(150, 100, 100, 100, {0, 0, 255, 255}),
                    BlendMode::Alpha);                                           // over the red
  renderer.drawQuad(*halfGreen, rectQuad(120, 100, 50, 100), BlendMode::Alpha);  // over both
  renderer.endFrame();
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 4);
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 110, 170, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 130, 170, {128, 128, 0}));
  EXPECT_TRUE(pixelNear(image, 160, 170, {0, 128, 127}));
  EXPECT_TRUE(pixelNear(image, 220, 170, {0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 300, 170, {255, 255, 255}));
}

TEST_F(Gles2RendererTest, PixelsChangedWhileTheTextureIsInTheOpenBatchReachItsLaterQuads) {
  // A label packs a new glyph into the glyph page after earlier labels opened a batch of the
  // page: the glyph's quad must find its pixels on the device when the batch goes out.
  auto view = viewFor(512, 320);
  auto page = solidTexture({255, 0, 0, 255}, 16);
  auto other = solidTexture({0, 255, 0, 255});
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*page, rectQuad(0, 0, 100, 100), BlendMode::Alpha);
  renderer.endFrame();  // the page is on the device
  renderer.beginFrame(*view);
  renderer.drawQuad(*other, rectQuad(100, 0, 100, 100), BlendMode::Alpha);
  renderer.drawQuad(*page, rectQuad(0, 0, 100, 100), BlendMode::Alpha);
  std::vector<uint8_t> blue(8 * 16 * 4, 0);
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  page->updatePixels({8, 0, 8, 16}, blue.data());  // its right half
  stage::Quad rightHalf = rectQuad(200, 0, 100, 100);
  for (int i : {0, 2}) rightHalf.u[i] = 0.5f;
  renderer.drawQuad(*page, rightHalf, BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 2) << "the page's two quads share a batch";
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 150, 270, {0, 255, 0}));
  EXPECT_TRUE(pixelNear(image, 250, 270, {0, 0, 255}));
}

TEST_F(Gles2RendererTest, AContextLostMidFrameDropsTheRestOfItAndTheNextFrameIsWhole) {
  auto view = viewFor(512, 320);
  auto red = solidTexture({255, 0, 0, 255});
  auto green = solidTexture({0, 255, 0, 255});
  stage::Gles2Renderer renderer;
  const auto both = [&] {
    renderer.beginFrame(*view);
    renderer.drawQuad(*red, rectQuad(0, 0, 100, 100), BlendMode::Alpha);
    renderer.drawQuad(*green, rectQuad(100, 0, 100, 100), BlendMode::Alpha);
    renderer.endFrame();
  };
  both();
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(0, 0, 100, 100), BlendMode::Alpha);
  std::string error;
  ASSERT_TRUE(context_->recreate(&error)) << error;
  renderer.invalidateDeviceObjects();
  renderer.drawQuad(*green, rectQuad(100, 0, 100, 100), BlendMode::Alpha);
  renderer.endFrame();
  view = viewFor(512, 320);
  both();
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 2);
  EXPECT_EQ(renderer.lastFrameStats().textureSwitches, 2);
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 50, 270, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 150, 270, {0, 255, 0}));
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
  const int total = stage::QuadBatcher::kMaxQuadsPerBatch + 10;
  for (int i = 0; i < total - 1; ++i) renderer.drawQuad(*white, rectQuad(0, 0, 4, 4), BlendMode::Alpha);
  // The last quad of the second batch must reach the screen too.
  renderer.drawQuad(*white, rectQuad(300, 100, 20, 20, {0, 0, 255, 255}), BlendMode::Alpha);
  renderer.drawQuad(*green, rectQuad(400, 100, 20, 20), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_EQ(renderer.lastFrameStats().quads, total + 1);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 3)
      << "a full batch, the rest of the white quads, the green one";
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
  ASSERT_NE(renderer.deviceHandle(*red), 0u);

  // The surface is recreated: every GL object of the old context is gone.
  std::string error;
  ASSERT_TRUE(context_->recreate(&error)) << error;
  renderer.invalidateDeviceObjects();
  EXPECT_EQ(renderer.deviceHandle(*red), 0u);
  auto view2 = viewFor(512, 320);
  renderer.beginFrame(*view2);
  renderer.drawQuad(*red, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_NE(renderer.deviceHandle(*red), 0u);
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {255, 0, 0}));
}

TEST_F(Gles2RendererTest, AFileBackedTextureIsDecodedOnFirstDrawAndAgainAfterALostContext) {
  // A picture on disk, loaded through the cache: nothing is decoded until it is drawn, nothing
  // of its pixels stays in memory after the upload, and a lost context decodes the file again.
  const test_support::TempDir dir("render-test");
  const std::string file = dir.at("green.png");
  stage::FrameImage green;
  green.width = 8;
  green.height = 8;
  green.rgba.assign(8 * 8 * 4, 0);
  for (size_t i = 0; i < green.rgba.size(); i += 4) green.rgba[i + 1] = green.rgba[i + 3] = 255;
  std::string error;
  ASSERT_TRUE(stage::writePng(file, green, &error)) << error;
  stage::RefPtr<stage::Texture> texture(stage::TextureCache::getInstance()->addImage(file));
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->isFileBacked());
  EXPECT_EQ(texture->cpuBytes(), 0u);
  EXPECT_EQ(texture->getPixelsWide(), 8);

  auto view = viewFor(512, 320);
  stage::Gles2Renderer renderer;
  const auto drawn = [&] {
    renderer.beginFrame(*view);
    renderer.drawQuad(*texture, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
    renderer.endFrame();
    return pixelNear(renderer.captureFrame(), 256, 160, {0, 255, 0});
  };
  EXPECT_TRUE(drawn());
  const stage::TextureMemory resident = renderer.residentTextures();
  EXPECT_EQ(resident.textures, 1);
  EXPECT_EQ(resident.deviceBytes, 8u * 8 * 4);
  EXPECT_EQ(resident.cpuBytes, 0u);

  ASSERT_TRUE(context_->recreate(&error)) << error;
  renderer.invalidateDeviceObjects();
  EXPECT_TRUE(drawn());

  // The file is gone by the next loss: one error line, and the texture draws transparent.
  std::vector<std::string> lines;
  stage::LogSink previous = stage::setLogSink(
      [&lines](stage::LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
  std::filesystem::remove(file);
  ASSERT_TRUE(context_->recreate(&error)) << error;
  renderer.invalidateDeviceObjects();
  EXPECT_FALSE(drawn());
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {0, 0, 0}));
  stage::setLogSink(previous);
  // The file reader says why; the renderer says which texture and what it does instead.
  const auto uploadLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("cannot upload texture") != std::string::npos &&
           line.find("green.png") != std::string::npos;
  });
  EXPECT_EQ(uploadLines, 1);
  stage::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(Gles2RendererTest, PixelsChangedByTheHolderReachTheDeviceUnderTheSameName) {
  auto view = viewFor(512, 320);
  auto tex = solidTexture({255, 0, 0, 255});
  stage::Gles2Renderer renderer;
  const auto frame = [&] {
    renderer.beginFrame(*view);
    renderer.drawQuad(*tex, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
    renderer.endFrame();
    return renderer.captureFrame();
  };
  frame();
  const uint32_t name = renderer.deviceHandle(*tex);
  ASSERT_NE(name, 0u);
  // The holder paints the right half blue: the renderer sends that part and keeps its name.
  const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
  const stage::PixelRect right{w / 2, 0, w - w / 2, h};
  std::vector<uint8_t> blue(size_t(right.width) * right.height * 4, 0);
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  tex->updatePixels(right, blue.data());
  const stage::FrameImage image = frame();
  EXPECT_EQ(renderer.deviceHandle(*tex), name);
  EXPECT_EQ(renderer.uploadedTextureCount(), 1u);
  EXPECT_TRUE(pixelNear(image, 100, 160, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 412, 160, {0, 0, 255}));
  EXPECT_EQ(renderer.residentTextures().cpuBytes, tex->cpuBytes());  // made from memory: it keeps its copy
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
  EXPECT_NE(renderer.deviceHandle(*kept), 0u);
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
