/// An OpenGL ES 2 context with no window and no display, for render tests, screenshots and
/// benchmarks.
///
/// It asks Mesa's surfaceless EGL platform first (no X, no Wayland, no GPU needed: llvmpipe
/// draws), then the GBM platform, then the default display. Drawing goes into a framebuffer
/// object of the frame size that stays bound, so the GLES2 renderer draws into it as it would
/// into a window. Current on one thread at a time: the one that created it, or the one it was
/// handed to (`PendingOffscreenContext`).
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace stage {

class Gles2Renderer;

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
  /// Makes no context current on the calling thread, so that another thread can make this one
  /// current.
  void release();
  /// Destroys the GL context and makes a fresh one, as a device does when its surface is
  /// recreated: every GL name made before is gone. Used to test the renderer's recovery.
  bool recreate(std::string* error = nullptr);

  /// Ends a frame. Without a window no swap bounds how many frames the driver queues (llvmpipe
  /// keeps every one in memory until something waits), so this flushes the frame and waits
  /// until the one before it is done: at most one frame is in flight. Call once per frame.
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

/// An offscreen context on its way: a thread of its own makes it (Mesa's start-up takes tens of
/// milliseconds) while the program does the rest of its start-up, and `take` hands it over to
/// the calling thread. The thread is joined by `take` or by the destructor; a context never
/// taken goes with the handle.
class PendingOffscreenContext {
 public:
  /// Starts the thread making a `width` x `height` context. With `renderer` (which outlives the
  /// handle), the thread also makes the renderer's device objects on it
  /// (`Gles2Renderer::prepareDevice`), so that the first frame finds them made: until `take`
  /// returns, the renderer may be installed but must not draw.
  PendingOffscreenContext(int width, int height, Gles2Renderer* renderer = nullptr);
  /// Joins the thread; destroys the context if it was never taken, and then the renderer forgets
  /// the device objects it had on it.
  ~PendingOffscreenContext();
  PendingOffscreenContext(const PendingOffscreenContext&) = delete;
  PendingOffscreenContext& operator=(const PendingOffscreenContext&) = delete;

  /// Waits for the thread and makes the context current on the calling thread. nullptr, with
  /// `error` filled, when no context could be made, and on every call after the first.
  std::unique_ptr<OffscreenContext> take(std::string* error = nullptr);

 private:
  // The thread's work.
  void make(int width, int height);

  Gles2Renderer* const renderer_;
  // Written by the thread, read only after joining it.
  std::unique_ptr<OffscreenContext> context_;
  std::string error_;
  bool taken_ = false;
  std::thread thread_;
};

}  // namespace stage
