/// The renderer that draws nothing: tests, the headless runner, a JVM without GL.
#pragma once

#include "stage/renderer.h"

namespace stage {

/// Counts quads and the draw calls a batching renderer would make (one per run of quads of
/// the same texture and blend), and draws nothing.
class NullRenderer : public Renderer {
 public:
  /// The Renderer operations, as that interface documents them; drawQuad only counts.
  void beginFrame(const View& view) override;
  void drawQuad(const Texture& texture, const Quad& quad, BlendMode blend) override;
  void endFrame() override;
  /// Quads queued so far in the current frame.
  int pendingQuads() const { return current_.quads; }
  /// Frames finished since creation.
  long framesDrawn() const { return frames_; }

 private:
  DrawStats current_;
  const Texture* lastTexture_ = nullptr;
  BlendMode lastBlend_ = BlendMode::Alpha;
  long frames_ = 0;
};

}  // namespace stage
