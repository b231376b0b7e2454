/// Glyphs of every font packed into shared atlas textures, so that labels draw as quads of a
/// few textures and batch like sprites: the score, the timer and the menu texts of one screen
/// are one draw call while they share a page.
///
/// A glyph is rasterised through FreeType the first time a text needs it and stays packed for
/// the life of the atlas (UTF-8 of any script: Chinese glyphs are packed like Latin ones).
/// Pages are white with the glyph's coverage as alpha, so a quad's tint colours the text.
/// The renderer sees a page as an ordinary texture; when new glyphs land on a page, the page
/// becomes a new texture (textures are immutable), which happens only while new characters
/// keep appearing. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "stage/font.h"
#include "stage/geometry.h"
#include "stage/image.h"
#include "stage/ref.h"
#include "stage/renderer.h"
#include "stage/texture.h"

namespace stage {

/// The shared glyph atlas.
class GlyphAtlas {
 public:
  /// Width and height of one page in pixels.
  static constexpr int kPageSize = 512;
  /// Empty pixels kept around every glyph, so that filtering never picks up a neighbour.
  static constexpr int kPadding = 2;

  /// Where one glyph lies and how it sits on the baseline.
  struct Glyph {
    int page = -1;        ///< Page index; -1 for a glyph without pixels (a space).
    int x = 0, y = 0;     ///< Top-left corner in the page, pixels.
    int width = 0;        ///< Bitmap width, pixels.
    int height = 0;       ///< Bitmap height, pixels.
    int bearingX = 0;     ///< Pen position to the bitmap's left edge, pixels.
    int bearingY = 0;     ///< Baseline to the bitmap's top edge, pixels, y up.
  };

  /// The singleton.
  static GlyphAtlas* getInstance();

  /// The glyph of `codepoint` in `font`, rasterised and packed on first request. Null when
  /// FreeType cannot rasterise it or it is larger than a page (logged once by the font).
  const Glyph* glyph(const Font& font, char32_t codepoint);

  /// The texture of page `index` with every glyph packed so far (null for an unknown index).
  Texture* pageTexture(int index);

  /// Sends the quads of `layout` (laid out by `font`) to `renderer`. The text box is
  /// `layout.size` pixels divided by `pixelsPerPoint`, with its lower-left corner at the
  /// node's origin; lines are centred in it. `world` maps node points to world points.
  /// Returns the number of quads sent.
  int drawText(Renderer& renderer, const Font& font, const TextLayout& layout, const AffineTransform& world,
               Color4B color, float pixelsPerPoint, BlendMode blend = BlendMode::Alpha);

  /// Pages in use.
  int pageCount() const { return static_cast<int>(pages_.size()); }
  /// Glyphs packed (blank ones included).
  size_t glyphCount() const { return glyphs_.size(); }
  /// Forgets every glyph and page (tests; a font reload).
  void clear();

 private:
  struct Page {
    Image image;                 // the pixels; the texture is a copy made when needed
    RefPtr<Texture> texture;
    bool dirty = true;
    int shelfX = 0, shelfY = 0;  // next free spot on the current shelf
    int shelfHeight = 0;
  };
  using Key = std::tuple<std::string, int, char32_t>;  // font path, size in 1/64 px, character

  GlyphAtlas() = default;
  bool place(int width, int height, int& page, int& x, int& y);
  Page& newPage();

  std::map<Key, Glyph, std::less<>> glyphs_;  // transparent: looked up without a copy of the path
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<const Glyph*> drawScratch_;  // drawText's glyphs, kept for their capacity
};

}  // namespace stage
