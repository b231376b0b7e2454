#include "stage/image_pages.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <vector>

#include "stage/log.h"

namespace stage {
namespace {

bool isCount(const Json::Value& v) { return v.isIntegral() && v.asInt64() >= 0 && v.asInt64() <= (1 << 16); }

struct PageRecord {
  std::string path;
  int width = 0;
  int height = 0;
};

}  // namespace

bool ImagePages::addIndex(const std::string& indexPath, const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value index;
  std::string error;
  if (!reader->parse(text.data(), text.data() + text.size(), &index, &error) || !index.isObject() ||
      !index["pages"].isArray() || !index["images"].isObject()) {
    logTagged(LogLevel::Warning, "", "image pages %s: not an index of pages and images %s", indexPath.c_str(),
              error.c_str());
    return false;
  }
  const size_t slash = indexPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : indexPath.substr(0, slash + 1);

  std::vector<PageRecord> pages;
  for (const Json::Value& page : index["pages"]) {
    PageRecord record;
    if (page.isObject() && page["file"].isString() && !page["file"].asString().empty() &&
        isCount(page["width"]) && isCount(page["height"])) {
      record = {folder + page["file"].asString(), page["width"].asInt(), page["height"].asInt()};
    } else {
      logTagged(LogLevel::Warning, "", "image pages %s: page %u is malformed", indexPath.c_str(),
                static_cast<unsigned>(pages.size()));
    }
    pages.push_back(record);  // a malformed page keeps its number, so later pages keep theirs
  }

  const Json::Value& images = index["images"];
  for (const std::string& name : images.getMemberNames()) {
    const Json::Value& r = images[name];
    const bool wellFormed = r.isObject() && isCount(r["page"]) && isCount(r["x"]) && isCount(r["y"]) &&
                            isCount(r["width"]) && isCount(r["height"]) && r["page"].asUInt() < pages.size();
    const PageRecord* page = wellFormed ? &pages[r["page"].asUInt()] : nullptr;
    const int x = r["x"].asInt(), y = r["y"].asInt(), w = r["width"].asInt(), h = r["height"].asInt();
    if (!page || page->path.empty() || w == 0 || h == 0 || x + w > page->width || y + h > page->height) {
      logTagged(LogLevel::Warning, "", "image pages %s: %s has no place inside a page, skipped",
                indexPath.c_str(), name.c_str());
      continue;
    }
    images_[folder + name] = PackedImage{page->path, Rect(float(x), float(y), float(w), float(h))};
  }
  return true;
}

const PackedImage* ImagePages::find(const std::string& fullPath) const {
  auto found = images_.find(fullPath);
  return found == images_.end() ? nullptr : &found->second;
}

}  // namespace stage
