#include "stage/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/language.h"
#include "stage/log.h"
#include "stage/net/http_client.h"
#include "stage/platform.h"
#include "stage/view.h"
#include "stage/web/web_audio_backend.h"
#include "stage/web/web_http_transport.h"
#include "stage/web/web_storage.h"

EM_JS(void, stage_web_console, (int level, const char* text), {
  var line = UTF8ToString(text);
  if (level >= 3) console.error(line);
  else if (level === 2) console.warn(line);
  else console.log(line);
});

// navigator.language ("zh-CN", "en") as the engine's "ll_RR"; "" when the browser does not say.
EM_JS(char*, stage_web_locale, (), {
  var tag = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  var parts = tag.split("-"), locale = parts[0].toLowerCase();
  for (var i = 1; i < parts.length; i++) {
    // A region is two letters or three digits; a script subtag ("zh-Hant-TW") is four letters.
    if (parts[i].length === 2 || (parts[i].length === 3 && !isNaN(parts[i]))) {
      locale += "_" + parts[i].toUpperCase();
      break;
    }
    if (parts[i].length !== 4) break;
  }
  var size = lengthBytesUTF8(locale) + 1, out = _malloc(size);
  stringToUTF8(locale, out, size);
  return out;
});

// The browser's back navigation: one history entry of the page's own, taken again on every
// back, so that back never leaves the game and every press reaches it.
EM_JS(void, stage_web_watch_history, (), {
  history.pushState({ stage: true }, "");
  window.addEventListener("popstate", function() {
    history.pushState({ stage: true }, "");
    _stage_web_back();
  });
});

// Marks what a page's test and the developer tools see: the first drawn frame.
EM_JS(void, stage_web_mark_first_frame, (), {
  Module.stageFirstFrame = performance.now();
  performance.mark("stage-first-frame");
  if (Module.onFirstFrame) Module.onFirstFrame();
});

namespace stage {
namespace {

struct Finger {
  enum class Phase { Began, Moved, Ended, Cancelled };
  Phase phase = Phase::Began;
  int id = 0;
  float x = 0;  // canvas pixels, y down
  float y = 0;
};

class WebPlatform {
 public:
  explicit WebPlatform(const WebOptions& options) : options_(options) {}

  void start() {
    // The canvas and the context come after the stored files: the game's launch reads its profile.
    mountWebStorage(options_.writableDir, [this] { open(); });
  }

  void backKey() { backPressed_ = true; }

 private:
  const char* canvas() const { return options_.canvas.c_str(); }

  void open() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    layOut();
    context_ = emscripten_webgl_create_context(canvas(), &attributes);
    if (context_ <= 0) {
      logTagged(LogLevel::Error, "", "stage: no WebGL on %s (error %d): the game cannot start", canvas(),
                static_cast<int>(context_));
      return;
    }
    emscripten_webgl_make_context_current(context_);
    listen();
    Director* director = Director::getInstance();
    director->setRenderer(&renderer_);
    // A frame that would show what the canvas shows is not drawn: the browser keeps presenting
    // the last one, and a still screen costs the page no GPU work.
    director->setSkipsStillFrames(true);
    Platform::surfaceReady(width_, height_);
    log("stage: canvas %dx%d pixels (device pixel ratio %.2f)", width_, height_, ratio_);
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebPlatform*>(self)->frame(); }, this, 0, EM_FALSE);
  }

  // The canvas's pixels from its box: CSS size times the device pixel ratio.
  bool layOut() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvas(), &cssWidth, &cssHeight);
    ratio_ = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio_)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)));
    cssWidth_ = cssWidth > 0 ? cssWidth : width;
    cssHeight_ = cssHeight > 0 ? cssHeight : height;
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    emscripten_set_canvas_element_size(canvas(), width_, height_);
    return true;
  }

  void listen() {
    const char* target = canvas();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPlatform::onResize);
    emscripten_set_orientationchange_callback(this, EM_FALSE, &WebPlatform::onOrientation);
    emscripten_set_touchstart_callback(target, this, EM_FALSE, &WebPlatform::onTouch);
    emscripten_set_touchmove_callback(target, this, EM_FALSE, &WebPlatform::onTouch);
    emscripten_set_touchend_callback(target, this, EM_FALSE, &WebPlatform::onTouch);
    emscripten_set_touchcancel_callback(target, this, EM_FALSE, &WebPlatform::onTouch);
    emscripten_set_mousedown_callback(target, this, EM_FALSE, &WebPlatform::onMouse);
    // Moves and the release anywhere in the page: a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPlatform::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPlatform::onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPlatform::onKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &WebPlatform::onVisibility);
    emscripten_set_webglcontextlost_callback(target, this, EM_FALSE, &WebPlatform::onContextLost);
    emscripten_set_webglcontextrestored_callback(target, this, EM_FALSE, &WebPlatform::onContextRestored);
    stage_web_watch_history();
  }

  // Canvas pixels of a point `x`, `y` CSS pixels from the canvas's top-left corner.
  float pixelX(double x) const { return static_cast<float>(x * width_ / cssWidth_); }
  float pixelY(double y) const { return static_cast<float>(y * height_ / cssHeight_); }

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebPlatform*>(self)->resized();
    return EM_FALSE;
  }
  static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self) {
    static_cast<WebPlatform*>(self)->resized();
    return EM_FALSE;
  }
  void resized() {
    if (!layOut()) return;
    Platform::surfaceResized(width_, height_);
    log("stage: canvas %dx%d pixels (device pixel ratio %.2f)", width_, height_, ratio_);
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto* platform = static_cast<WebPlatform*>(self);
    Finger::Phase phase = Finger::Phase::Moved;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = Finger::Phase::Began;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = Finger::Phase::Ended;
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = Finger::Phase::Cancelled;
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& touch = event->touches[i];
      if (!touch.isChanged) continue;
      // Finger 0 is the mouse: touches count from 1.
      platform->fingers_.push_back({phase, static_cast<int>(touch.identifier) + 1,
                                    platform->pixelX(touch.targetX), platform->pixelY(touch.targetY)});
    }
    return EM_TRUE;  // no emulated mouse events after the touch, no scrolling or zooming
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto* platform = static_cast<WebPlatform*>(self);
    if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    Finger finger{Finger::Phase::Moved, 0, platform->pixelX(event->targetX), platform->pixelY(event->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      platform->mouseDown_ = true;
      finger.phase = Finger::Phase::Began;
    } else if (!platform->mouseDown_) {
      return EM_FALSE;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      platform->mouseDown_ = false;
      finger.phase = Finger::Phase::Ended;
    }
    // Outside the canvas the point is still measured from its corner: the view clamps nothing
    // and a drag that leaves the game ends where it was let go.
    platform->fingers_.push_back(finger);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    if (std::string(event->key) != "Escape" || event->repeat) return EM_FALSE;
    static_cast<WebPlatform*>(self)->backKey();
    return EM_TRUE;
  }

  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto* platform = static_cast<WebPlatform*>(self);
    // At once: a hidden page gets no animation frame, and a closing tab no later turn at all.
    if (event->hidden) {
      platform->enterBackground();
    } else {
      platform->enterForeground();
    }
    return EM_FALSE;
  }

  static EM_BOOL onContextLost(int, const void*, void* self) {
    static_cast<WebPlatform*>(self)->contextLost_ = true;
    log("stage: the WebGL context was lost");
    return EM_TRUE;  // asks the browser to restore it
  }

  static EM_BOOL onContextRestored(int, const void*, void* self) {
    auto* platform = static_cast<WebPlatform*>(self);
    platform->contextLost_ = false;
    emscripten_webgl_make_context_current(platform->context_);
    platform->layOut();
    Platform::surfaceReady(platform->width_, platform->height_);
    log("stage: the WebGL context is back");
    return EM_TRUE;
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    log("stage: entered background");
    Platform::enterBackground();
  }

  void enterForeground() {
    if (!background_) return;
    background_ = false;
    log("stage: will enter foreground");
    Platform::enterForeground();
    clock_.restart();
  }

  void deliver(View* view) {
    std::vector<Finger> fingers;
    fingers.swap(fingers_);
    for (const Finger& f : fingers) {
      switch (f.phase) {
        case Finger::Phase::Began:
          view->handleTouchesBegin(1, &f.id, &f.x, &f.y);
          break;
        case Finger::Phase::Moved:
          view->handleTouchesMove(1, &f.id, &f.x, &f.y);
          break;
        case Finger::Phase::Ended:
          view->handleTouchesEnd(1, &f.id, &f.x, &f.y);
          break;
        case Finger::Phase::Cancelled:
          view->handleTouchesCancel(1, &f.id, &f.x, &f.y);
          break;
      }
    }
    if (backPressed_) {
      backPressed_ = false;
      view->handleBackKey();
    }
  }

  void frame() {
    Director* director = Director::getInstance();
    if (background_ || contextLost_) return;
    if (View* view = director->getView()) deliver(view);
    if (director->isEnded()) {
      // The game quit by itself: a page cannot close its tab, so the game stops where it is,
      // saved by its background handler as a phone's activity would be when it closes.
      enterBackground();
      emscripten_cancel_main_loop();
      log("stage: the game ended");
      return;
    }
    if (!director->isAnimating()) {
      director->mainLoop(0);
      clock_.restart();
      return;
    }
    director->mainLoop(clock_.tick());
    if (!firstFrameShown_) {
      firstFrameShown_ = true;
      stage_web_mark_first_frame();
    }
  }

  WebOptions options_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  Gles2Renderer renderer_;
  FrameClock clock_;
  std::vector<Finger> fingers_;
  int width_ = 0;
  int height_ = 0;
  double cssWidth_ = 1;
  double cssHeight_ = 1;
  double ratio_ = 1;
  bool mouseDown_ = false;
  bool backPressed_ = false;
  bool background_ = false;
  bool contextLost_ = false;
  bool firstFrameShown_ = false;
};

WebPlatform* thePlatform = nullptr;

void installServices(const WebOptions& options) {
  setLogSink([](LogLevel level, const std::string& tag, const std::string& line) {
    const std::string text = tag.empty() ? line : tag + ": " + line;
    stage_web_console(static_cast<int>(level), text.c_str());
  });
  setLocaleSource([] {
    char* locale = stage_web_locale();
    std::string answer = locale;
    free(locale);
    return answer;
  });
  FileUtils* files = FileUtils::getInstance();
  files->setDefaultResourceRoot(options.resourceRoot);
  files->setWritablePath(options.writableDir);
  AudioEngine::getInstance()->setBackend(std::make_unique<WebAudioBackend>());
  HttpClient::getInstance()->setTransport(std::make_unique<WebHttpTransport>());
}

}  // namespace

void startWebPlatform(const WebOptions& options) {
  STAGE_ASSERT(thePlatform == nullptr, "the web platform starts once");
  if (thePlatform != nullptr) return;
  installServices(options);
  thePlatform = new WebPlatform(options);  // lives as long as the page
  thePlatform->start();
}

}  // namespace stage

extern "C" EMSCRIPTEN_KEEPALIVE void stage_web_back() {
  if (stage::thePlatform != nullptr) stage::thePlatform->backKey();
}
