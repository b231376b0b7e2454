/*
 * Records where packed images lie inside larger page textures, as listed by property list indexes.
 * addIndex checks an index and stores each usable image under its full path; find looks that path
 * up. Names in an index are relative to the folder of the index itself.
 */
#include "stage/image_pages.h"

#include <vector>

#include "plist.h"
#include "stage/log.h"

namespace stage {
namespace {

// Counts, places and sizes are pixels of a texture: anything past 65536 is no real page.
bool isCount(const PlistValue& v) {
  // The bound also keeps later int arithmetic from overflowing: x + w is at most 131072.
  return v.type == PlistValue::Type::Integer && v.integer >= 0 && v.integer <= (1 << 16);
}

// An empty path marks a malformed page, and images that refer to it are skipped.
struct PageRecord {
  std::string path;
  int width = 0;
  int height = 0;
};

}  // namespace

// False means the index as a whole was unusable and nothing was added. Bad pages or images are
// only logged, so true does not promise that every entry was stored.
bool ImagePages::addIndex(const std::string& indexPath, const std::string& text) {
  PlistValue index;
  std::string error;
  const bool parsed = parsePlist(text, index, error);
  if (!parsed || index["pages"].type != PlistValue::Type::Array || !index["images"].isDict()) {
    logTagged(LogLevel::Warning, "", "image pages %s: not an index of pages and images %s", indexPath.c_str(),
              error.c_str());
    return false;
  }
  const size_t slash = indexPath.rfind('/');
  // The slash is kept: "ui/pages.plist" gives "ui/", and a bare file name gives an empty folder.
  const std::string folder = slash == std::string::npos ? std::string() : indexPath.substr(0, slash + 1);

  std::vector<PageRecord> pages;
  for (const PlistValue& page : index["pages"].array) {
    PageRecord record;
    if (page["file"].isString() && !page["file"].text.empty() && isCount(page["width"]) &&
        isCount(page["height"])) {
      record = {folder + page["file"].text, int(page["width"].integer), int(page["height"].integer)};
    } else {
      logTagged(LogLevel::Warning, "", "image pages %s: page %u is malformed", indexPath.c_str(),
                static_cast<unsigned>(pages.size()));
    }
    pages.push_back(record);  // a malformed page keeps its number, so later pages keep theirs
  }

  for (const auto& [name, r] : index["images"].dict) {
    const bool wellFormed = isCount(r["page"]) && isCount(r["x"]) && isCount(r["y"]) && isCount(r["width"]) &&
                            isCount(r["height"]) && size_t(r["page"].integer) < pages.size();
    const PageRecord* page = wellFormed ? &pages[size_t(r["page"].integer)] : nullptr;
    const int x = int(r["x"].integer), y = int(r["y"].integer), w = int(r["width"].integer),
              h = int(r["height"].integer);
    // The null test comes first, so the numbers count only once isCount has passed them. Touching
    // the edge is allowed: x 100 with width 28 fits a page 128 wide, x 101 does not.
    if (!page || page->path.empty() || w == 0 || h == 0 || x + w > page->width || y + h > page->height) {
      logTagged(LogLevel::Warning, "", "image pages %s: %s has no place inside a page, skipped",
                indexPath.c_str(), name.c_str());
      continue;
    }
    // Assignment lets a later index replace an image of the same full path.
    images_[folder + name] = PackedImage{page->path, Rect(float(x), float(y), float(w), float(h))};
  }
  return true;
}

const PackedImage* ImagePages::find(const std::string& fullPath) const {
  auto found = images_.find(fullPath);
  return found == images_.end() ? nullptr : &found->second;
}

}  // namespace stage
