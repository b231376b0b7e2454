#include "stage/glyph_atlas.h"

#include <algorithm>
#include <cmath>

#include "stage/engine.h"
#include "stage/log.h"

namespace stage {

GlyphAtlas* GlyphAtlas::getInstance() {
  static GlyphAtlas atlas;
  static const bool registered = (registerEngineService(ResetStage::Caches, [] { atlas.clear(); }), true);
  (void)registered;
  return &atlas;
}

void GlyphAtlas::clear() {
  glyphs_.clear();
  pages_.clear();
}

GlyphAtlas::Page& GlyphAtlas::newPage() {
  auto page = std::make_unique<Page>();
  page->image.width = kPageSize;
  page->image.height = kPageSize;
  // White everywhere, transparent until a glyph's coverage lands: tinting stays exact at the
  // filtered edges.
  page->image.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 255);
  for (size_t i = 3; i < page->image.pixels.size(); i += 4) page->image.pixels[i] = 0;
  page->shelfX = kPadding;
  page->shelfY = kPadding;
  pages_.push_back(std::move(page));
  return *pages_.back();
}

bool GlyphAtlas::place(int width, int height, int& pageIndex, int& x, int& y) {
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
  // Looked up through references: every drawn glyph passes here every frame, and a copy of the
  // font's path would cost an allocation each time.
  const int size = static_cast<int>(std::lround(font.getPixelSize() * 64));
  auto found = glyphs_.find(std::tie(font.getPath(), size, codepoint));
  if (found != glyphs_.end()) return &found->second;
  GlyphBitmap bitmap;
  if (!font.rasterise(codepoint, bitmap)) return nullptr;
  Glyph g;
  g.width = bitmap.width;
  g.height = bitmap.height;
  g.bearingX = bitmap.bearingX;
  g.bearingY = bitmap.bearingY;
  if (bitmap.width > 0 && bitmap.height > 0) {
    if (!place(bitmap.width, bitmap.height, g.page, g.x, g.y)) {
      logTagged(LogLevel::Warning, "", "glyph U+%04X of %s at %.0f px is larger than an atlas page",
                static_cast<unsigned>(codepoint), font.getPath().c_str(), font.getPixelSize());
      return nullptr;
    }
    Page& page = *pages_[g.page];
    for (int row = 0; row < bitmap.height; ++row) {
      for (int col = 0; col < bitmap.width; ++col) {
        const size_t at = (static_cast<size_t>(g.y + row) * kPageSize + g.x + col) * 4 + 3;
        page.image.pixels[at] = bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col];
      }
    }
    page.dirty = true;
  }
  return &glyphs_.emplace(Key{font.getPath(), size, codepoint}, g).first->second;
}

Texture* GlyphAtlas::pageTexture(int index) {
  if (index < 0 || index >= pageCount()) return nullptr;
  Page& page = *pages_[index];
  if (page.dirty || !page.texture) {
    page.texture = RefPtr<Texture>(Texture::createWithImage(page.image, "glyph atlas page", 1.0f));
    page.dirty = false;
  }
  return page.texture.get();
}

int GlyphAtlas::drawText(Renderer& renderer, const Font& font, const TextLayout& layout, const AffineTransform& world,
                         Color4B color, float pixelsPerPoint, BlendMode blend) {
  if (pixelsPerPoint <= 0) pixelsPerPoint = 1;
  // Pack every glyph of the text before drawing any, so that one text never straddles two
  // versions of a page. The list is kept between calls: every label draws every frame.
  std::vector<const Glyph*>& glyphs = drawScratch_;
  glyphs.clear();
  for (const PlacedGlyph& placed : layout.glyphs) glyphs.push_back(glyph(font, placed.codepoint));

  const float scale = 1.0f / pixelsPerPoint;
  const float boxWidth = layout.size.width;
  const float boxHeight = layout.size.height;
  int sent = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph* g = glyphs[i];
    if (!g || g->page < 0) continue;
    Texture* page = pageTexture(g->page);
    if (!page) continue;
    const PlacedGlyph& placed = layout.glyphs[i];
    const float lineWidth = placed.line < static_cast<int>(layout.lineWidths.size()) ? layout.lineWidths[placed.line] : 0;
    // Pixels, y up from the bottom of the text box.
    const float left = (boxWidth - lineWidth) / 2 + placed.penX + g->bearingX;
    const float baseline = boxHeight - layout.ascender - placed.line * layout.lineHeight;
    const float top = baseline + g->bearingY;
    const float x0 = left * scale, x1 = (left + g->width) * scale;
    const float y1 = top * scale, y0 = (top - g->height) * scale;
    const float u0 = float(g->x) / kPageSize, u1 = float(g->x + g->width) / kPageSize;
    const float v0 = float(g->y) / kPageSize, v1 = float(g->y + g->height) / kPageSize;
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v1, v1, v0, v0};
    Quad q;
    for (int c = 0; c < 4; ++c) {
      const Vec2 p = world.apply(corners[c]);
      q.x[c] = p.x;
      q.y[c] = p.y;
      q.u[c] = us[c];
      q.v[c] = vs[c];
    }
    q.color = color;
    renderer.drawQuad(*page, q, blend);
    ++sent;
  }
  return sent;
}

}  // namespace stage
