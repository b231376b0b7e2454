// The picture prefetcher: a texture's next read takes what its thread decoded, once, and
// textures that go or a prefetcher that stops leave nothing waiting and nothing leaked (the
// sanitizer runs watch both).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "fixture_files.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/image.h"
#include "stage/pixel_prefetcher.h"
#include "stage/texture.h"
#include "stage/texture_cache.h"
#include "test_support/temp_dir.h"

namespace {

using stage::Image;
using stage::PixelPrefetcher;
using stage::RefPtr;
using stage::Texture;

// 2 x 2: opaque red, half-transparent green, opaque grey, fully transparent blue.
fixture::Pixels sample() {
  return {2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 128, 128, 128, 255, 0, 0, 255, 0}};
}

// The same pixels with their colour multiplied by alpha, rounded to nearest.
std::vector<uint8_t> samplePremultiplied() {
  return {255, 0, 0, 255, 0, 128, 0, 128, 128, 128, 128, 255, 0, 0, 0, 0};
}

class PrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage::resetEngine();
    stage::FileUtils::getInstance()->setResourceRoot(dir.path());
  }
  void TearDown() override { stage::resetEngine(); }

  // A texture of the file `name`, written with `pixels` (held here, not by the cache alone).
  RefPtr<Texture> picture(const std::string& name, const fixture::Pixels& pixels = sample()) {
    dir.write(name, fixture::encodePng(pixels));
    return RefPtr<Texture>(stage::TextureCache::getInstance()->addImage(dir.at(name)));
  }

  test_support::TempDir dir{"prefetch-test"};
};

TEST_F(PrefetchTest, TheNextReadTakesTheDecodedPixelsOnceStraightOrPremultiplied) {
  for (const bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
    const std::string name = premultiplied ? "p.png" : "s.png";
    RefPtr<Texture> texture = picture(name);
    ASSERT_NE(texture, nullptr);
    PixelPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.prefetch(*texture, premultiplied));
    EXPECT_TRUE(texture->hasPrefetch());
    // The file was read when queued: the pixels no longer depend on it.
    ASSERT_EQ(std::remove(dir.at(name).c_str()), 0);

    const Image first = texture->readPixels();
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.premultiplied, premultiplied);
    EXPECT_EQ(first.pixels, premultiplied ? samplePremultiplied() : sample().rgba);
    EXPECT_EQ(texture->cpuBytes(), 0u);
    EXPECT_FALSE(texture->hasPrefetch());

    // Taken once: the next read decodes the file, which is gone.
    const Image second = texture->readPixels();
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error.find(name), std::string::npos) << second.error;
  }
}

TEST_F(PrefetchTest, OnlyAReadableFileBackedTextureNotQueuedYetIsQueued) {
  PixelPrefetcher prefetcher;
  Image image;
  image.width = image.height = 2;
  image.pixels = sample().rgba;
  RefPtr<Texture> inMemory(Texture::createWithImage(image, "kept", 1));
  EXPECT_FALSE(prefetcher.prefetch(*inMemory, true));
  EXPECT_FALSE(inMemory->hasPrefetch());

  RefPtr<Texture> gone = picture("gone.png");
  ASSERT_EQ(std::remove(dir.at("gone.png").c_str()), 0);
  {
    fixture::LogCapture log;
    EXPECT_FALSE(prefetcher.prefetch(*gone, true));
    EXPECT_EQ(log.count("gone.png"), 1);  // the file reader says why
  }
  EXPECT_FALSE(gone->readPixels().ok());

  RefPtr<Texture> once = picture("once.png");
  EXPECT_TRUE(prefetcher.prefetch(*once, false));
  EXPECT_FALSE(prefetcher.prefetch(*once, true));  // the first prefetch stands
  const Image read = once->readPixels();
  EXPECT_FALSE(read.premultiplied);
  EXPECT_EQ(read.pixels, sample().rgba);
}

TEST_F(PrefetchTest, APictureThatChangedSizeSinceItsHeaderWasReadIsRefused) {
  RefPtr<Texture> texture = picture("grown.png");
  dir.write("grown.png", fixture::encodePng({4, 2, std::vector<uint8_t>(4 * 2 * 4, 255)}));
  PixelPrefetcher prefetcher;
  ASSERT_TRUE(prefetcher.prefetch(*texture, true));
  const Image read = texture->readPixels();
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error.find("changed size"), std::string::npos) << read.error;
}

TEST_F(PrefetchTest, TexturesThatGoBeforeTheirReadLeaveNothingBehind) {
  // Pictures large enough that most are still queued when their textures go.
  const fixture::Pixels big{512, 512, std::vector<uint8_t>(512 * 512 * 4, 200)};
  PixelPrefetcher prefetcher;
  for (int i = 0; i < 8; ++i) {
    RefPtr<Texture> texture = picture("big" + std::to_string(i) + ".png", big);
    ASSERT_TRUE(prefetcher.prefetch(*texture, true));
    stage::TextureCache::getInstance()->removeAllTextures();
  }  // each texture goes here, its picture queued or being decoded
  RefPtr<Texture> kept = picture("kept.png");
  ASSERT_TRUE(prefetcher.prefetch(*kept, true));
  EXPECT_EQ(kept->readPixels().pixels, samplePremultiplied());
}

TEST_F(PrefetchTest, PicturesQueuedWhenThePrefetcherStopsAreDecodedByTheirReads) {
  const fixture::Pixels big{512, 512, std::vector<uint8_t>(512 * 512 * 4, 200)};
  std::vector<RefPtr<Texture>> textures;
  {
    PixelPrefetcher prefetcher;
    for (int i = 0; i < 8; ++i) {
      textures.push_back(picture("big" + std::to_string(i) + ".png", big));
      ASSERT_TRUE(prefetcher.prefetch(*textures.back(), false));
    }
  }  // stops with most of them still queued
  for (const RefPtr<Texture>& texture : textures) {
    const Image read = texture->readPixels();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.pixels, big.rgba);
    EXPECT_FALSE(texture->hasPrefetch());
  }
}

}  // namespace
