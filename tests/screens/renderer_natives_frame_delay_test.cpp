// What the Java GL view is told after each frame (nativeFrameDelayMillis): draw the next frame
// now, in n ms for a timer, or only on input; and the frames it then does not ask for leave the
// game's timers exact.
#include <jni.h>

#include <chrono>
#include <thread>

#include "GloopMenu.h"
#include "game_support/game_test.h"
#include "gloop/settings.h"
#include "stage/actions.h"
#include "stage/director.h"
#include "stage/scene.h"

extern "C" {
void GLOOP_RENDERER_NATIVE(nativeInit)(JNIEnv*, jclass, jint, jint);
void GLOOP_RENDERER_NATIVE(nativeRender)(JNIEnv*, jclass);
jint GLOOP_RENDERER_NATIVE(nativeFrameDelayMillis)(JNIEnv*, jclass);
void GLOOP_RENDERER_NATIVE(nativeTouchesBegin)(JNIEnv*, jclass, jint, jfloat, jfloat);
}

namespace {

using stage::Director;

class FrameDelayTest : public GameTest {
 protected:
  static void render() { GLOOP_RENDERER_NATIVE(nativeRender)(nullptr, nullptr); }
  static jint delay() { return GLOOP_RENDERER_NATIVE(nativeFrameDelayMillis)(nullptr, nullptr); }
};

TEST_F(FrameDelayTest, AChangeAsksForTheNextFrameATimerForItsTimeAndStillnessForInput) {
  startFreshEngine();
  GLOOP_RENDERER_NATIVE(nativeInit)(nullptr, nullptr, 1024, 640);
  render();
  EXPECT_EQ(delay(), 0) << "the first scene enters: draw";
  // A still scene of our own instead of the menu (whose ball keeps moving).
  stage::Scene* scene = stage::Scene::create();
  Director::getInstance()->replaceScene(scene);
  EXPECT_EQ(delay(), 0) << "a scene change waits to be drawn";
  render();
  EXPECT_EQ(delay(), -1) << "drawn, and nothing runs: only input";

  int fired = 0;
  scene->scheduleOnce([&](float) { ++fired; }, 0.25f, "soon");
  const jint ms = delay();
  EXPECT_GE(ms, 249);
  EXPECT_LE(ms, 251);
  // The GL view asks for the frame when the timer is due, far more than one clamped frame later.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  render();
  EXPECT_EQ(fired, 1) << "the timer fired in the first frame asked for";
  EXPECT_EQ(delay(), -1);

  // A touch while idle: the frame after it is due at once.
  GLOOP_RENDERER_NATIVE(nativeTouchesBegin)(nullptr, nullptr, 0, 10, 10);
  EXPECT_FALSE(Director::getInstance()->isIdle());
  EXPECT_EQ(delay(), 0);
  render();
  scene->runAction(stage::MoveBy::create(1.0f, stage::Vec2(1, 0)));
  EXPECT_EQ(delay(), 0) << "an action runs";
}

}  // namespace
