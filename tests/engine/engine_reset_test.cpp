// resetEngine: every service the game touched comes back as a new process finds it.

#include <cstdlib>
#include <functional>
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

// Runs `atExit` when it leaves the stage: the game's own exit handlers (an observer removed, the
// music stopped, the profile written) run there while the engine is reset.
class ExitProbe : public Node {
 public:
  explicit ExitProbe(std::function<void()> atExit) : atExit_(std::move(atExit)) {}
  void onExit() override {
    atExit_();
    Node::onExit();
  }

 private:
  std::function<void()> atExit_;
};

// What a scene's exit found of the rest of the engine.
struct SeenAtExit {
  bool exited = false;
  size_t pendingRequests = 0;
  int observers = 0;
  float musicVolume = 0;
  bool frameCached = false;
  std::vector<std::string> searchPaths;
  std::string resourceRoot;
  uint32_t random = 0;
};

// The test moves the services away from their defaults, resets the engine and then compares.
// Values such as a volume of 0.25 or a timeout of 1 differ from the expected ones, so a service
// that the reset skipped shows up.
TEST_F(EngineResetTest, EveryServiceComesBackAsAFreshProcessFindsIt) {
  FileUtils* files = FileUtils::getInstance();
  // Both paths are read before the changes below, because the checks after the reset compare with
  // them.
  const std::string firstRoot = files->getResourceRoot();
  const std::string firstWritable = files->getWritablePath();
  files->setResourceRoot("/tmp/elsewhere");
  files->setSearchPaths({"imagehd", "image"});
  files->setWritablePath("/tmp/elsewhere-writable");

  director()->setContentScaleFactor(2);
  scene()->addChild(Node::create());
  // Only the address of this variable matters: it serves as the observer's identity.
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
  // A constant source replaces the fixture's seeded one, so four fives after the reset would show
  // that it is still in place.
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
  // A backend of another type gives null here, and the assertion ends the test before the pointer
  // is used.
  auto* recording = dynamic_cast<RecordingAudioBackend*>(audio->getBackend());
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(recording->takeEntries().size(), 0u) << "a fresh recording backend";
  EXPECT_DOUBLE_EQ(HttpClient::getInstance()->getTimeoutForRead(), 30);
  EXPECT_EQ(HttpClient::getInstance()->getMaxResponseBytes(), 1024u * 1024u);
  // The pointers files and audio were fetched before the reset and are used after it, so the reset
  // has to restore these objects in place and must not replace them.
  EXPECT_EQ(files->getResourceRoot(), firstRoot);
  EXPECT_TRUE(files->getSearchPaths().empty());
  EXPECT_EQ(files->getWritablePath(), firstWritable);
  // arc4random again: four fives in a row would be a one in 2^128 chance.
  std::vector<uint32_t> values;
  for (int i = 0; i < 4; ++i) values.push_back(random32());
  EXPECT_NE(values, std::vector<uint32_t>(4, 5u));
}

// The reset goes by stages, not by the order the services happened to be first used: the HTTP
// client's pending work is gone before any scene exits, and a scene's exit still finds every
// service of a later stage as the game left it.
TEST_F(EngineResetTest, AScenesExitFindsTheWorkersStoppedAndEveryLaterServiceAsTheGameLeftIt) {
  // Set up in the order a game's start-up first uses them, the opposite of their stages.
  setRandomSource([] { return 5u; });
  FileUtils* files = FileUtils::getInstance();
  files->setSearchPaths({"image"});
  files->setResourceRoot("/tmp/stage-reset-order");
  Texture* texture = makeTexture(4, 4, "atlas.png");
  SpriteFrameCache::getInstance()->addSpriteFrame(makeFrame(texture, 0, 0, 4, 4, "ball.png"), "ball.png");
  AudioEngine::getInstance()->setBackgroundMusicVolume(0.25f);
  int owner = 0;
  NotificationCenter::getInstance().addObserver(&owner, "event", [](Ref*) {});
  SeenAtExit seen;
  auto* probe = new ExitProbe([&seen] {
    seen.exited = true;
    seen.pendingRequests = HttpClient::getInstance()->pendingCount();
    seen.observers = NotificationCenter::getInstance().observerCount("event");
    seen.musicVolume = AudioEngine::getInstance()->getBackgroundMusicVolume();
    seen.frameCached = SpriteFrameCache::getInstance()->getSpriteFrameByName("ball.png") != nullptr;
    seen.searchPaths = FileUtils::getInstance()->getSearchPaths();
    seen.resourceRoot = FileUtils::getInstance()->getResourceRoot();
    seen.random = random32();
  });
  probe->autorelease();
  scene()->addChild(probe);
  // Without a URL the request fails at once; its reply waits for the next frame's delivery.
  auto* request = new HttpRequest();
  HttpClient::getInstance()->send(request);
  request->release();
  ASSERT_EQ(HttpClient::getInstance()->pendingCount(), 1u);

  resetEngine();

  ASSERT_TRUE(seen.exited);
  EXPECT_EQ(seen.pendingRequests, 0u) << "the workers go before the scenes";
  EXPECT_EQ(seen.observers, 1) << "the notification centre goes after the scenes";
  EXPECT_FLOAT_EQ(seen.musicVolume, 0.25f) << "the audio engine goes after the scenes";
  EXPECT_TRUE(seen.frameCached) << "the caches go after the scenes";
  EXPECT_EQ(seen.searchPaths, std::vector<std::string>{"image"}) << "the files go after the scenes";
  EXPECT_EQ(seen.resourceRoot, "/tmp/stage-reset-order/") << "the files go after the scenes";
  EXPECT_EQ(seen.random, 5u) << "the random source goes last";
}

// Sets one environment variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  ~ScopedVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

// The identity is the game's, passed once: a reset keeps it, and only a new start changes it,
// each service then reading its roots from the new names.
TEST_F(EngineResetTest, TheIdentityOutlivesAResetAndEachStartTakesItsOwn) {
  ASSERT_EQ(std::getenv("GAME_RESOURCES"), nullptr) << "the test owns this variable";
  ScopedVariable resources("GAME_RESOURCES", "/tmp/game-resources");
  Identity names;
  names.resourcesVariable = "GAME_RESOURCES";
  names.runnerPrefix = "game";
  startEngine(names);
  EXPECT_EQ(FileUtils::getInstance()->getResourceRoot(), "/tmp/game-resources/");
  FileUtils::getInstance()->setResourceRoot("/tmp/elsewhere");

  resetEngine();
  EXPECT_EQ(identity().runnerPrefix, "game");
  EXPECT_EQ(FileUtils::getInstance()->getResourceRoot(), "/tmp/game-resources/");

  startEngine(Identity());
  EXPECT_EQ(identity().runnerPrefix, "stage");
  EXPECT_NE(FileUtils::getInstance()->getResourceRoot(), "/tmp/game-resources/")
      << "the neutral identity's variable names no root";
}

}  // namespace
}  // namespace stage::testing
