/*
 * Opens a resizable OpenGL ES 2 window through SDL and turns SDL's events into a queue of
 * PlatformEvent. pumpEvents drains SDL and passes each event to translate, which appends what the
 * engine cares about; takeEvents then hands over the batch. The left mouse button acts as touch 0
 * and fingers get ids from 1, so both come out as the same touch events, placed in drawable
 * pixels. Minimising or losing focus counts as entering the background, which first cancels the
 * touches still down.
 */
#include "stage/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "stage/log.h"

namespace stage {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string* error) {
  // GLES through EGL on X11 as well, so the context is made the way Android and the offscreen
  // renderer make theirs. The hints must be set before the video subsystem starts.
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // Touches come as finger events; the mouse events SDL would synthesise from them would
  // deliver every touch twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    setError(error, std::string("SDL video: ") + SDL_GetError());
    return nullptr;
  }
  // From here on the destructor does the cleanup: an early return deletes the context and window
  // if they exist and quits the subsystems.
  std::unique_ptr<SdlWindow> self(new SdlWindow());
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  self->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!self->window_) {
    setError(error, std::string("SDL_CreateWindow: ") + SDL_GetError());
    return nullptr;
  }
  self->context_ = SDL_GL_CreateContext(self->window_);
  if (!self->context_) {
    setError(error, std::string("SDL_GL_CreateContext(GLES2): ") + SDL_GetError());
    return nullptr;
  }
  // Records whether the driver accepted the interval, not just whether it was requested.
  self->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // EGL starts with a swap interval of 1, so running without vsync takes an explicit call.
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  return self;
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it draws to.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::drawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

void SdlWindow::pumpEvents(int timeoutMs) {
  SDL_Event event;
  // Waits only if the caller allows it and nothing is queued yet; the peek removes nothing. The
  // event that ends the wait has already left SDL's queue, so it is translated here, ahead of the
  // loop that drains the rest.
  if (timeoutMs > 0 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
    if (SDL_WaitEventTimeout(&event, timeoutMs)) translate(event);
  }
  while (SDL_PollEvent(&event)) translate(event);
}

std::vector<PlatformEvent> SdlWindow::takeEvents() {
  std::vector<PlatformEvent> events;
  // The swap leaves queue_ empty, so an event is handed out once.
  events.swap(queue_);
  return events;
}

void SdlWindow::push(PlatformEvent::Type type, int touchId, Vec2 pixel) {
  PlatformEvent e;
  e.type = type;
  e.touchId = touchId;
  e.pixel = pixel;
  queue_.push_back(e);
}

// Mouse positions come in window units, which can span several pixels on a high-density display.
// In a window 800 wide with a drawable 1600 wide, x 100 becomes 200. A window without a size
// returns the point unscaled, which avoids dividing by zero.
Vec2 SdlWindow::windowToPixels(float x, float y) const {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  if (ww <= 0 || wh <= 0) return {x, y};
  return {x * pw / ww, y * ph / wh};
}

// Forgetting the button and the fingers matters as much as the events: a later move or release of
// the same touch finds no record and is dropped, so nothing follows the cancel.
void SdlWindow::cancelTouches() {
  if (mouseDown_) push(PlatformEvent::Type::TouchCancelled, 0);
  mouseDown_ = false;
  for (const auto& finger : fingers_) push(PlatformEvent::Type::TouchCancelled, finger.second);
  fingers_.clear();
}

void SdlWindow::setBackground(bool background) {
  // Minimising and focus loss can both arrive for one user action, as can restoring and focus
  // gain. Only the first changes the state, so the game hears of it once.
  if (background == background_) return;
  background_ = background;
  if (background) {
    // A finger still down when the game is put away would never lift.
    cancelTouches();
    push(PlatformEvent::Type::EnteredBackground);
  } else {
    push(PlatformEvent::Type::WillEnterForeground);
  }
}

void SdlWindow::translate(const SDL_Event& event) {
  using T = PlatformEvent::Type;
  switch (event.type) {
    case SDL_QUIT:
      push(T::CloseRequested);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setBackground(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          setBackground(false);
          break;
        // SDL sends this for size changes made by the program as well as by the user. The event
        // carries window units, so the pixel size is asked for separately.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          PlatformEvent e;
          e.type = T::Resized;
          drawableSize(e.width, e.height);
          queue_.push_back(e);
          break;
        }
        case SDL_WINDOWEVENT_CLOSE:
          push(T::CloseRequested);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          push(T::Exposed);
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Events SDL derives from touches are skipped, as the finger cases handle those. Requiring
      // mouseDown_ to be false keeps a second press from beginning touch 0 twice.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
        mouseDown_ = true;
        push(T::TouchBegan, 0, windowToPixels(float(event.button.x), float(event.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && mouseDown_) {
        push(T::TouchMoved, 0, windowToPixels(float(event.motion.x), float(event.motion.y)));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // After cancelTouches mouseDown_ is false, so the release of a cancelled press is not
      // reported as an end.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        push(T::TouchEnded, 0, windowToPixels(float(event.button.x), float(event.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int pw = 0, ph = 0;
      drawableSize(pw, ph);
      // Finger positions are fractions of the window: x 0.25 on a drawable 1080 wide is pixel 270.
      const Vec2 pixel{event.tfinger.x * pw, event.tfinger.y * ph};
      auto known = fingers_.find(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) {
        // A finger already tracked keeps its id and does not begin again.
        if (known != fingers_.end()) break;
        // Reuse the smallest free id, as a touch screen does, so ids stay small.
        int id = 1;
        // With ids 1 and 3 in use, the search stops at 2.
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
          ++id;
        fingers_[event.tfinger.fingerId] = id;
        push(T::TouchBegan, id, pixel);
      } else if (known != fingers_.end()) {
        // Moves and lifts of an untracked finger, such as one cancelled earlier, are ignored. The
        // id is read before the erase, which invalidates the iterator.
        push(event.type == SDL_FINGERUP ? T::TouchEnded : T::TouchMoved, known->second, pixel);
        if (event.type == SDL_FINGERUP) fingers_.erase(known);
      }
      break;
    }
    case SDL_KEYDOWN:
      // A held key sends repeats; only the first press counts.
      if (event.key.repeat) break;
      switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          push(T::BackKey);
          break;
        case SDLK_MENU:
          push(T::MenuKey);
          break;
        case SDLK_F12:
          push(T::ScreenshotKey);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace stage
