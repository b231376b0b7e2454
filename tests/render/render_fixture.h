// Shared pieces of the render tests: one offscreen context for the whole suite, textures made
// in code, and pixel checks with a tolerance (llvmpipe filters and rounds like any GPU).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "stage/gles2/frame_capture.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/image.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/ref.h"
#include "stage/texture.h"
#include "stage/view.h"

namespace rendertest {

/// An RGB expectation.
struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// Channel distance allowed between what was drawn and what was expected.
constexpr int kTolerance = 6;

inline ::testing::AssertionResult pixelNear(const stage::FrameImage& image, int x, int y, Rgb want,
                                            int tolerance = kTolerance) {
  const stage::FrameImage::Pixel p = image.at(x, y);
  if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
      std::abs(p.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << x << "," << y << ") is (" << int(p.r) << "," << int(p.g) << "," << int(p.b)
         << "), want (" << want.r << "," << want.g << "," << want.b << ")";
}

/// A texture of `w` x `h` pixels whose colour at (x, y from the top) is `paint(x, y)` (RGBA).
template <class Paint>
stage::RefPtr<stage::Texture> makeTexture(int w, int h, Paint paint, float contentScale = 1.0f,
                                          const std::string& name = "test") {
  stage::Image image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const stage::Color4B c = paint(x, y);
      uint8_t* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return stage::RefPtr<stage::Texture>(stage::Texture::createWithImage(image, name, contentScale));
}

/// A texture of one colour.
inline stage::RefPtr<stage::Texture> solidTexture(stage::Color4B c, int size = 8) {
  return makeTexture(size, size, [c](int, int) { return c; });
}

/// The suite's context: made once, shared by every test (creating EGL contexts is slow).
class RenderTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    std::string error;
    context_ = stage::OffscreenContext::create(512, 320, &error).release();
    ASSERT_NE(context_, nullptr) << "no offscreen GLES2 context: " << error;
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }

 protected:
  void SetUp() override { ASSERT_NE(context_, nullptr); }

  /// Sizes the context and a view of `frame` pixels showing 512 x 320 design points.
  stage::RefPtr<stage::View> viewFor(int frameWidth, int frameHeight) {
    EXPECT_TRUE(context_->resize(frameWidth, frameHeight));
    stage::RefPtr<stage::View> view(stage::View::create());
    view->setFrameSize(float(frameWidth), float(frameHeight));
    view->setDesignResolutionSize(512, 320, stage::ResolutionPolicy::ShowAll);
    return view;
  }

  static stage::OffscreenContext* context_;
};

/// An axis-aligned quad over design rectangle (x, y, w, h) showing all of its texture upright.
inline stage::Quad rectQuad(float x, float y, float w, float h, stage::Color4B tint = {}) {
  stage::Quad q;
  const float xs[4] = {x, x + w, x, x + w};
  const float ys[4] = {y, y, y + h, y + h};
  const float us[4] = {0, 1, 0, 1};
  const float vs[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    q.x[i] = xs[i];
    q.y[i] = ys[i];
    q.u[i] = us[i];
    q.v[i] = vs[i];
  }
  q.color = tint;
  return q;
}

}  // namespace rendertest
