// The ranking client against a real HTTP server on 127.0.0.1: the form it posts, the replies it
// stores, the exchanges that fail, and the main menu's refresh.
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "DesktopHost.h"
#include "GloopHttp.h"
#include "GloopItem.h"
#include "GloopUser.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/director.h"
#include "stage/net/http_client.h"
#include "stage/layer.h"
#include "stage/scene.h"
#include "test_support/assert_guard.h"
#include "test_support/loopback_http_server.h"

namespace {

using test_support::HttpReply;
using test_support::LoopbackHttpServer;

// Each test posts to a loopback server of its own, because GoogleTest builds a new fixture object
// per test. The HTTP client and GloopHttp are shared by the whole process, so SetUp saves the
// settings that tests change and TearDown puts them back.
class RankingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stage::HttpClient* client = stage::HttpClient::getInstance();
    savedTimeout = client->getTimeoutForRead();
    savedCap = client->getMaxResponseBytes();
    // Read before the next line replaces it; the other order would save the loopback address and
    // leave later tests posting to a server that is gone.
    savedUrl = GloopHttp::sharedHttp()->getServerUrl();
    GloopHttp::sharedHttp()->setServerUrl(server.url("/postranking"));
  }

  void TearDown() override {
    stage::HttpClient* client = stage::HttpClient::getInstance();
    // Comes first, while `server` still exists: the member is destroyed with the fixture, after
    // TearDown has returned.
    client->shutdown();
    client->setTimeoutForRead(savedTimeout);
    client->setMaxResponseBytes(savedCap);
    GloopHttp::sharedHttp()->setServerUrl(savedUrl);
    GameTest::TearDown();
  }

  /// Runs frames until every sent request has been answered (the director delivers replies).
  void waitForReplies() {
    // One limit of ten seconds for the whole wait, however many requests are pending.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stage::HttpClient::getInstance()->pendingCount() > 0) {
      // A fatal assertion in a helper returns from the helper alone, so after a timeout the
      // calling test still runs its own checks.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no reply delivered";
      // Sleeping alone would not end the loop, since a reply counts as pending until a frame
      // delivers it.
      stepFrames(1);
      // Gives the exchange real time to proceed without spinning at full speed.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  /// Posts a survival score, answers it with `reply` and delivers the answer; user.json is
  /// deleted first, so that a write shows up as the file coming back.
  void postAnswered(HttpReply reply) {
    // Queued before the post, so the server already holds the answer when the request arrives.
    server.pushReply(std::move(reply));
    // Removing a file that does not exist is no error here. A test that sets up a profile does so
    // before this call, so that the old file cannot pass for a new write.
    std::filesystem::remove(writablePath() + "user.json");
    // Log checks after this call see this exchange alone, even when a test posts several times.
    clearLog();
    // Mode 1 goes out as type 2, but the field that gets the rank follows the type in the reply: a
    // reply of type 3 to this same post changes mode3_rank.
    GloopHttp::sharedHttp()->callURL(1, 250);
    waitForReplies();
  }

  bool profileWritten() const { return std::filesystem::exists(writablePath() + "user.json"); }

  // Reads the profile in memory, not the file. The rank of type t stands at index t - 1.
  std::array<int, 3> ranks() const {
    const GloopUser* user = GloopUser::sharedUser();
    return {user->mode1_rank, user->mode2_rank, user->mode3_rank};
  }

  // Constructed before SetUp runs, which needs its address.
  LoopbackHttpServer server;
  double savedTimeout = 0;
  size_t savedCap = 0;
  std::string savedUrl;
};

TEST_F(RankingTest, PostsTheFormAndStoresARankOfTypeTwo) {
  // Ranks 4 and 6 surround the field under test, so a write to the wrong mode, or a reset of the
  // others, shows up.
  resetProfile(R"({"mode1_rank":4,"mode3_rank":6})");
  postAnswered({200, R"({"status":"success","type":2,"rank":15})"});

  // Fatal, because the next line indexes the first request.
  ASSERT_EQ(server.requestCount(), 1u);
  const auto request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/postranking");
  const std::string device = DesktopHost::instance().getDeviceID();
  ASSERT_FALSE(device.empty());
  // The identifier is inserted unencoded, so the comparison holds while it consists of letters and
  // digits; a hyphen, for instance, would be posted as %2D. The 2 that ends the did value and the
  // type are both the mode plus one.
  const std::string form = "did=" + device + "%2C1%2C2&gameType=1&type=2&score=250";
  EXPECT_EQ(request.body, form);
  // The log names the device only by the start of its identifier: logs end up in bug reports.
  ASSERT_GE(device.size(), 12u);
  // The log line masks what follows the first four characters with four asterisks, whatever the
  // identifier's length. The length check above ensures that those four are a small part of it.
  EXPECT_TRUE(
      logContains("POSTING SCORE did=" + device.substr(0, 4) + "****%2C1%2C2&gameType=1&type=2&score=250"));
  EXPECT_FALSE(logContains(device));
  EXPECT_TRUE(logContains("POST SCORE completed"));
  EXPECT_TRUE(logContains("response code: 200"));

  EXPECT_EQ(ranks(), (std::array<int, 3>{4, 15, 6}));
  ASSERT_TRUE(profileWritten());
  EXPECT_EQ(readProfileFile()["mode2_rank"].asInt(), 15);
}

// One body sent with status 200, and what the profile must hold afterwards.
struct ReplyCase {
  const char* body;
  int field;  // 1..3: the rank field that gets `rank`; 0: nothing stored, nothing written
  // Not compared when `field` is 0.
  int rank;
  bool notJson = false;  // the parser reports the reply through the assertion hook
};

// Adds GetParam() to the fixture, so the table rows use the same server and helpers as the single
// tests.
class RankingReplyTest : public RankingTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RankingReplyTest, StoresAnIntegralRankUnderItsTypeAndNothingElse) {
  const ReplyCase c = GetParam();
  // Three different starting ranks, none of which a reply in the table carries, so both a stored
  // rank and an untouched one can be recognised.
  resetProfile(R"({"mode1_rank":1,"mode2_rank":2,"mode3_rank":3})");
  {
    // The guard exists only for replies that must fail to parse. It has to stand before the post,
    // and the block ends it before the checks below.
    std::optional<test_support::ExpectedAssert> parseError;
    if (c.notJson) parseError.emplace("Json::Reader Parse error!");
    postAnswered({200, c.body});
  }

  std::array<int, 3> expected{1, 2, 3};
  // With field 3 and rank 33, {1, 2, 3} becomes {1, 2, 33}.
  if (c.field != 0) expected[c.field - 1] = c.rank;
  EXPECT_EQ(ranks(), expected) << c.body;
  // The helper deleted the file, so its presence means a write. A stored rank of 0 must bring it
  // back too, which is why the check looks at `field` and not at `rank`.
  EXPECT_EQ(profileWritten(), c.field != 0) << c.body;
  if (c.field != 0) {
    EXPECT_EQ(readProfileFile()["mode" + std::to_string(c.field) + "_rank"].asInt(), c.rank);
  }
  // A body that is turned down still came from a completed exchange with status 200; the failure
  // line belongs to exchanges that went wrong.
  EXPECT_FALSE(logContains("response failed"));
}

// The large numbers probe truncation to 32 bits: 4294967298 is 2^32 + 2 and would turn into type
// 2, and 4294967296 would turn into rank 0. The lowest int is written as -2147483647 - 1 because
// 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Replies, RankingReplyTest,
    ::testing::Values(ReplyCase{R"({"status":"success","type":7,"rank":30})", 1, 30},
                      ReplyCase{R"({"status":"success","rank":31})", 1, 31},
                      ReplyCase{R"({"status":"success","type":null,"rank":32})", 1, 32},
                      ReplyCase{R"({"status":"success","type":3,"rank":33})", 3, 33},
                      ReplyCase{R"({"status":"success","type":1,"rank":0})", 1, 0},
                      // Stored as it comes; the profile clamps it only when the file is next read.
                      ReplyCase{R"({"status":"success","type":2,"rank":-4})", 2, -4},
                      ReplyCase{R"({"status":"failure","type":2,"rank":15})", 0, 0},
                      ReplyCase{R"({"status":"SUCCESS","type":2,"rank":15})", 0, 0},
                      ReplyCase{R"({"type":2,"rank":15})", 0, 0},
                      ReplyCase{R"({"status":true,"type":2,"rank":15})", 0, 0},
                      // Only the integers 2 and 3 name a type; any other value is type 1.
                      ReplyCase{R"({"status":"success","type":"2","rank":15})", 1, 15},
                      ReplyCase{R"({"status":"success","type":2.0,"rank":16})", 1, 16},
                      ReplyCase{R"({"status":"success","type":3e0,"rank":17})", 1, 17},
                      ReplyCase{R"({"status":"success","type":2.5,"rank":18})", 1, 18},
                      ReplyCase{R"({"status":"success","type":true,"rank":19})", 1, 19},
                      ReplyCase{R"({"status":"success","type":{"n":2},"rank":20})", 1, 20},
                      ReplyCase{R"({"status":"success","type":4294967298,"rank":21})", 1, 21},
                      // A rank is an integer, or a real of integral value, inside 32 bits.
                      ReplyCase{R"({"status":"success","type":2,"rank":15.0})", 2, 15},
                      ReplyCase{R"({"status":"success","type":3,"rank":1e3})", 3, 1000},
                      ReplyCase{R"({"status":"success","type":2,"rank":2147483647})", 2, 2147483647},
                      ReplyCase{R"({"status":"success","type":2,"rank":-2147483648.0})", 2, -2147483647 - 1},
                      ReplyCase{R"({"status":"success","type":2,"rank":2147483648})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":-2147483649.0})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":4294967296})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":1e300})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":"15"})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":15.5})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":true})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":null})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2,"rank":[15]})", 0, 0},
                      ReplyCase{R"({"status":"success","type":2})", 0, 0},
                      ReplyCase{R"(["status","success"])", 0, 0}, ReplyCase{R"("success")", 0, 0},
                      // Cut off: what was read before the break is not an answer.
                      ReplyCase{R"({"status":"success","type":2,"rank":15)", 0, 0, true},
                      ReplyCase{"", 0, 0, true}),
    // The case's number, then the reply's letters and digits: "7_status_failure_type_2_rank_15".
    [](const ::testing::TestParamInfo<ReplyCase>& info) {
      // Names must be unique within the suite, and the index ensures it: type "2" with rank 15 and
      // type 2 with rank "15" reduce to the same letters and digits.
      std::string name = std::to_string(info.index);
      // Starts true so that an underscore separates the index from the first word.
      bool gap = true;
      for (const char* c = info.param.body; *c != '\0'; ++c) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
          // A run of punctuation yields a single underscore, so 15.5 becomes 15_5, and a minus
          // sign leaves no trace of its own.
          if (gap) name += '_';
          name += *c;
          gap = false;
        } else {
          gap = true;
        }
      }
      return *info.param.body == '\0' ? name + "_empty" : name;
    });

TEST_F(RankingTest, ANegativeRankIsClampedOnlyWhenTheFileIsReadAgain) {
  postAnswered({200, R"({"status":"success","type":2,"rank":-1})"});
  EXPECT_EQ(GloopUser::sharedUser()->mode2_rank, -1);
  EXPECT_EQ(readProfileFile()["mode2_rank"].asInt(), -1);
  // A second user object loads the file afresh; the shared one still holds -1, and reading turns
  // the -1 into 0.
  GloopUser reread;
  reread.init();
  EXPECT_EQ(reread.mode2_rank, 0);
}

TEST_F(RankingTest, AReplyThatIsNotJsonIsReportedAndStoresNothing) {
  HttpReply page(200, "<html>rank 15</html>");
  page.contentType = "text/html";
  {
    // Held in a named variable so that the guard lives until the end of the block and covers the
    // parse during delivery.
    const auto parseError = test_support::expectAssert("Json::Reader Parse error!");
    postAnswered(page);
  }
  // The raw body reaches the log even though it cannot be parsed.
  EXPECT_TRUE(logContains("<html>rank 15</html>"));
  EXPECT_FALSE(profileWritten());
  EXPECT_EQ(ranks(), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(RankingTest, AReplyNestedTooDeepIsAParseFailureNotACrash) {
  {
    const auto parseError = test_support::expectAssert("Json::Reader Parse error!");
    // The 20000 brackets are never closed. A parser that recursed once per bracket without a limit
    // could exhaust the stack; the rank of 15 read before them must not be kept either.
    postAnswered({200, R"({"status":"success","type":2,"rank":15,"x":)" + std::string(20000, '[')});
  }
  EXPECT_FALSE(profileWritten());
  EXPECT_EQ(GloopUser::sharedUser()->mode2_rank, 0);
}

TEST_F(RankingTest, TheBodyIsLoggedAsTextNeverAsAFormat) {
  // Used as a printf format, %s would read a missing argument and %n would write through one. The
  // body must appear in the log character for character.
  postAnswered({200, R"({"status":"%s%n%d"})"});
  EXPECT_TRUE(logContains(R"({"status":"%s%n%d"})"));
}

TEST_F(RankingTest, FailedExchangesLogTheCauseAndChangeNothing) {
  struct Failure {
    const char* what;
    HttpReply reply;
    const char* cause;
    // Long enough for the rows that do not test the timeout.
    double timeout = 30;  // the whole exchange, seconds
  };
  const std::string big(4096, 'x');
  HttpReply slow(200, R"({"status":"success","type":2,"rank":15})");
  // Three seconds against the row's limit of 0.5, so the client gives up well before the answer is
  // sent.
  slow.delay = std::chrono::milliseconds(3000);
  HttpReply dropped;
  dropped.closeWithoutReply = true;
  // Several rows carry a body that would store rank 15 under status 200, so a client that ignored
  // the failure would be caught by the rank check.
  const Failure failures[] = {
      {"server error", {500, R"({"status":"success","type":2,"rank":15})"}, "error buffer: HTTP status 500"},
      // A redirect that goes nowhere is no answer, whatever its body says.
      {"redirect without a target",
       {302, R"({"status":"success","type":2,"rank":15})"},
       "error buffer: HTTP status 302"},
      {"not modified", {304, ""}, "error buffer: HTTP status 304"},
      {"oversized",
       {200, R"({"status":"success","type":2,"rank":15,"pad":")" + big + "\"}"},
       "error buffer: reply larger than"},
      {"slow", slow, "timed out", 0.5},
      {"dropped", dropped, "Empty reply from server"},
  };
  // The oversized row pads its body with 4096 characters, well past this cap; the other bodies
  // stay far below it.
  stage::HttpClient::getInstance()->setMaxResponseBytes(1024);
  for (const Failure& failure : failures) {
    // Set for each row, so the short limit of the slow row does not carry over to the next one.
    stage::HttpClient::getInstance()->setTimeoutForRead(failure.timeout);
    // Restores rank 2 in memory before each exchange, so one row's outcome cannot hide another's.
    resetProfile(R"({"mode2_rank":2})");
    postAnswered(failure.reply);
    EXPECT_TRUE(logContains("response failed")) << failure.what;
    EXPECT_TRUE(logContains(failure.cause)) << failure.what;
    EXPECT_FALSE(logContains("===")) << failure.what;
    EXPECT_FALSE(profileWritten()) << failure.what;
    EXPECT_EQ(GloopUser::sharedUser()->mode2_rank, 2) << failure.what;
  }
}

TEST_F(RankingTest, ARefusedConnectionIsAFailedExchange) {
  // Nothing listens on this port, so the fixture's server is bypassed. That is why the test posts
  // by itself and queues no reply.
  GloopHttp::sharedHttp()->setServerUrl(
      "http://127.0.0.1:" + std::to_string(test_support::unusedLoopbackPort()) + "/postranking");
  std::filesystem::remove(writablePath() + "user.json");
  GloopHttp::sharedHttp()->callURL(0, 10);
  waitForReplies();
  EXPECT_TRUE(logContains("POST SCORE completed"));
  // No HTTP status was ever received, hence 0. The completion line is logged for a failed exchange
  // as well.
  EXPECT_TRUE(logContains("response code: 0"));
  EXPECT_TRUE(logContains("response failed"));
  EXPECT_FALSE(profileWritten());
}

TEST_F(RankingTest, TheMainMenuRefreshesItsRanksOtherScreensStayAsTheyAre) {
  launch();
  postAnswered({200, R"({"status":"success","type":1,"rank":8})"});
  EXPECT_TRUE(logContains("Calling Gloop Menu setRank"));
  EXPECT_FALSE(logContains("Cannot find GloopRankLayer"));

  // Replaces the menu with another screen. The helper clears the log before the second post, so
  // the menu line of the first cannot satisfy or spoil the checks below.
  flow::show(GloopItem::sceneWithMode(kGameModeTimed));
  postAnswered({200, R"({"status":"success","type":1,"rank":9})"});
  EXPECT_EQ(GloopUser::sharedUser()->mode1_rank, 9);
  EXPECT_FALSE(logContains("Calling Gloop Menu setRank"));
  EXPECT_FALSE(logContains("Cannot find GloopRankLayer"));
}

TEST_F(RankingTest, WithoutAScreenTheRankIsStillStored) {
  // A scene whose tag-0 child is a plain layer, not a screen.
  stage::Scene* scene = stage::Scene::create();
  scene->addChild(stage::Layer::create(), 0, 0);
  flow::show(scene);
  postAnswered({200, R"({"status":"success","type":3,"rank":12})"});
  // Only the refresh of the screen is given up; the rank has to reach both memory and file
  // regardless.
  EXPECT_TRUE(logContains("Cannot find GloopRankLayer. Stopping setRank"));
  EXPECT_EQ(GloopUser::sharedUser()->mode3_rank, 12);
  EXPECT_TRUE(profileWritten());
}

TEST_F(RankingTest, ALaterReplyOverwritesTheRankOfItsType) {
  // Two posts in flight; whichever reply is delivered last holds the rank.
  server.pushReply({200, R"({"status":"success","type":2,"rank":40})"});
  server.pushReply({200, R"({"status":"success","type":2,"rank":41})"});
  clearLog();
  // Both posts are made before a frame runs, so neither reply can be delivered before the second
  // request is sent.
  GloopHttp::sharedHttp()->callURL(1, 100);
  GloopHttp::sharedHttp()->callURL(1, 120);
  waitForReplies();
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(logCount("POST SCORE completed"), 2);

  int lastDelivered = 0;
  // Bodies are logged as they are delivered, so the last match in the log names the last reply: 41
  // followed by 40 leaves 40.
  for (const std::string& line : logLines()) {
    if (line.find("\"rank\":40") != std::string::npos) lastDelivered = 40;
    if (line.find("\"rank\":41") != std::string::npos) lastDelivered = 41;
  }
  // 0 means that neither body was found. Without this check, a rank that was never stored could
  // equal it and pass.
  ASSERT_NE(lastDelivered, 0);
  EXPECT_EQ(GloopUser::sharedUser()->mode2_rank, lastDelivered);
  EXPECT_EQ(readProfileFile()["mode2_rank"].asInt(), lastDelivered);
}

// Needs no fixture, since buildForm works from its arguments alone, without a server or a profile.
TEST(RankingForm, PercentEncodesTheDeviceIdentifier) {
  struct Case {
    std::string device;
    int mode;
    int score;
    std::string form;
  };
  // Letters and digits pass unchanged and other bytes become %XX, even the hyphen, underscore, dot
  // and tilde. Encoding goes byte by byte, so a two-byte UTF-8 letter gives two escapes and an
  // invalid byte is kept. The string with a zero byte is built with an explicit length, as it
  // would otherwise end at the "a".
  const Case cases[] = {
      {"abc", 1, 250, "did=abc%2C1%2C2&gameType=1&type=2&score=250"},
      {"AZaz09", 0, 0, "did=AZaz09%2C1%2C1&gameType=1&type=1&score=0"},
      {"", 0, 7, "did=%2C1%2C1&gameType=1&type=1&score=7"},
      // Separators of the form cannot leak into it.
      {"a&score=1=b", 1, 5, "did=a%26score%3D1%3Db%2C1%2C2&gameType=1&type=2&score=5"},
      {"x y+z%,-_.~", 0, 1, "did=x%20y%2Bz%25%2C%2D%5F%2E%7E%2C1%2C1&gameType=1&type=1&score=1"},
      {"\xC3\xA9\xFF", 0, 1, "did=%C3%A9%FF%2C1%2C1&gameType=1&type=1&score=1"},
      {std::string("a\0b", 3), 0, 1, "did=a%00b%2C1%2C1&gameType=1&type=1&score=1"},
      {"id", 1, -3, "did=id%2C1%2C2&gameType=1&type=2&score=-3"},
  };
  for (const Case& c : cases) EXPECT_EQ(GloopHttp::buildForm(c.device, c.mode, c.score), c.form) << c.device;

  // No fixed buffer: a long identifier goes out whole.
  const std::string longId(600, '7');
  EXPECT_EQ(GloopHttp::buildForm(longId, 1, 99999999),
            "did=" + longId + "%2C1%2C2&gameType=1&type=2&score=99999999");
}

}  // namespace
