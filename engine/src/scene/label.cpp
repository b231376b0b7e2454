#include "stage/label.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>

#include "stage/director.h"
#include "stage/font.h"
#include "stage/image.h"
#include "stage/log.h"
#include "stage/texture.h"

namespace stage {

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
  if (!(fontSize > 0)) {
    STAGE_ASSERT(false, "Label font size must be positive");
    return nullptr;
  }
  Label* label = new Label();
  if (!label->init()) {
    delete label;
    return nullptr;
  }
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->fontFile_ = fontFile;
  label->fontSize_ = fontSize;
  // Glyphs are rasterised at the artwork's pixel density; sizes are reported in points.
  const float scale = Director::getInstance()->getContentScaleFactor();
  label->font_ = FontCache::getInstance()->get(fontFile, fontSize * scale);
  if (!label->font_) log("Label: font %s is not available; the text stays empty", fontFile.c_str());
  label->setString(text);
  label->autorelease();
  return label;
}

Label::~Label() {
  if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
  // The HUD sets the same text every frame: only a change is measured and rasterised again.
  if (laidOut_ && text == text_) return;
  text_ = text;
  relayout();
  laidOut_ = true;
}

void Label::relayout() {
  textureDirty_ = true;
  if (!font_) {
    setContentSize(Size());
    return;
  }
  const float scale = font_->getPixelSize() / fontSize_;
  const Size pixels = font_->measure(text_);
  setContentSize(Size(pixels.width / scale, pixels.height / scale));
}

void Label::renderTexture() {
  textureDirty_ = false;
  if (texture_) {
    texture_->release();
    texture_ = nullptr;
  }
  if (!font_ || text_.empty()) return;
  const TextLayout layout = font_->layout(text_);
  const int width = static_cast<int>(std::ceil(layout.size.width));
  const int height = static_cast<int>(std::ceil(layout.size.height));
  if (width <= 0 || height <= 0) return;
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  GlyphBitmap glyph;
  for (const PlacedGlyph& placed : layout.glyphs) {
    if (!font_->rasterise(placed.codepoint, glyph) || glyph.width == 0) continue;
    // Lines are centred; the baseline of line n lies ascender + n x line height below the top.
    const float lineWidth = layout.lineWidths[static_cast<std::size_t>(placed.line)];
    const float lineStart = (layout.size.width - lineWidth) / 2;
    const int left = static_cast<int>(std::lround(lineStart + placed.penX)) + glyph.bearingX;
    const int baseline = static_cast<int>(std::lround(layout.ascender + layout.lineHeight * placed.line));
    const int top = baseline - glyph.bearingY;
    for (int gy = 0; gy < glyph.height; ++gy) {
      const int y = top + gy;
      if (y < 0 || y >= height) continue;
      for (int gx = 0; gx < glyph.width; ++gx) {
        const int x = left + gx;
        if (x < 0 || x >= width) continue;
        uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        const uint8_t coverage = glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
        px[0] = px[1] = px[2] = 255;  // white text: the label's colour tints it
        px[3] = std::max(px[3], coverage);
      }
    }
  }
  const float scale = font_->getPixelSize() / fontSize_;
  texture_ = Texture::createWithImage(std::move(image), "label:" + text_, scale);
  if (texture_) texture_->retain();
}

void Label::draw(Renderer& renderer, const AffineTransform& world) {
  if (textureDirty_) renderTexture();
  if (!texture_) return;
  const Size size = getContentSize();
  const Size tex = texture_->getContentSize();
  // The texture may be a pixel wider than the measured size (rounded up): centre it.
  const float x0 = (size.width - tex.width) / 2;
  const float y0 = (size.height - tex.height) / 2;
  const Vec2 corners[4] = {{x0, y0}, {x0 + tex.width, y0}, {x0, y0 + tex.height}, {x0 + tex.width, y0 + tex.height}};
  static constexpr float kU[4] = {0, 1, 0, 1};
  static constexpr float kV[4] = {1, 1, 0, 0};
  Quad quad;
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = world.apply(corners[i]);
    quad.x[i] = p.x;
    quad.y[i] = p.y;
    quad.u[i] = kU[i];
    quad.v[i] = kV[i];
  }
  const Color3B c = getColor();
  quad.color = Color4B{c.r, c.g, c.b, getOpacity()};
  renderer.drawQuad(*texture_, quad, BlendMode::Alpha);
}

void Label::describe(Json::Value& fields) const {
  fields["font"] = fontFile_;
  fields["fontSize"] = fontSize_;
  const Color3B c = getColor();
  if (c != Color3B::white()) {
    Json::Value color(Json::arrayValue);
    color.append(c.r);
    color.append(c.g);
    color.append(c.b);
    fields["color"] = color;
  }
}

std::string Label::describeText() const { return text_; }

}  // namespace stage
