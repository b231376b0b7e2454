/// Text drawn with a TrueType font.
#pragma once

#include <memory>
#include <string>

#include "stage/font.h"
#include "stage/glyph_atlas.h"
#include "stage/node.h"
#include "stage/renderer.h"

namespace stage {

/// One or more lines of UTF-8 text ("\n" breaks lines) in a TrueType font at a size in points.
/// Anchor (0.5, 0.5). Content size = the laid-out text measured through FreeType: the widest
/// line by the number of lines times the line height. Lines are centred. Glyphs come from the
/// shared glyph atlas, so labels batch like sprites; they are laid out and packed when the text
/// is set, and a frame only sends their quads. A font that cannot be
/// loaded leaves the label empty (size zero) with one log line; the label still works as a node.
class Label : public Node {
 public:
  /// A label of `text` in `fontFile` at `fontSize` points; null for a size that is not positive.
  static Label* create(const std::string& text, const std::string& fontFile, float fontSize);

  /// Replaces the text and measures it again.
  void setString(const std::string& text);
  /// The text.
  const std::string& getString() const { return text_; }
  /// The font file given at creation.
  const std::string& getFontFile() const { return fontFile_; }
  /// The size in points given at creation.
  float getFontSize() const { return fontSize_; }
  /// True when the font was found and opened.
  bool hasFont() const { return font_ != nullptr; }

  void draw(Renderer& renderer, const AffineTransform& world) override;
  void describe(FieldWriter& fields) const override;
  std::string describeText() const override;

 private:
  friend struct Maker;
  Label() = default;
  using Node::init;
  bool init(const std::string& text, const std::string& fontFile, float fontSize);
  void relayout();

  std::string text_;
  std::string fontFile_;
  float fontSize_ = 0;
  std::shared_ptr<Font> font_;     // opened at fontSize_ x content scale pixels
  GlyphAtlas::PackedText packed_;  // the text's quads, packed when it was set
};

}  // namespace stage
