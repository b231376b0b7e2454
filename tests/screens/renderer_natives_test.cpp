// The engine renderer's natives as the Java side calls them: exported under the names that
// the renderer class setting gives, starting the game with the null renderer when no GL
// context is current (as in a JVM without a surface).

#include <jni.h>

#include "GloopMenu.h"
#include "game_support/game_test.h"
#include "gloop/settings.h"
#include "stage/director.h"
#include "stage/null_renderer.h"
#include "stage/view.h"

extern "C" {
void GLOOP_RENDERER_NATIVE(nativeInit)(JNIEnv*, jclass, jint, jint);
void GLOOP_RENDERER_NATIVE(nativeRender)(JNIEnv*, jclass);
void GLOOP_RENDERER_NATIVE(nativeOnPause)(JNIEnv*, jclass);
void GLOOP_RENDERER_NATIVE(nativeOnResume)(JNIEnv*, jclass);
void GLOOP_RENDERER_NATIVE(nativeTouchesBegin)(JNIEnv*, jclass, jint, jfloat, jfloat);
void GLOOP_RENDERER_NATIVE(nativeTouchesEnd)(JNIEnv*, jclass, jint, jfloat, jfloat);
jboolean GLOOP_RENDERER_NATIVE(nativeKeyDown)(JNIEnv*, jclass, jint);
}

using stage::Director;

namespace {

class RendererNativesTest : public GameTest {
 protected:
  void start() {
    startFreshEngine();
    GLOOP_RENDERER_NATIVE(nativeInit)(nullptr, nullptr, 1024, 640);
    GLOOP_RENDERER_NATIVE(nativeRender)(nullptr, nullptr);
  }
};

}  // namespace

TEST_F(RendererNativesTest, InitStartsTheGameAndRenderStepsFrames) {
  start();
  ASSERT_NE(runningLayerAs<GloopMenu>(), nullptr);
  EXPECT_NE(dynamic_cast<stage::NullRenderer*>(Director::getInstance()->getRenderer()), nullptr);
  const unsigned long frames = Director::getInstance()->getTotalFrames();
  GLOOP_RENDERER_NATIVE(nativeRender)(nullptr, nullptr);
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);
}

TEST_F(RendererNativesTest, BackKeyAndFingersReachTheScreen) {
  start();
  auto* menu = runningLayerAs<GloopMenu>();
  EXPECT_EQ(GLOOP_RENDERER_NATIVE(nativeKeyDown)(nullptr, nullptr, 24), JNI_FALSE)
      << "volume up is the host's";
  EXPECT_EQ(menu->quitBoard, nullptr);
  EXPECT_EQ(GLOOP_RENDERER_NATIVE(nativeKeyDown)(nullptr, nullptr, 4), JNI_TRUE);
  ASSERT_NE(menu->quitBoard, nullptr);

  // The no button at design (221, 140), as frame pixels with y down.
  const stage::Vec2 pixel = Director::getInstance()->getView()->designToPixels(stage::Vec2(221, 140));
  GLOOP_RENDERER_NATIVE(nativeTouchesBegin)(nullptr, nullptr, 0, pixel.x, pixel.y);
  GLOOP_RENDERER_NATIVE(nativeTouchesEnd)(nullptr, nullptr, 0, pixel.x, pixel.y);
  EXPECT_EQ(menu->quitBoard, nullptr);
}

TEST_F(RendererNativesTest, PauseAndResumeRunTheLifecycleHandlers) {
  start();
  GLOOP_RENDERER_NATIVE(nativeOnPause)(nullptr, nullptr);
  EXPECT_TRUE(logContains("Exiting Application"));
  EXPECT_FALSE(Director::getInstance()->isAnimating());
  GLOOP_RENDERER_NATIVE(nativeOnResume)(nullptr, nullptr);
  EXPECT_TRUE(logContains("Entering Application"));
  EXPECT_TRUE(Director::getInstance()->isAnimating());
}

// A phone turned over: the renderer's second nativeInit comes at the other orientation; the
// running menu stays, the view takes the new size and the letterbox is laid out for it.
TEST_F(RendererNativesTest, ASecondInitAtTheOtherOrientationResizesTheView) {
  startFreshEngine();
  GLOOP_RENDERER_NATIVE(nativeInit)(nullptr, nullptr, 1080, 2400);
  GLOOP_RENDERER_NATIVE(nativeRender)(nullptr, nullptr);
  const auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);
  GLOOP_RENDERER_NATIVE(nativeInit)(nullptr, nullptr, 2400, 1080);
  GLOOP_RENDERER_NATIVE(nativeRender)(nullptr, nullptr);
  EXPECT_EQ(runningLayerAs<GloopMenu>(), menu);
  const stage::View* view = Director::getInstance()->getView();
  EXPECT_EQ(view->getFrameSize(), stage::Size(2400, 1080));
  const float scale = 1080.0f / 320;  // the design's height fills the frame's
  EXPECT_FLOAT_EQ(view->getScaleX(), scale);
  EXPECT_NEAR(view->getViewportRect().origin.x, (2400 - 512 * scale) / 2, 0.01);
}
