/*
 * Finds a compact sheet for a set of rectangles and writes the result as property-list text.
 * packFrames fixes one placement order, runs placeAll for one candidate width after another and
 * keeps the layout with the smallest area. placeAll tracks only the outline of the filled region,
 * so a gap buried behind a frame is not used again. plistText works from the finished Packing and
 * the texture's name alone.
 */
#include "atlas.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "plist_writer.h"

namespace assetgen {
namespace {

// A stretch of the skyline: from x, w pixels wide, the rows from y downwards are still free.
struct Segment {
  int x = 0, y = 0, w = 0;
};

// Places every frame on a skyline of the given width; returns false if one does not fit.
bool placeAll(const std::vector<FrameSize>& frames, const std::vector<size_t>& order, int binWidth, int pad,
              std::vector<PlacedFrame>& placed, int& usedHeight) {
  // The outline starts one pad in from the left and top, and each frame carries a pad on its right
  // and bottom, so neighbours stay pad apart. With pad 2 and width 40, a 10 x 20 frame lands at
  // (2,2) and leaves the segments {2,24,12} and {14,2,26}.
  std::vector<Segment> sky = {{pad, pad, binWidth - pad}};
  placed.assign(frames.size(), {});
  usedHeight = 0;
  for (size_t idx : order) {
    const FrameSize& f = frames[idx];
    int w = f.w + pad, h = f.h + pad;
    int bestY = std::numeric_limits<int>::max(), bestX = 0;
    size_t bestI = sky.size();
    for (size_t i = 0; i < sky.size(); ++i) {
      int x = sky[i].x;
      if (x + w > binWidth) break;
      int y = 0, covered = 0;
      for (size_t j = i; j < sky.size() && covered < w; ++j) {
        // A frame that spans several segments has to clear the one reaching furthest down, hence
        // the maximum.
        y = std::max(y, sky[j].y);
        covered = sky[j].x + sky[j].w - x;
      }
      if (covered < w) break;
      if (y + h < bestY || (y + h == bestY && x < bestX)) {
        bestY = y + h;
        bestX = x;
        bestI = i;
      }
    }
    if (bestI == sky.size()) return false;
    int y = bestY - h;
    placed[idx] = {f.name, bestX, y, f.w, f.h};
    usedHeight = std::max(usedHeight, bestY);
    // Raise the skyline over [bestX, bestX + w).
    std::vector<Segment> next;
    // Segments under the frame are dropped; one that sticks out on either side keeps just the
    // outside part, at its old height.
    for (const Segment& s : sky) {
      int s0 = s.x, s1 = s.x + s.w;
      if (s1 <= bestX || s0 >= bestX + w) {
        next.push_back(s);
        continue;
      }
      if (s0 < bestX) next.push_back({s0, s.y, bestX - s0});
      if (s1 > bestX + w) next.push_back({bestX + w, s.y, s1 - bestX - w});
    }
    next.push_back({bestX, bestY, w});
    // The search above stops at the first x too far right and measures cover across consecutive
    // segments, so the order by x must be restored.
    std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
    // Merge neighbours of equal height.
    sky.clear();
    for (const Segment& s : next) {
      if (!sky.empty() && sky.back().y == s.y && sky.back().x + sky.back().w == s.x)
        sky.back().w += s.w;
      else
        sky.push_back(s);
    }
  }
  return true;
}

}  // namespace

Packing packFrames(const std::vector<FrameSize>& frames, int padding, int maxWidth) {
  std::vector<size_t> order(frames.size());
  std::iota(order.begin(), order.end(), 0);
  // Tallest first, then widest. The name settles equal sizes, so differently named frames are
  // placed in the same order however the input was arranged.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (frames[a].h != frames[b].h) return frames[a].h > frames[b].h;
    if (frames[a].w != frames[b].w) return frames[a].w > frames[b].w;
    return frames[a].name < frames[b].name;
  });
  long long area = 0;
  int widest = 0;
  for (const FrameSize& f : frames) {
    area += static_cast<long long>(f.w + padding) * (f.h + padding);
    // One pad on the left and one on the right, so even the widest frame fits the first width
    // tried.
    widest = std::max(widest, f.w + 2 * padding);
  }
  Packing best;
  long long bestArea = std::numeric_limits<long long>::max();
  for (int width = widest; width <= maxWidth; width += 2) {
    std::vector<PlacedFrame> placed;
    int height = 0;
    if (!placeAll(frames, order, width, padding, placed, height)) continue;
    long long a = static_cast<long long>(width) * height;
    // Prefer the smaller area; among equal areas the squarer texture.
    if (a < bestArea || (a == bestArea && std::max(width, height) < std::max(best.width, best.height))) {
      bestArea = a;
      best = {width, height, placed};
    }
    if (height < width / 2 && a > 2 * area) break;  // only flatter from here on
  }
  // The width is still 0 when widest exceeds maxWidth and the loop never ran: a 100-pixel frame
  // with padding 2 needs 104.
  if (best.width == 0)
    throw std::runtime_error("an atlas frame is wider than an atlas of " + std::to_string(maxWidth) +
                             " may be");
  return best;
}

std::string plistText(const Packing& packing, const std::string& textureFileName) {
  // Sorting pointers puts the keys in name order while the packing itself stays in input order.
  std::vector<const PlacedFrame*> sorted;
  for (const PlacedFrame& f : packing.frames) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(),
            [](const PlacedFrame* a, const PlacedFrame* b) { return a->name < b->name; });
  auto rect = [](int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
  };
  auto size = [](int w, int h) { return "{" + std::to_string(w) + "," + std::to_string(h) + "}"; };
  PlistWriter plist;
  plist.beginDict();
  plist.key("frames");
  plist.beginDict();
  for (const PlacedFrame* f : sorted) {
    plist.key(f->name);
    plist.beginDict();
    plist.key("frame");
    plist.string(rect(f->x, f->y, f->w, f->h));
    // Frames are stored whole and unrotated, so the offset is zero and the source rectangle covers
    // the full source size.
    plist.key("offset");
    plist.string("{0,0}");
    plist.key("rotated");
    plist.boolean(false);
    plist.key("sourceColorRect");
    plist.string(rect(0, 0, f->w, f->h));
    plist.key("sourceSize");
    plist.string(size(f->w, f->h));
    plist.endDict();
  }
  plist.endDict();
  plist.key("metadata");
  plist.beginDict();
  plist.key("format");
  plist.integer(2);
  plist.key("realTextureFileName");
  plist.string(textureFileName);
  plist.key("size");
  plist.string(size(packing.width, packing.height));
  plist.key("textureFileName");
  plist.string(textureFileName);
  plist.endDict();
  plist.endDict();
  return plist.finish();
}

}  // namespace assetgen
