// Every resource the game asks for by name, with the size the layouts need. The generator draws
// from this list and the asset tests check the output against it, so the two cannot drift apart.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// The sprite-frame atlas an image belongs to; None for a plain image file.
enum class Atlas { None, Game, Item, Number };

/// One atlas: its property list and its texture, both relative to an artwork folder.
struct AtlasInfo {
  Atlas id = Atlas::None;  ///< which atlas
  std::string plist;       ///< e.g. "game/images.plist"
  std::string texture;     ///< e.g. "game/images.png"
};

/// One picture: a file under image/ and imagehd/, or a frame of an atlas.
struct ImageEntry {
  std::string name;           ///< file path relative to the artwork folder, or frame name
  int width = 0;              ///< design points (pixels in image/, twice that in imagehd/)
  int height = 0;             ///< design points
  Atlas atlas = Atlas::None;  ///< None: a file of its own
};

/// One sound file under sound/.
struct SoundEntry {
  std::string name;       ///< path relative to the resource root, e.g. "sound/click.mp3"
  double minSeconds = 0;  ///< shortest plausible length
  double maxSeconds = 0;  ///< longest plausible length
  bool loops = false;     ///< background music that the engine loops
};

/// One key of the text tables, with the label it must fit on.
struct TextKey {
  std::string key;   ///< dotted key, e.g. "menu.time.text"
  int fontSize = 0;  ///< the label's font size in points
  int maxWidth = 0;  ///< widest the text may run at that size, in points
};

/// The three atlases, in the order start-up loads them.
const std::vector<AtlasInfo>& atlases();
/// Every picture the game names (files and frames).
const std::vector<ImageEntry>& images();
/// Every sound the game plays.
const std::vector<SoundEntry>& sounds();
/// Every key the game asks the text tables for.
const std::vector<TextKey>& textKeys();
/// The text table files, relative to the config/ folder: en, zh, zh-Hant.
const std::vector<std::string>& textTables();

/// The font every label uses, at the resource root.
inline const char* const kFontFile = "FrLt DFGirl.ttf";
/// The font's licence, beside it.
inline const char* const kFontLicenceFile = "FrLt DFGirl-LICENSE.txt";
/// Artwork folders: one pixel per point, and two.
inline const char* const kSdFolder = "image";
/// Artwork folder at twice the pixels.
inline const char* const kHdFolder = "imagehd";
/// Index of the pages the picture files are packed into, in each artwork folder.
inline const char* const kPageIndexFile = "pages.plist";
/// Margin around every picture on a page, in design points (one pixel in image/, two in
/// imagehd/): the picture's edge pixels are repeated into it, so that linear filtering at the
/// edge reads the picture's own colour, as it does with a texture of its own.
constexpr int kPageMargin = 1;
/// Folder of the text tables.
inline const char* const kConfigFolder = "config";

/// The atlas record for an id (Atlas::None is not an atlas).
const AtlasInfo& atlasInfo(Atlas id);

}  // namespace assetgen
