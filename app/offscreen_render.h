/// `gloop --headless --render`: the runner's frames drawn for real by the GLES2 renderer into
/// an offscreen EGL context of the frame size, and the runner hooks that show them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "stage/headless/automation.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/pixel_prefetcher.h"

namespace gloop {

class OffscreenRendering;

/// The GLES2 renderer ending every frame on the offscreen context, which bounds the frames in
/// flight as a window's swap would.
class OffscreenRenderer : public stage::Gles2Renderer {
 public:
  /// Draws through the context of `owner`, which outlives the renderer.
  explicit OffscreenRenderer(OffscreenRendering& owner) : owner_(owner) {}
  void beginFrame(const stage::View& view) override;
  void endFrame() override;

 private:
  OffscreenRendering& owner_;
};

/// Owns the offscreen context and the renderer, and installs a surface-ready entry that puts
/// the renderer in place before the game's entry runs. A later surface-ready call recreates the
/// GL context, as a device does when its surface is recreated, so the game's recovery is real.
///
/// The context is made on a thread of its own, which also makes the renderer's device objects,
/// while the game launches on the calling thread; the game thread takes it over when it first
/// needs it (the first frame, or a surface-ready call after the first). The first frame has
/// its pictures decoded on another thread before it waits for the context, so that both come
/// side by side. Without a context the run ends there: `gloop: --render: no offscreen GLES2
/// context: <cause>` and exit code 1.
class OffscreenRendering {
 public:
  /// Starts the threads, making a `width` x `height` context: the size of the first
  /// surface-ready call.
  static std::unique_ptr<OffscreenRendering> start(int width, int height);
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
  /// True once the game thread took the context over.
  bool hasContext() const { return context_ != nullptr; }
  /// The context, current on the calling thread: taken over on the first call, which waits for
  /// the thread making it. Ends the run, as the class comment says, when there is none.
  stage::OffscreenContext& context();
  /// Ends the process once the run is over, with `exitCode`: waits for the context if no frame
  /// needed it (a run without one still ends with the cause), stops the prefetcher's thread and
  /// flushes the output, then exits without tearing the driver down. llvmpipe's context, its
  /// threads and LLVM's globals go with the process; destroying them first costs about 9 ms and
  /// leaves nothing that the end of the process would not.
  [[noreturn]] void endProcess(int exitCode);

  /// Writes the last frame drawn as a PNG at `path`; "" on success, else the reason.
  std::string screenshot(const std::string& path);

 private:
  friend class OffscreenRenderer;
  OffscreenRendering(int width, int height);
  // Before the first frame draws: its pictures go to the prefetcher, then the context is taken.
  void beginFirstFrame();

  // Started before the context's thread, whose loading of Mesa would hold up its start, and
  // stopped by endProcess.
  std::optional<stage::PixelPrefetcher> prefetcher_;
  std::unique_ptr<stage::OffscreenContext> context_;  // once taken over
  OffscreenRenderer renderer_;                        // the context's thread prepares it first
  stage::PendingOffscreenContext pending_;            // after renderer_, whose set-up it runs
};

/// Registers the runner's "render" dump section (`{"drawCalls","quads","textureSwitches"}` of
/// the last frame the director's renderer finished, null renderer included, and "textures":
/// `{"onDevice","deviceBytes","cpuBytes","glyphPages","glyphs"}`, what textures hold on the device and in
/// memory now) and the
/// "screenshot" command (`{"cmd":"screenshot","file":"out.png"}`), which needs `rendering`.
void installRenderHooks(OffscreenRendering* rendering);

}  // namespace gloop
