/// The one platform contract: what every platform backend (the headless runner, the desktop
/// player, the offscreen renderer, the Android renderer) calls when the host's surface, lifecycle
/// and clock change, so that all of them behave alike.
///
/// - Surface ready, first time: the director gets a view of the surface's frame size and the
///   game's launch entry runs (without one, an empty scene).
/// - Surface ready again (the graphics context was recreated, as after a lost context): device
///   objects are forgotten, a new size resizes the view (the letterbox is laid out again), the
///   identity's foreground notification is posted and the graphics defaults come back. After the
///   quit button ended the director, the launch entry runs again on the new surface instead.
/// - Surface resized without losing the context (a desktop window; an Android surface rotated,
///   split or put in a freeform window): the view is resized and the letterbox laid out again;
///   every device object stays, nothing is decoded again.
/// - Background: the application's background handler (without one, the animation stops).
/// - Foreground: only once a view exists; the application's foreground handler (without one,
///   the animation starts again).
/// - Frame time: the seconds since the previous frame, never more than `kMaxFrameSeconds`; time
///   in which the platform stopped stepping a still director is the director's timers', whole.
/// - Every call ends the director's idle span first (its time reaches the timers).
///
/// Game thread only.
#pragma once

#include <chrono>
#include <functional>

namespace stage {

/// Longest step one frame may take, seconds: a stop in the debugger or a stalled window must not
/// throw every ball across the screen.
inline constexpr float kMaxFrameSeconds = 0.1f;

/// `seconds` as a frame step: 0 for negative or not-a-number values, at most `kMaxFrameSeconds`.
float clampFrameSeconds(double seconds);

/// The surface, lifecycle and frame-time contract every platform backend calls.
class Platform {
 public:
  /// The game's start: the director already has a view of the surface; the game creates its
  /// application and runs it, or runs its launch handler again.
  using LaunchEntry = std::function<void()>;
  /// Installs the game's launch entry (null: none; the platform then runs an empty scene).
  static void setLaunchEntry(LaunchEntry entry);

  /// What a surface-ready call turned out to be.
  enum class Surface {
    First,       ///< the view was made and the game launched
    Recreated,   ///< the context came back: device objects forgotten, the view resized to the new size
    Relaunched,  ///< the director had ended (the quit button): the game launched again
  };
  /// The host's surface is ready at `width` x `height` pixels (see the file comment).
  static Surface surfaceReady(int width, int height);
  /// The surface changed size and kept its context: the view takes the new frame size (ignored
  /// before the first surface and for a size that is not positive).
  static void surfaceResized(int width, int height);
  /// The host paused the application.
  static void enterBackground();
  /// The host resumed the application; false (nothing done) while there is no view.
  static bool enterForeground();
};

/// Frame time from a steady clock, for the platforms that run in real time.
class FrameClock {
 public:
  using Clock = std::chrono::steady_clock;
  /// The step of the frame starting at `now`: the seconds since the previous frame, clamped;
  /// the first frame after a start or `restart` lasts one frame interval of the director. After
  /// `sleep` the director's idle span ends first (at `now`, or earlier at input) and the step
  /// counts from its end.
  float tick(Clock::time_point now = Clock::now());
  /// Forgets the previous frame (after a pause, so that the pause is not one long frame); an
  /// idle span ends here.
  void restart();
  /// The platform stops stepping the director after the frame just ticked, since nothing
  /// changes before a timer or input (`Director::secondsUntilChange` is not 0): the time until
  /// the next step goes to the director's timers whole (`Director::beginIdle`), not clamped.
  void sleep();
  /// Seconds left of the director's frame interval for a frame that began at `frameStart`
  /// (negative when it already took longer): how long a platform that paces itself waits.
  static double secondsLeft(Clock::time_point frameStart, Clock::time_point now = Clock::now());

 private:
  Clock::time_point last_;
  bool running_ = false;
  bool sleeping_ = false;
};

}  // namespace stage
