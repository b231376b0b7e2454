// Picture files packed into pages: found through the search paths in their folder's turn, and
// answered with their rectangle of the page at the picture's own size.
#include <gtest/gtest.h>

#include <string>

#include "fixture_files.h"
#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture.h"
#include "stage/texture_cache.h"

namespace {

fixture::Pixels solid(int w, int h, uint8_t shade) {
  return {w, h, std::vector<uint8_t>(size_t(w) * h * 4, shade)};
}

std::string integer(const char* key, int value) {
  return std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
}

std::string plist(const std::string& root) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + root + "</plist>\n";
}

std::string page(const std::string& file, int w, int h) {
  return "<dict><key>file</key><string>" + file + "</string>" + integer("width", w) + integer("height", h) +
         "</dict>";
}

// An index of the `pages` (dicts of the "pages" array) and the `records` (members of "images").
std::string indexOf(const std::string& pages, const std::string& records) {
  return plist("<dict><key>pages</key><array>" + pages + "</array><key>images</key><dict>" + records +
               "</dict></dict>");
}

// An index of one 8 x 4 page holding `records`.
std::string index(const std::string& records, const std::string& file = "pages/menu.png", int w = 8,
                  int h = 4) {
  return indexOf(page(file, w, h), records);
}

std::string record(const std::string& name, int x, int y, int w, int h, int page = 0) {
  return "<key>" + name + "</key><dict>" + integer("page", page) + integer("x", x) + integer("y", y) +
         integer("width", w) + integer("height", h) + "</dict>";
}

class ImagePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files->reset();
    files->setResourceRoot(dir.path());
    files->setSearchPaths({"imagehd", "image"});
    textures->setContentScaleFactor(2);
  }
  void TearDown() override {
    stage::SpriteFrameCache::getInstance()->removeAll();
    textures->removeAllTextures();
    textures->setContentScaleFactor(1);
    stage::AutoreleasePool::current().drain();
    files->reset();
  }
  std::string full(const std::string& relative) const { return files->getResourceRoot() + relative; }

  test_support::TempDir dir;
  stage::FileUtils* files = stage::FileUtils::getInstance();
  stage::TextureCache* textures = stage::TextureCache::getInstance();
};

TEST_F(ImagePagesTest, APackedPictureIsFoundInItsFoldersTurnAndShownFromItsPage) {
  // The large folder packs ball.png; the small one has it as a file, and packs hd_file.png,
  // which the large folder has as a file.
  dir.write("imagehd/pages/menu.png", fixture::encodePng(solid(8, 4, 200)));
  dir.write("imagehd/pages.plist", index(record("menu/ball.png", 2, 1, 4, 2)));
  dir.write("imagehd/menu/hd_file.png", fixture::encodePng(solid(6, 6, 10)));
  dir.write("image/menu/ball.png", fixture::encodePng(solid(2, 1, 30)));
  dir.write("image/menu/sd_file.png", fixture::encodePng(solid(3, 3, 40)));
  dir.write("image/pages/menu.png", fixture::encodePng(solid(8, 4, 50)));
  dir.write("image/pages.plist", index(record("menu/hd_file.png", 0, 0, 3, 3)));

  // Until an index is read, packed pictures are not there.
  EXPECT_EQ(files->fullPathForFilename("menu/ball.png"), full("image/menu/ball.png"));
  EXPECT_EQ(files->addImagePages("pages.plist"), 2);
  EXPECT_EQ(files->addImagePages("pages.plist"), 0) << "an index is read once";

  EXPECT_EQ(files->fullPathForFilename("menu/ball.png"), full("imagehd/menu/ball.png"));
  EXPECT_EQ(files->fullPathForFilename("menu/hd_file.png"), full("imagehd/menu/hd_file.png"));
  EXPECT_EQ(files->fullPathForFilename("menu/sd_file.png"), full("image/menu/sd_file.png"));
  EXPECT_TRUE(files->isFileExist("menu/ball.png"));
  EXPECT_EQ(files->findPackedImage(full("imagehd/menu/hd_file.png")), nullptr);

  stage::SpriteFrame* frame = textures->imageFrame("menu/ball.png");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getTexture()->getPath(), full("imagehd/pages/menu.png"));
  EXPECT_EQ(frame->getRectInPixels(), stage::Rect(2, 1, 4, 2));
  EXPECT_EQ(frame->getOriginalSize(), stage::Size(2, 1)) << "points at two pixels a point";
  EXPECT_EQ(frame->getName(), "menu/ball.png");
  EXPECT_EQ(textures->addImage("menu/ball.png"), frame->getTexture())
      << "the texture of a packed picture is its page";
  EXPECT_EQ(textures->getTextureForKey("menu/ball.png"), frame->getTexture());

  stage::Sprite* sprite = stage::Sprite::create("menu/ball.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), stage::Size(2, 1));
  EXPECT_EQ(sprite->getTexture(), frame->getTexture());
  EXPECT_EQ(sprite->describeImage(), "menu/ball.png");
  // A file of its own still shows all of its own texture.
  stage::Sprite* loose = stage::Sprite::create("menu/hd_file.png");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->getTexture()->getPath(), full("imagehd/menu/hd_file.png"));
  EXPECT_EQ(loose->getContentSize(), stage::Size(3, 3));
  EXPECT_EQ(textures->textureCount(), 2u) << "one page texture and one file";

  {
    fixture::LogCapture log;
    EXPECT_TRUE(files->getDataFromFile("menu/ball.png").empty());
    EXPECT_EQ(log.count("packed into the page"), 1);
  }
  files->reset();
  files->setResourceRoot(dir.path());
  files->setSearchPaths({"imagehd", "image"});
  EXPECT_EQ(files->fullPathForFilename("menu/ball.png"), full("image/menu/ball.png"))
      << "reset forgets the pages";
}

TEST_F(ImagePagesTest, BrokenIndexesAndRecordsAreLoggedAndSkipped) {
  dir.write("imagehd/pages/menu.png", fixture::encodePng(solid(8, 4, 200)));
  struct Case {
    const char* what;
    std::string index;
    int lines;      // log lines about the index
    bool goodKept;  // the good record beside the bad one is found
  };
  const std::string good = record("menu/good.png", 0, 0, 2, 2);
  const Case cases[] = {
      {"not XML", "<plist version=\"1.0\"><dict><key>pages</key>", 1, false},
      {"not a property list", "<dict><key>pages</key><array/></dict>", 1, false},
      {"no pages list", plist("<dict><key>images</key><dict>" + good + "</dict></dict>"), 1, false},
      {"pages that are not a list",
       plist("<dict><key>pages</key>" + page("pages/menu.png", 8, 4) + "<key>images</key><dict>" + good +
             "</dict></dict>"),
       1, false},
      {"outside its page", index(good + record("menu/a.png", 6, 0, 4, 2)), 1, true},
      {"a page that does not exist", index(good + record("menu/a.png", 0, 0, 2, 2, 3)), 1, true},
      {"negative place", index(good + record("menu/a.png", -1, 0, 2, 2)), 1, true},
      {"empty rectangle", index(good + record("menu/a.png", 0, 0, 0, 2)), 1, true},
      {"a size past any page", index(good + record("menu/a.png", 0, 0, 1 << 30, 2)), 1, true},
      {"a place that is not an integer",
       index(good + "<key>menu/a.png</key><dict>" + integer("page", 0) + "<key>x</key><string>1</string>" +
             integer("y", 0) + integer("width", 2) + integer("height", 2) + "</dict>"),
       1, true},
      {"a record that is not a dict", index(good + "<key>menu/a.png</key><string>0 0 2 2</string>"), 1, true},
      // The bad page keeps its number: the good record names page 1, the bad one page 0.
      {"a malformed page",
       indexOf("<dict><key>file</key><integer>7</integer></dict>" + page("pages/menu.png", 8, 4),
               record("menu/a.png", 0, 0, 2, 2) + record("menu/good.png", 0, 0, 2, 2, 1)),
       2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files->reset();
    files->setResourceRoot(dir.path());
    files->setSearchPaths({"imagehd", "image"});
    dir.write("imagehd/pages.plist", c.index);
    fixture::LogCapture log;
    files->addImagePages("pages.plist");
    EXPECT_EQ(log.count("image pages"), c.lines);
    EXPECT_FALSE(files->isFileExist("menu/a.png"));
    EXPECT_EQ(files->isFileExist("menu/good.png"), c.goodKept);
  }
}

TEST_F(ImagePagesTest, AnIndexThatPromisesMoreThanItsPageHoldsGivesNoFrame) {
  // The index says 8 x 4, the PNG is 4 x 4: a rectangle past its right edge is refused at load.
  dir.write("imagehd/pages/menu.png", fixture::encodePng(solid(4, 4, 200)));
  dir.write("imagehd/pages.plist", index(record("menu/wide.png", 2, 0, 4, 2)));
  files->addImagePages("pages.plist");
  fixture::LogCapture log;
  EXPECT_EQ(textures->imageFrame("menu/wide.png"), nullptr);
  EXPECT_EQ(stage::Sprite::create("menu/wide.png"), nullptr);
  EXPECT_GE(log.count("lies outside its 4x4 page"), 1);
}

TEST_F(ImagePagesTest, AnAtlasWhoseTextureIsPackedGivesFramesOfItsPage) {
  // The atlas texture (8 x 4) lies at (4, 2) of a 16 x 8 page; its frames keep their atlas
  // coordinates in the property list.
  dir.write("imagehd/pages/game.png", fixture::encodePng(solid(16, 8, 120)));
  dir.write("imagehd/pages.plist", index(record("game/atlas.png", 4, 2, 8, 4), "pages/game.png", 16, 8));
  auto frame = [](const std::string& name, const std::string& rect) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/></dict>";
  };
  dir.write(
      "imagehd/game/atlas.plist",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
          frame("dot.png", "{{1,1},{2,2}}") + frame("past_the_atlas.png", "{{7,0},{3,2}}") +
          "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
          "<string>atlas.png</string></dict></dict></plist>\n");
  files->addImagePages("pages.plist");
  stage::SpriteFrameCache* frames = stage::SpriteFrameCache::getInstance();
  fixture::LogCapture log;
  ASSERT_TRUE(frames->addSpriteFramesWithFile("game/atlas.plist"));
  // Inside the page but past the atlas's own edge: another picture's pixels, so refused.
  EXPECT_EQ(frames->getSpriteFrameByName("past_the_atlas.png"), nullptr);
  EXPECT_EQ(log.count("frame past_the_atlas.png lies outside its 8x4 texture"), 1);

  stage::SpriteFrame* dot = frames->getSpriteFrameByName("dot.png");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->getTexture()->getPath(), full("imagehd/pages/game.png"));
  EXPECT_EQ(dot->getRectInPixels(), stage::Rect(5, 3, 2, 2));
  EXPECT_EQ(dot->getOriginalSize(), stage::Size(1, 1));
  // A batch made from the atlas's file draws from the page, so the atlas's sprites join it.
  stage::SpriteBatchNode* batch = stage::SpriteBatchNode::create("game/atlas.png", 4);
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->getTexture(), dot->getTexture());
}

}  // namespace
