#include "stage/null_renderer.h"

namespace stage {

void NullRenderer::beginFrame(const View&) {
  current_ = DrawStats();
  lastTexture_ = nullptr;
}

void NullRenderer::drawQuad(const Texture& texture, const Quad&, BlendMode blend) {
  // A batching renderer starts a new draw call whenever the texture or the blend changes.
  if (&texture != lastTexture_ || blend != lastBlend_ || current_.drawCalls == 0) {
    ++current_.drawCalls;
    if (&texture != lastTexture_) ++current_.textureSwitches;
  }
  lastTexture_ = &texture;
  lastBlend_ = blend;
  ++current_.quads;
}

void NullRenderer::endFrame() {
  lastStats_ = current_;
  ++frames_;
}

}  // namespace stage
