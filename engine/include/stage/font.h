/// TrueType fonts through FreeType: measuring UTF-8 text and rasterising glyphs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stage/geometry.h"

namespace stage {

/// One glyph's coverage bitmap for the renderer's glyph atlas.
struct GlyphBitmap {
  char32_t codepoint = 0;         ///< The character rasterised.
  int width = 0;                  ///< Bitmap width in pixels (0 for blank glyphs like space).
  int height = 0;                 ///< Bitmap height in pixels.
  int bearingX = 0;               ///< Pen position to the bitmap's left edge, pixels.
  int bearingY = 0;               ///< Baseline to the bitmap's top edge, pixels, y up.
  float advance = 0;              ///< How far the pen moves after this glyph, pixels.
  std::vector<uint8_t> coverage;  ///< width * height bytes, 0 = empty, 255 = fully covered; top row first.
};

/// One glyph placed by `Font::layout`.
struct PlacedGlyph {
  char32_t codepoint = 0;  ///< The character.
  int line = 0;            ///< Line index, 0 = first line.
  float penX = 0;          ///< Pen position on the line's baseline, pixels from the line's start.
};

/// A laid-out text: glyph pen positions and each line's width.
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  ///< Every visible or blank glyph, in text order ("\n" excluded).
  std::vector<float> lineWidths;    ///< Advance sum (with kerning) of every line; at least one entry.
  float lineHeight = 0;             ///< Distance between baselines, pixels.
  float ascender = 0;               ///< First line's top to its baseline, pixels.
  Size size;                        ///< Widest line x (lines * lineHeight).
};

/// One font face opened at one pixel size. Not thread-safe (FreeType faces are not): use it on
/// the game thread, where labels and the renderer work.
class Font {
 public:
  /// Opens `file` (a resource name or absolute path, via FileUtils; TTF, OTF or the first face of
  /// a TTC) at `pixelSize` pixels per em. nullptr, with one log line, when the file is missing or
  /// not a font, or the size is not positive. Each call opens a new face; use `FontCache` to share.
  static std::shared_ptr<Font> load(const std::string& file, float pixelSize);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The full path the face was opened from.
  const std::string& getPath() const;
  /// Pixels per em the face was opened at.
  float getPixelSize() const;
  /// Distance between baselines of two lines, pixels (the face's line height at this size).
  float lineHeight() const;
  /// Baseline to the top of the tallest glyphs, pixels.
  float ascender() const;

  /// Lays `utf8` out: lines break on "\n"; the pen moves by each glyph's advance plus the kerning
  /// between neighbours.
  TextLayout layout(const std::string& utf8) const;

  /// The laid-out size: width = widest line's advance sum with kerning; height = number of lines
  /// (one more per "\n") x `lineHeight()`. An empty text is one empty line.
  Size measure(const std::string& utf8) const;

  /// How far the pen moves after `codepoint` (no kerning), pixels.
  float advance(char32_t codepoint) const;
  /// Kerning between `left` and `right`, pixels (0 when the face has none).
  float kerning(char32_t left, char32_t right) const;
  /// True when the face has a glyph of its own for `codepoint` (else its missing-glyph box is used).
  bool hasGlyph(char32_t codepoint) const;

  /// Rasterises `codepoint` into an 8-bit coverage bitmap. False (and one log line) when FreeType
  /// fails; a blank glyph (space) succeeds with an empty bitmap and its advance.
  bool rasterise(char32_t codepoint, GlyphBitmap& out) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Shares fonts by file and size. Game thread only.
class FontCache {
 public:
  /// The singleton.
  static FontCache* getInstance();
  /// The font `file` at `pixelSize`, opened on first request (sizes equal to 1/64 pixel share);
  /// nullptr when it cannot be opened (not cached, so a later call tries again).
  std::shared_ptr<Font> get(const std::string& file, float pixelSize);
  /// Drops every cached font (holders keep theirs alive).
  void clear();

 private:
  FontCache() = default;
  std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts_;
};

}  // namespace stage
