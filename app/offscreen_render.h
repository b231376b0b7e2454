/// `gloop --headless --render`: the runner's frames drawn for real by the GLES2 renderer into
/// an offscreen EGL context of the frame size, and the runner hooks that show them.
#pragma once

#include <memory>
#include <string>

#include "stage/gles2/gles2_renderer.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/headless/automation.h"

namespace gloop {

class OffscreenRendering;

/// The GLES2 renderer ending every frame on the offscreen context, which bounds the frames in
/// flight as a window's swap would.
class OffscreenRenderer : public stage::Gles2Renderer {
 public:
  /// Draws through `context`, which outlives the renderer.
  explicit OffscreenRenderer(stage::OffscreenContext& context) : context_(context) {}
  void endFrame() override;

 private:
  stage::OffscreenContext& context_;
};

/// Owns the offscreen context and the renderer, and puts the renderer in place before the
/// game's surface-ready entry runs. A later surface-ready call recreates the GL context, as a
/// device does when its surface is recreated, so the game's recovery is real.
class OffscreenRendering {
 public:
  /// Makes a `width` x `height` context (the size of the first surface-ready call) current on
  /// the calling thread; nullptr, with `error` filled, when EGL gives none.
  static std::unique_ptr<OffscreenRendering> start(int width, int height, std::string* error);
  OffscreenRendering(const OffscreenRendering&) = delete;
  OffscreenRendering& operator=(const OffscreenRendering&) = delete;

  /// The device's part of a surface-ready call, run before the platform contract's: a later
  /// call recreates the GL context (as a device does when its surface is recreated), a new size
  /// resizes it, and the renderer goes (back) in place. The runner's `beforeSurface` hook.
  void prepareSurface(int width, int height);
  /// The renderer drawing the frames.
  stage::Gles2Renderer& renderer() { return renderer_; }
  /// True once a frame was drawn (there is something to capture).
  bool hasFrame() const { return renderer_.framesDrawn() > 0; }

  /// Writes the last frame drawn as a PNG at `path`; "" on success, else the reason.
  std::string screenshot(const std::string& path);

 private:
  friend class OffscreenRenderer;
  explicit OffscreenRendering(std::unique_ptr<stage::OffscreenContext> context);

  std::unique_ptr<stage::OffscreenContext> context_;
  OffscreenRenderer renderer_;  // after the context: its destructor frees its GL objects there
};

/// Registers the runner's "render" dump section (`{"drawCalls","quads","textureSwitches"}` of
/// the last frame the director's renderer finished, null renderer included, and "textures":
/// `{"onDevice","deviceBytes","cpuBytes","glyphPages","glyphs"}`, what textures hold on the device and in
/// memory now) and the
/// "screenshot" command (`{"cmd":"screenshot","file":"out.png"}`), which needs `rendering`.
void installRenderHooks(OffscreenRendering* rendering);

}  // namespace gloop
