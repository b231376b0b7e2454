// Packing the picture files into shared page textures, grouped by the screens that draw them
// together, and the index that tells the engine where each file lies.
#pragma once

#include <string>
#include <vector>

#include "catalog.h"

namespace assetgen {

/// Widest and tallest page in design points (2048 pixels in image/, 4096 in imagehd/).
constexpr int kMaxPageSide = 2048;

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

/// The page a picture file belongs to ("menu", "game", ...); empty for one that ships as a file
/// of its own. Atlas frames are not pictures of a page (an atlas's whole texture may be).
std::string pageOf(const ImageEntry& entry);

/// Packs every picture of `pictures` that has a page onto it (stb_rect_pack, smallest page area
/// first); sizes are design points. The same layout serves both resolutions: imagehd/ is it at
/// twice the pixels. Throws std::runtime_error when a page's pictures do not fit kMaxPageSide.
std::vector<PageLayout> layoutPages(const std::vector<ImageEntry>& pictures);

/// The index (an XML property list) of the pages at `scale` pixels per point: every page file
/// with its pixel size, every picture by name with its page and pixel rectangle.
std::string pageIndexPlist(const std::vector<PageLayout>& pages, int scale);

}  // namespace assetgen
