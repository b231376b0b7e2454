/*
 * Finds and decodes generated resources for the tests without going through the engine. A picture
 * is either a file of its own or a rectangle of a larger page listed in its folder's index;
 * lookups try the file first and then the index. Property lists are parsed with tinyxml2 and PNGs
 * decoded with libpng. Failures are not thrown by the parsers here but show in the result, as an
 * ok flag left false, a zero width or an empty path. Nothing parsed is cached, so each lookup
 * through an index reads it from disk again.
 */
#include "asset_files.h"

#include <png.h>
#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "catalog.h"

namespace fs = std::filesystem;

namespace assets_test {

fs::path resourceRoot() { return GLOOP_RESOURCES_DIR; }

// Order matters, because the first folder that has a name wins: a picture in both imagehd and
// image comes from imagehd.
const std::vector<std::string>& hdSearchPaths() {
  static const std::vector<std::string> p = {"imagehd", "image", "config"};
  return p;
}

const std::vector<std::string>& sdSearchPaths() {
  static const std::vector<std::string> p = {"image", "config"};
  return p;
}

// The box's page number is checked against the page list before it is used as an index, so with
// two pages only 0 and 1 pass. An unknown name or a bad number leaves the page path empty, which
// callers test for.
PagePlace packedPlace(const fs::path& dir, const std::string& name) {
  PagePlace place;
  const PageIndex index = readPageIndex(dir);
  auto found = index.images.find(name);
  if (found == index.images.end()) return place;
  const IndexBox& b = found->second;
  if (b.page < 0 || b.page >= int(index.pages.size())) return place;
  place = {dir / index.pages[size_t(b.page)].file, b.x, b.y, b.w, b.h};
  return place;
}

// For a packed picture the returned path names no real file; pass its folder and name to
// readPicture to get the pixels.
fs::path resolve(const fs::path& root, const std::vector<std::string>& paths, const std::string& name) {
  std::vector<fs::path> folders;
  for (const std::string& dir : paths) folders.push_back(root / dir);
  folders.push_back(root);
  for (const fs::path& dir : folders)
    if (fs::is_regular_file(dir / name) || !packedPlace(dir, name).page.empty()) return dir / name;
  return {};
}

Pixels readPicture(const fs::path& dir, const std::string& name) {
  if (fs::is_regular_file(dir / name)) return readPng(dir / name);
  const PagePlace place = packedPlace(dir, name);
  Pixels picture;
  if (place.page.empty()) return picture;
  const Pixels page = readPng(place.page);
  // The rectangle must lie wholly inside the page, or the row copy below would read past the
  // buffer. A box at x 60 with width 10 needs a page at least 70 wide. An unreadable page has
  // width 0 and is turned away here too.
  if (place.x < 0 || place.y < 0 || place.w <= 0 || place.h <= 0 || place.x + place.w > page.width ||
      place.y + place.h > page.height)
    return picture;
  picture.width = place.w;
  picture.height = place.h;
  for (int y = place.y; y < place.y + place.h; ++y) {
    // Byte offset of the row's first pixel, at 4 bytes a pixel: on a page 100 wide, x 3 and y 2
    // give (200 + 3) * 4 = 812. The cast widens the sum before it can overflow an int.
    const auto row = page.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * page.width + place.x) * 4;
    picture.rgba.insert(picture.rgba.end(), row, row + place.w * 4);
  }
  return picture;
}

Pixels readPng(const fs::path& file) {
  Pixels px;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return px;
  // The format has to be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> buf(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&image);
    return px;
  }
  // The size is filled in only after a full decode, so a width of 0 reliably means failure.
  px.width = static_cast<int>(image.width);
  px.height = static_cast<int>(image.height);
  px.rgba = std::move(buf);
  return px;
}

namespace {

// "{{2,3},{40,50}}" gives x 2, y 3, w 40, h 50. A partial match may already have changed f, so
// drop f when this returns false.
bool parseRect(const char* text, Frame& f) {
  return text && std::sscanf(text, "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h) == 4;
}

const char* textOf(const tinyxml2::XMLElement* e) { return e ? e->GetText() : nullptr; }

// The value element that follows <key>name</key> inside a <dict>.
const tinyxml2::XMLElement* valueOf(const tinyxml2::XMLElement* dict, const std::string& name) {
  // Keys and values are siblings in a property list, so the value is the element right after the
  // matching key. A null dict is accepted and gives null, which lets callers chain lookups without
  // checks.
  for (const tinyxml2::XMLElement* k = dict ? dict->FirstChildElement("key") : nullptr; k;
       k = k->NextSiblingElement("key")) {
    const char* t = k->GetText();
    if (t && name == t) return k->NextSiblingElement();
  }
  return nullptr;
}

}  // namespace

// ok becomes true only after the last record. A bad record ends the parse early, and what was read
// before it stays in the result.
PageIndex readPageIndex(const fs::path& dir) {
  PageIndex index;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile((dir / assetgen::kPageIndexFile).c_str()) != tinyxml2::XML_SUCCESS) return index;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
  const tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
  const tinyxml2::XMLElement* pages = valueOf(top, "pages");
  const tinyxml2::XMLElement* images = valueOf(top, "images");
  if (!pages || std::string(pages->Name()) != "array" || !images || std::string(images->Name()) != "dict")
    return index;
  auto integer = [](const tinyxml2::XMLElement* dict, const char* key, int& out) {
    const tinyxml2::XMLElement* v = valueOf(dict, key);
    return v && std::string(v->Name()) == "integer" && v->QueryIntText(&out) == tinyxml2::XML_SUCCESS;
  };
  // Page order must be kept, because the boxes refer to pages by their position here.
  for (const tinyxml2::XMLElement* d = pages->FirstChildElement(); d; d = d->NextSiblingElement()) {
    IndexPage page;
    const char* file = textOf(valueOf(d, "file"));
    if (!file || !integer(d, "width", page.width) || !integer(d, "height", page.height)) return index;
    page.file = file;
    index.pages.push_back(page);
  }
  for (const tinyxml2::XMLElement* k = images->FirstChildElement("key"); k;
       k = k->NextSiblingElement("key")) {
    const tinyxml2::XMLElement* d = k->NextSiblingElement();
    IndexBox b;
    if (!k->GetText() || !d || !integer(d, "page", b.page) || !integer(d, "x", b.x) ||
        !integer(d, "y", b.y) || !integer(d, "width", b.w) || !integer(d, "height", b.h))
      return index;
    // A repeated picture name overwrites the earlier box.
    index.images[k->GetText()] = b;
  }
  index.ok = true;
  return index;
}

Plist readPlist(const fs::path& file) {
  Plist p;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS) return p;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
  const tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
  const tinyxml2::XMLElement* frames = valueOf(top, "frames");
  const tinyxml2::XMLElement* meta = valueOf(top, "metadata");
  if (!frames || !meta) return p;
  for (const tinyxml2::XMLElement* k = frames->FirstChildElement("key"); k;
       k = k->NextSiblingElement("key")) {
    const tinyxml2::XMLElement* d = k->NextSiblingElement("dict");
    Frame f;
    if (!k->GetText() || !d || !parseRect(textOf(valueOf(d, "frame")), f)) return p;
    // Property list booleans are the elements true and false themselves, so the element's name is
    // read, not its text.
    const tinyxml2::XMLElement* rot = valueOf(d, "rotated");
    f.rotated = rot && std::string(rot->Name()) == "true";
    if (const char* t = textOf(valueOf(d, "offset"))) f.offset = t;
    if (const char* t = textOf(valueOf(d, "sourceColorRect"))) f.sourceColorRect = t;
    if (const char* t = textOf(valueOf(d, "sourceSize"))) f.sourceSize = t;
    p.frames[k->GetText()] = f;
  }
  // Format and texture name are optional here and keep their defaults when absent; only the size
  // below decides ok.
  if (const tinyxml2::XMLElement* fmt = valueOf(meta, "format")) fmt->QueryIntText(&p.format);
  if (const char* t = textOf(valueOf(meta, "textureFileName"))) p.textureFileName = t;
  const char* size = textOf(valueOf(meta, "size"));
  p.ok = size && std::sscanf(size, "{%d,%d}", &p.width, &p.height) == 2;
  return p;
}

std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace assets_test
