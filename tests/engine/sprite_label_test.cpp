/*
 * Checks the sizes, quads and child counts of sprites and batches, then the measuring and glyph
 * packing of labels. The sprite tests cut frames out of textures made by the fixture, while the
 * label tests need a real system font and are skipped without it. Tests that count quads lend the
 * director a local NullRenderer, tick a frame, read its statistics and take the renderer back
 * before they return.
 */
#include <fstream>

#include "stage/font.h"
#include "stage/glyph_atlas.h"
#include "stage/label.h"
#include "stage/null_renderer.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

using SpriteTest = EngineTest;

TEST_F(SpriteTest, ContentSizeIsTheFramesOriginalSizeInPoints) {
  Texture* hd = makeTexture(64, 32, "hd.png", 2);
  SpriteFrame* trimmed = SpriteFrame::create(hd, Rect(0, 0, 20, 10), false, Vec2(2, 0), Size(40, 30), "t");
  Sprite* sprite = Sprite::createWithSpriteFrame(trimmed);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), Size(20, 15));
  EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // The trimmed picture sits centred in the untrimmed box, moved by the offset (1 point).
  const Quad q = sprite->localQuad();
  // At 2 pixels per point the box is 20 x 15 points and the picture 10 x 5. So the left edge is
  // (20 - 10) / 2 + 1 = 6 and the lower edge (15 - 5) / 2 = 5.
  EXPECT_FLOAT_EQ(q.x[0], 6);
  EXPECT_FLOAT_EQ(q.x[1], 16);
  EXPECT_FLOAT_EQ(q.y[0], 5);
  EXPECT_FLOAT_EQ(q.y[2], 10);
  sprite->setFlipX(true);
  // The flip mirrors the whole untrimmed box, so the offset changes sides: 20 - 16 = 4.
  EXPECT_FLOAT_EQ(sprite->localQuad().x[0], 4);
  EXPECT_EQ(sprite->describeImage(), "t");
}

TEST_F(SpriteTest, MissingFrameNameAssertsAndGivesNothing) {
  {
    const auto missing = expectAssert("Invalid spriteFrameName: ball_99.png");
    EXPECT_EQ(Sprite::createWithSpriteFrameName("ball_99.png"), nullptr);
  }
  EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
  EXPECT_TRUE(logged("no/such/file.png"));
}

TEST_F(SpriteTest, BatchNodeTakesOnlySpritesOfItsTexture) {
  Texture* numbers = makeTexture(32, 32, "number.png");
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(numbers);
  batch->addChild(Sprite::createWithSpriteFrame(makeFrame(numbers, 0, 0, 8, 8, "n1")));
  {
    const auto otherTexture = expectAssert("not the batch's texture");
    batch->addChild(Sprite::createWithTexture(makeTexture(4, 4, "other.png")));
  }
  {
    const auto notASprite = expectAssert("sprites only");
    batch->addChild(Node::create());
  }
  EXPECT_EQ(batch->getChildrenCount(), 1u);
  // Removal with cleanup, as the HUD swaps its digits.
  batch->removeAllChildren();
  EXPECT_EQ(batch->getChildrenCount(), 0u);
}

class LabelTest : public EngineTest {
 protected:
  static constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  void SetUp() override {
    EngineTest::SetUp();
    // A skip in SetUp keeps the test body from running, but TearDown still runs, so the base SetUp
    // has to come first.
    if (!std::ifstream(kFont)) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
  }
};

TEST_F(LabelTest, ContentSizeIsTheMeasuredTextInPoints) {
  auto font = Font::load(kFont, 16);
  ASSERT_NE(font, nullptr);
  Label* label = Label::create("Game Over", kFont, 16);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getContentSize(), font->measure("Game Over"));
  // Without this, a label and a font that both measured nothing would pass the comparison above.
  EXPECT_GT(label->getContentSize().width, 40);
  label->setString("Game\nOver");
  EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * font->lineHeight());
  EXPECT_EQ(label->describeText(), "Game\nOver");
}

TEST_F(LabelTest, HighDensityArtworkMeasuresTheSameInPoints) {
  Label* normal = Label::create("1234567", kFont, 20);
  // The factor has to change between the two labels, so that one is built before it and one after.
  director()->setContentScaleFactor(2);
  Label* hd = Label::create("1234567", kFont, 20);
  EXPECT_NEAR(hd->getContentSize().width, normal->getContentSize().width, 1.5f);
  EXPECT_NEAR(hd->getContentSize().height, normal->getContentSize().height, 1.0f);
  EXPECT_FLOAT_EQ(hd->getFontSize(), 20);
}

TEST_F(LabelTest, DrawsOneQuadPerVisibleGlyph) {
  NullRenderer renderer;
  director()->setRenderer(&renderer);
  Label* label = Label::create("Go !", kFont, 24);
  scene()->addChild(label);
  tick();
  EXPECT_EQ(renderer.lastFrameStats().quads, 3) << "the space has no pixels";
  label->setVisible(false);
  tick();
  EXPECT_EQ(renderer.lastFrameStats().quads, 0);
  // The renderer is a local variable, so the director must drop its pointer before the test
  // returns.
  director()->setRenderer(nullptr);
}

TEST_F(LabelTest, GlyphsArePackedWhenTheTextIsSetAndAgainAfterTheAtlasIsCleared) {
  NullRenderer renderer;
  director()->setRenderer(&renderer);
  GlyphAtlas* atlas = GlyphAtlas::getInstance();
  // The atlas is shared by all labels, so it is emptied first to make the absolute counts below
  // hold.
  atlas->clear();
  Label* label = Label::create("Go", kFont, 24);
  EXPECT_EQ(atlas->glyphCount(), 2u);  // before any frame
  label->setString("Go on");
  EXPECT_EQ(atlas->glyphCount(), 4u);  // 'n' and the space
  scene()->addChild(label);
  tick();
  // This 4 is not the glyph count above: the quads are G, o, o and n, while the atlas holds G, o,
  // n and the space, each once.
  EXPECT_EQ(renderer.lastFrameStats().quads, 4);
  // A fresh engine clears the atlas under a living label: it packs its text again.
  atlas->clear();
  tick();
  EXPECT_EQ(renderer.lastFrameStats().quads, 4);
  EXPECT_EQ(atlas->glyphCount(), 4u);
  director()->setRenderer(nullptr);
}

TEST_F(LabelTest, MissingFontLeavesAnEmptyLabelThatStillWorks) {
  Label* label = Label::create("text", "No Such Font.ttf", 16);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getContentSize(), Size());
  EXPECT_TRUE(logged("No Such Font.ttf"));
  scene()->addChild(label);
  tick();
  // A bad size is treated more strictly than a missing font: it asserts and gives null, not an
  // empty label.
  const auto badSize = expectAssert("font size must be positive");
  EXPECT_EQ(Label::create("x", kFont, 0), nullptr);
}

}  // namespace
}  // namespace stage::testing
