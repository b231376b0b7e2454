// Every picture, sound, table and the font resolve under the names the game asks for, through
// the search paths that start-up sets on small and large screens.
#include "asset_files.h"
#include "catalog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

// Pixels with any coverage at all: a picture that is fully transparent is a drawing fault.
bool hasInk(const Pixels& px, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (px.alpha(x, y) > 16) return true;
  return false;
}

}  // namespace

TEST(ResourceFiles, EveryPictureFileResolvesInBothResolutionsAtItsSize) {
  const fs::path root = resourceRoot();
  int checked = 0;
  for (const assetgen::ImageEntry& e : assetgen::images()) {
    if (e.atlas != assetgen::Atlas::None) continue;
    SCOPED_TRACE(e.name);
    const fs::path hd = resolve(root, hdSearchPaths(), e.name);
    const fs::path sd = resolve(root, sdSearchPaths(), e.name);
    // A large screen must find the large artwork, not fall back to the small one.
    ASSERT_EQ(hd, root / assetgen::kHdFolder / e.name);
    ASSERT_EQ(sd, root / assetgen::kSdFolder / e.name);
    const Pixels hdPx = readPicture(root / assetgen::kHdFolder, e.name);
    const Pixels sdPx = readPicture(root / assetgen::kSdFolder, e.name);
    ASSERT_GT(sdPx.width, 0) << "unreadable picture";
    ASSERT_GT(hdPx.width, 0) << "unreadable picture";
    EXPECT_EQ(sdPx.width, e.width);
    EXPECT_EQ(sdPx.height, e.height);
    EXPECT_EQ(hdPx.width, 2 * e.width);
    EXPECT_EQ(hdPx.height, 2 * e.height);
    EXPECT_TRUE(hasInk(sdPx, 0, 0, sdPx.width, sdPx.height)) << "nothing drawn";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(ResourceFiles, PerLanguageTitleVariantsResolveByTheLanguageSuffixRule) {
  // The language suffix goes before the first "." of the name.
  auto withSuffix = [](const std::string& name, const std::string& suffix) {
    return name.substr(0, name.find('.')) + suffix + name.substr(name.find('.'));
  };
  for (const char* suffix : {"", "_zh", "_zh-Hant"}) {
    const std::string name = withSuffix("menu/menu_title.png", suffix);
    SCOPED_TRACE(name);
    EXPECT_FALSE(resolve(resourceRoot(), hdSearchPaths(), name).empty());
    EXPECT_FALSE(resolve(resourceRoot(), sdSearchPaths(), name).empty());
  }
  // The three titles carry different lettering.
  const fs::path sd = resourceRoot() / assetgen::kSdFolder;
  const auto en = readPicture(sd, "menu/menu_title.png").rgba;
  const auto zh = readPicture(sd, "menu/menu_title_zh.png").rgba;
  ASSERT_FALSE(en.empty());
  EXPECT_NE(en, zh);
  EXPECT_NE(zh, readPicture(sd, "menu/menu_title_zh-Hant.png").rgba);
}

TEST(ResourceFiles, TablesSoundsAndFontResolveThroughEitherSearchOrder) {
  std::vector<std::string> names = assetgen::textTables();
  for (const assetgen::SoundEntry& s : assetgen::sounds()) names.push_back(s.name);
  names.push_back(assetgen::kFontFile);
  for (const auto* paths : {&hdSearchPaths(), &sdSearchPaths()})
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const fs::path found = resolve(resourceRoot(), *paths, name);
      ASSERT_FALSE(found.empty());
      EXPECT_GT(fs::file_size(found), 0u);
    }
  EXPECT_GT(fs::file_size(resourceRoot() / assetgen::kFontLicenceFile), 100u)
      << "licence text beside the font";
}

TEST(ResourceFiles, TheNewRecordBadgeStaysRightOfTheScoreAtEveryTiltOfItsRocking) {
  // The summary hangs the badge by its anchor (0.7, 0.5) on the right edge of the score's
  // digits (both at x = W/2 + 128) and rocks it 15 degrees either way about that point: only
  // pixels right of the anchor at every tilt leave the digits readable.
  const fs::path root = resourceRoot();
  for (const auto& paths : {sdSearchPaths(), hdSearchPaths()}) {
    const fs::path file = resolve(root, paths, "summary/summary_award.png");
    SCOPED_TRACE(file.string());
    ASSERT_EQ(file, root / paths.front() / "summary/summary_award.png");
    const Pixels px = readPicture(root / paths.front(), "summary/summary_award.png");
    ASSERT_GT(px.width, 0) << "unreadable picture";
    const double ax = 0.7 * px.width, ay = 0.5 * px.height;
    int inked = 0, left = 0;
    for (int y = 0; y < px.height; ++y) {
      for (int x = 0; x < px.width; ++x) {
        if (px.alpha(x, y) == 0) continue;
        ++inked;
        // Every corner of the pixel, turned about the anchor by -15, 0 and +15 degrees.
        bool stray = false;
        for (double degrees : {-15.0, 0.0, 15.0}) {
          const double a = degrees * M_PI / 180;
          for (double cx : {double(x), x + 1.0})
            for (double cy : {double(y), y + 1.0})
              stray = stray || (cx - ax) * std::cos(a) - (cy - ay) * std::sin(a) <= 0;
        }
        if (stray) ++left;
      }
    }
    EXPECT_GT(inked, px.width * px.height / 20) << "the badge is (nearly) empty";
    EXPECT_EQ(left, 0) << left << " of " << inked << " visible pixels reach over the score's right edge";
  }
}
