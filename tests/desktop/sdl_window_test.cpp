// The SDL event pump: what the window turns SDL's events into. Runs on SDL's offscreen video
// driver (a real window and GLES2 context through EGL, no display), with events pushed into
// SDL's queue as the X server or a touch screen would deliver them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "stage/sdl/sdl_window.h"

namespace {

using stage::PlatformEvent;
using T = PlatformEvent::Type;

// The tests share one window, so each must leave no finger down and no changed size behind. The
// helpers only queue an event; the window sees it when events() pumps.
class SdlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the window opens, because SDL picks its video driver when it initialises video.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window_ = stage::SdlWindow::open(stage::WindowOptions{}, &error).release();
    ASSERT_NE(window_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  // A failed assertion here skips the test body, so no test runs on a null window. Pumping and
  // then taking discards what opening the window or an earlier test left queued.
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    window_->pumpEvents(0);
    window_->takeEvents();
  }

  // Needs the window's GL context to be current on this thread.
  static Uint32 windowId() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

  static void mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    // Zeroed first, so the fields left unset read 0: button.state says released even for a press,
    // and only the type tells the two apart.
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId();
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  static void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  static void key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }
  static std::vector<PlatformEvent> events() {
    window_->pumpEvents(0);
    return window_->takeEvents();
  }

  static stage::SdlWindow* window_;
};

stage::SdlWindow* SdlWindowTest::window_ = nullptr;

TEST_F(SdlWindowTest, OpensTheDefaultFrameWithAGles2Context) {
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 640);
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
  int profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
}

TEST_F(SdlWindowTest, LeftMouseButtonIsTouchZeroWhileItIsDown) {
  mouseMove(5, 5);  // no button down: not a touch
  mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
  mouseMove(120, 60);
  mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);  // other buttons are not fingers
  mouseButton(SDL_MOUSEBUTTONUP, 130, 70);
  mouseMove(140, 80);                                                          // after the lift: nothing
  mouseButton(SDL_MOUSEBUTTONDOWN, 9, 9, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // made from a finger
  const auto got = events();
  // Fatal, because the loop below indexes both three-element arrays by the number of events
  // received.
  ASSERT_EQ(got.size(), 3u);
  const T types[] = {T::TouchBegan, T::TouchMoved, T::TouchEnded};
  const stage::Vec2 at[] = {{100, 50}, {120, 60}, {130, 70}};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, types[i]) << i;
    EXPECT_EQ(got[i].touchId, 0) << i;
    EXPECT_EQ(got[i].pixel, at[i]) << i;
  }
}

// Id 0 belongs to the mouse, so fingers count from 1. 7001 gets 1 and 7002 gets 2; lifting 7001
// frees 1 for 7003 while 7002 keeps 2.
TEST_F(SdlWindowTest, FingersGetSmallIdsThatAreReusedInDrawablePixels) {
  finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 7002, 0.1f, 0.1f);
  finger(SDL_FINGERUP, 7001, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 7003, 1.0f, 1.0f);  // takes the free id 1
  finger(SDL_FINGERMOTION, 7002, 0.2f, 0.2f);
  finger(SDL_FINGERMOTION, 9999, 0.2f, 0.2f);  // a finger never seen down: ignored
  finger(SDL_FINGERUP, 7002, 0.2f, 0.2f);
  const auto got = events();
  struct Want {
    T type;
    int id;
    stage::Vec2 pixel;
  };
  // Fractions times the 960 x 640 drawable: (0.5, 0.25) becomes (480, 160) and (0.1, 0.1) becomes
  // (96, 64).
  const Want want[] = {{T::TouchBegan, 1, {480, 160}}, {T::TouchBegan, 2, {96, 64}},
                       {T::TouchEnded, 1, {480, 320}}, {T::TouchBegan, 1, {960, 640}},
                       {T::TouchMoved, 2, {192, 128}}, {T::TouchEnded, 2, {192, 128}}};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].touchId, want[i].id) << i;
    // Fractions such as 0.1f are not exact in binary, so the scaled pixels are compared with a
    // tolerance.
    EXPECT_NEAR(got[i].pixel.x, want[i].pixel.x, 0.01f) << i;
    EXPECT_NEAR(got[i].pixel.y, want[i].pixel.y, 0.01f) << i;
  }
  // 7003 is still down. Its lift has to be pumped as well, or the shared window would carry a held
  // finger into the next test.
  finger(SDL_FINGERUP, 7003, 1.0f, 1.0f);
  events();
}

// One mouse touch and one finger are down when focus goes. Both cancellations must come before
// EnteredBackground, and the restore gives a single WillEnterForeground.
TEST_F(SdlWindowTest, MinimiseAndFocusLossAreOneBackgroundAndTouchesDownAreCancelled) {
  mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already in the background: nothing more
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already back: nothing more
  mouseButton(SDL_MOUSEBUTTONUP, 10, 10);     // the cancelled touch does not end again
  const auto got = events();
  std::vector<T> types;
  for (const auto& e : got) types.push_back(e.type);
  const std::vector<T> want = {T::TouchBegan,     T::TouchBegan,        T::TouchCancelled,
                               T::TouchCancelled, T::EnteredBackground, T::WillEnterForeground};
  // Comparing whole vectors checks the number and order of events together; the ids of the
  // cancelled touches are not checked.
  EXPECT_EQ(types, want);
}

// Eight inputs give six events: the repeated Escape and the letter key yield nothing, Escape and
// AC_BACK both become BackKey, and the window close and the quit each make their own
// CloseRequested.
TEST_F(SdlWindowTest, KeysAndCloseRequests) {
  key(SDLK_ESCAPE);
  key(SDLK_ESCAPE, true);  // auto-repeat of a held key is not a second press
  key(SDLK_AC_BACK);
  key(SDLK_MENU);
  key(SDLK_F12);
  key(SDLK_a);
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::vector<T> types;
  for (const auto& e : events()) types.push_back(e.type);
  const std::vector<T> want = {T::BackKey,       T::BackKey,        T::MenuKey,
                               T::ScreenshotKey, T::CloseRequested, T::CloseRequested};
  EXPECT_EQ(types, want);
}

// A still player draws nothing until something changes: a window whose pixels were lost must
// say so, or it stays blank.
TEST_F(SdlWindowTest, ExposedAndShownWindowsAskToBeDrawnAgain) {
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  windowEvent(SDL_WINDOWEVENT_SHOWN);
  windowEvent(SDL_WINDOWEVENT_MOVED);
  std::vector<T> types;
  for (const auto& e : events()) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<T>{T::Exposed, T::Exposed}));
}

// The still player's sleep: an event ends the wait at once; without one the wait lasts.
TEST_F(SdlWindowTest, TheEventWaitEndsWithAnEvent) {
  key(SDLK_MENU);
  const auto start = std::chrono::steady_clock::now();
  window_->pumpEvents(10000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::vector<T> types;
  for (const auto& e : window_->takeEvents()) types.push_back(e.type);
  EXPECT_EQ(types, std::vector<T>{T::MenuKey});
}

TEST_F(SdlWindowTest, ResizeReportsTheNewDrawableSize) {
  // Resizes through SDL itself instead of pushing an event, so the drawable really changes size.
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1200, 640);
  const auto got = events();
  // Put back and pumped before the checks, since the finger test scales by 960 x 640 and the
  // window is shared.
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 960, 640);
  events();
  // More than one Resized is accepted, but each must carry the new size and at least one must
  // arrive.
  bool found = false;
  for (const auto& e : got) {
    if (e.type != T::Resized) continue;
    found = true;
    EXPECT_EQ(e.width, 1200);
    EXPECT_EQ(e.height, 640);
  }
  EXPECT_TRUE(found);
}

}  // namespace
