/*
 * Opens fonts with FreeType at a fixed pixel size and gives metrics, line layouts and grey glyph
 * bitmaps. Font::load creates the face, straight from the path if it is absolute and otherwise
 * from bytes shared between sizes, and the other Font methods work on that face. FreeType loads
 * glyphs into one slot per face, so advance and rasterise overwrite each other's glyph and must
 * copy what they need before another load. FontCache keeps loaded fonts by file and rounded size.
 */
#include "stage/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/utf8.h"

namespace stage {
namespace {

// One FreeType library for every face; faces hold it so that it outlives them even at exit.
struct Library {
  FT_Library handle = nullptr;
  Library() {
    // A null handle records that FreeType did not start; Font::load checks for it before using the
    // library.
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
};

// The static holds one reference and each Impl another, so FT_Done_FreeType runs only after the
// last of them is gone, whatever the order of destruction at exit.
std::shared_ptr<Library> sharedLibrary() {
  static std::shared_ptr<Library> library = std::make_shared<Library>();
  return library;
}

using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The bytes of a font file, shared by the faces of every size open on it; "" when unreadable.
FontBytes fontBytes(const std::string& full) {
  // Weak pointers: the map lets later sizes find bytes in use but does not keep them, so they are
  // freed with the last face reading them.
  static std::unordered_map<std::string, std::weak_ptr<const std::vector<uint8_t>>> open;
  if (FontBytes bytes = open[full].lock()) return bytes;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(FileUtils::getInstance()->getDataFromFile(full));
  if (bytes->empty()) return nullptr;  // getDataFromFile logged the cause
  open[full] = bytes;
  return bytes;
}

// FreeType measures in 1/64 pixel: 416 becomes 6.5.
float fromFixed(FT_Pos value) { return float(value) / 64.0f; }

}  // namespace

struct Font::Impl {
  std::shared_ptr<Library> library;
  FontBytes bytes;  // a packaged font's bytes: the face reads from them as long as it lives
  FT_Face face = nullptr;
  std::string path;
  float pixelSize = 0;
  // Filled by the const method advance(), hence mutable.
  mutable std::unordered_map<char32_t, float> advances;

  // The destructor body runs before the members are destroyed, so the face is closed while its
  // library and bytes still exist.
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

std::shared_ptr<Font> Font::load(const std::string& file, float pixelSize) {
  // Written as a negation so that NaN is refused as well.
  if (!(pixelSize > 0)) {
    logTagged(LogLevel::Warning, "", "font %s: size %g is not positive", file.c_str(), double(pixelSize));
    return nullptr;
  }
  std::string full = FileUtils::getInstance()->fullPathForFilename(file);
  if (full.empty()) {
    logTagged(LogLevel::Warning, "", "font %s: no such file", file.c_str());
    return nullptr;
  }
  // Owning the Impl from here on means each early return below also closes a face already opened.
  auto impl = std::make_unique<Impl>();
  impl->library = sharedLibrary();
  if (!impl->library->handle) {
    logTagged(LogLevel::Error, "", "font %s: FreeType did not start", full.c_str());
    return nullptr;
  }
  FT_Error error = 0;
  if (full.front() == '/') {
    // A file of the file system: FreeType maps it and reads only the tables and glyphs it
    // uses (the game's font is megabytes of CJK outlines; reading it whole cost the launch).
    error = FT_New_Face(impl->library->handle, full.c_str(), 0, &impl->face);
  } else {
    // A file inside a package (the APK's assets), which FreeType cannot open: through FileUtils.
    impl->bytes = fontBytes(full);
    if (!impl->bytes) return nullptr;
    error = FT_New_Memory_Face(impl->library->handle, impl->bytes->data(),
                               static_cast<FT_Long>(impl->bytes->size()), 0, &impl->face);
  }
  if (error != 0) {
    // Keeps ~Impl from closing a face that was never opened.
    impl->face = nullptr;
    logTagged(LogLevel::Warning, "", "font %s: not a font FreeType can open (error %d)", full.c_str(), error);
    return nullptr;
  }
  // The size is in 1/64 point, and at 72 dpi a point is a pixel: 13.5 is passed as 864. The width
  // of 0 means the same as the height.
  error = FT_Set_Char_Size(impl->face, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72);
  if (error != 0) {
    logTagged(LogLevel::Warning, "", "font %s: size %g refused (error %d)", full.c_str(), double(pixelSize),
              error);
    return nullptr;
  }
  impl->path = full;
  impl->pixelSize = pixelSize;
  return std::shared_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const std::string& Font::getPath() const { return impl_->path; }
float Font::getPixelSize() const { return impl_->pixelSize; }
float Font::lineHeight() const { return fromFixed(impl_->face->size->metrics.height); }
float Font::ascender() const { return fromFixed(impl_->face->size->metrics.ascender); }

// Index 0 is the font's missing-glyph entry, so it means the font lacks the character.
bool Font::hasGlyph(char32_t codepoint) const { return FT_Get_Char_Index(impl_->face, codepoint) != 0; }

// The result is cached per character, including the 0 stored when loading fails, so each glyph is
// loaded here only once. A character the font lacks gets the advance of the missing-glyph box,
// which is also what rasterise draws for it.
float Font::advance(char32_t codepoint) const {
  auto found = impl_->advances.find(codepoint);
  if (found != impl_->advances.end()) return found->second;
  float value = 0;
  FT_UInt index = FT_Get_Char_Index(impl_->face, codepoint);
  if (FT_Load_Glyph(impl_->face, index, FT_LOAD_DEFAULT) == 0)
    value = fromFixed(impl_->face->glyph->advance.x);
  impl_->advances.emplace(codepoint, value);
  return value;
}

// The correction between two neighbours in pixels, usually negative; 0 when the face has no
// kerning data or lacks either character.
float Font::kerning(char32_t left, char32_t right) const {
  if (!FT_HAS_KERNING(impl_->face)) return 0;
  FT_Vector delta{};
  FT_UInt l = FT_Get_Char_Index(impl_->face, left);
  FT_UInt r = FT_Get_Char_Index(impl_->face, right);
  if (l == 0 || r == 0 || FT_Get_Kerning(impl_->face, l, r, FT_KERNING_DEFAULT, &delta) != 0) return 0;
  return fromFixed(delta.x);
}

TextLayout Font::layout(const std::string& utf8) const {
  TextLayout result;
  result.lineHeight = lineHeight();
  result.ascender = ascender();
  // There is always at least one line, so an empty text has width 0 and the height of one line.
  result.lineWidths.push_back(0);
  float pen = 0;
  char32_t previous = 0;
  for (char32_t cp : decodeUtf8(utf8)) {
    if (cp == '\n') {
      result.lineWidths.back() = pen;
      result.lineWidths.push_back(0);
      pen = 0;
      // Kerning must not reach across a line break; 0 means there is no left neighbour.
      previous = 0;
      continue;
    }
    // Skipped without touching the pen or the left neighbour, so "\r\n" breaks the line once.
    if (cp == '\r') continue;
    if (previous) pen += kerning(previous, cp);
    result.glyphs.push_back(PlacedGlyph{cp, int(result.lineWidths.size()) - 1, pen});
    pen += advance(cp);
    previous = cp;
  }
  // The last line has no newline to store its width.
  result.lineWidths.back() = pen;
  float widest = 0;
  for (float width : result.lineWidths) widest = std::max(widest, width);
  // Height counts lines, not glyphs: "a\n" is two lines high.
  result.size = Size(widest, result.lineHeight * float(result.lineWidths.size()));
  return result;
}

Size Font::measure(const std::string& utf8) const { return layout(utf8).size; }

// Leaves `out` untouched when it returns false, since it is filled only after both checks.
bool Font::rasterise(char32_t codepoint, GlyphBitmap& out) const {
  FT_UInt index = FT_Get_Char_Index(impl_->face, codepoint);
  FT_Error error = FT_Load_Glyph(impl_->face, index, FT_LOAD_RENDER);
  if (error != 0) {
    logTagged(LogLevel::Warning, "", "font %s: glyph U+%04X not rendered (error %d)", impl_->path.c_str(),
              unsigned(codepoint), error);
    return false;
  }
  FT_GlyphSlot slot = impl_->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A blank glyph such as a space has no rows and passes whatever its pixel mode.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
    logTagged(LogLevel::Warning, "", "font %s: glyph U+%04X has no grey bitmap", impl_->path.c_str(),
              unsigned(codepoint));
    return false;
  }
  out.codepoint = codepoint;
  out.width = int(bitmap.width);
  out.height = int(bitmap.rows);
  // The bitmap's left edge measured from the pen, and its top row measured upwards from the
  // baseline.
  out.bearingX = slot->bitmap_left;
  out.bearingY = slot->bitmap_top;
  out.advance = fromFixed(slot->advance.x);
  // Rows are packed at exactly the glyph's width, while FreeType's pitch may include padding,
  // hence the row-by-row copy.
  out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
  for (int y = 0; y < out.height; ++y) {
    // A negative pitch means the rows are stored bottom-up.
    const unsigned char* row = bitmap.pitch >= 0
                                   ? bitmap.buffer + size_t(y) * size_t(bitmap.pitch)
                                   : bitmap.buffer + size_t(out.height - 1 - y) * size_t(-bitmap.pitch);
    std::copy(row, row + out.width, out.coverage.begin() + size_t(y) * size_t(out.width));
  }
  return true;
}

FontCache* FontCache::getInstance() {
  static FontCache instance;
  return &instance;
}

std::shared_ptr<Font> FontCache::get(const std::string& file, float pixelSize) {
  // Rounded as Font::load rounds it, so sizes FreeType would not tell apart share one Font: 12 and
  // 12.004 both give 768.
  std::pair<std::string, int> key{file, int(std::lround(pixelSize * 64))};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  std::shared_ptr<Font> font = Font::load(file, pixelSize);
  // Failures are not stored, so a font that appears later can still be loaded.
  if (font) fonts_.emplace(key, font);
  return font;
}

// Fonts held elsewhere stay usable; the cache only gives up its own references.
void FontCache::clear() { fonts_.clear(); }

}  // namespace stage
