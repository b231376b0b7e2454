#include "stage/headless.h"

#include "stage/application.h"
#include "stage/automation.h"
#include "stage/director.h"
#include "stage/engine.h"
#include "stage/identity.h"
#include "stage/notification_center.h"
#include "stage/view.h"

namespace stage {

HeadlessPlatform::HeadlessPlatform(int frameWidth, int frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {
  resetEngine();
}

HeadlessPlatform::~HeadlessPlatform() { resetEngine(); }

void HeadlessPlatform::surfaceReady() {
  if (SurfaceEntry::call(frameWidth_, frameHeight_)) return;
  Director* director = Director::getInstance();
  if (!director->getView()) {
    director->runEmptyScene(static_cast<float>(frameWidth_), static_cast<float>(frameHeight_));
    return;
  }
  // A recreated surface: what lived on the device is gone.
  director->invalidateDeviceObjects();
  const std::string& foreground = identity().foregroundNotification;
  if (!foreground.empty()) NotificationCenter::getInstance().postNotification(foreground);
  director->setDefaultValues();
}

View* HeadlessPlatform::view() const { return Director::getInstance()->getView(); }

void HeadlessPlatform::tick(float dt, int frames) {
  Director* director = Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    director->mainLoop(dt);
    ++frames_;
    time_ += dt;
  }
}

std::string HeadlessPlatform::touch(const std::string& phase, Vec2 point, int id) {
  View* v = view();
  if (!v) return "no view yet (the surface is not ready)";
  const Vec2 pixel = v->designToPixels(point);
  const int ids[] = {id};
  const float xs[] = {pixel.x};
  const float ys[] = {pixel.y};
  if (phase == "began") {
    v->handleTouchesBegin(1, ids, xs, ys);
  } else if (phase == "moved") {
    v->handleTouchesMove(1, ids, xs, ys);
  } else if (phase == "ended") {
    v->handleTouchesEnd(1, ids, xs, ys);
  } else if (phase == "cancelled") {
    v->handleTouchesCancel(1, ids, xs, ys);
  } else {
    return "unknown touch phase \"" + phase + "\" (began, moved, ended, cancelled)";
  }
  return {};
}

void HeadlessPlatform::backKey() { Director::getInstance()->getKeypadDispatcher()->dispatchBackKey(); }

void HeadlessPlatform::menuKey() { Director::getInstance()->getKeypadDispatcher()->dispatchMenuKey(); }

void HeadlessPlatform::enterBackground() {
  if (Application* app = Application::getInstance()) {
    app->applicationDidEnterBackground();
  } else {
    Director::getInstance()->stopAnimation();
  }
}

void HeadlessPlatform::enterForeground() {
  Application* app = Application::getInstance();
  if (app && view()) {
    app->applicationWillEnterForeground();
  } else if (!app) {
    Director::getInstance()->startAnimation();
  }
}

}  // namespace stage
