// The Java renderer's surface natives on a live Mesa context, called as GLSurfaceView's GL thread
// calls them: a new context (nativeInit) makes the device objects again, the same context at a
// new size (nativeResize) keeps every one of them. What a driver holds is counted by asking it
// about every name, so a name the renderer forgot without deleting still counts.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <map>
#include <memory>
#include <string>

#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/gles2/frame_capture.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/platform.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "stage/view.h"
#include "test_support/temp_dir.h"

// The natives under the names JNI gives them for the renderer class of this build.
#define NATIVE_JOIN2(prefix, name) prefix##_##name
#define NATIVE_JOIN(prefix, name) NATIVE_JOIN2(prefix, name)
#define RENDERER_NATIVE(name) NATIVE_JOIN(STAGE_RENDERER_JNI_PREFIX, name)
extern "C" {
void RENDERER_NATIVE(nativeInit)(JNIEnv*, jclass, jint width, jint height);
void RENDERER_NATIVE(nativeResize)(JNIEnv*, jclass, jint width, jint height);
void RENDERER_NATIVE(nativeRender)(JNIEnv*, jclass);
}

namespace {

constexpr int kDesignWidth = 480;
constexpr int kDesignHeight = 320;
constexpr int kLargest = 800;
constexpr const char* kPicture = "pic.png";

// The package of the game: one picture, every read of it counted (a read is a decode: a
// file-backed texture keeps no pixels).
class CountingPackage : public stage::FileSource {
 public:
  explicit CountingPackage(std::vector<uint8_t> png) : png_(std::move(png)) {}
  bool isFile(const std::string& path) const override { return path == kPicture; }
  bool read(const std::string& path, std::vector<uint8_t>& data, std::string& error) const override {
    if (path != kPicture) {
      error = "no such file";
      return false;
    }
    ++reads;
    data = png_;
    return true;
  }
  static inline int reads = 0;

 private:
  std::vector<uint8_t> png_;
};

// GL objects the current context holds, found by asking about every name up to a bound far
// above what one scene makes.
struct DeviceNames {
  int textures = 0, buffers = 0, programs = 0;
  static DeviceNames count() {
    DeviceNames n;
    for (GLuint name = 1; name < 4096; ++name) {
      n.textures += glIsTexture(name) ? 1 : 0;
      n.buffers += glIsBuffer(name) ? 1 : 0;
      n.programs += glIsProgram(name) ? 1 : 0;
    }
    return n;
  }
};

std::ostream& operator<<(std::ostream& out, const DeviceNames& n) {
  return out << n.textures << " textures, " << n.buffers << " buffers, " << n.programs << " programs";
}
bool operator==(const DeviceNames& a, const DeviceNames& b) {
  return a.textures == b.textures && a.buffers == b.buffers && a.programs == b.programs;
}

// The game: the picture on the left half of the design area, a blue texture kept in memory on
// the right half, both untinted and tinted so that both programs exist.
void launch() {
  stage::Director* director = stage::Director::getInstance();
  director->getView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, stage::ResolutionPolicy::ShowAll);
  stage::Scene* scene = stage::Scene::create();
  stage::Sprite* picture = stage::Sprite::create(kPicture);
  picture->setPosition(kDesignWidth / 4.0f, kDesignHeight / 2.0f);
  picture->setScaleX(kDesignWidth / 2.0f / 64);
  picture->setScaleY(kDesignHeight / 64.0f);
  scene->addChild(picture);
  stage::Image blue;
  blue.width = blue.height = 8;
  blue.pixels.assign(8 * 8 * 4, 255);
  for (size_t i = 0; i < blue.pixels.size(); i += 4) blue.pixels[i] = blue.pixels[i + 1] = 0;
  stage::Sprite* kept = stage::Sprite::createWithTexture(stage::Texture::createWithImage(blue, "blue", 1));
  kept->setPosition(kDesignWidth * 0.75f, kDesignHeight / 2.0f);
  kept->setScaleX(kDesignWidth / 2.0f / 8);
  kept->setScaleY(kDesignHeight / 8.0f);
  kept->setOpacity(254);  // tinted: the other program
  scene->addChild(kept);
  director->runWithScene(scene);
}

class SurfaceNativesTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // A red 64 x 64 PNG, the picture of the package.
    const test_support::TempDir dir("surface-natives");
    stage::FrameImage red;
    red.width = red.height = 64;
    red.rgba.assign(64 * 64 * 4, 255);
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i + 1] = red.rgba[i + 2] = 0;
    std::string error;
    ASSERT_TRUE(stage::writePng(dir.at(kPicture), red, &error)) << error;
    stage::FileContents png = stage::FileUtils::readFile(dir.at(kPicture));
    ASSERT_TRUE(png.ok) << png.cause;
    stage::FileUtils::getInstance()->setResourceSource(std::make_unique<CountingPackage>(std::move(png.bytes)));
    stage::Platform::setLaunchEntry(&launch);

    // The colour buffer holds the largest surface; a smaller one is its lower-left part. It is
    // never resized: a window system resizes a surface without touching the GL state, and the
    // offscreen context's resize binds textures behind the renderer's back.
    context_ = stage::OffscreenContext::create(kLargest, kLargest, &error).release();
    ASSERT_NE(context_, nullptr) << "no offscreen GLES2 context: " << error;
    RENDERER_NATIVE(nativeInit)(nullptr, nullptr, kDesignWidth, kDesignHeight);
    drawFrames();
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }

 protected:
  void SetUp() override { ASSERT_NE(context_, nullptr); }

  // Enough frames to go once round the renderer's ring of vertex buffers.
  static void drawFrames() {
    for (int i = 0; i < 4; ++i) {
      RENDERER_NATIVE(nativeRender)(nullptr, nullptr);
      context_->finishFrame();
    }
  }

  // The frame shows the two halves inside the letterbox of a `w` x `h` surface, black around.
  static void expectScene(int w, int h, const std::string& when) {
    SCOPED_TRACE(when + " at " + std::to_string(w) + "x" + std::to_string(h));
    const stage::FrameImage frame = stage::readFramebuffer(w, h);
    const float scale = std::min(float(w) / kDesignWidth, float(h) / kDesignHeight);
    const int left = int((w - kDesignWidth * scale) / 2), top = int((h - kDesignHeight * scale) / 2);
    const int areaWidth = int(kDesignWidth * scale), areaHeight = int(kDesignHeight * scale);
    auto expect = [&](int x, int y, int r, int g, int b) {
      const stage::FrameImage::Pixel p = frame.at(x, y);
      EXPECT_NEAR(p.r, r, 6) << "red at (" << x << "," << y << ")";
      EXPECT_NEAR(p.g, g, 6) << "green at (" << x << "," << y << ")";
      EXPECT_NEAR(p.b, b, 6) << "blue at (" << x << "," << y << ")";
    };
    expect(left + areaWidth / 4, top + areaHeight / 2, 255, 0, 0);
    expect(left + areaWidth * 3 / 4, top + areaHeight / 2, 0, 0, 255);
    if (top >= 2) expect(w / 2, top / 2, 0, 0, 0);
    if (left >= 2) expect(left / 2, h / 2, 0, 0, 0);
  }

  static stage::OffscreenContext* context_;
};

stage::OffscreenContext* SurfaceNativesTest::context_ = nullptr;

TEST_F(SurfaceNativesTest, ResizesKeepEveryDeviceObjectAndDecodeNothingAgain) {
  expectScene(kDesignWidth, kDesignHeight, "the first surface");
  const DeviceNames before = DeviceNames::count();
  const int reads = CountingPackage::reads;
  EXPECT_GE(before.textures, 2) << before;
  EXPECT_GE(before.programs, 2) << before;
  // Rotations, split screen and freeform windows, each a few frames long.
  const int sizes[][2] = {{320, 480}, {480, 320}, {800, 360}, {360, 800}, {640, 640}, {200, 90}};
  for (int round = 0; round < 5; ++round) {
    for (const auto& size : sizes) {
      RENDERER_NATIVE(nativeResize)(nullptr, nullptr, size[0], size[1]);
      drawFrames();
      if (round == 0) expectScene(size[0], size[1], "after a resize");
    }
  }
  EXPECT_EQ(DeviceNames::count(), before) << "names alive after 30 resizes, against " << before;
  EXPECT_EQ(CountingPackage::reads, reads) << "the picture was decoded again";
  const stage::Size frame = stage::Director::getInstance()->getView()->getFrameSize();
  EXPECT_EQ(frame.width, 200);
  EXPECT_EQ(frame.height, 90);
}

TEST_F(SurfaceNativesTest, ALostContextDrawsEverythingAgainOnTheNewOne) {
  const DeviceNames before = DeviceNames::count();
  for (int loss = 0; loss < 3; ++loss) {
    const int reads = CountingPackage::reads;
    // GLSurfaceView's order: the old context goes, a new one comes (onSurfaceCreated), then its
    // size (onSurfaceChanged), here a rotated one.
    std::string error;
    ASSERT_TRUE(context_->recreate(&error)) << error;
    ASSERT_EQ(DeviceNames::count(), (DeviceNames{1, 0, 0})) << "a fresh context holds its colour buffer only";
    const int w = loss % 2 ? kDesignWidth : kDesignHeight, h = loss % 2 ? kDesignHeight : kDesignWidth;
    RENDERER_NATIVE(nativeInit)(nullptr, nullptr, w, h);
    drawFrames();
    expectScene(w, h, "after a lost context");
    // The picture came back from its file once; the new context holds what the old one did,
    // nothing twice.
    EXPECT_EQ(CountingPackage::reads, reads + 1);
    EXPECT_EQ(DeviceNames::count(), before) << "names on the new context";
  }
}

}  // namespace
