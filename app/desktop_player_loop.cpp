// The desktop player's window, sound and frame loop (desktop_player.h).
#include <algorithm>
#include <cmath>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "desktop_player.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/gles2/frame_capture.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/log.h"
#include "stage/platform.h"
#include "stage/sdl/sdl_audio_backend.h"
#include "stage/sdl/sdl_window.h"
#include "stage/view.h"

namespace gloop {

namespace {

// How long a still, idle or background player sleeps in the event wait before looking again.
constexpr int kIdleWaitMs = 250;

using stage::PlatformEvent;
using Clock = stage::FrameClock::Clock;

// The player's frame log (`--frame-stats`): once a second, how many steps drew and how many
// found nothing to draw, and the times between frames drawn one after another (a frame drawn
// after a still spell is no slow frame).
class FrameStats {
 public:
  void step(Clock::time_point start, bool drawn) {
    if (steps_ == 0 && intervals_.empty()) since_ = start;
    ++steps_;
    if (drawn) {
      ++drawn_;
      if (previousDrawn_) intervals_.push_back(std::chrono::duration<double, std::milli>(start - previous_).count());
    }
    previous_ = start;
    previousDrawn_ = drawn;
    const double seconds = std::chrono::duration<double>(start - since_).count();
    if (seconds >= 1.0) report(seconds);
  }

  // Steps the player did not take (it slept, still) break the run of frames.
  void slept() { previousDrawn_ = false; }

 private:
  void report(double seconds) {
    std::sort(intervals_.begin(), intervals_.end());
    const double median = intervals_.empty() ? 0.0 : intervals_[intervals_.size() / 2];
    const double slowest = intervals_.empty() ? 0.0 : intervals_.back();
    auto over = [this](double ms) {
      return long(intervals_.end() - std::upper_bound(intervals_.begin(), intervals_.end(), ms));
    };
    stage::log("gloop: frame stats: %d drawn, %d not drawn in %.2f s; frame time median %.1f ms, max %.1f ms; "
               "%zu timed, %ld over 20 ms, %ld over 33 ms",
               drawn_, steps_ - drawn_, seconds, median, slowest, intervals_.size(), over(20.0), over(33.4));
    steps_ = drawn_ = 0;
    intervals_.clear();
    since_ = previous_;
  }

  Clock::time_point since_;
  Clock::time_point previous_;
  bool previousDrawn_ = false;
  int steps_ = 0;
  int drawn_ = 0;
  std::vector<double> intervals_;
};

class DesktopPlayer {
 public:
  explicit DesktopPlayer(const DesktopOptions& options)
      : options_(options), frameStats_(options.frameStats ? std::make_unique<FrameStats>() : nullptr) {}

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
    // The window keeps showing the last frame drawn: a step that would draw it again does not.
    director->setSkipsStillFrames(true);
    stage::FrameClock clock;
    int waitMs = 0;
    while (!quit_) {
      window_->pumpEvents(waitMs);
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
        waitMs = kIdleWaitMs;
        continue;
      }
      const auto frameStart = Clock::now();
      director->mainLoop(clock.tick(frameStart));
      if (director->wasFrameDrawn()) {
        if (screenshotWanted_) writeScreenshot();
        window_->swap();
      }
      if (frameStats_) frameStats_->step(frameStart, director->wasFrameDrawn());
      waitMs = stillWaitMs(director->secondsUntilChange());
      if (waitMs > 0) {
        // Nothing changes before a timer or input: sleep in the event wait, and let the
        // director's timers have that time whole when it ends.
        clock.sleep();
        if (frameStats_) frameStats_->slept();
      } else {
        pace(frameStart);
      }
    }
  }

  // How long to wait for events when nothing changes for `seconds` (0: something runs). The
  // wait ends by the timer's due time, rounded up so that the timer is due on waking.
  static int stillWaitMs(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds * 1000.0 >= kIdleWaitMs) return kIdleWaitMs;
    return std::max(1, int(std::ceil(seconds * 1000.0)));
  }

  // Holds the frame to the director's interval when the swap did not (no vsync, an interval
  // longer than the display's refresh, or no frame drawn), sleeping in the event wait.
  void pace(Clock::time_point frameStart) {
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
    std::string path = options_.screenshotPath;
    if (path.empty()) {
      char stamp[32];
      const std::time_t now = std::time(nullptr);
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
      path = stage::FileUtils::getInstance()->getWritablePath() + "screenshot-" + stamp + ".png";
    }
    std::string error;
    if (stage::writePng(path, renderer_.captureFrame(), &error)) {
      stage::log("gloop: screenshot written to %s", path.c_str());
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
        stage::Director::getInstance()->setNeedsRedraw();  // the picture is read back after drawing
        break;
      case PlatformEvent::Type::Exposed:
        stage::Director::getInstance()->setNeedsRedraw();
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
  std::unique_ptr<FrameStats> frameStats_;
};

}  // namespace

int runDesktopPlayer(const DesktopOptions& options) {
  DesktopPlayer player(options);
  return player.run();
}

}  // namespace gloop
