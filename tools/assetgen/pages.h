// Packing the picture files into shared page textures, grouped by the screens that draw them
// together, and the index that tells the engine where each file lies.
#pragma once

#include <string>
#include <vector>

#include "catalog.h"

namespace assetgen {

/// Widest and tallest page in design points: 1024 pixels in image/, 2048 in imagehd/, the largest
/// texture that every GLES2 device we ship to takes (GL_MAX_TEXTURE_SIZE is at least 2048 there).
constexpr int kMaxPageSide = 1024;

/// Width in design points of the full-screen pictures (backgrounds and banners).
constexpr int kFullScreenWidth = 512;

/// Widest an atlas may be, in design points: so that it sits on a page beside a column of
/// full-screen pictures (margins included), where a page holds three of them at most.
constexpr int kMaxAtlasWidth = kMaxPageSide - (kFullScreenWidth + 2 * kPageMargin) - 2 * kPageMargin;

/// One picture's place on its page, in design points from the page's top left (margin excluded).
struct PagePlace {
  std::string name;  ///< the file name the game asks for
  int x = 0;         ///< left edge
  int y = 0;         ///< top edge
  int w = 0;         ///< width (the picture's)
  int h = 0;         ///< height
};

/// One page: its file and the pictures on it, in design points.
struct PageLayout {
  std::string file;               ///< relative to the artwork folder, e.g. "pages/menu.png"
  int width = 0;                  ///< design points
  int height = 0;                 ///< design points
  std::vector<PagePlace> places;  ///< sorted by name
};

/// The page group a picture file belongs to ("menu", "game", ...); empty for one that ships as a
/// file of its own. Atlas frames are not pictures of a page (an atlas's whole texture may be).
std::string pageOf(const ImageEntry& entry);

/// Packs every picture of `pictures` that has a page group onto its pages (stb_rect_pack, the
/// smallest page by area); sizes are design points. A group's pictures fill its pages in the
/// order of the page rules: a page takes them until the next one would not fit kMaxPageSide
/// either way, and the rest go on to the group's next page ("pages/game.png", then
/// "pages/game_2.png", ...). The same layout serves both resolutions: imagehd/ is it at twice the
/// pixels. Throws std::runtime_error naming a picture that no page can hold.
std::vector<PageLayout> layoutPages(const std::vector<ImageEntry>& pictures);

/// The index (an XML property list) of the pages at `scale` pixels per point: every page file
/// with its pixel size, every picture by name with its page and pixel rectangle.
std::string pageIndexPlist(const std::vector<PageLayout>& pages, int scale);

}  // namespace assetgen
