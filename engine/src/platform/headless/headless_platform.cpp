/*
 * Runs the engine with the caller in place of a device: it makes the surface ready, then steps
 * frames and sends touches and keys by hand. The engine underneath is process-wide and is reset
 * both when a HeadlessPlatform is made and when it is destroyed, so two alive at once would
 * disturb each other. Touches need a ready surface first, since that is what creates the view.
 */
#include "stage/headless/headless.h"

#include "stage/director.h"
#include "stage/engine.h"
#include "stage/platform.h"
#include "stage/view.h"

namespace stage {

HeadlessPlatform::HeadlessPlatform(int frameWidth, int frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {
  resetEngine();
}

HeadlessPlatform::~HeadlessPlatform() { resetEngine(); }

void HeadlessPlatform::surfaceReady() { surfaceReady(frameWidth_, frameHeight_); }

void HeadlessPlatform::surfaceReady(int width, int height) {
  frameWidth_ = width;
  frameHeight_ = height;
  // Runs before the platform call, so on the first surface it comes ahead of the game's launch.
  if (beforeSurface_) beforeSurface_(width, height);
  Platform::surfaceReady(width, height);
}

View* HeadlessPlatform::view() const { return Director::getInstance()->getView(); }

void HeadlessPlatform::tick(float dt, int frames) {
  Director* director = Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    director->mainLoop(dt);
    ++frames_;
    // Simulated time is a plain sum of the steps: 4 frames of 0.25 add 1 second.
    time_ += dt;
  }
}

std::string HeadlessPlatform::touch(const std::string& phase, Vec2 point, int id) {
  View* v = view();
  if (!v) return "no view yet (the surface is not ready)";
  // The view's handlers take frame pixels, while callers give design points.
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

void HeadlessPlatform::enterBackground() { Platform::enterBackground(); }

void HeadlessPlatform::enterForeground() { Platform::enterForeground(); }

}  // namespace stage
