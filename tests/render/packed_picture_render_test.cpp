// A picture file packed into a page draws exactly as the same picture in a texture of its own:
// the same size, the same pixels, and no colour of a neighbour on the page at its edges, also
// when it is scaled so that filtering reads its border.
#include "render_fixture.h"
#include "stage/director.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_frame.h"
#include "stage/texture_cache.h"

namespace rendertest {
namespace {

class PackedPictureRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    stage::resetEngine();
    files->setResourceRoot(GLOOP_RESOURCES_DIR);
    files->setSearchPaths({"imagehd", "image"});
    ASSERT_GE(files->addImagePages("pages.plist"), 1);
  }
  void TearDown() override { stage::resetEngine(); }

  /// Draws `sprite` alone, scaled and placed off the pixel grid, on a 960 x 600 frame.
  stage::FrameImage draw(stage::Sprite* sprite, float scale) {
    stage::Director* director = stage::Director::getInstance();
    director->reset();
    auto view = viewFor(960, 600);
    director->setView(view.get());
    director->setRenderer(&renderer_);
    stage::Scene* scene = stage::Scene::create();
    sprite->setPosition(256.3f, 160.6f);
    sprite->setScale(scale);
    scene->addChild(sprite);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    return renderer_.captureFrame();
  }

  stage::FileUtils* files = stage::FileUtils::getInstance();
  stage::Gles2Renderer renderer_;
};

// The picture's rectangle of its page, copied into a texture of its own: the file assetgen
// would have written for it.
stage::RefPtr<stage::Texture> ownTexture(const stage::SpriteFrame& frame) {
  const stage::Image page = stage::Image::loadPng(frame.getTexture()->getPath());
  const stage::Rect r = frame.getRectInPixels();
  stage::Image own;
  own.width = int(r.size.width);
  own.height = int(r.size.height);
  for (int y = 0; y < own.height; ++y) {
    const auto row = page.pixels.begin() + ((int(r.origin.y) + y) * page.width + int(r.origin.x)) * 4;
    own.pixels.insert(own.pixels.end(), row, row + own.width * 4);
  }
  return stage::RefPtr<stage::Texture>(
      stage::Texture::createWithImage(own, "own", frame.getTexture()->getContentScale()));
}

TEST_F(PackedPictureRenderTest, APackedPictureDrawsAsItsOwnFileWould) {
  // Opaque to the edge (the background, the panel) and soft-edged (a button, an icon), from
  // four pages, each at a shrinking and a growing scale.
  for (const char* name : {"game/game_background.png", "option/option_panel.png", "menu/menu_button1_1.png",
                           "summary/summary_home1.png"}) {
    for (const float scale : {0.77f, 1.3f}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
      stage::Director::getInstance()->reset();
      stage::TextureCache::getInstance()->setContentScaleFactor(2);
      stage::RefPtr<stage::Sprite> packed(stage::Sprite::create(name));
      ASSERT_TRUE(packed);
      ASSERT_NE(packed->getTexture()->getPath().find("/imagehd/pages/"), std::string::npos);
      auto texture = ownTexture(*packed->getDisplayFrame());
      stage::RefPtr<stage::Sprite> own(stage::Sprite::createWithTexture(texture.get()));
      ASSERT_EQ(packed->getContentSize(), own->getContentSize());

      const stage::FrameImage fromPage = draw(packed.get(), scale);
      const stage::FrameImage fromFile = draw(own.get(), scale);
      ASSERT_EQ(fromPage.rgba.size(), fromFile.rgba.size());
      int differing = 0, inked = 0;
      for (int y = 0; y < fromPage.height; ++y)
        for (int x = 0; x < fromPage.width; ++x) {
          const auto a = fromPage.at(x, y), b = fromFile.at(x, y);
          inked += b.r + b.g + b.b > 0;
          differing += std::abs(a.r - b.r) > kTolerance || std::abs(a.g - b.g) > kTolerance ||
                       std::abs(a.b - b.b) > kTolerance;
        }
      EXPECT_GT(inked, 100) << "the picture was not drawn";
      EXPECT_EQ(differing, 0) << "pixels that differ from the picture's own file";
    }
  }
}

}  // namespace
}  // namespace rendertest
