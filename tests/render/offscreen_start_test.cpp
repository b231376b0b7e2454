// A program's start-up overlapped: the context made on a thread of its own and handed over,
// the renderer's device objects made there, and the first frame's pictures decoded ahead.
#include <filesystem>

#include "render_fixture.h"
#include "stage/pixel_prefetcher.h"
#include "stage/texture_cache.h"
#include "test_support/temp_dir.h"

namespace rendertest {
namespace {

using stage::BlendMode;

class OffscreenStartTest : public RenderTest {
 protected:
  // The suite's context is current again for the tests after this one.
  void TearDown() override { EXPECT_TRUE(context_->makeCurrent()); }
};

TEST_F(OffscreenStartTest, TheContextMadeOnItsThreadDrawsWhereItIsTaken) {
  std::unique_ptr<stage::OffscreenContext> context;
  stage::Gles2Renderer renderer;
  stage::PendingOffscreenContext pending(96, 64, &renderer);
  std::string error;
  context = pending.take(&error);
  ASSERT_NE(context, nullptr) << error;
  EXPECT_EQ(context->width(), 96);
  EXPECT_FALSE(context->rendererName().empty());
  // The thread made the device objects and nothing else: no frame, no texture, no statistics.
  EXPECT_EQ(renderer.framesDrawn(), 0);
  EXPECT_EQ(renderer.uploadedTextureCount(), 0u);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 0);

  // One batch of two textures: the program the thread drew with already, whose state from
  // that draw (its mapping, its units) must not leak into this frame.
  stage::RefPtr<stage::View> view(stage::View::create());
  view->setFrameSize(96, 64);
  auto red = solidTexture({255, 0, 0, 255});
  auto blue = solidTexture({0, 0, 255, 255});
  renderer.beginFrame(*view);
  renderer.drawQuad(*red, rectQuad(0, 0, 32, 64), BlendMode::Alpha);
  renderer.drawQuad(*blue, rectQuad(32, 0, 32, 64), BlendMode::Alpha);
  renderer.endFrame();
  const stage::FrameImage image = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(image, 10, 32, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 48, 32, {0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 80, 32, {0, 0, 0}));
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
  EXPECT_EQ(renderer.lastFrameStats().textureSwitches, 2);

  EXPECT_EQ(pending.take(&error), nullptr);  // handed over once
  EXPECT_NE(error.find("handed over already"), std::string::npos) << error;
}

TEST_F(OffscreenStartTest, AFailureOnTheThreadComesBackWithItsCause) {
  stage::PendingOffscreenContext pending(0, 64);
  std::string error;
  EXPECT_EQ(pending.take(&error), nullptr);
  EXPECT_NE(error.find("must be positive"), std::string::npos) << error;
}

TEST_F(OffscreenStartTest, AContextNeverTakenGoesWithItsHandleAndLeavesTheCurrentOneAlone) {
  auto view = viewFor(512, 320);
  stage::Gles2Renderer renderer;
  { stage::PendingOffscreenContext pending(64, 64, &renderer); }
  // No makeCurrent here: the suite's context is still current, and the renderer, whose device
  // objects went with the other context, makes them again on this one.
  auto green = solidTexture({0, 255, 0, 255});
  renderer.beginFrame(*view);
  renderer.drawQuad(*green, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
  renderer.endFrame();
  EXPECT_TRUE(pixelNear(renderer.captureFrame(), 256, 160, {0, 255, 0}));
}

TEST_F(OffscreenStartTest, APrefetchedPictureDrawsAsOneDecodedWhenDrawn) {
  // Half-transparent colours over a white backdrop: a picture premultiplied twice or not at all
  // comes out darker or lighter than one decoded at its upload.
  const test_support::TempDir dir("render-prefetch");
  const std::string file = dir.at("stripes.png");
  stage::FrameImage stripes;
  stripes.width = 16;
  stripes.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint8_t alpha = x < 8 ? 128 : 64;
      stripes.rgba.insert(stripes.rgba.end(), {200, uint8_t(y * 16), 40, alpha});
    }
  }
  std::string error;
  ASSERT_TRUE(stage::writePng(file, stripes, &error)) << error;
  stage::RefPtr<stage::Texture> picture(stage::TextureCache::getInstance()->addImage(file));
  ASSERT_NE(picture, nullptr);
  auto white = solidTexture({255, 255, 255, 255});

  auto view = viewFor(512, 320);
  stage::Gles2Renderer renderer;
  const auto frame = [&] {
    renderer.beginFrame(*view);
    renderer.drawQuad(*white, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
    renderer.drawQuad(*picture, rectQuad(0, 0, 512, 320), BlendMode::Alpha);
    renderer.endFrame();
    return renderer.captureFrame();
  };
  const stage::FrameImage decoded = frame();
  for (const bool premultiplied : {true, false}) {
    SCOPED_TRACE(premultiplied ? "prefetched premultiplied" : "prefetched straight");
    // A lost context uploads the picture again, this time from the prefetch.
    ASSERT_TRUE(context_->recreate(&error)) << error;
    renderer.invalidateDeviceObjects();
    stage::PixelPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.prefetch(*picture, premultiplied));
    const stage::FrameImage prefetched = frame();
    EXPECT_FALSE(picture->hasPrefetch());
    EXPECT_EQ(picture->cpuBytes(), 0u);
    for (const auto& [x, y] : {std::pair{40, 20}, {300, 160}, {100, 300}, {480, 10}}) {
      const stage::FrameImage::Pixel want = decoded.at(x, y);
      EXPECT_TRUE(pixelNear(prefetched, x, y, {want.r, want.g, want.b}, 1));
    }
  }
  stage::TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
}  // namespace rendertest
