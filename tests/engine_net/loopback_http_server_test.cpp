/*
 * Checks the scripted loopback server over plain sockets: replies in order on a kept connection,
 * parsed requests, a prompt stop and a port that refuses connections. Each test writes raw HTTP
 * text through a RawConnection and compares the bytes that come back with what the server
 * recorded. The connection keeps all the bytes it has received, so later reads search earlier
 * replies too.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "test_support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using test_support::HttpReply;
using test_support::LoopbackHttpServer;

// A raw client socket, so that the server is checked without the HTTP client under test.
class RawConnection {
 public:
  explicit RawConnection(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Limits each receive to 5 s, so that a silent server ends readUntil instead of hanging the
    // test.
    timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() { ::close(fd_); }
  bool connected() const { return connected_; }
  void write(const std::string& bytes) {
    // ASSERT_EQ returns from the function on failure, so this method has to return void.
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a signal that ends the
    // process.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Reads until `text` has arrived or the peer closed; returns all bytes read.
  std::string readUntil(const std::string& text) {
    // Text that came with an earlier reply matches at once without reading, so wait for something
    // only the new reply contains.
    while (received_.find(text) == std::string::npos) {
      char buffer[4096];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close; a negative value covers errors and the timeout. Either way the
      // caller gets what has arrived so far.
      if (n <= 0) break;
      received_.append(buffer, size_t(n));
    }
    return received_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

TEST(LoopbackHttpServer, AnswersScriptedRepliesInOrderOnOneConnectionAndRecordsRequests) {
  LoopbackHttpServer server;
  server.pushReply({201, "first"});
  server.setDefaultReply({204, ""});
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.connected());
  // Content-Length has to equal the 5 bytes of "hello". The blanks around "v" check that header
  // values are trimmed.
  connection.write("POST /a?b=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nX-Thing:  v \r\n\r\nhello");
  EXPECT_NE(connection.readUntil("first").find("HTTP/1.1 201 Created\r\n"), std::string::npos);
  connection.write("GET /c HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(connection.readUntil("204 No Content").find("Content-Length: 0"), std::string::npos);

  ASSERT_TRUE(server.waitForRequests(2, 5s));
  auto requests = server.requests();
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/a?b=1");
  EXPECT_EQ(requests[0].path, "/a");
  EXPECT_EQ(requests[0].query, "b=1");
  EXPECT_EQ(requests[0].body, "hello");
  EXPECT_EQ(requests[0].header("x-thing"), "v");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_FALSE(server.waitForRequests(3, 20ms));
}

TEST(LoopbackHttpServer, StoppingEndsADelayedReplyAtOnce) {
  // Held by pointer so that the destructor can be run and timed in the middle of the test.
  auto server = std::make_unique<LoopbackHttpServer>();
  HttpReply slow{200, "never"};
  slow.delay = 30s;
  server->pushReply(slow);
  RawConnection connection(server->port());
  connection.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(server->waitForRequests(1, 5s));
  auto start = std::chrono::steady_clock::now();
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(connection.readUntil("never"), "");  // closed without a reply
}

TEST(LoopbackHttpServer, AnUnusedPortRefusesConnections) {
  RawConnection connection(test_support::unusedLoopbackPort());
  EXPECT_FALSE(connection.connected());
}

}  // namespace
