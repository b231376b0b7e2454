// Scenes drawn through the director with the GLES2 renderer: what the game's nodes look like.
#include "render_fixture.h"
#include "stage/director.h"
#include "stage/engine.h"
#include "stage/glyph_atlas.h"
#include "stage/label.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame.h"

namespace rendertest {
namespace {

using stage::Color4B;

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class SceneRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    stage::resetEngine();
  }
  void TearDown() override { stage::resetEngine(); }

  /// Runs `scene` for one frame on a `w` x `h` frame; returns what was drawn.
  stage::FrameImage drawOneFrame(stage::Scene* scene, int w = 512, int h = 320) {
    auto view = viewFor(w, h);
    stage::Director* director = stage::Director::getInstance();
    director->setView(view.get());
    director->setRenderer(&renderer_);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    return renderer_.captureFrame();
  }

  stage::Gles2Renderer renderer_;
};

TEST_F(SceneRenderTest, SpriteShowsItsColourAtItsPositionWithScaleAndRotation) {
  auto tex = solidTexture({255, 128, 0, 255}, 16);
  stage::Scene* scene = stage::Scene::create();
  stage::Sprite* sprite = stage::Sprite::createWithTexture(tex.get());
  sprite->setPosition(100, 100);
  sprite->setScaleX(4);     // 64 x 16 points
  sprite->setRotation(90);  // clockwise: now 16 wide, 64 tall
  scene->addChild(sprite);
  const stage::FrameImage image = drawOneFrame(scene);
  EXPECT_TRUE(pixelNear(image, 100, 320 - 100, {255, 128, 0}));
  EXPECT_TRUE(pixelNear(image, 100, 320 - 128, {255, 128, 0}));  // 28 points up: inside the tall shape
  EXPECT_TRUE(pixelNear(image, 128, 320 - 100, {0, 0, 0}));      // 28 points right: outside
  EXPECT_EQ(renderer_.lastFrameStats().quads, 1);
}

TEST_F(SceneRenderTest, RotatedAtlasFrameIsShownTheRightWayUp) {
  // Upright the frame is 16 x 32 pixels: top-left red, top-right green, bottom-left blue,
  // bottom-right white. The atlas stores it turned 90 degrees clockwise at (8, 4), where it
  // covers 32 x 16 pixels: upright (ux, uy) is stored at (31 - uy, ux).
  const int uw = 16, uh = 32, ox = 8, oy = 4;
  auto upright = [&](int ux, int uy) -> Color4B {
    const bool top = uy < uh / 2, left = ux < uw / 2;
    if (top) return left ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
    return left ? Color4B{0, 0, 255, 255} : Color4B{255, 255, 255, 255};
  };
  auto atlas = makeTexture(64, 32, [&](int x, int y) -> Color4B {
    const int sx = x - ox, sy = y - oy;
    if (sx < 0 || sy < 0 || sx >= uh || sy >= uw) return {255, 0, 255, 255};  // magenta: must never show
    return upright(sy, uh - 1 - sx);
  });
  stage::SpriteFrame* frame = stage::SpriteFrame::create(atlas.get(), stage::Rect(ox, oy, uw, uh), true, {},
                                                         stage::Size(uw, uh), "arrow.png");
  ASSERT_NE(frame, nullptr);
  stage::Scene* scene = stage::Scene::create();
  stage::Sprite* sprite = stage::Sprite::createWithSpriteFrame(frame);
  sprite->setScale(4);  // 64 x 128 points, centred at (256, 160)
  sprite->setPosition(256, 160);
  scene->addChild(sprite);
  const stage::FrameImage image = drawOneFrame(scene);
  // Upright quadrants on screen (y down): top-left is up and left of the centre.
  EXPECT_TRUE(pixelNear(image, 256 - 16, 160 - 32, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 256 + 16, 160 - 32, {0, 255, 0}));
  EXPECT_TRUE(pixelNear(image, 256 - 16, 160 + 32, {0, 0, 255}));
  EXPECT_TRUE(pixelNear(image, 256 + 16, 160 + 32, {255, 255, 255}));
  // A texel in from the corners the frame's own colours still hold: a frame read from the
  // wrong place in the atlas would show the magenta around it.
  EXPECT_TRUE(pixelNear(image, 256 - 27, 160 - 59, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 256 + 26, 160 + 58, {255, 255, 255}));
}

TEST_F(SceneRenderTest, HighDefinitionArtCoversTheSamePointsAtTwiceThePixels) {
  // The same 32-point sprite: 32 pixels at scale 1, 64 pixels from the imagehd folder.
  auto sd = solidTexture({0, 255, 0, 255}, 32);
  auto hd = makeTexture(
      64, 64,
      [](int, int) {
        return Color4B{0, 255, 0, 255};
      },
      2.0f, "imagehd/ball.png");
  stage::Scene* scene = stage::Scene::create();
  stage::Sprite* a = stage::Sprite::createWithTexture(sd.get());
  stage::Sprite* b = stage::Sprite::createWithTexture(hd.get());
  a->setPosition(128, 160);
  b->setPosition(384, 160);
  scene->addChild(a);
  scene->addChild(b);
  EXPECT_EQ(b->getContentSize().width, 32);
  const stage::FrameImage image = drawOneFrame(scene);
  for (int cx : {128, 384}) {
    SCOPED_TRACE(cx);
    EXPECT_TRUE(pixelNear(image, cx + 14, 160, {0, 255, 0}));
    EXPECT_TRUE(pixelNear(image, cx - 14, 160, {0, 255, 0}));
    EXPECT_TRUE(pixelNear(image, cx + 18, 160, {0, 0, 0}));
    EXPECT_TRUE(pixelNear(image, cx, 160 - 18, {0, 0, 0}));
  }
}

TEST_F(SceneRenderTest, BatchNodeIsOneDrawCall) {
  auto atlas = makeTexture(32, 16, [](int x, int) {
    return x < 16 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
  });
  stage::SpriteFrame* red =
      stage::SpriteFrame::create(atlas.get(), stage::Rect(0, 0, 16, 16), false, {}, stage::Size(16, 16));
  stage::SpriteFrame* blue =
      stage::SpriteFrame::create(atlas.get(), stage::Rect(16, 0, 16, 16), false, {}, stage::Size(16, 16));
  stage::Scene* scene = stage::Scene::create();
  stage::SpriteBatchNode* batch = stage::SpriteBatchNode::createWithTexture(atlas.get(), 50);
  scene->addChild(batch);
  for (int i = 0; i < 50; ++i) {
    stage::Sprite* s = stage::Sprite::createWithSpriteFrame(i % 2 ? blue : red);
    s->setPosition(float(16 + (i % 10) * 40), float(40 + (i / 10) * 50));
    batch->addChild(s);
  }
  const stage::FrameImage image = drawOneFrame(scene);
  EXPECT_EQ(renderer_.lastFrameStats().drawCalls, 1);
  EXPECT_EQ(renderer_.lastFrameStats().quads, 50);
  EXPECT_TRUE(pixelNear(image, 16, 320 - 40, {255, 0, 0}));
  EXPECT_TRUE(pixelNear(image, 56, 320 - 40, {0, 0, 255}));
}

TEST_F(SceneRenderTest, LabelInksTheBoxItMeasures) {
  for (const char* text : {"Score 12", "\xe4\xbd\xa0\xe5\xa5\xbd"}) {  // "你好": Chinese glyphs too
    SCOPED_TRACE(text);
    stage::Director::getInstance()->reset();
    stage::Scene* scene = stage::Scene::create();
    stage::Label* label = stage::Label::create(text, kFont, 40);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->hasFont());
    label->setPosition(200, 200);
    scene->addChild(label);
    const stage::FrameImage image = drawOneFrame(scene);
    const stage::Size size = label->getContentSize();
    ASSERT_GT(size.width, 20);
    // Ink inside the measured box, none outside it.
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 512; ++x) {
        const stage::FrameImage::Pixel p = image.at(x, y);
        if (p.r + p.g + p.b < 300) continue;
        const float px = float(x), py = float(320 - y);
        const bool inside = px >= 200 - size.width / 2 - 2 && px <= 200 + size.width / 2 + 2 &&
                            py >= 200 - size.height / 2 - 2 && py <= 200 + size.height / 2 + 2;
        (inside ? inkInside : inkOutside)++;
      }
    }
    EXPECT_GT(inkInside, 50);
    EXPECT_EQ(inkOutside, 0);
  }
}

TEST_F(SceneRenderTest, LabelsOfAScreenBatchIntoOneDrawCall) {
  stage::GlyphAtlas::getInstance()->clear();
  stage::Scene* scene = stage::Scene::create();
  const char* texts[] = {"Score 120", "Time 90", "\xe6\x9c\x80\xe9\xab\x98 300"};  // "最高 300"
  for (int i = 0; i < 3; ++i) {
    stage::Label* label = stage::Label::create(texts[i], kFont, 24);
    ASSERT_NE(label, nullptr);
    label->setPosition(256, float(60 + i * 100));
    scene->addChild(label);
  }
  // Glyphs are packed when a label's text is set: the first frame is already one call.
  drawOneFrame(scene);
  EXPECT_EQ(renderer_.lastFrameStats().drawCalls, 1);
  EXPECT_EQ(renderer_.lastFrameStats().quads, 8 + 6 + 5);  // one a visible glyph, none for spaces
}

}  // namespace
}  // namespace rendertest
