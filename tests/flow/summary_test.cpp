// The result summary over a finished game: its slide, the schedule of the rows and the badge,
// the new best in the profile, the leaderboard report, and home and restart.
#include <algorithm>
#include <filesystem>
#include <string>

#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "GloopSummary.h"
#include "GloopUser.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/director.h"

namespace {

// Where the value of each row stands at 512 x 320 (right-aligned at W/2 + 128).
constexpr stage::Vec2 kValueAt[4] = {{384, 235}, {384, 205}, {384, 175}, {384, 145}};

class SummaryTest : public GameTest {
 protected:
  /// Plays nothing: builds a game of `mode` on the profile `userJson`, sets its results and ends
  /// it as the end delay would. Returns the summary that slides in.
  GloopSummary* finishGame(tagGameMode mode, int score, float elapsed, int pops,
                           const std::string& userJson = "{}") {
    resetProfile(userJson);
    flow::show(GloopScene::sceneWithGameMode(mode));
    game = runningLayerAs<GloopScene>();
    if (game == nullptr) return nullptr;
    game->score = score;
    game->elapsed = elapsed;
    game->popCount = pops;
    takeAudio();
    takeHostCalls();
    std::filesystem::remove(writablePath() + "user.json");
    game->showStatistics();
    return game->summaryLayer.get();
  }

  bool profileFileExists() const { return std::filesystem::exists(writablePath() + "user.json"); }

  /// The texts of the value rows shown so far ("" for a row not shown yet).
  std::vector<std::string> shownValues(const GloopSummary* summary) const {
    std::vector<std::string> values;
    for (const stage::Vec2& at : kValueAt) {
      const stage::Label* label = flow::labelAt(summary, at);
      values.push_back(label != nullptr ? label->getString() : "");
    }
    return values;
  }

  static size_t badges(const GloopSummary* summary) {
    return flow::childrenShowing(summary, "summary/summary_award.png").size();
  }

  /// Host calls named `call`, as their argument arrays.
  static std::vector<Json::Value> callsNamed(const Json::Value& calls, const std::string& call) {
    std::vector<Json::Value> found;
    for (const Json::Value& entry : calls) {
      if (entry["call"].asString() == call) found.push_back(entry["args"]);
    }
    return found;
  }

  GloopScene* game = nullptr;
};

TEST_F(SummaryTest, SlidesDownOverTheFrozenGameInHalfASecond) {
  GloopSummary* summary = finishGame(kGameModeTimed, 40, 91.2f, 8);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->getParent(), game);
  EXPECT_EQ(summary->getZOrder(), 999);
  EXPECT_EQ(summary->getPosition(), stage::Vec2(0, 320));
  EXPECT_TRUE(game->paused);

  step(0.25f);
  EXPECT_NEAR(summary->getPositionY(), 160, 3);
  step(0.25f);
  EXPECT_EQ(summary->getPosition(), stage::Vec2(0, 0));
}

TEST_F(SummaryTest, ShowsTheRowsOnTheirScheduleAndTheBadgeOnANewBest) {
  GloopSummary* summary = finishGame(kGameModeTimed, 120, 91.7f, 23, R"({"mode1_best":100})");
  ASSERT_NE(summary, nullptr);

  // Captions stand from the start, left-aligned, the first one orange.
  const stage::Label* firstCaption = flow::labelAt(summary, {128, 235});
  ASSERT_NE(firstCaption, nullptr);
  EXPECT_EQ(firstCaption->getString(), GloopLanguage::sharedLanguage()->getText("summary.text.1"));
  EXPECT_EQ(firstCaption->getColor().g, 156);
  EXPECT_EQ(firstCaption->getAnchorPoint(), stage::Vec2(0, 0.5f));
  ASSERT_NE(flow::labelAt(summary, {128, 145}), nullptr);

  struct Moment {
    float at;
    std::vector<std::string> values;
    size_t badges;
  };
  const Moment moments[] = {
      {0.95f, {"", "", "", ""}, 0},
      {1.05f, {"120", "", "", ""}, 0},
      {1.45f, {"120", "", "", ""}, 0},
      {1.55f, {"120", "100", "", ""}, 0},
      {1.95f, {"120", "100", "", ""}, 0},
      {2.05f, {"120", "100", "23", ""}, 0},
      {2.45f, {"120", "100", "23", ""}, 0},
      {2.55f, {"120", "100", "23", "91s"}, 0},
      {2.95f, {"120", "100", "23", "91s"}, 0},
      {3.05f, {"120", "100", "23", "91s"}, 1},
  };
  float now = 0;
  for (const Moment& moment : moments) {
    step(moment.at - now);
    now = moment.at;
    EXPECT_EQ(shownValues(summary), moment.values) << "at " << moment.at << " s";
    EXPECT_EQ(badges(summary), moment.badges) << "at " << moment.at << " s";
  }
  // One row sound each, and one for the badge.
  EXPECT_EQ(flow::audioFiles(takeAudio(), "playEffect"), std::vector<std::string>(5, "sound/statistics.mp3"));

  // The value labels are right-aligned; the badge rocks about its anchor.
  EXPECT_EQ(flow::labelAt(summary, kValueAt[0])->getAnchorPoint(), stage::Vec2(1, 0.5f));
  stage::Node* badge = flow::childrenShowing(summary, "summary/summary_award.png").at(0);
  EXPECT_EQ(badge->getAnchorPoint(), stage::Vec2(0.7f, 0.5f));
  EXPECT_EQ(badge->getPosition(), stage::Vec2(384, 240));
  // +15, -30, +15 degrees, 0.3 s each, again and again: it swings between +15 and -15.
  float highest = badge->getRotation();
  float lowest = highest;
  for (int frame = 0; frame < 2 * 54; ++frame) {
    stepFrames(1);
    highest = std::max(highest, badge->getRotation());
    lowest = std::min(lowest, badge->getRotation());
  }
  EXPECT_NEAR(highest, 15, 2);
  EXPECT_NEAR(lowest, -15, 2);
}

TEST_F(SummaryTest, ANewBestIsWrittenAtOnceWithTheCoinsOfTheGame) {
  resetProfile(R"({"mode2_best":70,"mode1_best":500,"coin":5})");
  flow::show(GloopScene::sceneWithGameMode(kGameModeSurvival));
  game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  game->score = 75;
  GloopUser::sharedUser()->coin = 14;  // nine nets earned nine coins, so far in memory only
  std::filesystem::remove(writablePath() + "user.json");

  game->showStatistics();

  ASSERT_NE(game->summaryLayer.get(), nullptr);
  EXPECT_EQ(game->summaryLayer->getBest(), 70);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_best, 75);
  ASSERT_TRUE(profileFileExists());
  const Json::Value file = readProfileFile();
  EXPECT_EQ(file["mode2_best"].asInt(), 75);
  EXPECT_EQ(file["mode1_best"].asInt(), 500);
  EXPECT_EQ(file["coin"].asInt(), 14);
}

TEST_F(SummaryTest, AScoreEqualToTheBestIsNoRecord) {
  GloopSummary* summary = finishGame(kGameModeTimed, 100, 91, 12, R"({"mode1_best":100})");
  ASSERT_NE(summary, nullptr);
  step(3.5f);
  EXPECT_EQ(badges(summary), 0u);
  EXPECT_FALSE(profileFileExists());
  EXPECT_EQ(GloopUser::sharedUser()->mode1_best, 100);
  EXPECT_EQ(shownValues(summary)[1], "100");
}

TEST_F(SummaryTest, TheFirstGameOfAFreshProfileSetsTheBestAndShowsZero) {
  GloopSummary* summary = finishGame(kGameModeTimed, 30, 91, 5, "");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(readProfileFile()["mode1_best"].asInt(), 30);
  step(3.1f);
  EXPECT_EQ(shownValues(summary), (std::vector<std::string>{"30", "0", "5", "91s"}));
  EXPECT_EQ(badges(summary), 1u);
}

TEST_F(SummaryTest, ReportsTheScoreOnceAndAsksForTheGiftAdvert) {
  for (const int score : {0, 250}) {
    GloopSummary* summary = finishGame(kGameModeSurvival, score, 12, 0);
    ASSERT_NE(summary, nullptr);
    step(3.5f);
    const Json::Value calls = takeHostCalls();
    const auto reports = callsNamed(calls, "updateLeaderboard");
    ASSERT_EQ(reports.size(), 1u) << "score " << score;
    EXPECT_EQ(reports[0][0].asInt(), 1);
    EXPECT_EQ(reports[0][1].asInt(), score);
    const auto adverts = callsNamed(calls, "showFullAds");
    ASSERT_EQ(adverts.size(), 1u);
    EXPECT_EQ(adverts[0][0].asString(), "gamegift");
  }
}

TEST_F(SummaryTest, HomeBeforeTheFirstRowLeavesWithTheRecordAlreadyWritten) {
  GloopSummary* summary = finishGame(kGameModeTimed, 60, 91, 10);
  ASSERT_NE(summary, nullptr);
  step(0.6f);
  takeAudio();

  tap(256 - 100, 160 - 102);
  const Json::Value audio = takeAudio();
  ASSERT_GE(audio.size(), 2u);
  EXPECT_EQ(audio[0]["op"].asString(), "stopBackgroundMusic");
  EXPECT_EQ(audio[1]["file"].asString(), "sound/click.mp3");
  EXPECT_EQ(shownValues(summary), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(readProfileFile()["mode1_best"].asInt(), 60);

  stepFrames(1);
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
  // Nothing of the old game's schedule follows the player to the menu.
  takeAudio();
  step(3);
  EXPECT_TRUE(flow::audioFiles(takeAudio(), "playEffect").empty());
}

TEST_F(SummaryTest, RestartStartsTheSameModeAndSpendsAnotherCharge) {
  GloopSummary* summary = finishGame(kGameModeSurvival, 10, 30, 1, R"({"mode2_item3":2,"mode2_best":99})");
  ASSERT_NE(summary, nullptr);
  // Building the finished game already spent one charge.
  ASSERT_EQ(GloopUser::sharedUser()->mode2_item3, 1);
  step(0.6f);
  takeAudio();

  tap(256 - 35, 160 - 102);
  const Json::Value audio = takeAudio();
  ASSERT_GE(audio.size(), 2u);
  EXPECT_EQ(audio[0]["op"].asString(), "stopBackgroundMusic");
  EXPECT_EQ(audio[1]["file"].asString(), "sound/click.mp3");
  stepFrames(1);

  auto* next = runningLayerAs<GloopScene>();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, game);
  EXPECT_EQ(next->gameMode, kGameModeSurvival);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_item3, 0);
}

}  // namespace
