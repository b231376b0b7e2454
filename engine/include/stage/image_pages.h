/// Pictures packed at build time into shared page textures: which page, and which rectangle of
/// it, holds a picture file that does not lie on disk by itself.
///
/// An index is a JSON file in an artwork folder:
///   {"pages": [{"file": "pages/menu.png", "width": 600, "height": 624}, ...],
///    "images": {"menu/menu_ball1.png": {"page": 0, "x": 1, "y": 1, "width": 74, "height": 74}, ...}}
/// Page files and picture names are relative to the index's folder; rectangles are pixels of
/// the page, y down from its top row. Game thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "stage/geometry.h"

namespace stage {

/// Where one packed picture lies.
struct PackedImage {
  std::string page;   ///< full path of the page's PNG
  Rect rectInPixels;  ///< the picture's pixels in the page, origin top left
};

/// Packed pictures by the full path they would have as files of their own.
class ImagePages {
 public:
  /// Reads the index `text` of the file `indexPath` (a full path): each picture becomes known
  /// under its folder's path plus its name. A picture already known is replaced. A malformed
  /// index or record, or a rectangle outside its page, is skipped with one log line naming the
  /// index and the cause; returns false when the index as a whole could not be read.
  bool addIndex(const std::string& indexPath, const std::string& text);

  /// The packed picture of the full path `fullPath`, or nullptr when no index names it.
  const PackedImage* find(const std::string& fullPath) const;

  /// Forgets every index.
  void clear() { images_.clear(); }

  /// How many pictures the indexes name.
  size_t size() const { return images_.size(); }

 private:
  std::unordered_map<std::string, PackedImage> images_;
};

}  // namespace stage
