/*
 * Rasterises glyphs on first use into shared texture pages and draws texts as quads cut from them.
 * pack() walks a laid-out text, takes each glyph from the cache or has it placed on a page, and
 * stores its corners in points with its texture coordinates. drawText() later only transforms and
 * sends those quads. Packed texts refer to pages by index, so clear() raises generation_ and a
 * text packed earlier must be packed again before it can be drawn.
 */
#include "stage/glyph_atlas.h"

#include <algorithm>
#include <cmath>

#include "stage/log.h"
#include "stage/utf8.h"

namespace stage {

GlyphAtlas* GlyphAtlas::getInstance() {
  static GlyphAtlas atlas;
  return &atlas;
}

void GlyphAtlas::clear() {
  glyphs_.clear();
  pages_.clear();
  ++generation_;
}

GlyphAtlas::Page& GlyphAtlas::newPage() {
  Image image;
  image.width = kPageSize;
  image.height = kPageSize;
  // White everywhere, transparent until a glyph's coverage lands: tinting stays exact at the
  // filtered edges.
  image.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 255);
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0;
  auto page = std::make_unique<Page>();
  page->texture = RefPtr<Texture>(Texture::createWithImage(std::move(image), "glyph atlas page", 1.0f));
  page->shelfX = kPadding;
  page->shelfY = kPadding;
  pages_.push_back(std::move(page));
  return *pages_.back();
}

// Fills the last page in rows, left to right; earlier pages are not searched again. Supposing
// padding 1 and pages of 64: a 30x20 glyph goes to (1,1) and a 30x10 one to (32,1), since 32+30+1
// is 63. A 10x10 one would reach 74, so it opens a row at y = 1+20+1 = 22.
bool GlyphAtlas::place(int width, int height, int& pageIndex, int& x, int& y) {
  // Tested before anything is changed: a glyph this large would not fit an empty page either.
  if (width + 2 * kPadding > kPageSize || height + 2 * kPadding > kPageSize) return false;
  if (pages_.empty()) newPage();
  Page* page = pages_.back().get();
  if (page->shelfX + width + kPadding > kPageSize) {  // next shelf
    page->shelfY += page->shelfHeight + kPadding;
    page->shelfX = kPadding;
    page->shelfHeight = 0;
  }
  if (page->shelfY + height + kPadding > kPageSize) page = &newPage();
  x = page->shelfX;
  y = page->shelfY;
  page->shelfX += width + kPadding;
  page->shelfHeight = std::max(page->shelfHeight, height);
  pageIndex = pageCount() - 1;
  return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(const Font& font, char32_t codepoint) {
  // Looked up through references: a copy of the font's path would cost an allocation each time.
  const int size = static_cast<int>(std::lround(font.getPixelSize() * 64));
  auto found = glyphs_.find(std::tie(font.getPath(), size, codepoint));
  if (found != glyphs_.end()) return &found->second;
  GlyphBitmap bitmap;
  // Null results are not cached, so the next request for the same codepoint tries again.
  if (!font.rasterise(codepoint, bitmap)) return nullptr;
  Glyph g;
  g.width = bitmap.width;
  g.height = bitmap.height;
  g.bearingX = bitmap.bearingX;
  g.bearingY = bitmap.bearingY;
  // A glyph without pixels, such as a space, takes no room on a page but is still cached below,
  // which spares rasterising it again.
  if (bitmap.width > 0 && bitmap.height > 0) {
    if (!place(bitmap.width, bitmap.height, g.page, g.x, g.y)) {
      logTagged(LogLevel::Warning, "", "glyph U+%04X of %s at %.0f px is larger than an atlas page",
                static_cast<unsigned>(codepoint), font.getPath().c_str(), font.getPixelSize());
      return nullptr;
    }
    // Turns one coverage byte per pixel into four: white colour with the coverage as alpha, as on
    // the rest of the page. The member buffer is reused from glyph to glyph.
    glyphPixels_.assign(bitmap.coverage.size() * 4, 255);
    for (size_t i = 0; i < bitmap.coverage.size(); ++i) glyphPixels_[i * 4 + 3] = bitmap.coverage[i];
    pages_[g.page]->texture->updatePixels(PixelRect{g.x, g.y, g.width, g.height}, glyphPixels_.data());
  }
  return &glyphs_.emplace(Key{font.getPath(), size, codepoint}, g).first->second;
}

Texture* GlyphAtlas::pageTexture(int index) {
  if (index < 0 || index >= pageCount()) return nullptr;
  return pages_[index]->texture.get();
}

GlyphAtlas::PackedText GlyphAtlas::pack(const Font& font, const TextLayout& layout, float pixelsPerPoint) {
  if (pixelsPerPoint <= 0) pixelsPerPoint = 1;
  const float scale = 1.0f / pixelsPerPoint;
  PackedText text;
  text.pieces.reserve(layout.glyphs.size());
  for (const PlacedGlyph& placed : layout.glyphs) {
    const Glyph* g = glyph(font, placed.codepoint);
    if (!g || g->page < 0) continue;
    const float lineWidth =
        placed.line < static_cast<int>(layout.lineWidths.size()) ? layout.lineWidths[placed.line] : 0;
    // Pixels, y up from the bottom of the text box.
    const float left = (layout.size.width - lineWidth) / 2 + placed.penX + g->bearingX;
    // Lines go down while y goes up: height 40, ascender 16 and line height 20 put the baselines
    // at 24 and then 4.
    const float baseline = layout.size.height - layout.ascender - placed.line * layout.lineHeight;
    const float top = baseline + g->bearingY;
    PackedText::Piece piece;
    piece.page = g->page;
    piece.x0 = left * scale;
    piece.x1 = (left + g->width) * scale;
    piece.y1 = top * scale;
    piece.y0 = (top - g->height) * scale;
    piece.u0 = float(g->x) / kPageSize;
    piece.u1 = float(g->x + g->width) / kPageSize;
    // v0 belongs to the glyph's top edge and v1 to its bottom, so drawText() pairs v1 with y0.
    piece.v0 = float(g->y) / kPageSize;
    piece.v1 = float(g->y + g->height) / kPageSize;
    text.pieces.push_back(piece);
  }
  text.generation = generation_;
  return text;
}

// Returns the number of quads sent. An outdated text sends none, because its page indexes may name
// other pages or none at all; the caller checks isCurrent() and packs again.
int GlyphAtlas::drawText(Renderer& renderer, const PackedText& text, const AffineTransform& world,
                         Color4B color, BlendMode blend) {
  if (!isCurrent(text)) return 0;
  int sent = 0;
  for (const PackedText::Piece& piece : text.pieces) {
    const Vec2 corners[4] = {
        {piece.x0, piece.y0}, {piece.x1, piece.y0}, {piece.x0, piece.y1}, {piece.x1, piece.y1}};
    const float us[4] = {piece.u0, piece.u1, piece.u0, piece.u1};
    const float vs[4] = {piece.v1, piece.v1, piece.v0, piece.v0};
    Quad q;
    for (int c = 0; c < 4; ++c) {
      const Vec2 p = world.apply(corners[c]);
      q.x[c] = p.x;
      q.y[c] = p.y;
      q.u[c] = us[c];
      q.v[c] = vs[c];
    }
    q.color = color;
    renderer.drawQuad(*pages_[piece.page]->texture, q, blend);
    ++sent;
  }
  return sent;
}

// Counts the glyphs newly cached, blank ones included; repeated characters and those already known
// add nothing. Line breaks have no glyph to prepare.
size_t GlyphAtlas::prewarm(const Font& font, const std::string& utf8) {
  const size_t before = glyphs_.size();
  for (char32_t codepoint : decodeUtf8(utf8)) {
    if (codepoint != U'\n') glyph(font, codepoint);
  }
  return glyphs_.size() - before;
}

}  // namespace stage
