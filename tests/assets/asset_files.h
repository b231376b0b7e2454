// Reading the generated resources the way the game finds them: search paths, PNG pixels,
// atlas property lists.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assets_test {

/// The generated resource root.
std::filesystem::path resourceRoot();

/// The search paths the game sets on a large screen, then on a small one.
const std::vector<std::string>& hdSearchPaths();
/// Search paths of a small screen.
const std::vector<std::string>& sdSearchPaths();

/// One page of a page index.
struct IndexPage {
  std::string file;           ///< relative to the artwork folder
  int width = 0, height = 0;  ///< pixels
};
/// One picture's record of a page index.
struct IndexBox {
  int page = -1, x = 0, y = 0, w = 0, h = 0;  ///< page number; pixels from the page's top left
};
/// A parsed page index.
struct PageIndex {
  bool ok = false;                         ///< parsed, with a pages array and an images dict
  std::vector<IndexPage> pages;            ///< in the index's order
  std::map<std::string, IndexBox> images;  ///< by picture name
};
/// Parses the page index of the artwork folder `dir` with tinyxml2.
PageIndex readPageIndex(const std::filesystem::path& dir);

/// Where the folder `dir` packs `name` into a page: the page file and the pixel rectangle; the
/// page is empty when the folder's index does not name it.
struct PagePlace {
  std::filesystem::path page;      ///< the page's PNG
  int x = 0, y = 0, w = 0, h = 0;  ///< pixels, from the page's top left
};
PagePlace packedPlace(const std::filesystem::path& dir, const std::string& name);

/// The first folder that holds `name` (a file of its own, or a picture its page index names),
/// among the search paths in order and then the root itself, joined with `name`; empty when
/// none does.
std::filesystem::path resolve(const std::filesystem::path& root, const std::vector<std::string>& paths,
                              const std::string& name);

/// A decoded PNG as straight RGBA8.
struct Pixels {
  int width = 0;                    ///< pixels
  int height = 0;                   ///< pixels
  std::vector<unsigned char> rgba;  ///< row-major, 4 bytes a pixel
  /// Alpha at (x, y).
  unsigned char alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};
/// Decodes a PNG; width 0 when it cannot be read.
Pixels readPng(const std::filesystem::path& file);
/// The pixels of the picture `name` of the artwork folder `dir`: the file itself, or its
/// rectangle of the page it is packed into; width 0 when neither can be read.
Pixels readPicture(const std::filesystem::path& dir, const std::string& name);

/// One frame of an atlas property list.
struct Frame {
  int x = 0, y = 0, w = 0, h = 0;  ///< "frame" rectangle, texture pixels
  bool rotated = false;            ///< "rotated"
  std::string offset;              ///< "offset" as written
  std::string sourceColorRect;     ///< "sourceColorRect" as written
  std::string sourceSize;          ///< "sourceSize" as written
};
/// A parsed atlas property list.
struct Plist {
  bool ok = false;                      ///< parsed and has frames and metadata
  std::map<std::string, Frame> frames;  ///< by frame name
  int format = 0;                       ///< metadata "format"
  std::string textureFileName;          ///< metadata "textureFileName"
  int width = 0, height = 0;            ///< metadata "size"
};
/// Parses a property list file with tinyxml2.
Plist readPlist(const std::filesystem::path& file);

/// The whole file's bytes; empty when it cannot be read.
std::vector<unsigned char> readBytes(const std::filesystem::path& file);

}  // namespace assets_test
