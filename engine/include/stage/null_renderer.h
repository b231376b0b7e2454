/// The renderer that draws nothing: tests, the headless runner, a JVM without GL.
#pragma once

#include "stage/quad_batcher.h"
#include "stage/renderer.h"

namespace stage {

/// Counts quads, the draw calls and the texture binds the GLES2 renderer makes for them (the
/// same `QuadBatcher` decides both), and draws nothing.
class NullRenderer : public Renderer {
 public:
  /// The Renderer operations, as that interface documents them; drawQuad only counts.
  void beginFrame(const View& view) override;
  void drawQuad(const Texture& texture, const Quad& quad, BlendMode blend) override;
  void endFrame() override;
  /// Quads queued so far in the current frame.
  int pendingQuads() const { return batcher_.quadsThisFrame(); }
  /// Frames finished since creation.
  long framesDrawn() const { return frames_; }

 private:
  QuadBatcher batcher_{nullptr};
  long frames_ = 0;
};

}  // namespace stage
