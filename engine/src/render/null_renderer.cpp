/*
 * Draws nothing, but passes each quad's texture and blend mode to the batcher to produce frame
 * statistics.
 */
#include "stage/null_renderer.h"

namespace stage {

void NullRenderer::beginFrame(const View&) { batcher_.beginFrame(); }

void NullRenderer::drawQuad(const Texture& texture, const Quad&, BlendMode blend) {
  batcher_.add(texture, blend);
}

void NullRenderer::endFrame() {
  batcher_.endFrame();
  lastStats_ = batcher_.stats();
  ++frames_;
}

}  // namespace stage
