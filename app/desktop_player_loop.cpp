// The desktop player's window, sound and frame loop (desktop_player.h).
#include <memory>

#include "desktop_player.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/gles2/frame_capture.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/log.h"
#include "stage/platform.h"
#include "stage/sdl/sdl_audio_backend.h"
#include "stage/sdl/sdl_window.h"
#include "stage/view.h"

namespace gloop {

namespace {

// How long an idle or background player sleeps in the event wait before looking again.
constexpr int kIdleWaitMs = 250;

using stage::PlatformEvent;

class DesktopPlayer {
 public:
  explicit DesktopPlayer(const DesktopOptions& options) : options_(options) {}

  int run() {
    stage::WindowOptions windowOptions;
    windowOptions.width = options_.frameWidth;
    windowOptions.height = options_.frameHeight;
    windowOptions.vsync = options_.vsync;
    std::string error;
    window_ = stage::SdlWindow::open(windowOptions, &error);
    if (!window_) {
      stage::logTagged(stage::LogLevel::Error, "", "gloop: no window: %s", error.c_str());
      return 1;
    }
    startAudio();
    stage::Director* director = stage::Director::getInstance();
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    director->setRenderer(&renderer_);
    // The platform contract makes the view of this surface and launches the game.
    stage::Platform::surfaceReady(w, h);
    view_ = stage::RefPtr<stage::View>(director->getView());
    if (!view_) {
      stage::logTagged(stage::LogLevel::Error, "", "gloop: the game made no view for the surface");
      director->setRenderer(nullptr);
      return 1;
    }
    logFrame();
    loop();
    director->setRenderer(nullptr);
    stage::AudioEngine::getInstance()->setBackend(nullptr);
    return 0;
  }

 private:
  void startAudio() {
    std::string error;
    std::unique_ptr<stage::SdlAudioBackend> audio = stage::SdlAudioBackend::open(&error);
    if (audio) {
      stage::AudioEngine::getInstance()->setBackend(std::move(audio));
    } else {
      stage::logTagged(stage::LogLevel::Warning, "", "gloop: sound off: %s", error.c_str());
    }
  }

  void loop() {
    stage::Director* director = stage::Director::getInstance();
    stage::FrameClock clock;
    while (!quit_) {
      const bool animating = !background_ && director->isAnimating();
      window_->pumpEvents(animating ? 0 : kIdleWaitMs);
      for (const PlatformEvent& e : window_->takeEvents()) handle(e);
      if (director->isEnded()) {
        // The game quit by itself (its quit confirmation): on a phone the activity then
        // pauses before it goes, and the game saves in that handler, so it runs here too.
        enterBackground();
        break;
      }
      if (quit_) break;
      if (background_ || !director->isAnimating()) {
        // Stopped in the foreground, the director still takes its step (it only drains the
        // autorelease pool and applies a pending end), as a device's render thread keeps
        // calling it; put away, nothing runs. Either way the clock restarts on return, so the
        // first frame back does not carry the whole pause as its dt.
        if (!background_) director->mainLoop(0);
        clock.restart();
        continue;
      }
      const auto frameStart = stage::FrameClock::Clock::now();
      director->mainLoop(clock.tick(frameStart));
      if (screenshotWanted_) writeScreenshot();
      window_->swap();
      pace(frameStart);
    }
  }

  // Holds the frame to the director's interval when the swap did not (no vsync, or an
  // interval longer than the display's refresh), sleeping in the event wait.
  void pace(stage::FrameClock::Clock::time_point frameStart) {
    const int waitMs = int(stage::FrameClock::secondsLeft(frameStart) * 1000.0);
    if (waitMs >= 1) window_->pumpEvents(waitMs);
  }

  // One line per frame size, so a log shows how touches were mapped.
  void logFrame() {
    const stage::Size frame = view_->getFrameSize();
    const stage::Size design = view_->getDesignResolutionSize();
    stage::log("gloop: frame %.0fx%.0f pixels, design %.0fx%.0f points", frame.width, frame.height,
               design.width, design.height);
  }

  void writeScreenshot() {
    screenshotWanted_ = false;
    std::string error;
    if (stage::writePng(options_.screenshotPath, renderer_.captureFrame(), &error)) {
      stage::log("gloop: screenshot written to %s", options_.screenshotPath.c_str());
    } else {
      stage::logTagged(stage::LogLevel::Error, "", "gloop: screenshot failed: %s", error.c_str());
    }
  }

  void touch(const PlatformEvent& e) {
    const int id = e.touchId;
    const float x = e.pixel.x, y = e.pixel.y;
    const char* phase = "";
    switch (e.type) {
      case PlatformEvent::Type::TouchBegan:
        view_->handleTouchesBegin(1, &id, &x, &y);
        phase = "began";
        break;
      case PlatformEvent::Type::TouchMoved:
        view_->handleTouchesMove(1, &id, &x, &y);
        phase = "moved";
        break;
      case PlatformEvent::Type::TouchEnded:
        view_->handleTouchesEnd(1, &id, &x, &y);
        phase = "ended";
        break;
      default:
        view_->handleTouchesCancel(1, &id, &x, &y);
        phase = "cancelled";
        break;
    }
    if (options_.traceInput) {
      const stage::Vec2 design = view_->pixelsToDesign(e.pixel);
      stage::log("gloop: touch %s id=%d pixel=(%.1f,%.1f) design=(%.1f,%.1f)", phase, id, x, y, design.x,
                 design.y);
    }
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    stage::log("gloop: entered background");
    stage::Platform::enterBackground();
  }

  void handle(const PlatformEvent& e) {
    switch (e.type) {
      case PlatformEvent::Type::TouchBegan:
      case PlatformEvent::Type::TouchMoved:
      case PlatformEvent::Type::TouchEnded:
      case PlatformEvent::Type::TouchCancelled:
        touch(e);
        break;
      case PlatformEvent::Type::BackKey:
        if (options_.traceInput) stage::log("gloop: back key");
        view_->handleBackKey();
        break;
      case PlatformEvent::Type::MenuKey:
        view_->handleMenuKey();
        break;
      case PlatformEvent::Type::ScreenshotKey:
        screenshotWanted_ = true;
        break;
      case PlatformEvent::Type::EnteredBackground:
        enterBackground();
        break;
      case PlatformEvent::Type::WillEnterForeground:
        if (!background_) break;
        background_ = false;
        stage::log("gloop: will enter foreground");
        stage::Platform::enterForeground();
        break;
      case PlatformEvent::Type::Resized:
        if (e.width > 0 && e.height > 0) {
          stage::Platform::surfaceResized(e.width, e.height);
          logFrame();
        }
        break;
      case PlatformEvent::Type::CloseRequested:
        // The game saves what must survive in its background handler; closing the window is
        // the last chance, so it runs unless the game is already in the background.
        enterBackground();
        quit_ = true;
        break;
    }
  }

  DesktopOptions options_;
  std::unique_ptr<stage::SdlWindow> window_;
  stage::RefPtr<stage::View> view_;
  stage::Gles2Renderer renderer_;
  bool background_ = false;
  bool quit_ = false;
  bool screenshotWanted_ = false;
};

}  // namespace

int runDesktopPlayer(const DesktopOptions& options) {
  DesktopPlayer player(options);
  return player.run();
}

}  // namespace gloop
