/// The desktop window: an SDL2 window with an OpenGL ES 2 context made through SDL's EGL path,
/// and an event pump that turns SDL's events into the platform's own event queue.
///
/// Positions in events are drawable pixels with y down, the same unit a phone's touch screen
/// reports, so the view maps them to design points exactly as on a device. On a high-DPI screen
/// the drawable has more pixels than the window has units; the pump scales for that.
/// Game thread only: SDL wants its window and events on the thread that made them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/identity.h"

struct SDL_Window;
union SDL_Event;

namespace stage {

/// What the window or the user did, in the order it happened.
struct PlatformEvent {
  /// The kinds of event the core cares about.
  enum class Type {
    TouchBegan,           ///< A finger (or the left mouse button) went down.
    TouchMoved,           ///< A finger that is down moved.
    TouchEnded,           ///< A finger lifted.
    TouchCancelled,       ///< A finger was taken away (the window lost focus while it was down).
    BackKey,              ///< Escape or the Android back key.
    MenuKey,              ///< The menu key.
    ScreenshotKey,        ///< F12: the player writes a screenshot.
    EnteredBackground,    ///< Minimised or lost focus.
    WillEnterForeground,  ///< Restored or got focus back after `EnteredBackground`.
    Resized,              ///< The drawable changed size (`width` x `height`).
    Exposed,              ///< The window's pixels were lost (uncovered, restored): draw again.
    CloseRequested,       ///< The user closed the window.
  };
  Type type = Type::TouchBegan;  ///< What happened.
  int touchId = 0;               ///< Touches: 0 for the mouse, 1.. for fingers.
  Vec2 pixel;                    ///< Touches: drawable pixels, y down from the top-left corner.
  int width = 0;                 ///< Resized: drawable width in pixels.
  int height = 0;                ///< Resized: drawable height in pixels.
};

/// How to open the window.
struct WindowOptions {
  int width = 960;                             ///< Window width in window units (pixels on a normal screen).
  int height = 640;                            ///< Window height in window units.
  std::string title = identity().windowTitle;  ///< Title bar text (the identity's window title).
  bool vsync = true;                           ///< Swap at the display's refresh.
};

/// An open window with a current GLES2 context.
class SdlWindow {
 public:
  /// Opens the window and its context (SDL's video subsystem is started on demand); nullptr
  /// with `error` filled when SDL cannot give a GLES2 context.
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string* error = nullptr);
  /// Closes the context and the window.
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Size of the GL drawable in pixels (larger than the window on a high-DPI screen).
  void drawableSize(int& width, int& height) const;
  /// True when swapping waits for the display's refresh (the driver may refuse vsync).
  bool hasVsync() const { return vsync_; }
  /// Shows the frame drawn since the last swap.
  void swap();

  /// Moves pending SDL events into the queue; when none is pending, waits up to `timeoutMs`
  /// for one (0: do not wait). Waiting is how a still, idle or background player keeps off the CPU.
  void pumpEvents(int timeoutMs);
  /// The queued events, oldest first, and empties the queue.
  std::vector<PlatformEvent> takeEvents();

 private:
  SdlWindow() = default;
  void translate(const SDL_Event& event);
  void push(PlatformEvent::Type type, int touchId = 0, Vec2 pixel = {});
  Vec2 windowToPixels(float x, float y) const;
  void setBackground(bool background);
  void cancelTouches();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  std::map<int64_t, int> fingers_;  // SDL finger id -> our touch id
  std::vector<PlatformEvent> queue_;
};

}  // namespace stage
