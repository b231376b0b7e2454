#include "pages.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

#include "plist_writer.h"

namespace assetgen {
namespace {

// Which page a file goes to, by the start of its name; the first match wins. A screen's
// pictures share a page so that it draws in few calls: the options panel opens over the menu
// and inside the pause panel, so its pictures have a page of their own that both reach; the
// three frame atlases (game/images.png, game/number.png, item/item.png), the popup board and the
// item screen join the play screen's page, because the play screen draws the atlases' frames
// between its pictures, and the item screen its item batch and popups between its own.
struct PageRule {
  const char* prefix;
  const char* page;
};
constexpr PageRule kPageRules[] = {
    {"menu/menu_option_background", "option"},
    {"menu/", "menu"},
    {"common/common_board", "game"},
    {"common/", "menu"},
    {"option/", "option"},
    {"game/", "game"},
    {"item/", "game"},
    {"summary/", "summary"},
    {"tutorial/", "tutorial"},
    {"story/", "story"},
};

// True when every rectangle fits a page of w x h; fills their places.
bool packs(std::vector<stbrp_rect>& rects, int w, int h) {
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
  stbrp_context context;
  stbrp_init_target(&context, w, h, nodes.data(), static_cast<int>(nodes.size()));
  return stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1;
}

// The smallest page (by area, then the squarer) that holds every rectangle.
PageLayout packPage(const std::string& page, const std::vector<const ImageEntry*>& entries) {
  std::vector<stbrp_rect> rects;
  int widest = 0, tallest = 0;
  long long area = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    stbrp_rect r{};
    r.id = static_cast<int>(i);
    r.w = entries[i]->width + 2 * kPageMargin;
    r.h = entries[i]->height + 2 * kPageMargin;
    widest = std::max(widest, r.w);
    tallest = std::max(tallest, r.h);
    area += static_cast<long long>(r.w) * r.h;
    rects.push_back(r);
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
  if (!bestW)
    throw std::runtime_error("page " + page + ": its pictures do not fit " + std::to_string(kMaxPageSide));
  if (!packs(rects, bestW, bestH)) throw std::runtime_error("page " + page + ": packing is not repeatable");
  PageLayout layout{"pages/" + page + ".png", bestW, bestH, {}};
  for (const stbrp_rect& r : rects) {
    const ImageEntry& e = *entries[static_cast<std::size_t>(r.id)];
    layout.places.push_back({e.name, r.x + kPageMargin, r.y + kPageMargin, e.width, e.height});
  }
  std::sort(layout.places.begin(), layout.places.end(),
            [](const PagePlace& a, const PagePlace& b) { return a.name < b.name; });
  return layout;
}

}  // namespace

std::string pageOf(const ImageEntry& entry) {
  if (entry.atlas != Atlas::None) return {};
  for (const PageRule& rule : kPageRules)
    if (entry.name.rfind(rule.prefix, 0) == 0) return rule.page;
  return {};
}

std::vector<PageLayout> layoutPages(const std::vector<ImageEntry>& pictures) {
  std::map<std::string, std::vector<const ImageEntry*>> byPage;
  for (const ImageEntry& e : pictures) {
    const std::string page = pageOf(e);
    if (!page.empty()) byPage[page].push_back(&e);
  }
  std::vector<PageLayout> pages;
  for (const auto& [page, entries] : byPage) pages.push_back(packPage(page, entries));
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
