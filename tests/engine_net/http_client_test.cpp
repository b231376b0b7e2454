/*
 * Runs the HTTP client with its curl transport against a server on the loopback address and checks
 * what request callbacks see. A test queues replies on the server, `send` builds a request whose
 * callback copies the response into a `Delivery`, and `pump` plays the part of the frame loop
 * until that callback has run. The callback writes through a reference, so the `Delivery` must
 * outlive the exchange. The client is one shared instance, which is why the fixture installs a
 * transport before a test and takes it and the limits away afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "stage/autorelease_pool.h"
#include "stage/net/curl/curl_transport.h"
#include "stage/director.h"
#include "stage/net/http_client.h"
#include "test_support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using stage::HttpClient;
using stage::HttpRequest;
using stage::HttpResponse;
using test_support::HttpReply;
using test_support::LoopbackHttpServer;

// What a callback saw, copied out of the response while it was valid.
struct Delivery {
  bool called = false;
  bool insideDispatch = false;
  std::thread::id thread;
  HttpClient* client = nullptr;
  std::string tag;
  bool succeeded = false;
  // Starts at -1 because a failed exchange reports 0: a 0 found here was really written by the
  // callback.
  long code = -1;
  std::string error;
  std::string body;
};

// Holds the shared client and a server of its own for the test. GoogleTest builds a new fixture
// for each test, so request counts start at zero and unused replies do not carry over.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { client->setTransport(std::make_unique<stage::CurlTransport>()); }

  // The client outlives the test, so whatever a test changed has to be put back. Otherwise the 0.3
  // s timeout or the 1024-byte cap would still apply to the tests that follow.
  void TearDown() override {
    client->setTransport(nullptr);
    client->setTimeoutForConnect(0);
    client->setTimeoutForRead(0);
    client->setMaxResponseBytes(0);
  }

  // Sends a request and keeps what its callback sees in `delivery`.
  void send(const std::string& url, Delivery& delivery, HttpRequest::Type type = HttpRequest::Type::Get,
            const std::string& body = "", const std::vector<std::string>& headers = {}) {
    // The creator owns the first reference and gives it up at the end of this method, after the
    // client has been handed the request.
    auto* request = new HttpRequest;
    request->setUrl(url);
    request->setRequestType(type);
    // Passing the length rather than relying on a terminator lets a body with a zero byte go out
    // whole.
    request->setRequestData(body.data(), body.size());
    request->setHeaders(headers);
    // The tag is built from the URL, so a test can tell that the response carries the request it
    // was sent for.
    request->setTag("tag " + url);
    // Runs later, from a dispatch, so everything is copied here: the response is gone once the
    // pool is drained at the end of the frame.
    request->setResponseCallback([this, &delivery](HttpClient* sender, HttpResponse* response) {
      delivery.called = true;
      // Reads the flag `pump` raises around its dispatch; a callback run at any other moment
      // records false.
      delivery.insideDispatch = dispatching_;
      delivery.thread = std::this_thread::get_id();
      delivery.client = sender;
      delivery.tag = response->getHttpRequest()->getTag();
      delivery.succeeded = response->isSucceed();
      delivery.code = response->getResponseCode();
      delivery.error = response->getErrorBuffer();
      delivery.body.assign(response->getResponseData().begin(), response->getResponseData().end());
    });
    client->send(request);
    request->release();  // the client keeps its own reference until delivery
  }

  // Runs frames (dispatches) until `delivery` arrived or 10 s passed.
  bool pump(const Delivery& delivery) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Leaves at once with true if the delivery is already there, without another dispatch. The
    // deadline turns a lost callback into a failed test instead of a hang.
    while (!delivery.called && std::chrono::steady_clock::now() < deadline) {
      dispatching_ = true;
      client->dispatchResponses();
      dispatching_ = false;
      stage::AutoreleasePool::current().drain();  // the end of a frame: the responses go
      // Gives the exchange time to proceed between frames; skipped once the delivery is there.
      if (!delivery.called) std::this_thread::sleep_for(2ms);
    }
    return delivery.called;
  }

  HttpClient* client = HttpClient::getInstance();
  // Destroyed after `TearDown`, so the transport is taken off the client while the server still
  // exists.
  LoopbackHttpServer server;
  bool dispatching_ = false;
};

// Splits arrival from delivery: the server has seen the request and had time to answer, yet the
// callback waits for a dispatch, and the request counts as pending until then.
TEST_F(HttpClientTest, DeliversTheReplyOnTheDispatchingThreadOnly) {
  server.pushReply({200, "{\"status\":\"success\",\"rank\":3}"});
  Delivery delivery;
  send(server.url("/postranking"), delivery);
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  std::this_thread::sleep_for(50ms);  // the worker has long finished; still nothing may run
  EXPECT_FALSE(delivery.called);
  EXPECT_EQ(client->pendingCount(), 1u);

  ASSERT_TRUE(pump(delivery));
  EXPECT_TRUE(delivery.insideDispatch);
  EXPECT_EQ(delivery.thread, std::this_thread::get_id());
  EXPECT_EQ(delivery.client, client);
  EXPECT_TRUE(delivery.succeeded) << delivery.error;
  EXPECT_EQ(delivery.code, 200);
  EXPECT_EQ(delivery.error, "");
  EXPECT_EQ(delivery.body, "{\"status\":\"success\",\"rank\":3}");
  EXPECT_EQ(delivery.tag, "tag " + server.url("/postranking"));
  EXPECT_EQ(client->pendingCount(), 0u);
  EXPECT_EQ(client->dispatchResponses(), 0u);  // delivered once only
}

TEST_F(HttpClientTest, PostsTheBodyBytesAndHeaders) {
  // The text before the zero byte has 43 characters, the zero byte makes 44 and "tail" 48. The
  // explicit length keeps the part behind the zero byte, so a client that treats the body as a C
  // string would send too little.
  std::string form("did=abc%2C1%2C2&gameType=1&type=2&score=250\0tail", 48);
  Delivery delivery;
  send(server.url("/postranking?x=1"), delivery, HttpRequest::Type::Post, form,
       {"X-Game: gloop", "X-Evil: a\r\nX-Injected: yes"});
  ASSERT_TRUE(pump(delivery));
  ASSERT_EQ(server.requestCount(), 1u);
  test_support::ReceivedHttpRequest got = server.requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/postranking");
  EXPECT_EQ(got.query, "x=1");
  EXPECT_EQ(got.body, form);
  // The test passes no Content-Type, so this value has to be supplied on the client's side for a
  // POST.
  EXPECT_EQ(got.header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.header("X-Game"), "gloop");
  EXPECT_EQ(got.header("X-Injected"), "");  // a header with a line break is dropped whole
  EXPECT_EQ(got.header("X-Evil"), "");
}

TEST_F(HttpClientTest, ServerErrorsFailButKeepCodeAndBody) {
  server.pushReply({500, "{\"error\":\"db down\"}"});
  server.pushReply({404, ""});
  Delivery five, four;
  send(server.url("/a"), five);
  send(server.url("/b"), four);
  ASSERT_TRUE(pump(five));
  // One dispatch may deliver both replies; this call then returns without waiting.
  ASSERT_TRUE(pump(four));
  EXPECT_FALSE(five.succeeded);
  EXPECT_FALSE(four.succeeded);
  // Requests may be answered in either order when they travel together; match by the body.
  const Delivery& withBody = five.body.empty() ? four : five;
  // The 404 was queued with an empty body, so whichever delivery has no body is the one that
  // received it.
  const Delivery& withoutBody = five.body.empty() ? five : four;
  EXPECT_EQ(withBody.code, 500);
  EXPECT_EQ(withBody.body, "{\"error\":\"db down\"}");
  EXPECT_EQ(withBody.error, "HTTP status 500");
  EXPECT_EQ(withoutBody.code, 404);
}

TEST_F(HttpClientTest, OnlyA2xxStatusIsASuccess) {
  // A redirect with a target is followed to its answer; one without a target is no answer.
  HttpReply moved(301, "");
  moved.headers.push_back({"Location", "/there"});
  // Rows that fail still expect their own status code, and the error text is built from it: 304
  // gives "HTTP status 304".
  const struct {
    const char* what;
    HttpReply reply;
    bool succeeded;
    long code;
  } cases[] = {
      {"200", {200, "ok"}, true, 200}, {"201", {201, "made"}, true, 201},
      {"204", {204, ""}, true, 204},   {"300", {300, "{\"rank\":1}"}, false, 300},
      {"302 without Location", {302, "{\"rank\":1}"}, false, 302},
      {"304", {304, ""}, false, 304},  {"399", {399, "odd"}, false, 399},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.pushReply(c.reply);
    Delivery delivery;
    send(server.url("/status"), delivery);
    ASSERT_TRUE(pump(delivery));
    EXPECT_EQ(delivery.succeeded, c.succeeded);
    EXPECT_EQ(delivery.code, c.code);
    if (!c.succeeded) {
      EXPECT_EQ(delivery.error, "HTTP status " + std::to_string(c.code));
    }
  }
  // The first reply answers /here and sends the client to /there, where the second one is waiting.
  // The callback must see the final 200, not the 301 on the way.
  server.pushReply(moved);
  server.pushReply({200, "arrived"});
  Delivery followed;
  send(server.url("/here"), followed);
  ASSERT_TRUE(pump(followed));
  EXPECT_TRUE(followed.succeeded);
  EXPECT_EQ(followed.code, 200);
  EXPECT_EQ(followed.body, "arrived");
}

TEST_F(HttpClientTest, ExchangesThatGetNoReplyFail) {
  HttpReply hangUp;
  hangUp.closeWithoutReply = true;
  // Queued once, for the second row: the other rows must not reach the server, or they would use
  // it up.
  server.pushReply(hangUp);
  struct Case {
    const char* label;
    std::string url;
  } cases[] = {
      {"connection refused", "http://127.0.0.1:" + std::to_string(test_support::unusedLoopbackPort()) + "/"},
      {"closed without reply", server.url("/close")},
      {"no URL", ""},
      {"file scheme", "file:///etc/passwd"},
      {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/"},
  };
  for (const Case& c : cases) {
    Delivery delivery;
    send(c.url, delivery);
    ASSERT_TRUE(pump(delivery)) << c.label;
    EXPECT_FALSE(delivery.succeeded) << c.label;
    // No HTTP status was received, so the code is 0, and the reason is found in the error text
    // alone.
    EXPECT_EQ(delivery.code, 0) << c.label;
    EXPECT_NE(delivery.error, "") << c.label;
    EXPECT_EQ(delivery.body, "") << c.label;
  }
  EXPECT_EQ(server.requestCount(), 1u);  // only the closing exchange reached the server
}

TEST_F(HttpClientTest, ASlowServerRunsIntoTheTotalTimeout) {
  // 0.3 s against a reply held back for 5 s. The bound of 4 s below leaves room for a busy machine
  // but stays under the delay, and `pump` waits 10 s, long enough to see a client that ignored the
  // timeout.
  client->setTimeoutForRead(0.3);
  HttpReply slow{200, "late"};
  slow.delay = 5s;
  server.pushReply(slow);
  Delivery delivery;
  auto start = std::chrono::steady_clock::now();
  send(server.url("/slow"), delivery);
  ASSERT_TRUE(pump(delivery));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(delivery.succeeded);
  EXPECT_EQ(delivery.code, 0);
  EXPECT_NE(delivery.error.find("timed out"), std::string::npos) << delivery.error;
  EXPECT_LT(waited, 4s);  // the timeout, not the server's delay, ended the exchange
}

// The cap is inclusive: 1024 bytes pass. A larger reply fails as a whole, with an empty body
// instead of the first 1024 bytes, whether its length was announced or it arrived in chunks.
TEST_F(HttpClientTest, RepliesOverTheCapFailAndRepliesAtTheCapPass) {
  client->setMaxResponseBytes(1024);
  struct Case {
    const char* label;
    size_t bytes;
    bool chunked;  // without a Content-Length the cap must hold while the body streams in
    bool succeeds;
  } cases[] = {
      {"at the cap", 1024, false, true},
      {"over, announced", 4096, false, false},
      {"over, chunked", 300 * 1024, true, false},
      {"at the cap, chunked", 1024, true, true},
  };
  for (const Case& c : cases) {
    HttpReply reply{200, std::string(c.bytes, 'x')};
    reply.chunked = c.chunked;
    server.pushReply(reply);
    Delivery delivery;
    send(server.url("/big"), delivery);
    ASSERT_TRUE(pump(delivery)) << c.label;
    EXPECT_EQ(delivery.succeeded, c.succeeds) << c.label << ": " << delivery.error;
    if (c.succeeds) {
      EXPECT_EQ(delivery.body.size(), c.bytes) << c.label;
    } else {
      EXPECT_EQ(delivery.error, "reply larger than 1024 bytes") << c.label;
      EXPECT_EQ(delivery.body, "") << c.label;
    }
  }
}

TEST_F(HttpClientTest, AHeaderOverTheTransportsLimitIsReportedAsSuch) {
  // One header line of 200 KB: the transport refuses it; the process has memory to spare.
  HttpReply reply{200, "{}"};
  // 200 * 1024 is 204800 bytes. This must stay above `kMaxHeaderBytes`; if that limit is raised
  // past it, the refusal is no longer tested.
  reply.headers.push_back({"X-Padding", std::string(200 * 1024, 'h')});
  server.pushReply(reply);
  Delivery delivery;
  send(server.url("/header"), delivery);
  ASSERT_TRUE(pump(delivery));
  EXPECT_FALSE(delivery.succeeded);
  EXPECT_EQ(delivery.error, "reply header larger than the transport's limit of " +
                                std::to_string(stage::CurlTransport::kMaxHeaderBytes) + " bytes");
  EXPECT_EQ(delivery.body, "");

  // Just under the limit it is a reply like any other.
  HttpReply fits{200, "{}"};
  // Half the limit leaves room for the other header lines of the reply, and follows the constant
  // when it changes.
  fits.headers.push_back({"X-Padding", std::string(stage::CurlTransport::kMaxHeaderBytes / 2, 'h')});
  server.pushReply(fits);
  Delivery fine;
  send(server.url("/header"), fine);
  ASSERT_TRUE(pump(fine));
  EXPECT_TRUE(fine.succeeded) << fine.error;
  EXPECT_EQ(fine.body, "{}");
}

TEST_F(HttpClientTest, ShutdownAbortsAtOnceDropsCallbacksAndAllowsANewStart) {
  HttpReply slow{200, "late"};
  slow.delay = 5s;
  server.pushReply(slow);
  Delivery dropped;
  send(server.url("/slow"), dropped);
  // Makes sure the exchange is under way before the shutdown; the server is then holding its reply
  // for 5 s, so finishing within 2 s shows that the shutdown does not wait for it.
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  auto start = std::chrono::steady_clock::now();
  client->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(client->pendingCount(), 0u);
  client->dispatchResponses();
  EXPECT_FALSE(dropped.called);

  Delivery again;
  // The client starts again on its own, with no further setup. Nothing is queued for this request,
  // so it relies on the server answering with a success by default.
  send(server.url("/again"), again);
  ASSERT_TRUE(pump(again));
  EXPECT_TRUE(again.succeeded) << again.error;
}

// The callback runs inside `dispatchResponses`, so this sends on the client while it is still
// dispatching. The second request exists only after the first was answered, which fixes their
// order on the server.
TEST_F(HttpClientTest, ACallbackMaySendTheNextRequest) {
  Delivery second;
  auto* request = new HttpRequest;
  request->setUrl(server.url("/first"));
  request->setResponseCallback(
      [&](HttpClient* sender, HttpResponse*) { send(server.url("/second"), second); });
  client->send(request);
  request->release();
  ASSERT_TRUE(pump(second));
  ASSERT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(server.requests()[1].path, "/second");
}

// The client's own scheduler timer delivers replies during a director step, on the game thread,
// and goes away once nothing is pending, so that an idle frame does not pay for it.
TEST_F(HttpClientTest, ADirectorStepDeliversRepliesThroughTheSchedulerOnly) {
  stage::Director* director = stage::Director::getInstance();
  // Clears the director first, so the timer found below was armed by the send that follows.
  director->reset();
  Delivery delivery;
  send(server.url("/step"), delivery);
  EXPECT_TRUE(director->getScheduler()->isScheduled("stage.http.dispatch", nullptr));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!delivery.called && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
    // Stands in for `pump`: the test does not call `dispatchResponses` itself, so a delivery can
    // only come from the step.
    director->mainLoop(1.0f / 60);
  }
  ASSERT_TRUE(delivery.called);
  EXPECT_EQ(delivery.thread, std::this_thread::get_id());
  EXPECT_TRUE(delivery.succeeded) << delivery.error;
  EXPECT_FALSE(director->getScheduler()->isScheduled("stage.http.dispatch", nullptr));

  // A reset drops the timer with everything else; the next request arms it again.
  Delivery again;
  send(server.url("/again"), again);
  // No step runs between the two sends, so the first request may still be waiting when its timer
  // goes. Arming the timer only when the pending count leaves zero would not be enough.
  director->reset();
  send(server.url("/third"), again);
  EXPECT_TRUE(director->getScheduler()->isScheduled("stage.http.dispatch", nullptr));
  director->reset();
}

// Without a transport a request fails at once, delivered in the next dispatch like any reply.
TEST_F(HttpClientTest, WithoutATransportARequestFailsAndSaysWhy) {
  client->setTransport(nullptr);
  Delivery delivery;
  // The server is up and would answer, so the failure comes from the missing transport; the
  // request count of 0 confirms that nothing was sent.
  send(server.url("/none"), delivery);
  ASSERT_TRUE(pump(delivery));
  EXPECT_FALSE(delivery.succeeded);
  EXPECT_EQ(delivery.error, "no HTTP transport installed");
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
