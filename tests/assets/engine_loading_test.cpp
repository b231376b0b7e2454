// The engine loads the generated resources the way start-up does: the three atlases into the
// frame cache and the picture files as textures, at one and at two pixels per point.
#include "asset_files.h"
#include "catalog.h"

#include <gtest/gtest.h>

#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/sprite_frame.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture.h"
#include "stage/texture_cache.h"

using namespace assets_test;

namespace {

// One screen class to test: the search paths it uses, its pixels per point, and the art folder its
// textures must come from.
struct Screen {
  std::vector<std::string> searchPaths;
  float contentScale;
  const char* artFolder;
};

// Built during static initialisation. The path lists come from functions holding local statics, so
// they exist by then whichever source file is initialised first.
const Screen kScreens[] = {{hdSearchPaths(), 2.0f, assetgen::kHdFolder},
                           {sdSearchPaths(), 1.0f, assetgen::kSdFolder}};

// The engine's objects are shared singletons, so use() resets them before each screen and TearDown
// after each test; otherwise cached frames from one screen could answer for the next.
class EngineLoading : public ::testing::Test {
 protected:
  void use(const Screen& s) {
    stage::resetEngine();
    stage::FileUtils::getInstance()->setResourceRoot(resourceRoot().string());
    stage::FileUtils::getInstance()->setSearchPaths(s.searchPaths);
    // Needs the root and search paths set above, since the index is looked up by bare file name.
    // At least one index must be found, or packed pictures could not be resolved.
    ASSERT_GE(stage::FileUtils::getInstance()->addImagePages(assetgen::kPageIndexFile), 1);
    stage::TextureCache::getInstance()->setContentScaleFactor(s.contentScale);
  }
  void TearDown() override { stage::resetEngine(); }
};

}  // namespace

TEST_F(EngineLoading, AtlasesGiveEveryNamedFrameAtItsSizeInPoints) {
  for (const Screen& screen : kScreens) {
    use(screen);
    SCOPED_TRACE(screen.artFolder);
    // Frames are found by name alone later, so all the atlases go into the cache first.
    for (const assetgen::AtlasInfo& a : assetgen::atlases())
      ASSERT_TRUE(stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(a.plist)) << a.plist;
    for (const assetgen::ImageEntry& e : assetgen::images()) {
      if (e.atlas == assetgen::Atlas::None) continue;
      SCOPED_TRACE(e.name);
      stage::SpriteFrame* f = stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(e.name);
      ASSERT_NE(f, nullptr);
      // Catalogue sizes are in points and hold for both screens: a 40 by 30 entry is 80 by 60
      // pixels at scale 2 but must still report 40 by 30.
      EXPECT_EQ(f->getOriginalSize(), stage::Size(float(e.width), float(e.height)));
      const std::string& texture = f->getTexture()->getPath();
      // The slashes on both sides matter: image is the start of imagehd, so a bare search could
      // accept the wrong folder.
      EXPECT_NE(texture.find(std::string("/") + screen.artFolder + "/"), std::string::npos) << texture;
    }
  }
}

TEST_F(EngineLoading, PictureFilesGiveFramesOfTheirSizeInPointsFromTheirOwnFolder) {
  for (const Screen& screen : kScreens) {
    use(screen);
    SCOPED_TRACE(screen.artFolder);
    for (const assetgen::ImageEntry& e : assetgen::images()) {
      if (e.atlas != assetgen::Atlas::None) continue;
      SCOPED_TRACE(e.name);
      stage::SpriteFrame* f = stage::TextureCache::getInstance()->imageFrame(e.name);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->getOriginalSize(), stage::Size(float(e.width), float(e.height)));
      // The pixel size must grow with the scale while the point size above stays put, which shows
      // that the larger artwork was really used and not the small one stretched.
      EXPECT_EQ(f->getRectInPixels().size,
                stage::Size(float(e.width) * screen.contentScale, float(e.height) * screen.contentScale));
      const std::string& texture = f->getTexture()->getPath();
      EXPECT_NE(texture.find(std::string("/") + screen.artFolder + "/"), std::string::npos) << texture;
    }
  }
}
