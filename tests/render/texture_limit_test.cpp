// A texture larger than the device's GL_MAX_TEXTURE_SIZE is refused with one log line instead of
// being handed to GL, which would draw it as garbage or not at all.
#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "stage/log.h"

namespace rendertest {
namespace {

TEST_F(RenderTest, ATextureBeyondTheDeviceLimitDrawsTransparentWithOneLineNamingItsSizeAndTheLimit) {
  auto view = viewFor(512, 320);
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  ASSERT_GT(limit, 0);
  const auto green = [](int, int) { return stage::Color4B{0, 255, 0, 255}; };
  // One row each: the widest the device takes, and one pixel more.
  auto widest = makeTexture(limit, 1, green, 1.0f, "widest");
  auto tooWide = makeTexture(limit + 1, 1, green, 1.0f, "too-wide");
  ASSERT_NE(tooWide, nullptr);

  std::vector<std::string> lines;
  stage::LogSink previous = stage::setLogSink(
      [&lines](stage::LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
  stage::Gles2Renderer renderer;
  renderer.beginFrame(*view);
  renderer.drawQuad(*widest, rectQuad(0, 0, 256, 320), stage::BlendMode::Alpha);
  renderer.drawQuad(*tooWide, rectQuad(256, 0, 256, 320), stage::BlendMode::Alpha);
  renderer.endFrame();
  stage::setLogSink(previous);

  const stage::FrameImage frame = renderer.captureFrame();
  EXPECT_TRUE(pixelNear(frame, 128, 160, {0, 255, 0}));
  EXPECT_TRUE(pixelNear(frame, 384, 160, {0, 0, 0}));
  const std::string size = std::to_string(limit + 1) + "x1";
  ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string() : lines.front());
  EXPECT_NE(lines[0].find("too-wide"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(size), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("limit of " + std::to_string(limit)), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace rendertest
