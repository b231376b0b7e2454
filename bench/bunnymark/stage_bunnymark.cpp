// Gloop's own contender: the bunnies are sprites of one atlas under a batch node, moved every
// frame and drawn through the director by the GLES2 renderer into an offscreen EGL context.
#include <GLES2/gl2.h>

#include <vector>

#include "bunny_world.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/image.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame.h"
#include "stage/texture.h"
#include "stage/view.h"

int main(int argc, char** argv) {
  const bunnymark::Options options = bunnymark::parseOptions(argc, argv);
  std::string error;
  auto context = stage::OffscreenContext::create(bunnymark::kFrameWidth, bunnymark::kFrameHeight, &error);
  if (!context) {
    std::fprintf(stderr, "no offscreen GLES2 context: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "gloop-gles2: %s on EGL %s\n", context->rendererName().c_str(),
               context->platformName().c_str());
  stage::Director* director = stage::Director::getInstance();
  stage::RefPtr<stage::View> view(stage::View::create());
  view->setFrameSize(bunnymark::kFrameWidth, bunnymark::kFrameHeight);
  view->setDesignResolutionSize(bunnymark::kFrameWidth, bunnymark::kFrameHeight,
                                stage::ResolutionPolicy::ShowAll);
  director->setView(view.get());
  stage::Gles2Renderer renderer;
  director->setRenderer(&renderer);

  stage::Image image;
  image.width = bunnymark::kAtlasWidth;
  image.height = bunnymark::kAtlasHeight;
  image.pixels = bunnymark::makeAtlas();
  stage::RefPtr<stage::Texture> atlas(stage::Texture::createWithImage(image, "bunnies.png", 1.0f));
  std::vector<stage::SpriteFrame*> frames;
  for (int k = 0; k < bunnymark::kBunnyKinds; ++k) {
    stage::SpriteFrame* f = stage::SpriteFrame::create(
        atlas.get(), stage::Rect(float(k * 32), 0, bunnymark::kBunnyWidth, bunnymark::kBunnyHeight), false,
        {}, stage::Size(bunnymark::kBunnyWidth, bunnymark::kBunnyHeight));
    f->retain();
    frames.push_back(f);
  }

  bunnymark::World world(options.count);
  stage::Scene* scene = stage::Scene::create();
  stage::SpriteBatchNode* batch =
      stage::SpriteBatchNode::createWithTexture(atlas.get(), unsigned(options.count));
  scene->addChild(batch);
  std::vector<stage::Sprite*> sprites;
  for (const bunnymark::Bunny& b : world.bunnies()) {
    stage::Sprite* s = stage::Sprite::createWithSpriteFrame(frames[b.kind]);
    batch->addChild(s);
    sprites.push_back(s);
  }
  director->runWithScene(scene);
  stage::AutoreleasePool::current().drain();

  auto frame = [&] {
    world.step();
    const std::vector<bunnymark::Bunny>& bunnies = world.bunnies();
    for (size_t i = 0; i < bunnies.size(); ++i) {
      // The world counts pixels from the top-left corner; the scene has points from the
      // bottom-left and sprites anchored at their centre.
      sprites[i]->setPosition(bunnies[i].x + bunnymark::kBunnyWidth / 2.0f,
                              bunnymark::kFrameHeight - (bunnies[i].y + bunnymark::kBunnyHeight / 2.0f));
    }
    director->mainLoop(1.0f / 60);
    // Reading one pixel waits for the GPU, as every contender does at the end of a frame.
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  };
  const int rc = bunnymark::runAndReport("gloop-gles2", options, frame,
                                         [&] { return renderer.lastFrameStats().drawCalls; });
  director->reset();
  for (stage::SpriteFrame* f : frames) f->release();
  return rc;
}
