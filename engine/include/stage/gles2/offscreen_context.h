/// An OpenGL ES 2 context with no window and no display, for render tests, screenshots and
/// benchmarks.
///
/// It asks Mesa's surfaceless EGL platform first (no X, no Wayland, no GPU needed: llvmpipe
/// draws), then the GBM platform, then the default display. Drawing goes into a framebuffer
/// object of the frame size that stays bound, so the GLES2 renderer draws into it as it would
/// into a window. Owned by one thread: the one that created it.
#pragma once

#include <memory>
#include <string>

namespace stage {

/// A current GLES2 context drawing into an offscreen colour buffer of `width` x `height`.
class OffscreenContext {
 public:
  /// Creates the context and makes it current; nullptr (and `error` filled) when EGL cannot
  /// give an OpenGL ES 2 context on any platform.
  static std::unique_ptr<OffscreenContext> create(int width, int height, std::string* error = nullptr);
  /// Releases the framebuffer, the context and the display.
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  /// Reallocates the colour buffer for a new frame size (the content is undefined after it).
  bool resize(int width, int height);
  /// Makes this context current on the calling thread with its framebuffer bound.
  bool makeCurrent();
  /// Destroys the GL context and makes a fresh one, as a device does when its surface is
  /// recreated: every GL name made before is gone. Used to test the renderer's recovery.
  bool recreate(std::string* error = nullptr);

  /// Ends a frame: waits until it is drawn. Without a window no swap bounds how many frames the
  /// driver queues (llvmpipe keeps every one in memory, and drops the draws of one that a later
  /// clear covers before it was flushed). No frame in flight costs llvmpipe less here than one:
  /// its rasteriser threads then have the cores to themselves. Call once per frame.
  void finishFrame();

  /// Width of the colour buffer in pixels.
  int width() const { return width_; }
  /// Height of the colour buffer in pixels.
  int height() const { return height_; }
  /// The EGL platform that answered ("surfaceless", "gbm" or "default").
  const std::string& platformName() const { return platform_; }
  /// GL_RENDERER of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& rendererName() const { return renderer_; }

 private:
  struct Egl;
  OffscreenContext();
  bool createContext(std::string* error);
  bool createFramebuffer(std::string* error);
  void destroyContext();

  std::unique_ptr<Egl> egl_;
  int width_ = 0;
  int height_ = 0;
  unsigned framebuffer_ = 0;
  unsigned colorBuffer_ = 0;
  std::string platform_;
  std::string renderer_;
};

}  // namespace stage
