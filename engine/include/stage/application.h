/// The application base: the game's launch and lifecycle handlers.
#pragma once

#include "stage/language.h"

namespace stage {

/// The platform an application runs on.
enum class TargetPlatform { Linux, Android };

/// The one application object. The game derives from it; the platform creates it, calls
/// `run()` once and forwards the lifecycle events to the handlers.
class Application {
 public:
  /// Registers this object as the one application (a second one asserts).
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// The one application, or null before it was created.
  static Application* getInstance();

  /// Launch handler; returns false when the application cannot start.
  virtual bool applicationDidFinishLaunching() = 0;
  /// The application went to the background.
  virtual void applicationDidEnterBackground() = 0;
  /// The application is coming back to the foreground.
  virtual void applicationWillEnterForeground() = 0;

  /// Calls the launch handler, once in the life of the object; returns 0 on success, 1 when the
  /// launch handler failed or `run()` was called before.
  int run();
  /// True after `run()` called the launch handler.
  bool hasLaunched() const { return launched_; }
  /// Sets the director's frame interval.
  virtual void setAnimationInterval(double seconds);
  /// The device's language.
  virtual LanguageType getCurrentLanguage();
  /// The platform the application runs on.
  virtual TargetPlatform getTargetPlatform();

 private:
  bool launched_ = false;
};

}  // namespace stage
