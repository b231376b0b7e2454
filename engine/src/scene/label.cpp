#include "stage/label.h"

#include "stage/director.h"
#include "stage/log.h"

namespace stage {

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
  return make<Label>(text, fontFile, fontSize);
}

bool Label::init(const std::string& text, const std::string& fontFile, float fontSize) {
  // Written as a negation so that NaN is refused too; relayout() divides by this size.
  if (!(fontSize > 0)) {
    STAGE_ASSERT(false, "Label font size must be positive");
    return false;
  }
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  fontFile_ = fontFile;
  fontSize_ = fontSize;
  // Glyphs are rasterised at the artwork's pixel density; sizes are reported in points.
  const float scale = Director::getInstance()->getContentScaleFactor();
  font_ = FontCache::getInstance()->get(fontFile, fontSize * scale);
  if (!font_) log("Label: font %s is not available; the text stays empty", fontFile.c_str());
  text_ = text;
  relayout();
  return true;
}

void Label::setString(const std::string& text) {
  // The HUD sets the same text every frame: only a change is laid out again.
  if (text == text_) return;
  text_ = text;
  relayout();
  Director::getInstance()->setNeedsRedraw();  // "12" and "21" take the same room
}

void Label::relayout() {
  if (!font_) {
    setContentSize(Size());
    return;
  }
  const TextLayout layout = font_->layout(text_);
  // A 24 point label with a 48 pixel font gives 2, so a layout 100 pixels wide is reported as 50
  // points.
  const float pixelsPerPoint = font_->getPixelSize() / fontSize_;
  setContentSize(Size(layout.size.width / pixelsPerPoint, layout.size.height / pixelsPerPoint));
  packed_ = GlyphAtlas::getInstance()->pack(*font_, layout, pixelsPerPoint);
}

void Label::draw(Renderer& renderer, const AffineTransform& world) {
  if (!font_ || text_.empty()) return;
  GlyphAtlas* atlas = GlyphAtlas::getInstance();
  if (!atlas->isCurrent(packed_)) relayout();  // the atlas was cleared since the text was set
  const Color3B c = getColor();
  atlas->drawText(renderer, packed_, world, Color4B{c.r, c.g, c.b, getOpacity()});
}

void Label::describe(FieldWriter& fields) const {
  fields.add("font", fontFile_);
  fields.add("fontSize", fontSize_);
  const Color3B c = getColor();
  // White is left out, so a missing colour field means white.
  if (c != Color3B::white()) {
    FieldWriter& color = fields.list("color");
    color.add("", int(c.r));
    color.add("", int(c.g));
    color.add("", int(c.b));
  }
}

std::string Label::describeText() const { return text_; }

}  // namespace stage
