/*
 * Writes small atlases into a temporary folder, a PNG beside an XML plist, loads them through
 * SpriteFrameCache and checks the frames that come out. atlasPixels draws the picture, frame2 and
 * plist write the text that describes it, and the fixture resets the engine around each test and
 * sets the search paths and content scale on which the expected numbers depend. The cases cover
 * frame geometry, texture coordinates, the folder a texture is taken from, when an atlas is read
 * again, and how bad input is refused.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/ref.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture_cache.h"

namespace {

using stage::SpriteFrame;
using stage::SpriteFrameCache;

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The upright 2 x 3 sprite that the atlas stores turned clockwise; every pixel its own colour.
Rgba upright(int x, int y) { return {uint8_t(40 + 100 * x), uint8_t(30 + 70 * y), 7, 255}; }
constexpr int kUprightW = 2, kUprightH = 3;

// An 8 x 4 atlas: grey background; at (4,0) the upright sprite turned 90 degrees clockwise
// (3 wide, 2 high); at (0,0) a plain 3 x 2 block of red.
fixture::Pixels atlasPixels() {
  // Every byte starts at 90, alpha included. Both sprites have alpha 255, so a sample that lands
  // on the background can't pass for one of their pixels.
  fixture::Pixels p{8, 4, std::vector<uint8_t>(8 * 4 * 4, 90)};
  // Rows are 8 pixels of 4 bytes each. For example, upright(1, 2) of the turned sprite is put at
  // (4 + 0, 1), so it starts at byte (1 * 8 + 4) * 4 = 48, while upright(0, 0) goes to (6, 0).
  auto put = [&](int x, int y, Rgba c) {
    uint8_t* px = &p.rgba[size_t(y * 8 + x) * 4];
    px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) put(x, y, {255, 0, 0, 255});
  // Turning clockwise sends upright (ux, uy) to stored (H-1-uy, ux).
  for (int uy = 0; uy < kUprightH; ++uy)
    for (int ux = 0; ux < kUprightW; ++ux) put(4 + (kUprightH - 1 - uy), ux, upright(ux, uy));
  return p;
}

// Wraps frame records in a complete document. The records and the texture name are pasted in
// unescaped, so they must already be valid XML. The format number has to suit the layout of the
// records; the default, 2, goes with what frame2 writes.
std::string plist(const std::string& frames, const std::string& textureFile = "atlas.png", int format = 2) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
         frames + "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
         "</integer><key>size</key><string>{8,4}</string><key>textureFileName</key><string>" + textureFile +
         "</string></dict></dict></plist>\n";
}

// Writes one record in the format 2 layout. For a rotated frame, rect holds the position of the
// stored block but the upright size: "{{4,0},{2,3}}" means 3 x 2 stored pixels starting at (4, 0).
std::string frame2(const std::string& name, const std::string& rect, bool rotated,
                   const std::string& offset = "{0,0}", const std::string& sourceSize = "") {
  // Untrimmed by default: the source size is the rect's own "{w,h}".
  size_t sizeAt = rect.rfind('{');
  // The last '{' opens the size, and the count leaves out the outer closing brace. For
  // "{{4,0},{2,3}}", 13 characters long, sizeAt is 7 and the 5 characters taken are "{2,3}".
  std::string size = sourceSize.empty() ? rect.substr(sizeAt, rect.size() - sizeAt - 1) : sourceSize;
  return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
         "</string><key>offset</key><string>" + offset + "</string><key>rotated</key><" +
         (rotated ? "true" : "false") +
         "/><key>sourceColorRect</key><string>{{0,0},{1,1}}</string><key>sourceSize</key><string>" + size +
         "</string></dict>";
}

class SpriteFrameCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the settings below so that it can't undo them.
    stage::resetEngine();
    files->setResourceRoot(dir.path());
    files->setSearchPaths({"imagehd", "image"});
    // At scale 2 a length in points is half the length in pixels, so a frame 3 pixels wide is 1.5
    // points wide.
    textures->setContentScaleFactor(2);
    atlasPng = fixture::encodePng(atlasPixels());
  }
  // gtest calls this before it destroys the fixture, so the engine is reset while dir still
  // exists.
  void TearDown() override { stage::resetEngine(); }

  test_support::TempDir dir;
  std::string atlasPng;
  // These three pointers are fetched when the fixture is constructed, before SetUp resets the
  // engine. The tests therefore rely on each singleton keeping its address across a reset.
  stage::FileUtils* files = stage::FileUtils::getInstance();
  stage::TextureCache* textures = stage::TextureCache::getInstance();
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFrameCacheTest, LoadsPlainAndRotatedFramesInPixelsAndPoints) {
  dir.write("imagehd/game/atlas.png", atlasPng);
  // The plain frame is given an offset and a source size larger than its rect, so the checks can
  // tell the trimmed size (3 x 2) from the original one (5 x 3). The turned frame leaves both at
  // their defaults.
  dir.write("imagehd/game/atlas.plist", plist(frame2("plain.png", "{{0,0},{3,2}}", false, "{1,-1}", "{5,3}") +
                                              frame2("turned.png", "{{4,0},{2,3}}", true)));
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));

  SpriteFrame* plain = frames->getSpriteFrameByName("plain.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getName(), "plain.png");
  EXPECT_FALSE(plain->isRotated());
  EXPECT_EQ(plain->getRectInPixels(), stage::Rect(0, 0, 3, 2));
  EXPECT_EQ(plain->getOffsetInPixels(), stage::Vec2(1, -1));
  EXPECT_FLOAT_EQ(plain->getOriginalSizeInPixels().width, 5);
  EXPECT_FLOAT_EQ(plain->getOriginalSizeInPixels().height, 3);
  // Points: the atlas was loaded at content scale 2.
  EXPECT_EQ(plain->getRect(), stage::Rect(0, 0, 1.5f, 1));
  EXPECT_EQ(plain->getOffset(), stage::Vec2(0.5f, -0.5f));
  EXPECT_FLOAT_EQ(plain->getOriginalSize().width, 2.5f);
  EXPECT_EQ(plain->getTexture()->getPath(), dir.at("imagehd/game/atlas.png"));

  SpriteFrame* turned = frames->getSpriteFrameByName("turned.png");
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->isRotated());
  EXPECT_EQ(turned->getRectInPixels(), stage::Rect(4, 0, 2, 3));  // upright size, as written
  // The source size defaulted to the rect's upright {2,3}, which is 1 x 1.5 points. Swapped sides
  // would give 1.5 x 1 and fail here.
  EXPECT_FLOAT_EQ(turned->getOriginalSize().width, 1);
  EXPECT_FLOAT_EQ(turned->getOriginalSize().height, 1.5f);
  // Both frames share one texture object; the atlas picture isn't loaded once per frame.
  EXPECT_EQ(turned->getTexture(), plain->getTexture());

  EXPECT_EQ(frames->getSpriteFrameByName("absent.png"), nullptr);
}

// Samples the texel just inside `corner` (moved half a texel towards `centre`).
Rgba sampleNear(const stage::Texture& texture, stage::Vec2 corner, stage::Vec2 centre) {
  float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
  // A corner lies on the border between texels, so it has to be moved inwards before rounding
  // down. With a width of 8, a right corner at u = 0.875 gives column 7, already past the sprite;
  // moved left by 0.0625 it gives 6.5, so column 6, the sprite's last.
  float u = corner.x + std::copysign(0.5f / w, centre.x - corner.x);
  float v = corner.y + std::copysign(0.5f / h, centre.y - corner.y);
  int x = int(std::floor(u * w)), y = int(std::floor(v * h));
  const stage::Image image = texture.readPixels();
  const uint8_t* px = &image.pixels[size_t(y * texture.getPixelsWide() + x) * 4];
  return {px[0], px[1], px[2], px[3]};
}

TEST_F(SpriteFrameCacheTest, TextureCoordinatesShowTheRotatedFrameUpright) {
  dir.write("imagehd/atlas.png", atlasPng);
  dir.write("imagehd/atlas.plist",
            plist(frame2("turned.png", "{{4,0},{2,3}}", true) + frame2("plain.png", "{{0,0},{3,2}}", false)));
  ASSERT_TRUE(frames->addSpriteFramesWithFile("atlas.plist"));

  SpriteFrame* turned = frames->getSpriteFrameByName("turned.png");
  ASSERT_NE(turned, nullptr);
  stage::FrameTexCoords uv = turned->texCoords();
  // The midpoint of a diagonal is the centre of the block whichever way the frame is turned, so
  // sampleNear moves each corner in the right direction.
  stage::Vec2 centre = (uv.bottomLeft + uv.topRight) * 0.5f;
  const stage::Texture& texture = *turned->getTexture();
  // The sprite's upright top left is stored at (6, 0), the right end of the block. If the rotation
  // were ignored, this corner would sample (4, 0), which holds upright(0, 2), and the comparison
  // would fail.
  EXPECT_TRUE(sampleNear(texture, uv.topLeft, centre) == upright(0, 0));
  EXPECT_TRUE(sampleNear(texture, uv.topRight, centre) == upright(kUprightW - 1, 0));
  EXPECT_TRUE(sampleNear(texture, uv.bottomLeft, centre) == upright(0, kUprightH - 1));
  EXPECT_TRUE(sampleNear(texture, uv.bottomRight, centre) == upright(kUprightW - 1, kUprightH - 1));

  stage::FrameTexCoords plain = frames->getSpriteFrameByName("plain.png")->texCoords();
  // v grows downwards from the top row, so the block at the atlas origin has its top left at (0,
  // 0) and its bottom right at 3 of 8 columns and 2 of 4 rows.
  EXPECT_EQ(plain.topLeft, stage::Vec2(0, 0));
  EXPECT_EQ(plain.bottomRight, stage::Vec2(3.0f / 8, 2.0f / 4));
}

TEST_F(SpriteFrameCacheTest, TheTextureComesFromThePlistsOwnFolder) {
  // The plist lies only in the small artwork; a texture of the same name in the large artwork
  // (first in the search paths) must not be taken.
  dir.write("image/game/atlas.png", atlasPng);
  // This picture is larger than the real atlas, so the 3 x 2 frame would fit in it too and loading
  // would still succeed. Only the texture's path shows which of the two was taken.
  fixture::Pixels other{16, 8, std::vector<uint8_t>(16 * 8 * 4, 255)};
  dir.write("imagehd/game/atlas.png", fixture::encodePng(other));
  dir.write("image/game/atlas.plist", plist(frame2("plain.png", "{{0,0},{3,2}}", false)));
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  EXPECT_EQ(frames->getSpriteFrameByName("plain.png")->getTexture()->getPath(),
            dir.at("image/game/atlas.png"));
}

// A relaunch at another resolution loads the same atlas name from the other artwork folder; the
// frames' names then belong to that atlas, and going back must bring back the first one's frames
// (else sprites of the first atlas's texture get frames of the other's).
TEST_F(SpriteFrameCacheTest, AnAtlasWhoseFramesAnotherTookIsReadAgain) {
  // Both folders get identical files, so the path is the only thing that tells their atlases
  // apart.
  for (const char* folder : {"image", "imagehd"}) {
    dir.write(std::string(folder) + "/game/atlas.png", atlasPng);
    dir.write(std::string(folder) + "/game/atlas.plist", plist(frame2("plain.png", "{{0,0},{3,2}}", false)));
  }
  // The frame is looked up afresh on each call, because a load may have replaced the one held
  // under that name.
  auto textureOfPlain = [&] { return frames->getSpriteFrameByName("plain.png")->getTexture()->getPath(); };
  const struct {
    std::vector<std::string> searchPaths;
    const char* folder;
  } launches[] = {{{"imagehd", "image"}, "imagehd"}, {{"image"}, "image"}, {{"imagehd", "image"}, "imagehd"}};
  // The engine isn't reset between launches, so the cache carries over. The third launch repeats
  // the first: its plist has been read before, but plain.png now comes from the other folder, and
  // skipping the load because the plist is known would leave the wrong path.
  for (const auto& launch : launches) {
    SCOPED_TRACE(launch.folder);
    files->setSearchPaths(launch.searchPaths);
    ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
    EXPECT_EQ(textureOfPlain(), dir.at(std::string(launch.folder) + "/game/atlas.png"));
  }
}

TEST_F(SpriteFrameCacheTest, AnAtlasIsReadOnceWhileItsFramesAreItsOwn) {
  dir.write("image/game/atlas.png", atlasPng);
  dir.write("image/game/atlas.plist",
            plist(frame2("plain.png", "{{0,0},{3,2}}", false) + frame2("turned.png", "{{4,0},{2,3}}", true)));
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  // Holding a reference keeps this frame alive even if the cache drops it. A newly made frame then
  // can't get the same address, so equal pointers below prove that the second load kept the frame.
  // It also keeps the texture reachable for the replacement made further down.
  const stage::RefPtr<SpriteFrame> first = frames->getSpriteFrameByName("plain.png");
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  EXPECT_EQ(frames->getSpriteFrameByName("plain.png"), first.get());

  // A frame removed or replaced by hand is the atlas's no more: the next load reads it again.
  frames->removeSpriteFrameByName("turned.png");
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  EXPECT_NE(frames->getSpriteFrameByName("turned.png"), nullptr);
  // The replacement is made without a rect from the plist. Finding the 3 x 2 rect again after the
  // next load shows that the atlas's own frame has taken the name back.
  frames->addSpriteFrame(SpriteFrame::createWithTexture(first->getTexture(), "plain.png"), "plain.png");
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  EXPECT_EQ(frames->getSpriteFrameByName("plain.png")->getRectInPixels(), stage::Rect(0, 0, 3, 2));
}

TEST_F(SpriteFrameCacheTest, ARelativeResourceRootStillFindsTheAtlasTexture) {
  // `gloop --resources build/Resources` gives a relative root; the texture path made from the
  // plist's own folder must not get the root put in front of it a second time.
  dir.write("image/game/atlas.png", atlasPng);
  dir.write("image/game/atlas.plist", plist(frame2("plain.png", "{{0,0},{3,2}}", false)));
  std::filesystem::path previous = std::filesystem::current_path();
  // The working directory becomes the parent of the temporary folder, so that the folder's bare
  // name is a valid relative root.
  std::filesystem::current_path(std::filesystem::path(dir.path()).parent_path());
  files->setResourceRoot(std::filesystem::path(dir.path()).filename().string());
  bool loaded = frames->addSpriteFramesWithFile("game/atlas.plist");
  // The working directory belongs to the whole process. It is restored before the first ASSERT,
  // since a failing ASSERT returns at once and would leave later tests running in the wrong
  // folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(loaded);
  ASSERT_NE(frames->getSpriteFrameByName("plain.png"), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("plain.png")->getTexture()->getPath(),
            dir.at("image/game/atlas.png"));
}

TEST_F(SpriteFrameCacheTest, FramesOutsideTheirTextureAreSkippedAndLogged) {
  dir.write("imagehd/atlas.png", atlasPng);
  // A frame may touch the texture's edge but not cross it, and a rotated one is measured as
  // stored. In the 8 x 4 atlas, inside.png ends at 6 + 2 = 8 and 0 + 4 = 4, and turned_inside.png
  // at 5 + 3 = 8. past_right.png ends at 9, and so does turned_past.png, whose stored width is 3.
  // The last two fail on a negative x and a zero width.
  dir.write(
      "imagehd/atlas.plist",
      plist(frame2("inside.png", "{{6,0},{2,4}}", false) +        // touches the right and bottom edges
            frame2("turned_inside.png", "{{5,0},{2,3}}", true) +  // stored 3 x 2 from x = 5
            frame2("past_right.png", "{{6,0},{3,1}}", false) +
            frame2("turned_past.png", "{{6,0},{2,3}}", true) +  // upright it would fit; stored it does not
            frame2("negative.png", "{{-1,0},{2,2}}", false) + frame2("empty.png", "{{0,0},{0,2}}", false)));
  fixture::LogCapture log;
  // Loading still succeeds, because two usable frames remain.
  ASSERT_TRUE(frames->addSpriteFramesWithFile("atlas.plist"));
  EXPECT_NE(frames->getSpriteFrameByName("inside.png"), nullptr);
  EXPECT_NE(frames->getSpriteFrameByName("turned_inside.png"), nullptr);
  for (const char* name : {"past_right.png", "turned_past.png", "negative.png", "empty.png"}) {
    EXPECT_EQ(frames->getSpriteFrameByName(name), nullptr) << name;
    EXPECT_EQ(log.count(name), 1) << name;
  }
}

TEST_F(SpriteFrameCacheTest, OlderAndNewerFrameFormatsGiveTheSameFrame) {
  dir.write("imagehd/atlas.png", atlasPng);
  // Each record describes the same frame: a 3 x 2 rect at the origin, offset (1, -1), source size
  // 5 x 3. Format 0 spells out separate numbers, and its original height of -3 must come out as 3.
  // Formats 0 and 1 have no rotation key, which must read as not rotated.
  struct Case {
    const char* label;
    int format;
    std::string record;
  } cases[] = {
      {"format 0", 0,
       "<key>f.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
       "<key>width</key><integer>3</integer><key>height</key><integer>2</integer>"
       "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
       "<key>originalWidth</key><integer>5</integer><key>originalHeight</key><integer>-3</integer></dict>"},
      {"format 1", 1,
       "<key>f.png</key><dict><key>frame</key><string>{{0,0},{3,2}}</string><key>offset</key>"
       "<string>{1,-1}</string><key>sourceSize</key><string>{5,3}</string></dict>"},
      {"format 2", 2, frame2("f.png", "{{0,0},{3,2}}", false, "{1,-1}", "{5,3}")},
      {"format 3", 3,
       "<key>f.png</key><dict><key>aliases</key><array><string>alias.png</string></array>"
       "<key>spriteOffset</key><string>{1,-1}</string><key>spriteSize</key><string>{3,2}</string>"
       "<key>spriteSourceSize</key><string>{5,3}</string><key>textureRect</key><string>{{0,0},{3,2}}</string>"
       "<key>textureRotated</key><false/></dict>"},
  };
  for (const Case& c : cases) {
    // Without this, an f.png left by the previous case could satisfy the checks even if the new
    // record was never read.
    frames->removeAll();
    dir.write("imagehd/atlas.plist", plist(c.record, "atlas.png", c.format));
    ASSERT_TRUE(frames->addSpriteFramesWithFile("atlas.plist")) << c.label;
    SpriteFrame* f = frames->getSpriteFrameByName("f.png");
    ASSERT_NE(f, nullptr) << c.label;
    EXPECT_EQ(f->getRectInPixels(), stage::Rect(0, 0, 3, 2)) << c.label;
    EXPECT_FALSE(f->isRotated()) << c.label;
    EXPECT_EQ(f->getOffsetInPixels(), stage::Vec2(1, -1)) << c.label;
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().width, 5) << c.label;
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().height, 3) << c.label;
  }
  // The cache still holds the last case, format 3, the only record with aliases. An alias must
  // lead to the same frame object, not to a copy.
  EXPECT_EQ(frames->getSpriteFrameByName("alias.png"), frames->getSpriteFrameByName("f.png"));
}

TEST_F(SpriteFrameCacheTest, BrokenAtlasesAreLoggedAndLeaveTheGameRunning) {
  dir.write("imagehd/atlas.png", atlasPng);
  // The texts fail at different stages: parsing, the type of the root or of the frames entry,
  // finding the texture, and reading the rects. The truncated text is cut inside the first frame's
  // name. In the last but one, "{3}" lacks a height and "x" isn't a number, so no frame is left to
  // use.
  struct Case {
    const char* label;
    std::string text;
  } cases[] = {
      {"not xml", "this is { not xml"},
      {"truncated", plist(frame2("a.png", "{{0,0},{3,2}}", false)).substr(0, 200)},
      {"not a plist", "<html><body>oops</body></html>"},
      {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
      {"frames not a dict", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
      {"missing texture", plist(frame2("a.png", "{{0,0},{3,2}}", false), "nothere.png")},
      {"only malformed frames",
       plist(frame2("a.png", "{{0,0},{3}}", false) + frame2("b.png", "{{0,0},{x,2}}", false))},
      {"root is an array", "<plist><array><string>frames</string></array></plist>"},
  };
  for (const Case& c : cases) {
    frames->removeAll();
    dir.write("imagehd/broken.plist", c.text);
    fixture::LogCapture log;
    EXPECT_FALSE(frames->addSpriteFramesWithFile("broken.plist")) << c.label;
    // A failure must be reported, but in two lines at most. The capture is made anew for each
    // case, so lines from earlier cases aren't counted.
    EXPECT_GE(log.lines().size(), 1u) << c.label;
    EXPECT_LE(log.lines().size(), 2u) << c.label;
    // A failed load must leave no frames behind, not even those parsed before the fault was found.
    EXPECT_EQ(frames->frameCount(), 0u) << c.label;
  }
  fixture::LogCapture log;
  EXPECT_FALSE(frames->addSpriteFramesWithFile("never_written.plist"));
  EXPECT_EQ(log.count("never_written.plist"), 1);
}

TEST_F(SpriteFrameCacheTest, AMalformedFrameDoesNotCostTheOthers) {
  dir.write("imagehd/atlas.png", atlasPng);
  // The bad rect has a third pair. frame2 takes that last pair, "{1,1}", as the source size, so
  // the size stays well formed and the rect alone is at fault.
  dir.write("imagehd/atlas.plist", plist(frame2("bad.png", "{{0,0},{3,2},{1,1}}", false) +
                                         frame2("good.png", "{{0,0},{3,2}}", false)));
  fixture::LogCapture log;
  // One usable frame is enough for success, whereas an atlas with only malformed frames makes the
  // load return false.
  EXPECT_TRUE(frames->addSpriteFramesWithFile("atlas.plist"));
  EXPECT_EQ(frames->getSpriteFrameByName("bad.png"), nullptr);
  EXPECT_NE(frames->getSpriteFrameByName("good.png"), nullptr);
  EXPECT_EQ(log.count("bad.png"), 1);
}

}  // namespace
