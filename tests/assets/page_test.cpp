// The pages the picture files are packed into: every picture has a place of its own inside its
// page, the large pages are the small ones at twice the pixels, and every picture's edge is
// repeated into its margin so that filtering does not blend in a neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "asset_files.h"
#include "catalog.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

PageIndex readIndex(const char* folder) {
  PageIndex index = readPageIndex(resourceRoot() / folder);
  EXPECT_TRUE(index.ok) << folder << "/" << assetgen::kPageIndexFile << " is not a well-formed index";
  return index;
}

}  // namespace

TEST(Pages, EveryPictureFileHasAPlaceOfItsOwnInsideItsPage) {
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder}) {
    SCOPED_TRACE(folder);
    const int margin = assetgen::kPageMargin * (std::string(folder) == assetgen::kHdFolder ? 2 : 1);
    const PageIndex index = readIndex(folder);
    ASSERT_FALSE(index.pages.empty());
    std::vector<Pixels> pages;
    for (const IndexPage& page : index.pages) {
      pages.push_back(readPng(resourceRoot() / folder / page.file));
      EXPECT_EQ(pages.back().width, page.width) << page.file;
      EXPECT_EQ(pages.back().height, page.height) << page.file;
    }
    std::set<std::string> files;
    for (const assetgen::ImageEntry& e : assetgen::images())
      if (e.atlas == assetgen::Atlas::None) files.insert(e.name);
    for (const assetgen::AtlasInfo& a : assetgen::atlases()) files.insert(a.texture);
    std::vector<std::pair<std::string, IndexBox>> boxes;
    for (const auto& [name, b] : index.images) {
      EXPECT_TRUE(files.count(name)) << "the index names a picture the game does not load: " << name;
      ASSERT_TRUE(b.page >= 0 && b.page < int(pages.size())) << name;
      // The margin, too, lies inside the page: it is part of what filtering reads.
      EXPECT_TRUE(b.x >= margin && b.y >= margin && b.x + b.w + margin <= pages[b.page].width &&
                  b.y + b.h + margin <= pages[b.page].height)
          << name << " leaves its page";
      boxes.push_back({name, b});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const IndexBox& a = boxes[i].second;
        const IndexBox& b = boxes[j].second;
        const bool apart = a.page != b.page || a.x + a.w + margin <= b.x - margin ||
                           b.x + b.w + margin <= a.x - margin || a.y + a.h + margin <= b.y - margin ||
                           b.y + b.h + margin <= a.y - margin;
        EXPECT_TRUE(apart) << boxes[i].first << " and " << boxes[j].first << " overlap with their margins";
      }
  }
}

TEST(Pages, NoPictureFileIsLargerThanTheSmallestDeviceTextureLimit) {
  // GLES2 itself promises 64 pixels a side; every device the game ships to takes 2048, and not
  // necessarily more: a larger texture would not draw there. Every PNG counts, pages or not.
  constexpr int kDeviceLimit = 2048;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(resourceRoot())) {
    if (entry.path().extension() != ".png") continue;
    const Pixels png = readPng(entry.path());
    ASSERT_GT(png.width, 0) << entry.path() << " does not decode";
    EXPECT_TRUE(png.width <= kDeviceLimit && png.height <= kDeviceLimit)
        << entry.path() << " is " << png.width << " x " << png.height;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no PNG under " << resourceRoot();
}

TEST(Pages, LargePagesAreTheSmallOnesAtTwiceThePixels) {
  const PageIndex sd = readIndex(assetgen::kSdFolder), hd = readIndex(assetgen::kHdFolder);
  ASSERT_EQ(sd.pages.size(), hd.pages.size());
  for (size_t p = 0; p < sd.pages.size(); ++p) {
    EXPECT_EQ(sd.pages[p].file, hd.pages[p].file);
    EXPECT_EQ(2 * sd.pages[p].width, hd.pages[p].width);
    EXPECT_EQ(2 * sd.pages[p].height, hd.pages[p].height);
  }
  ASSERT_EQ(sd.images.size(), hd.images.size());
  for (const auto& [name, s] : sd.images) {
    ASSERT_TRUE(hd.images.count(name)) << name << " is not in the large index";
    const IndexBox& h = hd.images.at(name);
    EXPECT_EQ(h.page, s.page) << name;
    EXPECT_TRUE(h.x == 2 * s.x && h.y == 2 * s.y && h.w == 2 * s.w && h.h == 2 * s.h) << name;
  }
}

TEST(Pages, EveryPictureEdgeIsRepeatedIntoItsMargin) {
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder}) {
    SCOPED_TRACE(folder);
    const int margin = assetgen::kPageMargin * (std::string(folder) == assetgen::kHdFolder ? 2 : 1);
    const PageIndex index = readIndex(folder);
    std::vector<Pixels> pages;
    for (const IndexPage& page : index.pages) pages.push_back(readPng(resourceRoot() / folder / page.file));
    for (const auto& [name, b] : index.images) {
      const Pixels& page = pages.at(size_t(b.page));
      auto at = [&](int x, int y) {
        const unsigned char* p = &page.rgba[(size_t(y) * page.width + x) * 4];
        return std::array<unsigned char, 4>{p[0], p[1], p[2], p[3]};
      };
      // Each margin pixel holds the picture's pixel nearest to it.
      int wrong = 0;
      for (int y = b.y - margin; y < b.y + b.h + margin; ++y)
        for (int x = b.x - margin; x < b.x + b.w + margin; ++x) {
          const bool inside = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
          if (inside) continue;
          const int nx = std::clamp(x, b.x, b.x + b.w - 1), ny = std::clamp(y, b.y, b.y + b.h - 1);
          wrong += at(x, y) != at(nx, ny);
        }
      EXPECT_EQ(wrong, 0) << name << ": margin pixels that are not the nearest edge pixel";
    }
  }
}
