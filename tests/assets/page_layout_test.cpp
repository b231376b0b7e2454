// assetgen's page layout on pictures made up for it: a group too large for one page fills
// further pages in the order of the page rules, and a picture that no page can hold stops the
// generator with its name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pages.h"

namespace {

using assetgen::ImageEntry;
using assetgen::kMaxPageSide;
using assetgen::kPageMargin;

// Page file, then the names on it, in the order of its places (by name).
using Pages = std::vector<std::pair<std::string, std::vector<std::string>>>;

Pages namesOn(const std::vector<assetgen::PageLayout>& layouts) {
  Pages pages;
  for (const assetgen::PageLayout& page : layouts) {
    EXPECT_TRUE(page.width <= kMaxPageSide && page.height <= kMaxPageSide) << page.file;
    std::vector<std::string> names;
    for (const assetgen::PagePlace& place : page.places) names.push_back(place.name);
    pages.push_back({page.file, names});
  }
  return pages;
}

ImageEntry screen(const std::string& name) { return {name, 512, 320, assetgen::Atlas::None}; }

TEST(PageLayout, AGroupFillsFurtherPagesInTheOrderOfThePageRules) {
  struct Case {
    const char* what;
    std::vector<ImageEntry> pictures;
    Pages pages;
  };
  const Case cases[] = {
      {"three full-screen pictures a page, in the order given under one rule",
       {screen("story/e.png"), screen("story/d.png"), screen("story/c.png"), screen("story/b.png"),
        screen("story/a.png")},
       {{"pages/story.png", {"story/c.png", "story/d.png", "story/e.png"}},
        {"pages/story_2.png", {"story/a.png", "story/b.png"}}}},
      {"the play screen's background and first banner ahead of the later banners, whatever the input order",
       {screen("game/game_fasten.png"), screen("game/game_golden.png"), screen("game/game_ice.png"),
        screen("game/game_multiplier.png"), screen("game/game_background.png")},
       {{"pages/game.png", {"game/game_background.png", "game/game_ice.png", "game/game_multiplier.png"}},
        {"pages/game_2.png", {"game/game_fasten.png", "game/game_golden.png"}}}},
      {"a picture as large as a page with its margins",
       {{"story/whole.png", kMaxPageSide - 2 * kPageMargin, kMaxPageSide - 2 * kPageMargin,
         assetgen::Atlas::None}},
       {{"pages/story.png", {"story/whole.png"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(namesOn(assetgen::layoutPages(c.pictures)), c.pages);
  }
}

TEST(PageLayout, APictureLargerThanAPageIsRefusedByName) {
  const std::vector<ImageEntry> tooLarge[] = {
      {{"story/wide.png", kMaxPageSide - 2 * kPageMargin + 1, 10, assetgen::Atlas::None}},
      {screen("story/a.png"),
       {"story/tall.png", 10, kMaxPageSide - 2 * kPageMargin + 1, assetgen::Atlas::None}},
  };
  for (const std::vector<ImageEntry>& pictures : tooLarge) {
    const std::string name = pictures.back().name;
    try {
      assetgen::layoutPages(pictures);
      ADD_FAILURE() << name << " was laid out";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

}  // namespace
