// Whole runs of `gloop --headless` driven through its pipes: each test reads the dumps, decides
// what a player would do next, and sends it, as a script would.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <json/reader.h>

#include "dump_view.h"
#include "runner_session.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_dir.h"

namespace {

using e2e::RunnerSession;

// Buttons at 512 x 320 (the runner's 960 x 640 frame shows the whole design area).
constexpr float kTimedButton[2] = {176, 200};
constexpr float kSurvivalButton[2] = {336, 200};
constexpr float kOptionsButton[2] = {121, 70};
constexpr float kTutorialButton[2] = {391, 70};
constexpr float kItemBack[2] = {58, 54};
constexpr float kItemStart[2] = {454, 54};
constexpr float kItemTwo[2] = {50, 190};
constexpr float kTutorialNext[2] = {454, 50};
constexpr float kTutorialBack[2] = {58, 50};
constexpr float kSummaryHome[2] = {156, 58};
constexpr float kSummaryRestart[2] = {221, 58};
constexpr float kPauseHome[2] = {178, 140};
constexpr float kPauseTutorial[2] = {334, 195};
constexpr float kPauseResume[2] = {178, 195};
constexpr float kPauseYes[2] = {284, 140};
constexpr float kQuitNo[2] = {221, 140};

// Frames between two looks at the game while playing.
constexpr int kLookEvery = 6;

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { writable = base.makeDir("writable") + "/"; }

  void TearDown() override {
    if (runner) {
      runner->finish();
      // The runner is another process: its engine assertions reach the test through its log.
      const std::string errors = runner->errors();
      for (size_t at = errors.find("Assert failed"); at != std::string::npos;
           at = errors.find("Assert failed", at + 1)) {
        ADD_FAILURE() << "unexpected engine assertion in the runner: "
                      << errors.substr(at, errors.find('\n', at) - at);
      }
      if (HasFailure()) std::cerr << "runner's log:\n" << tail(runner->errors(), 4000) << "\n";
    }
  }

  static std::string tail(const std::string& text, size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
  }

  void writeProfile(const std::string& json) { std::ofstream(writable + "user.json") << json; }

  Json::Value readProfileFile() const {
    std::ifstream in(writable + "user.json");
    Json::CharReaderBuilder builder;
    Json::Value document;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &document, &errors)) return Json::Value();
    return document;
  }

  void start(uint32_t seed = 7) {
    runner = std::make_unique<RunnerSession>(writable, seed);
    ASSERT_TRUE(runner->ok());
    runner->tick(1);
  }

  /// A dump; its log lines, audio and host calls are kept for the whole run.
  Json::Value look() {
    Json::Value dump = runner->dump();
    EXPECT_TRUE(dump.isObject()) << "the runner gave no dump";
    for (const Json::Value& line : dump["log"]) logs.push_back(line.asString());
    for (const Json::Value& entry : dump["audio"]) {
      if (entry.isMember("file")) sounds.push_back(entry["file"].asString());
    }
    for (const Json::Value& call : dump["host"]) hostCalls.push_back(call);
    return dump;
  }

  void tap(const float (&at)[2]) { runner->tap(at[0], at[1]); }

  /// Ticks until the running screen is of class `cls` (at most `frames` frames); the last dump.
  Json::Value waitForScreen(const std::string& cls, int frames = 10) {
    Json::Value dump = look();
    for (int frame = 0; frame < frames && e2e::screenClass(dump) != cls; ++frame) {
      runner->tick(1);
      dump = look();
    }
    EXPECT_EQ(e2e::screenClass(dump), cls);
    return dump;
  }

  /// Where to let go of a ball so that it drops into the basket: the basket's dumped position
  /// moved on by the time the throw takes to come down into it, less the throw's drift.
  static float aimAt(const Json::Value& game) {
    const Json::Value* basket = e2e::firstOfClass(game, "GloopBasket");
    if (basket == nullptr) return 256;
    const Json::Value& f = game["fields"];
    const double speed = f["ballSpeed"].asDouble() * (f["fastenTime"].asDouble() > 0 ? 1.2 : 1.0);
    const double flight = 1.05 / speed;  // up, into the back, and down to the rim's height
    double x = e2e::posX(*basket);
    if (f["iceTime"].asDouble() <= 0) {
      x += (*basket)["fields"]["direction"].asInt() * 10.0 * flight;
      if (x > 340) x = 680 - x;
      if (x < 140) x = 280 - x;
    }
    return static_cast<float>(x - 9.0);  // the forward phase drifts the ball 9 points right
  }

  /// A ball the player can grab: at rest at the front.
  static bool grabbable(const Json::Value& game) {
    for (const Json::Value* ball : e2e::nodesOfClass(game, "GloopBall")) {
      const Json::Value& f = (*ball)["fields"];
      if (f["touchState"].asInt() == 0 && (*ball)["scale"][0].asDouble() == 1.0 &&
          f["depthTimer"].asDouble() == 0 && f["lift"].asDouble() == 0) {
        return true;
      }
    }
    return false;
  }

  /// Plays the running game until its summary shows, throwing whenever a ball rests, at the x
  /// `aim` picks. Returns the dump in which the summary appeared.
  Json::Value playUntilSummary(const std::function<float(const Json::Value&)>& aim, int maxSeconds) {
    for (int frame = 0; frame < maxSeconds * 60; frame += kLookEvery) {
      Json::Value dump = look();
      const Json::Value game = e2e::screen(dump);
      if (game["class"].asString() != "GloopScene") {
        ADD_FAILURE() << "the game left the stage: " << game["class"].asString();
        return dump;
      }
      if (e2e::firstOfClass(game, "GloopSummary") != nullptr) return dump;
      const Json::Value& f = game["fields"];
      if (!f["paused"].asBool() && grabbable(game)) {
        const float x = std::clamp(aim(game), 20.0f, 492.0f);
        runner->touch("began", x, 100);
        runner->touch("ended", x, 100);
        ++throws;
      }
      runner->tick(kLookEvery);
    }
    ADD_FAILURE() << "no summary within " << maxSeconds << " s";
    return look();
  }

  /// Host calls of `name`, as their argument arrays.
  std::vector<Json::Value> calls(const std::string& name) const {
    std::vector<Json::Value> found;
    for (const Json::Value& call : hostCalls) {
      if (call["call"].asString() == name) found.push_back(call["args"]);
    }
    return found;
  }

  test_support::TempDir base{"gloop-e2e"};
  std::string writable;
  std::unique_ptr<RunnerSession> runner;
  std::vector<std::string> logs;
  std::vector<std::string> sounds;
  std::vector<Json::Value> hostCalls;
  int throws = 0;
};

TEST_F(EndToEndTest, TimedGameFromTheMenuToTheSummaryAndBackHome) {
  writeProfile(R"({"coin":500})");
  start();

  // Launch: the main menu, with the profile read from the file.
  Json::Value dump = waitForScreen("GloopMenu");
  EXPECT_EQ(dump["profile"]["coin"].asInt(), 500);

  // The item screen of each mode, and back.
  tap(kSurvivalButton);
  dump = waitForScreen("GloopItem");
  EXPECT_EQ(e2e::screen(dump)["fields"]["mode"].asInt(), 1);
  tap(kItemBack);
  waitForScreen("GloopMenu");
  tap(kTimedButton);
  dump = waitForScreen("GloopItem");
  EXPECT_EQ(e2e::screen(dump)["fields"]["mode"].asInt(), 0);

  // Buy the third ball for 200 coins.
  tap(kItemTwo);
  dump = look();
  EXPECT_TRUE(e2e::screen(dump)["fields"]["chosen"][1].asBool());
  EXPECT_EQ(dump["profile"]["coin"].asInt(), 300);
  EXPECT_EQ(readProfileFile()["mode1_item2"].asInt(), 3);

  // Start: the game spends one charge and has three balls.
  tap(kItemStart);
  dump = waitForScreen("GloopScene");
  const Json::Value game = e2e::screen(dump);
  EXPECT_EQ(game["fields"]["gameMode"].asInt(), 0);
  EXPECT_EQ(game["fields"]["ballCount"].asInt(), 3);
  EXPECT_EQ(dump["profile"]["mode1_item2"].asInt(), 2);

  // A whole timed game, every throw aimed at the basket.
  dump = playUntilSummary(aimAt, 100);
  const Json::Value* summary = e2e::firstOfClass(e2e::screen(dump), "GloopSummary");
  ASSERT_NE(summary, nullptr);
  const Json::Value results = (*summary)["fields"];
  const int score = results["score"].asInt();
  const int nets = results["popCount"].asInt();
  EXPECT_GE(nets, 20) << "of " << throws << " throws";
  RecordProperty("nets", nets);
  RecordProperty("throws", throws);
  RecordProperty("score", score);
  EXPECT_GE(score, nets);
  EXPECT_EQ(results["elapsedSeconds"].asInt(), 91);
  EXPECT_EQ(results["best"].asInt(), 0);

  // The new best and the coins earned are in user.json at once.
  const Json::Value file = readProfileFile();
  EXPECT_EQ(file["mode1_best"].asInt(), score);
  EXPECT_EQ(file["coin"].asInt(), 300 + nets);
  EXPECT_EQ(dump["profile"]["mode1_best"].asInt(), score);
  const auto reports = calls("updateLeaderboard");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0].asInt(), 0);
  EXPECT_EQ(reports[0][1].asInt(), score);

  // The slide ends, the rows and the badge follow.
  runner->tick(200);
  dump = look();
  summary = e2e::firstOfClass(e2e::screen(dump), "GloopSummary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(e2e::posY(*summary), 0);
  EXPECT_NE(e2e::firstShowing(*summary, "summary/summary_award.png"), nullptr);

  // Restart: straight into a new timed game, which spends another charge.
  tap(kSummaryRestart);
  runner->tick(1);
  dump = look();
  const Json::Value again = e2e::screen(dump);
  ASSERT_EQ(again["class"].asString(), "GloopScene");
  EXPECT_EQ(again["fields"]["gameMode"].asInt(), 0);
  EXPECT_EQ(e2e::firstOfClass(again, "GloopSummary"), nullptr);
  EXPECT_EQ(dump["profile"]["mode1_item2"].asInt(), 1);

  // Home through the pause panel and its confirmation.
  runner->tick(100);
  dump = look();
  const Json::Value* pause = e2e::firstShowing(e2e::screen(dump), "game/game_pause1.png");
  ASSERT_NE(pause, nullptr);
  runner->tap(e2e::posX(*pause), e2e::posY(*pause));
  dump = look();
  ASSERT_NE(e2e::firstOfClass(e2e::screen(dump), "GloopOption"), nullptr);
  tap(kPauseHome);
  tap(kPauseYes);
  waitForScreen("GloopMenu");

  EXPECT_EQ(runner->finish(), 0) << tail(runner->errors(), 2000);
}

TEST_F(EndToEndTest, SurvivalGameLostByMissingThreeTimes) {
  start(11);
  waitForScreen("GloopMenu");
  tap(kSurvivalButton);
  waitForScreen("GloopItem");
  tap(kItemStart);
  Json::Value dump = waitForScreen("GloopScene");
  EXPECT_EQ(e2e::screen(dump)["fields"]["gameMode"].asInt(), 1);

  // Every throw goes to the side of the screen away from the basket.
  const auto missBasket = [](const Json::Value& game) {
    const Json::Value* basket = e2e::firstOfClass(game, "GloopBasket");
    return basket != nullptr && e2e::posX(*basket) > 256 ? 40.0f : 470.0f;
  };
  dump = playUntilSummary(missBasket, 60);
  const Json::Value game = e2e::screen(dump);
  const Json::Value* summary = e2e::firstOfClass(game, "GloopSummary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ((*summary)["fields"]["popCount"].asInt(), 0);
  EXPECT_EQ((*summary)["fields"]["score"].asInt(), 0);
  for (const Json::Value& heart : game["fields"]["heartOn"]) EXPECT_FALSE(heart.asBool());
  EXPECT_GE(throws, 3);

  // A score of 0 is no record but is still reported.
  const auto reports = calls("updateLeaderboard");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0].asInt(), 1);
  EXPECT_EQ(reports[0][1].asInt(), 0);
  EXPECT_EQ(dump["profile"]["mode2_best"].asInt(), 0);

  runner->tick(40);
  tap(kSummaryHome);
  waitForScreen("GloopMenu");
  EXPECT_EQ(runner->finish(), 0) << tail(runner->errors(), 2000);
}

TEST_F(EndToEndTest, ATourOfEveryScreenFindsEveryFileAndFrame) {
  writeProfile(R"({"coin":2000})");
  start(3);
  waitForScreen("GloopMenu");

  // Main menu: options open and closed, the quit confirmation opened and dismissed.
  tap(kOptionsButton);
  EXPECT_NE(e2e::firstOfClass(e2e::screen(look()), "GloopOption"), nullptr);
  tap(kOptionsButton);
  runner->back();
  tap(kQuitNo);

  // Tutorial, every page.
  tap(kTutorialButton);
  waitForScreen("GloopTutorial");
  for (int page = 2; page <= 7; ++page) tap(kTutorialNext);
  EXPECT_EQ(e2e::screen(look())["fields"]["currentPage"].asInt(), 7);
  tap(kTutorialBack);
  waitForScreen("GloopMenu");

  // Both item screens with every item bought once (and the popups of the refusals).
  for (const float* button : {kTimedButton, kSurvivalButton}) {
    runner->tap(button[0], button[1]);
    waitForScreen("GloopItem");
    for (const float y : {240.0f, 190.0f, 140.0f}) runner->tap(50, y);
    runner->tap(260, 240);  // a fourth: refused
    runner->tick(100);
    runner->tap(260, 240);  // still refused, after the popup
    runner->tick(100);
    tap(kItemBack);
    waitForScreen("GloopMenu");
  }

  // A survival game with its items: pause, tutorial from the pause panel, resume, the quit
  // confirmation over the game, then played to its end.
  tap(kSurvivalButton);
  waitForScreen("GloopItem");
  tap(kItemStart);
  Json::Value dump = waitForScreen("GloopScene");
  runner->tick(100);
  dump = look();
  const Json::Value* pause = e2e::firstShowing(e2e::screen(dump), "game/game_pause1.png");
  ASSERT_NE(pause, nullptr);
  const float pauseAt[2] = {e2e::posX(*pause), e2e::posY(*pause)};
  tap(pauseAt);
  tap(kPauseTutorial);
  waitForScreen("GloopTutorial");
  for (int page = 2; page <= 7; ++page) tap(kTutorialNext);
  tap(kTutorialBack);
  waitForScreen("GloopScene");
  tap(kPauseResume);
  runner->back();
  tap(kQuitNo);
  playUntilSummary([](const Json::Value& game) { return aimAt(game) + 120; }, 200);
  runner->tick(200);
  look();

  // Restart from the summary, then home through the pause panel.
  tap(kSummaryRestart);
  waitForScreen("GloopScene");
  runner->tick(100);
  tap(pauseAt);
  tap(kPauseHome);
  tap(kPauseYes);
  waitForScreen("GloopMenu");
  look();

  // The tour went where it meant to: two games, ten item touches, two quit confirmations.
  const auto count = [&](const std::string& text) { return std::count(logs.begin(), logs.end(), text); };
  EXPECT_EQ(count("Initialing GloopScene"), 2);
  EXPECT_EQ(count("toggleItem 4"), 4);
  EXPECT_EQ(count("Back button clicked"), 2);
  const char* missing[] = {"Invalid spriteFrameName", "cannot load image", "no such file", "cannot read",
                           "is not available",        "cannot be loaded"};
  for (const std::string& line : logs) {
    for (const char* sign : missing) EXPECT_EQ(line.find(sign), std::string::npos) << line;
  }
  ASSERT_FALSE(sounds.empty());
  for (const std::string& sound : sounds) {
    EXPECT_TRUE(std::filesystem::exists(std::string(GLOOP_RESOURCES) + "/" + sound)) << sound;
  }
  EXPECT_EQ(runner->finish(), 0) << tail(runner->errors(), 2000);
}

// The runner's line that posts `score` for `mode` to the ranking server at `url`.
Json::Value postScoreLine(int mode, int score, const std::string& url) {
  Json::Value post;
  post["cmd"] = "postScore";
  post["mode"] = mode;
  post["score"] = score;
  post["url"] = url;
  return post;
}

TEST_F(EndToEndTest, PostScoreCommandReachesTheRankingServer) {
  test_support::LoopbackHttpServer server;
  server.pushReply({200, R"({"status":"success","type":2,"rank":15})"});
  start();
  waitForScreen("GloopMenu");

  runner->send(postScoreLine(1, 250, server.url("/postranking")));
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));

  // The reply is delivered on the game thread, in some frame after it arrived.
  Json::Value dump;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    runner->tick(1);
    dump = look();
    if (dump["profile"]["mode2_rank"].asInt() == 15) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(dump["profile"]["mode2_rank"].asInt(), 15);
  EXPECT_EQ(readProfileFile()["mode2_rank"].asInt(), 15);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Calling Gloop Menu setRank"), logs.end());

  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  std::ifstream idFile(writable + "device_id");
  std::string device;
  std::getline(idFile, device);
  EXPECT_EQ(request.body, "did=" + device + "%2C1%2C2&gameType=1&type=2&score=250");

  // A line the command cannot use is reported, and the run says so at the end.
  Json::Value bad;
  bad["cmd"] = "postScore";
  bad["mode"] = "survival";
  bad["score"] = 1;
  runner->send(bad);
  EXPECT_EQ(runner->finish(), 1);
  EXPECT_NE(runner->errors().find("postScore: \"mode\" must be 0, 1 or 2"), std::string::npos);
}

}  // namespace
