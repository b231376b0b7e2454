/// Glyphs of every font packed into shared atlas textures, so that labels draw as quads of a
/// few textures and batch like sprites: the score, the timer and the menu texts of one screen
/// are one draw call while they share a page.
///
/// A glyph is rasterised through FreeType the first time a text needs it (or when the game
/// prewarms its known texts at launch) and stays packed for the life of the atlas (UTF-8 of any
/// script: Chinese glyphs are packed like Latin ones). Pages are white with the glyph's coverage
/// as alpha, so a quad's tint colours the text. A page is one texture that grows in place: a
/// new glyph changes a rectangle of it (the renderer sends only that), and a new page is made
/// only when the last one is full. A text is packed once into quads (`pack`, when a label's
/// text is set) and drawn from them every frame without a lookup. Game thread only.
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
    int page = -1;     ///< Page index; -1 for a glyph without pixels (a space).
    int x = 0, y = 0;  ///< Top-left corner in the page, pixels.
    int width = 0;     ///< Bitmap width, pixels.
    int height = 0;    ///< Bitmap height, pixels.
    int bearingX = 0;  ///< Pen position to the bitmap's left edge, pixels.
    int bearingY = 0;  ///< Baseline to the bitmap's top edge, pixels, y up.
  };

  /// A text's glyphs as quads of atlas pages, ready to draw every frame.
  struct PackedText {
    /// One glyph: its corners in points (lower-left origin of the text box) and in its page.
    struct Piece {
      int page = 0;
      float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< left, bottom, right, top in points
      float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< left, top, right, bottom in the page
    };
    std::vector<Piece> pieces;  ///< Glyphs with pixels, in text order.
    uint64_t generation = 0;    ///< The atlas generation it was packed in (0: never packed).
  };

  /// The singleton.
  static GlyphAtlas* getInstance();

  /// The glyph of `codepoint` in `font`, rasterised and packed on first request. Null when
  /// FreeType cannot rasterise it or it is larger than a page (logged).
  const Glyph* glyph(const Font& font, char32_t codepoint);

  /// The texture of page `index` with every glyph packed so far (null for an unknown index).
  Texture* pageTexture(int index);

  /// Packs every glyph of `layout` (laid out by `font`) and places its quads: the text box is
  /// `layout.size` pixels divided by `pixelsPerPoint` (<= 0 counts as 1), lines centred in it.
  PackedText pack(const Font& font, const TextLayout& layout, float pixelsPerPoint);
  /// True when `text` was packed since the atlas was last cleared (else pack it again).
  bool isCurrent(const PackedText& text) const { return text.generation == generation_; }
  /// Sends the quads of `text` to `renderer`; `world` maps the text box's points to world
  /// points. Returns the number of quads sent (none for a text that is not current).
  int drawText(Renderer& renderer, const PackedText& text, const AffineTransform& world, Color4B color,
               BlendMode blend = BlendMode::Alpha);

  /// Rasterises and packs every character of `utf8` in `font` now, so that the screens that show
  /// it later make no glyph on their first frame. Returns the glyphs newly packed.
  size_t prewarm(const Font& font, const std::string& utf8);

  /// Pages in use.
  int pageCount() const { return static_cast<int>(pages_.size()); }
  /// Glyphs packed (blank ones included).
  size_t glyphCount() const { return glyphs_.size(); }
  /// Forgets every glyph and page (a fresh engine; a font reload); packed texts go stale.
  void clear();

 private:
  struct Page {
    RefPtr<Texture> texture;     // made from memory: it keeps its pixels for a lost context
    int shelfX = 0, shelfY = 0;  // next free spot on the current shelf
    int shelfHeight = 0;
  };
  using Key = std::tuple<std::string, int, char32_t>;  // font path, size in 1/64 px, character

  GlyphAtlas() = default;
  bool place(int width, int height, int& page, int& x, int& y);
  Page& newPage();

  std::map<Key, Glyph, std::less<>> glyphs_;  // transparent: looked up without a copy of the path
  std::vector<std::unique_ptr<Page>> pages_;
  uint64_t generation_ = 1;
  std::vector<uint8_t> glyphPixels_;  // one glyph's RGBA on its way into its page
};

}  // namespace stage
