/// Pictures packed at build time into shared page textures: which page, and which rectangle of
/// it, holds a picture file that does not lie on disk by itself.
///
/// An index is an XML property list in an artwork folder:
///   <dict><key>pages</key><array>
///       <dict><key>file</key><string>pages/menu.png</string>
///             <key>width</key><integer>600</integer><key>height</key><integer>624</integer></dict> ...
///     </array>
///     <key>images</key><dict>
///       <key>menu/menu_ball1.png</key><dict><key>page</key><integer>0</integer>
///         <key>x</key><integer>1</integer><key>y</key><integer>1</integer>
///         <key>width</key><integer>74</integer><key>height</key><integer>74</integer></dict> ...
///     </dict></dict>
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
