#include "pages.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

#include "plist_writer.h"

namespace assetgen {
namespace {

// Which page group a file goes to, by the longest rule that starts its name. The rules stand in
// the order a group's pages fill: a page takes its group's pictures in that order until the next
// one does not fit. A screen's pictures share a page so that it draws in few calls. The options
// panel opens over the menu and inside the pause panel, so its pictures have a page of their own
// that both reach.
//
// The play screen's group takes two pages: a page holds three full-screen pictures at most, and
// play draws five (its background and four bonus banners), the item screen a sixth. The first
// page holds all that a frame of play draws beneath the banners (the background, the lights, the
// three frame atlases whose frames it draws between its pictures at one depth), the item screen's
// background, over which that screen draws the item atlas, and the first banner. The second holds
// the other three banners, which every frame draws after the first (one depth, added in that
// order), and the popup board, drawn above them ("time out" may come while a bonus runs): a frame
// of play is at most the first page, the second and the glyph page. The item screen's buttons
// sit with the board, which pops up above them, so that screen draws its first page, its texts,
// the buttons and a popup's board, and the popup's text.
struct PageRule {
  const char* prefix;
  const char* page;
};
constexpr PageRule kPageRules[] = {
    {"menu/", "menu"},
    {"common/", "menu"},
    {"menu/menu_option_background", "option"},
    {"option/", "option"},
    {"game/", "game"},
    {"item/", "game"},
    {"item/item_background", "game"},  // before the buttons' rule below, which also starts its name
    {"game/game_multiplier", "game"},
    {"game/game_ice", "game"},
    {"game/game_golden", "game"},
    {"game/game_fasten", "game"},
    {"common/common_board", "game"},
    {"item/item_back", "game"},
    {"item/item_next", "game"},
    {"summary/", "summary"},
    {"tutorial/", "tutorial"},
    {"story/", "story"},
};

// The rule a picture falls under (the longest prefix of its name), or null.
const PageRule* ruleOf(const ImageEntry& entry) {
  if (entry.atlas != Atlas::None) return nullptr;
  const PageRule* best = nullptr;
  for (const PageRule& rule : kPageRules) {
    const std::string_view prefix(rule.prefix);
    if (entry.name.compare(0, prefix.size(), prefix) == 0 &&
        (!best || prefix.size() > std::strlen(best->prefix)))
      best = &rule;
  }
  return best;
}

// True when every rectangle fits a page of w x h; fills their places.
bool packs(std::vector<stbrp_rect>& rects, int w, int h) {
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
  stbrp_context context;
  stbrp_init_target(&context, w, h, nodes.data(), static_cast<int>(nodes.size()));
  return stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1;
}

// The rectangles of `entries` with their margins, ids their indices.
std::vector<stbrp_rect> rectsOf(const std::vector<const ImageEntry*>& entries) {
  std::vector<stbrp_rect> rects;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    stbrp_rect r{};
    r.id = static_cast<int>(i);
    r.w = entries[i]->width + 2 * kPageMargin;
    r.h = entries[i]->height + 2 * kPageMargin;
    rects.push_back(r);
  }
  return rects;
}

// The smallest page (by area, then the squarer) that holds every picture of `entries`, which a
// page of the largest size is known to hold.
PageLayout packPage(const std::string& file, const std::vector<const ImageEntry*>& entries) {
  std::vector<stbrp_rect> rects = rectsOf(entries);
  int widest = 0, tallest = 0;
  long long area = 0;
  for (const stbrp_rect& r : rects) {
    widest = std::max(widest, r.w);
    tallest = std::max(tallest, r.h);
    area += static_cast<long long>(r.w) * r.h;
  }
  int bestW = 0, bestH = 0;
  for (int w = std::max(widest, 1); w <= kMaxPageSide; ++w) {  // no entries: no zero width
    const int fewest = static_cast<int>(std::max<long long>(tallest, (area + w - 1) / w));
    if (fewest > kMaxPageSide) continue;
    if (bestW && static_cast<long long>(w) * fewest >= static_cast<long long>(bestW) * bestH) continue;
    if (!packs(rects, w, kMaxPageSide)) continue;
    int lo = fewest, hi = kMaxPageSide;  // the least height that packs
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (packs(rects, w, mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    const long long a = static_cast<long long>(w) * lo, best = static_cast<long long>(bestW) * bestH;
    if (!bestW || a < best || (a == best && std::max(w, lo) < std::max(bestW, bestH))) {
      bestW = w;
      bestH = lo;
    }
  }
  if (!bestW || !packs(rects, bestW, bestH)) throw std::runtime_error(file + ": packing is not repeatable");
  PageLayout layout{file, bestW, bestH, {}};
  for (const stbrp_rect& r : rects) {
    const ImageEntry& e = *entries[static_cast<std::size_t>(r.id)];
    layout.places.push_back({e.name, r.x + kPageMargin, r.y + kPageMargin, e.width, e.height});
  }
  std::sort(layout.places.begin(), layout.places.end(),
            [](const PagePlace& a, const PagePlace& b) { return a.name < b.name; });
  return layout;
}

// How many of `entries`, taken from the front, a page of the largest size holds.
std::size_t fittingFront(const std::vector<const ImageEntry*>& entries) {
  std::size_t n = 0;
  while (n < entries.size()) {
    std::vector<stbrp_rect> rects = rectsOf({entries.begin(), entries.begin() + static_cast<long>(n + 1)});
    if (!packs(rects, kMaxPageSide, kMaxPageSide)) break;
    ++n;
  }
  return n;
}

}  // namespace

std::string pageOf(const ImageEntry& entry) {
  const PageRule* rule = ruleOf(entry);
  return rule ? rule->page : std::string();
}

std::vector<PageLayout> layoutPages(const std::vector<ImageEntry>& pictures) {
  std::map<std::string, std::vector<const ImageEntry*>> byGroup;
  for (const ImageEntry& e : pictures)
    if (const PageRule* rule = ruleOf(e)) byGroup[rule->page].push_back(&e);
  std::vector<PageLayout> pages;
  for (auto& [group, entries] : byGroup) {
    // By rule, and within a rule as given, so that the order of the rules is the order of filling.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ImageEntry* a, const ImageEntry* b) { return ruleOf(*a) < ruleOf(*b); });
    for (int part = 1; !entries.empty(); ++part) {
      const std::size_t n = fittingFront(entries);
      if (n == 0) {
        const ImageEntry& e = *entries.front();
        throw std::runtime_error("page " + group + ": " + e.name + " (" + std::to_string(e.width) + " x " +
                                 std::to_string(e.height) +
                                 " points, margins aside) is larger than a page of " +
                                 std::to_string(kMaxPageSide) + " x " + std::to_string(kMaxPageSide));
      }
      const std::string file = "pages/" + group + (part == 1 ? "" : "_" + std::to_string(part)) + ".png";
      pages.push_back(packPage(file, {entries.begin(), entries.begin() + static_cast<long>(n)}));
      entries.erase(entries.begin(), entries.begin() + static_cast<long>(n));
    }
  }
  return pages;
}

std::string pageIndexPlist(const std::vector<PageLayout>& pages, int scale) {
  std::map<std::string, std::pair<std::size_t, const PagePlace*>>
      pictures;  // by name, as the index lists them
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const PagePlace& place : pages[p].places) pictures[place.name] = {p, &place};
  PlistWriter plist;
  plist.beginDict();
  plist.key("pages");
  plist.beginArray();
  for (const PageLayout& page : pages) {
    plist.beginDict();
    plist.key("file");
    plist.string(page.file);
    plist.key("width");
    plist.integer(page.width * scale);
    plist.key("height");
    plist.integer(page.height * scale);
    plist.endDict();
  }
  plist.endArray();
  plist.key("images");
  plist.beginDict();
  for (const auto& [name, at] : pictures) {
    const PagePlace& place = *at.second;
    plist.key(name);
    plist.beginDict();
    plist.key("page");
    plist.integer(static_cast<long long>(at.first));
    plist.key("x");
    plist.integer(place.x * scale);
    plist.key("y");
    plist.integer(place.y * scale);
    plist.key("width");
    plist.integer(place.w * scale);
    plist.key("height");
    plist.integer(place.h * scale);
    plist.endDict();
  }
  plist.endDict();
  plist.endDict();
  return plist.finish();
}

}  // namespace assetgen
