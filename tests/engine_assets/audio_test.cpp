#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>

#include "fixture_files.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/headless/headless.h"

namespace {

using stage::AudioEngine;
using stage::RecordingAudioBackend;

Json::Value parse(const std::string& text) {
  Json::Value value;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  // A malformed literal marks the test as failed with the reader's message, but the test goes on
  // with whatever was parsed.
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

// The calls `backend` recorded since the last take, in the form the runner's dump shows.
Json::Value taken(RecordingAudioBackend* backend) {
  return stage::describeAudioCalls(backend->takeEntries());
}

// A recording backend that also keeps the full paths the facade resolved.
class PathKeepingBackend : public RecordingAudioBackend {
 public:
  // Belongs to the test and must be set before the first play call, since both overrides write
  // through it.
  std::vector<std::string>* paths = nullptr;
  unsigned playEffect(const stage::AudioFile& file) override {
    paths->push_back(file.path);
    // The base class still records the call and supplies the sound id, so taken() works on this
    // backend too.
    return RecordingAudioBackend::playEffect(file);
  }
  void playMusic(const stage::AudioFile& file, bool loop) override {
    paths->push_back(file.path);
    RecordingAudioBackend::playMusic(file, loop);
  }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the new backend because setBackend passes on volumes changed earlier,
    // which would add entries to the record.
    stage::resetEngine();
    auto backend = std::make_unique<RecordingAudioBackend>();
    // Taken before the move below, which leaves `backend` empty.
    recording = backend.get();
    audio->setBackend(std::move(backend));
  }
  void TearDown() override { stage::resetEngine(); }

  AudioEngine* audio = AudioEngine::getInstance();
  RecordingAudioBackend* recording = nullptr;
};

TEST_F(AudioTest, RecordsEveryCallWithTheNamesTheGameGave) {
  audio->playBackgroundMusic("sound/bgm.mp3", true);
  audio->setBackgroundMusicVolume(0.5f);
  audio->pauseBackgroundMusic();
  audio->resumeBackgroundMusic();
  audio->stopBackgroundMusic();
  audio->preloadEffect("sound/click.mp3");
  unsigned first = audio->playEffect("sound/click.mp3");
  unsigned second = audio->playEffect("sound/net.mp3");
  audio->setEffectsVolume(0);
  audio->pauseAllEffects();
  audio->resumeAllEffects();
  audio->stopAllEffects();

  // The record shows no ids, so they are checked here: not zero, and different for the two plays.
  EXPECT_GT(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(taken(recording), parse(R"([
    {"op":"playBackgroundMusic","file":"sound/bgm.mp3","loop":true},
    {"op":"setBackgroundMusicVolume","volume":0.5},
    {"op":"pauseBackgroundMusic"},
    {"op":"resumeBackgroundMusic"},
    {"op":"stopBackgroundMusic"},
    {"op":"preloadEffect","file":"sound/click.mp3"},
    {"op":"playEffect","file":"sound/click.mp3"},
    {"op":"playEffect","file":"sound/net.mp3"},
    {"op":"setEffectsVolume","volume":0.0},
    {"op":"pauseAllEffects"},
    {"op":"resumeAllEffects"},
    {"op":"stopAllEffects"}
  ])"));
  EXPECT_EQ(taken(recording), Json::Value(Json::arrayValue));  // taking clears
}

TEST_F(AudioTest, VolumesAreClampedToTheUnitRange) {
  // NaN has its own row because every ordered comparison with it is false, so a clamp built on
  // comparisons alone could let it through; it must become 0.
  struct Case {
    float given;
    float expected;
  } cases[] = {{0.5f, 0.5f},
               {-0.25f, 0},
               {1.5f, 1},
               {0, 0},
               {1, 1},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 1}};
  for (const Case& c : cases) {
    audio->setBackgroundMusicVolume(c.given);
    audio->setEffectsVolume(c.given);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), c.expected) << c.given;
    EXPECT_EQ(audio->getEffectsVolume(), c.expected) << c.given;
    Json::Value entries = taken(recording);
    // Taking the record in each round keeps it at the two calls of that round, and the assert
    // stops the test before a missing entry is indexed.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["volume"].asFloat(), c.expected) << c.given;
  }
}

TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeStop) {
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  audio->playBackgroundMusic("sound/bgm.mp3", false);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  audio->pauseBackgroundMusic();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  audio->resumeBackgroundMusic();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  audio->stopBackgroundMusic();
  audio->resumeBackgroundMusic();  // nothing to resume after a stop
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, ABackendGetsResolvedPathsAndTheVolumesAlreadySet) {
  test_support::TempDir dir;
  // Only this file exists under the root, so it resolves to a full path, while missing.mp3 is
  // still played and recorded but with an empty path.
  dir.write("Res/sound/click.mp3", "ID3");
  stage::FileUtils::getInstance()->setResourceRoot(dir.at("Res"));
  // Set while the fixture's backend is installed, so the next one can learn the volume only from
  // setBackend.
  audio->setEffectsVolume(0.5f);

  std::vector<std::string> paths;
  auto backend = std::make_unique<PathKeepingBackend>();
  backend->paths = &paths;
  PathKeepingBackend* installed = backend.get();
  // This replaces the fixture's backend, so `recording` must not be used from here on.
  audio->setBackend(std::move(backend));
  EXPECT_EQ(audio->getBackend(), installed);

  audio->playEffect("sound/click.mp3");
  audio->playBackgroundMusic("sound/missing.mp3", true);
  EXPECT_EQ(paths, (std::vector<std::string>{dir.at("Res/sound/click.mp3"), ""}));
  // The changed effects volume reached the new backend; the untouched music volume did not need to.
  EXPECT_EQ(taken(installed), parse(R"([
    {"op":"setEffectsVolume","volume":0.5},
    {"op":"playEffect","file":"sound/click.mp3"},
    {"op":"playBackgroundMusic","file":"sound/missing.mp3","loop":true}
  ])"));
}

}  // namespace

namespace {

// A whole game makes hundreds of calls and a headless run may never dump: the record keeps only
// the newest entries, in order, and counts the rest.
TEST_F(AudioTest, TheRecordKeepsTheNewestEntriesAndCountsTheRest) {
  const size_t kept = RecordingAudioBackend::kKeptEntries;
  const size_t made = 10 * kept + 3;
  // Volumes alternate between 0 and 1, so a record shifted by one entry shows the wrong value.
  for (size_t i = 0; i < made; ++i) audio->setEffectsVolume(float(i % 2));
  audio->playEffect("sound/last.mp3");

  EXPECT_EQ(recording->callCount(), made + 1);
  EXPECT_EQ(recording->droppedCount(), made + 1 - kept);
  Json::Value entries = taken(recording);
  ASSERT_EQ(entries.size(), kept);
  // The cast picks one index overload of Json::Value; a 64-bit size_t would be ambiguous between
  // the signed and unsigned ones.
  EXPECT_EQ(entries[Json::ArrayIndex(kept - 1)], parse(R"({"op":"playEffect","file":"sound/last.mp3"})"));
  EXPECT_EQ(entries[Json::ArrayIndex(kept - 2)]["volume"].asFloat(), float((made - 1) % 2));
  // Entry 0 is the first call not dropped. With a limit of 4, 43 volume calls and one effect make
  // 44 calls, 40 are dropped, and the oldest kept is i = 43 - 4 + 1 = 40, with volume 0.
  EXPECT_EQ(entries[0]["volume"].asFloat(), float((made - kept + 1) % 2));

  // Taking frees the room: the next calls are all kept again.
  audio->stopAllEffects();
  EXPECT_EQ(taken(recording), parse(R"([{"op":"stopAllEffects"}])"));
}

}  // namespace
