/*
 * Tests PNG decoding and the textures made from it. Fixtures are encoded in memory, some are then
 * damaged or cut, and they are decoded under the name test.png so that errors can be checked for
 * it. Memory cost is measured in a forked child that reports through a pipe. The texture tests
 * cover loading through the cache and the record of changed areas by revision. Tests that load
 * through FileUtils reset the shared state before and after.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include "fixture_files.h"
#include "stage/autorelease_pool.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/image.h"
#include "stage/texture_cache.h"

namespace {

using stage::Image;

// 2 x 2: opaque red, half-transparent green, opaque grey, fully transparent blue.
fixture::Pixels sample() {
  return {2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 128, 128, 128, 255, 0, 0, 255, 0}};
}

Image decode(const std::string& png) {
  return Image::decodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), "test.png");
}

TEST(Image, EveryColourTypeAndDepthDecodesToStraightRgba) {
  using fixture::RawPng;
  // Each png lists width, height, colour type, depth, rows, palette and alphas. Packed samples
  // read from the high bits: 0x40 at one bit is 0 then 1, black then white; 0x10 at four bits is
  // palette index 1 then 0. At 16 bits 0x8080 becomes 128. Alphas {255, 32} belong to indexes 0
  // and 1, so the row {1, 0} comes out with 32 first.
  struct Case {
    const char* label;
    RawPng png;
    std::vector<uint8_t> expected;  // two pixels side by side
  } cases[] = {
      // Straight alpha: the half-transparent green keeps its full 255.
      {"rgba 8",
       {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 255, 0, 128}, {}, {}},
       {255, 0, 0, 255, 0, 255, 0, 128}},
      {"rgba 16",
       {2,
        1,
        PNG_COLOR_TYPE_RGB_ALPHA,
        16,
        {255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0x80, 0x80, 0, 0, 0x40, 0x40},
        {},
        {}},
       {255, 0, 0, 255, 0, 128, 0, 64}},
      {"rgb 8",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}, {}, {}},
       {1, 2, 3, 255, 250, 251, 252, 255}},
      {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200}, {}, {}}, {10, 10, 10, 255, 200, 200, 200, 255}},
      {"grey 1", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}, {}, {}}, {0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey alpha 8",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 255, 200, 64}, {}, {}},
       {10, 10, 10, 255, 200, 200, 200, 64}},
      {"palette 8 with transparency",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {9, 8, 7, 100, 150, 200}, {255, 32}},
       {100, 150, 200, 32, 9, 8, 7, 255}},
      {"palette 4",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {9, 8, 7, 100, 150, 200}, {}},
       {100, 150, 200, 255, 9, 8, 7, 255}},
  };
  for (const Case& c : cases) {
    Image image = decode(fixture::encodeRawPng(c.png));
    ASSERT_TRUE(image.ok()) << c.label << ": " << image.error;
    EXPECT_EQ(image.width, 2) << c.label;
    EXPECT_EQ(image.height, 1) << c.label;
    EXPECT_EQ(image.pixels, c.expected) << c.label;
  }
}

TEST(Image, BrokenFilesFailWithAReason) {
  std::string good = fixture::encodePng(sample());
  std::string badCrc = good;
  size_t idat = badCrc.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  badCrc[idat + 6] ^= 0x5A;  // flips bits inside the compressed data; its CRC no longer matches

  // The cuts land at different depths: 8 bytes is the signature, 20 ends after the width inside
  // IHDR, and idat + 10 keeps six bytes of compressed data.
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a png", "GIF89a and more bytes"},
      {"signature only", good.substr(0, 8)},
      {"truncated header", good.substr(0, 20)},
      {"truncated data", good.substr(0, idat + 10)},
      {"corrupt data", badCrc},
  };
  for (const Case& c : cases) {
    Image image = decode(c.bytes);
    EXPECT_FALSE(image.ok()) << c.label;
    // A failure after the header was read must still leave no size or partial pixels behind.
    EXPECT_EQ(image.width, 0) << c.label;
    EXPECT_TRUE(image.pixels.empty()) << c.label;
    EXPECT_NE(image.error.find("test.png"), std::string::npos) << c.label << ": " << image.error;
  }
}

TEST(Image, RefusesSizesBeyondTheCap) {
  std::string png = fixture::encodePng(sample());
  // IHDR starts at byte 8: length (4), "IHDR" (4), width (4), height (4) ...; CRC after 13 bytes.
  auto put32 = [&](size_t at, uint32_t value) {
    // Big-endian, as PNG stores integers: 100000 is written as 00 01 86 A0.
    for (int i = 0; i < 4; ++i) png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
  };
  put32(16, 100000);
  put32(20, 100000);
  // The header's CRC covers type and data, 4 + 13 = 17 bytes from offset 12, and sits at 29.
  // Without a fresh one, decoding could fail on the checksum instead of on the size.
  put32(29, uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  Image image = decode(png);
  EXPECT_FALSE(image.ok());
  EXPECT_NE(image.error.find("exceeds user limit"), std::string::npos) << image.error;
}

// What a forked child saw while running `work`: how much its peak resident memory grew, and what
// `work` answered. The child keeps earlier tests' peaks from hiding the growth.
struct ChildRun {
  // Stays -1 when the child reported nothing, which the caller's check for at least 0 turns into a
  // failure.
  long peakGrowthKb = -1;
  bool answer = false;
};
// Runs `work` in a forked copy and passes the result back as the raw bytes of ChildRun, which
// works because both sides are the same program. The child leaves through _exit, so it neither
// continues into the remaining tests nor runs the exit handlers it inherited.
ChildRun runInChild(const std::function<bool()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    ChildRun run;
    run.answer = work();
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, in kilobytes on Linux, so the difference is only the growth
    // beyond the peak before `work`.
    run.peakGrowthKb = after.ru_maxrss - before.ru_maxrss;
    (void)!::write(pipeFds[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  ChildRun run;
  // The parent's write end is closed by now, so a child that dies early gives end of file here
  // instead of blocking forever. A short read falls back to the defaults.
  if (::read(pipeFds[0], &run, sizeof run) != sizeof run) run = {};
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return run;
}

// A 1 x 1 picture whose next chunk header claims `length` bytes that never follow.
std::string claimingChunk(const char* type, uint32_t length) {
  std::string png = fixture::encodePng({1, 1, {1, 2, 3, 255}});
  // 33 bytes: signature 8, IHDR length and type 8, data 13, CRC 4. The claiming header goes right
  // after them, where the next chunk is expected.
  const size_t afterHeader = 8 + 8 + 13 + 4;
  std::string header;
  for (int i = 0; i < 4; ++i) header += char((length >> (24 - 8 * i)) & 0xFF);
  header += type;
  // The explicit length 35 carries the text past the NUL after the keyword, where a plain literal
  // would stop.
  return png.substr(0, afterHeader) + header + std::string("key\0only a few bytes of text follow", 35);
}

TEST(Image, ChunksThatClaimGigabytesAreRefusedWithoutAllocating) {
  // Every kind of chunk libpng would buffer whole before looking at it. A picture that small must
  // not cost more than a few megabytes whatever its chunks claim.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "iCCP", "eXIf", "prVt"}) {
    // About 1.9 billion bytes, still under PNG's limit of 2^31 - 1 for a chunk length, so the
    // length field itself is valid.
    const std::string png = claimingChunk(type, 0x71C71C71);
    const ChildRun run = runInChild([&] {
      const Image image = decode(png);
      return !image.ok() && image.error.find("test.png") != std::string::npos;
    });
    EXPECT_GE(run.peakGrowthKb, 0) << type;
    EXPECT_LT(run.peakGrowthKb, 16 * 1024)
        << type << ": the decoder's peak grew by " << run.peakGrowthKb << " KB";
    EXPECT_TRUE(run.answer) << type << " must fail with an error naming the file";
  }
}

TEST(Image, LoadsThroughFileUtils) {
  test_support::TempDir dir;
  dir.write("image/pic.png", fixture::encodePng(sample()));
  stage::FileUtils::getInstance()->reset();
  stage::FileUtils::getInstance()->setResourceRoot(dir.path());
  stage::FileUtils::getInstance()->setSearchPaths({"image"});
  Image image = Image::loadPng("pic.png");
  EXPECT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(image.pixels, sample().rgba);
  Image missing = Image::loadPng("absent.png");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("absent.png"), std::string::npos);
  stage::FileUtils::getInstance()->reset();
}

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage::resetEngine();
    files->setResourceRoot(dir.path());
    files->setSearchPaths({"imagehd"});
    fixture::Pixels pixels{4, 2, std::vector<uint8_t>(4 * 2 * 4, 255)};
    dir.write("imagehd/bg.png", fixture::encodePng(pixels));
    // A correct signature with junk behind it, so the failure comes after the signature check.
    dir.write("imagehd/broken.png", "\x89PNG\r\n\x1a\n not really");
  }
  void TearDown() override { stage::resetEngine(); }

  test_support::TempDir dir;
  stage::FileUtils* files = stage::FileUtils::getInstance();
  stage::TextureCache* cache = stage::TextureCache::getInstance();
};

TEST_F(TextureCacheTest, LoadsOncePerFileWithTheContentScaleOfTheMoment) {
  cache->setContentScaleFactor(2);
  stage::Texture* texture = cache->addImage("bg.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 4);
  EXPECT_EQ(texture->getPixelsHigh(), 2);
  EXPECT_FLOAT_EQ(texture->getContentSize().width, 2);
  EXPECT_FLOAT_EQ(texture->getContentSize().height, 1);
  EXPECT_EQ(texture->getPath(), dir.at("imagehd/bg.png"));
  EXPECT_EQ(texture->cpuBytes(), 0u);  // only the header is read until the first draw
  EXPECT_EQ(texture->readPixels().pixels.size(), 4u * 2 * 4);
  EXPECT_EQ(cache->addImage(dir.at("imagehd/bg.png")), texture);  // same file by full path
  EXPECT_EQ(cache->getTextureForKey("bg.png"), texture);
  EXPECT_EQ(cache->textureCount(), 1u);

  stage::AutoreleasePool::current().drain();  // the cache's own reference keeps it
  EXPECT_EQ(texture->referenceCount(), 1);

  // The count of 1 above was the cache's own reference, so `texture` must not be used after this
  // line.
  cache->removeAllTextures();
  EXPECT_EQ(cache->getTextureForKey("bg.png"), nullptr);
}

TEST_F(TextureCacheTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
  fixture::LogCapture log;
  EXPECT_EQ(cache->addImage("nothing.png"), nullptr);
  EXPECT_EQ(cache->addImage("broken.png"), nullptr);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("nothing.png"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("broken.png"), std::string::npos);
  EXPECT_EQ(cache->textureCount(), 0u);
}

TEST(Texture, ChangesSinceAnyRevisionCoverEveryUpdateAfterIt) {
  Image image;
  image.width = 64;
  image.height = 64;
  image.pixels.assign(64 * 64 * 4, 0);
  // RefPtr keeps its own reference, so the drain below cannot destroy the texture.
  stage::RefPtr<stage::Texture> texture(stage::Texture::createWithImage(image, "page", 1));
  stage::AutoreleasePool::current().drain();
  EXPECT_FALSE(texture->isFileBacked());
  EXPECT_EQ(texture->cpuBytes(), 64u * 64 * 4);
  EXPECT_TRUE(texture->changedSince(0).empty());

  // Forty 2 x 2 updates along the diagonal: more than the texture keeps apart, so old ones merge.
  const std::vector<uint8_t> white(2 * 2 * 4, 255);
  // Update i covers (i, i) up to but not including (i + 2, i + 2) and brings the revision from i
  // to i + 1.
  for (int i = 0; i < 40; ++i) texture->updatePixels(stage::PixelRect{i, i, 2, 2}, white.data());
  EXPECT_EQ(texture->revision(), 40u);
  struct Case {
    uint64_t since;
    // Asking since 10 must cover updates 10 to 39. The area may start earlier because of merging,
    // but never later.
    int firstCovered;  // the first update the answer must hold
  } cases[] = {{0, 0}, {1, 1}, {10, 10}, {30, 30}, {39, 39}};
  for (const Case& c : cases) {
    const stage::PixelRect area = texture->changedSince(c.since);
    SCOPED_TRACE(c.since);
    EXPECT_LE(area.x, c.firstCovered);
    EXPECT_LE(area.y, c.firstCovered);
    EXPECT_EQ(area.x + area.width, 41);  // the newest update's right edge
    EXPECT_EQ(area.y + area.height, 41);
  }
  // Recent revisions stay exact: a renderer one update behind sends one glyph's worth.
  const stage::PixelRect last = texture->changedSince(39);
  EXPECT_EQ(last.x, 39);
  EXPECT_EQ(last.width, 2);
  EXPECT_TRUE(texture->changedSince(40).empty());
  // The pixels landed.
  const Image read = texture->readPixels();
  // Offset of the alpha byte at column 20, row 20, on the diagonal; column 40 of that row was
  // never written and stays 0.
  EXPECT_EQ(read.pixels[(size_t(20) * 64 + 20) * 4 + 3], 255);
  EXPECT_EQ(read.pixels[(size_t(20) * 64 + 40) * 4 + 3], 0);
}

}  // namespace
