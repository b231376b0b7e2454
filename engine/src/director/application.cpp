/*
 * Keeps the one application object reachable and launches it once, turning the launch result into
 * an exit code of 0 or 1.
 */
#include "stage/application.h"

#include "stage/director.h"
#include "stage/log.h"

namespace stage {
namespace {

Application*& instance() {
  static Application* app = nullptr;
  return app;
}

}  // namespace

Application::Application() {
  STAGE_ASSERT(instance() == nullptr, "a second application object");
  if (!instance()) instance() = this;
}

Application::~Application() {
  // A second object never took the slot, so its destruction must not empty it.
  if (instance() == this) instance() = nullptr;
}

Application* Application::getInstance() { return instance(); }

int Application::run() {
  if (launched_) {
    STAGE_ASSERT(false, "Application::run called twice");
    return 1;
  }
  // Set before the callback, so that a nested run() is refused too.
  launched_ = true;
  return applicationDidFinishLaunching() ? 0 : 1;
}

void Application::setAnimationInterval(double seconds) {
  Director::getInstance()->setAnimationInterval(seconds);
}

LanguageType Application::getCurrentLanguage() { return currentLanguage(); }

TargetPlatform Application::getTargetPlatform() {
#ifdef __ANDROID__
  return TargetPlatform::Android;
#else
  return TargetPlatform::Linux;
#endif
}

}  // namespace stage
