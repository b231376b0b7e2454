#include <algorithm>

#include "stage/application.h"
#include "stage/director.h"
#include "stage/identity.h"
#include "stage/notification_center.h"
#include "stage/platform.h"
#include "stage/scene.h"
#include "stage/view.h"

namespace stage {
namespace {

Platform::LaunchEntry& launchEntry() {
  static Platform::LaunchEntry entry;
  return entry;
}

// The game's launch, or an empty scene for a platform that runs no game.
void launch() {
  if (launchEntry()) {
    launchEntry()();
  } else {
    Director::getInstance()->runWithScene(Scene::create());
  }
}

}  // namespace

float clampFrameSeconds(double seconds) {
  if (!(seconds > 0)) return 0.0f;  // negative or NaN
  return seconds < kMaxFrameSeconds ? static_cast<float>(seconds) : kMaxFrameSeconds;
}

void Platform::setLaunchEntry(LaunchEntry entry) { launchEntry() = std::move(entry); }

Platform::Surface Platform::surfaceReady(int width, int height) {
  Director* director = Director::getInstance();
  director->endIdle();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  View* view = director->getView();
  if (view == nullptr) {
    View* made = View::create();
    made->setFrameSize(w, h);
    director->setView(made);
    launch();
    return Surface::First;
  }
  // The context was recreated: whatever the renderer kept on the device must be made again;
  // the scenes stay as they are. A rotated or split screen comes back with another size.
  director->invalidateDeviceObjects();
  const Size frame = view->getFrameSize();
  if (frame.width != w || frame.height != h) view->setFrameSize(w, h);
  if (director->isEnded()) {
    // The player quit (the quit button ended the director and closed the activity) but the
    // process lived on, and the host opened a new activity on a new surface: the game starts
    // again on it instead of leaving the new activity with no scene.
    launch();
    return Surface::Relaunched;
  }
  const std::string& foreground = identity().foregroundNotification;
  if (!foreground.empty()) NotificationCenter::getInstance().postNotification(foreground);
  director->setDefaultValues();
  return Surface::Recreated;
}

void Platform::surfaceResized(int width, int height) {
  Director::getInstance()->endIdle();
  View* view = Director::getInstance()->getView();
  if (view != nullptr && width > 0 && height > 0)
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

void Platform::enterBackground() {
  Director::getInstance()->endIdle();
  if (Application* app = Application::getInstance()) {
    app->applicationDidEnterBackground();
  } else {
    Director::getInstance()->stopAnimation();
  }
}

bool Platform::enterForeground() {
  Director* director = Director::getInstance();
  director->endIdle();
  if (director->getView() == nullptr) return false;
  if (Application* app = Application::getInstance()) {
    app->applicationWillEnterForeground();
  } else {
    director->startAnimation();
  }
  return true;
}

float FrameClock::tick(Clock::time_point now) {
  Director* director = Director::getInstance();
  if (sleeping_) {
    sleeping_ = false;
    // The idle span went to the timers; this frame lasts from its end.
    last_ = std::min(std::max(director->endIdle(now), last_), now);
  }
  double seconds = director->getAnimationInterval();
  if (running_) seconds = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  running_ = true;
  return clampFrameSeconds(seconds);
}

void FrameClock::restart() {
  if (sleeping_) Director::getInstance()->endIdle();
  sleeping_ = false;
  running_ = false;
}

void FrameClock::sleep() {
  if (!running_) return;  // no frame yet to count from
  sleeping_ = true;
  Director::getInstance()->beginIdle(last_);
}

double FrameClock::secondsLeft(Clock::time_point frameStart, Clock::time_point now) {
  return Director::getInstance()->getAnimationInterval() -
         std::chrono::duration<double>(now - frameStart).count();
}

}  // namespace stage
