// resetEngine: every service the game touched comes back as a new process finds it.

#include <string>
#include <vector>

#include "engine_test.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/glyph_atlas.h"
#include "stage/net/http_client.h"
#include "stage/node.h"
#include "stage/notification_center.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture_cache.h"

namespace stage::testing {
namespace {

class EngineResetTest : public EngineTest {};

TEST_F(EngineResetTest, EveryServiceComesBackAsAFreshProcessFindsIt) {
  FileUtils* files = FileUtils::getInstance();
  const std::string firstRoot = files->getResourceRoot();
  const std::string firstWritable = files->getWritablePath();
  files->setResourceRoot("/tmp/elsewhere");
  files->setSearchPaths({"imagehd", "image"});
  files->setWritablePath("/tmp/elsewhere-writable");

  director()->setContentScaleFactor(2);
  scene()->addChild(Node::create());
  int owner = 0;
  NotificationCenter::getInstance().addObserver(&owner, "event", [](Ref*) {});
  AudioEngine* audio = AudioEngine::getInstance();
  audio->setBackgroundMusicVolume(0.25f);
  audio->setEffectsVolume(0);
  audio->playEffect("sound/click.mp3");
  Texture* texture = makeTexture(4, 4, "atlas.png");
  SpriteFrameCache::getInstance()->addSpriteFrame(makeFrame(texture, 0, 0, 4, 4, "ball.png"), "ball.png");
  HttpClient::getInstance()->setTimeoutForRead(1);
  HttpClient::getInstance()->setMaxResponseBytes(10);
  setRandomSource([] { return 5u; });

  resetEngine();

  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getView(), nullptr);
  EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 1);
  EXPECT_FLOAT_EQ(TextureCache::getInstance()->getContentScaleFactor(), 1);
  EXPECT_EQ(TextureCache::getInstance()->textureCount(), 0u);
  EXPECT_EQ(SpriteFrameCache::getInstance()->frameCount(), 0u);
  EXPECT_EQ(GlyphAtlas::getInstance()->glyphCount(), 0u);
  EXPECT_EQ(NotificationCenter::getInstance().observerCount("event"), 0);
  EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1);
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1);
  auto* recording = dynamic_cast<RecordingAudioBackend*>(audio->getBackend());
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(recording->takeEntries().size(), 0u) << "a fresh recording backend";
  EXPECT_DOUBLE_EQ(HttpClient::getInstance()->getTimeoutForRead(), 30);
  EXPECT_EQ(HttpClient::getInstance()->getMaxResponseBytes(), 1024u * 1024u);
  EXPECT_EQ(files->getResourceRoot(), firstRoot);
  EXPECT_TRUE(files->getSearchPaths().empty());
  EXPECT_EQ(files->getWritablePath(), firstWritable);
  // arc4random again: four fives in a row would be a one in 2^128 chance.
  std::vector<uint32_t> values;
  for (int i = 0; i < 4; ++i) values.push_back(random32());
  EXPECT_NE(values, std::vector<uint32_t>(4, 5u));
}

}  // namespace
}  // namespace stage::testing
