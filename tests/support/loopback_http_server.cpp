/*
 * Serves scripted HTTP replies over blocking sockets. The accept thread gives each connection a
 * thread of its own, which reads a request, records it, takes a reply, sends it and loops for the
 * next one. Waits for input poll the socket together with wakeFd_, and reply delays wait on
 * changed_, so stop() can end both. mutex_ guards the replies, the recorded requests, the
 * connection list and stopping_. The two descriptors must outlive the threads, hence stop() before
 * they are closed.
 */
#include "test_support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace test_support {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

std::string lowerCase(std::string text) {
  // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
  // above 127 are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  // Text that is empty or all blanks finds no begin and gives an empty string; " a b " has begin 1
  // and end 3, so three characters are kept.
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // A status not listed still makes a well-formed line, such as "HTTP/1.1 418 Status".
      return "Status";
  }
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error; otherwise SIGPIPE could end the test process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

std::string encodeReply(const HttpReply& reply, bool close) {
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  for (const auto& [name, value] : reply.headers) out.append(name).append(": ").append(value).append("\r\n");
  if (close) out += "Connection: close\r\n";
  if (!reply.chunked) {
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
    return out;
  }
  out += "Transfer-Encoding: chunked\r\n\r\n";
  constexpr size_t kChunk = 16 * 1024;
  // Each piece goes out as its size in hex, a line break, the bytes and another line break. A body
  // of 40000 bytes becomes pieces of 4000, 4000 and 1c40 (16384, 16384 and 7232); an empty body
  // sends no piece.
  for (size_t at = 0; at < reply.body.size(); at += kChunk) {
    std::string piece = reply.body.substr(at, kChunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  // The chunk of size zero and the blank line tell the client that the body is over.
  out += "0\r\n\r\n";
  return out;
}

// Parses the request line and header fields of `head` (without the blank line).
bool parseHead(const std::string& head, ReceivedHttpRequest& request) {
  size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  size_t firstSpace = line.find(' ');
  // With no first space, firstSpace + 1 wraps round to 0 and this search fails too, so the check
  // below covers both.
  size_t secondSpace = line.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
  request.method = line.substr(0, firstSpace);
  // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, so the target is the 6 characters from 4;
  // its "?" at 2 splits it into "/a" and "b=1".
  request.target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  size_t question = request.target.find('?');
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
  while (lineEnd != std::string::npos) {
    size_t start = lineEnd + 2;
    // The last field has no line break after it, so lineEnd becomes npos: the field runs to the
    // end of the head and the loop stops.
    lineEnd = head.find("\r\n", start);
    std::string field =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    // Names are stored in lower case, which header() relies on. When a field is repeated, the last
    // value replaces the earlier ones.
    request.headers[lowerCase(trim(field.substr(0, colon)))] = trim(field.substr(colon + 1));
  }
  return true;
}

}  // namespace

std::string ReceivedHttpRequest::header(const std::string& name) const {
  auto found = headers.find(lowerCase(name));
  return found == headers.end() ? std::string() : found->second;
}

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then writes the chosen port into address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 64) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Kept before close, which may change errno. The descriptor is closed by hand because no
    // destructor runs when a constructor throws.
    int error = errno;
    ::close(listenFd_);
    throw std::system_error(error, std::generic_category(), "bind/listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    int error = errno;
    ::close(listenFd_);
    throw std::system_error(error, std::generic_category(), "eventfd");
  }
  // Started last, when both descriptors are set and nothing after it can throw with the thread
  // still running.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop();
  ::close(listenFd_);
  ::close(wakeFd_);
}

void LoopbackHttpServer::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    // Set under the lock so that a connection waiting out a delay cannot test the flag, miss the
    // change and then sleep through the notification.
    stopping_ = true;
  }
  changed_.notify_all();
  // An eventfd takes an 8-byte count. Nobody reads it back, so it stays readable and wakes every
  // poll, including those begun later.
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  // Joined before the connections, since the accept loop is what adds to that list.
  acceptor_.join();
  // No thread is added once stopping_ is set, so the list is stable here.
  for (std::thread& connection : connections_) connection.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::pushReply(HttpReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.push_back(std::move(reply));
}

void LoopbackHttpServer::setDefaultReply(HttpReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultReply_ = std::move(reply);
}

std::vector<ReceivedHttpRequest> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.size();
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count is tested before sleeping and once more at the timeout, so a count already reached
  // returns true at once, even with a zero timeout.
  return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

HttpReply LoopbackHttpServer::takeReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The default is copied and stays for later requests, while a queued reply is used up.
  if (replies_.empty()) return defaultReply_;
  HttpReply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

bool LoopbackHttpServer::waitReadable(int fd) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // The wake descriptor is looked at first, so a stop wins over data that is also waiting.
    if (ready <= 0 || (fds[1].revents & POLLIN)) return false;
    // A hang-up or error counts as readable too: the recv or accept that follows then reports it.
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
}

void LoopbackHttpServer::acceptLoop() {
  while (waitReadable(listenFd_)) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Sending does not watch wakeFd_, so a client that stops reading could hold up stop(). After 5
    // seconds without progress send fails and the connection ends.
    timeval sendTimeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    std::lock_guard<std::mutex> lock(mutex_);
    // stop() may have begun since the poll returned. A thread added now could escape its joins, so
    // the new socket is closed instead.
    if (stopping_) {
      ::close(fd);
      break;
    }
    connections_.emplace_back([this, fd] { serveConnection(fd); });
  }
}

void LoopbackHttpServer::serveConnection(int fd) {
  std::string buffer;
  // Returns false when the server stops, the client closes or recv fails; the callers treat all
  // three as the end of the connection.
  auto readMore = [&]() {
    if (!waitReadable(fd)) return false;
    char chunk[16 * 1024];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, size_t(n));
    return true;
  };

  for (;;) {
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      // The size is checked before a read, so the buffer can reach 65536 + 16384 = 81920 bytes
      // before a head without a blank line is given up.
      if (buffer.size() > kMaxHeaderBytes || !readMore()) {
        ::close(fd);
        return;
      }
    }
    ReceivedHttpRequest request;
    if (!parseHead(buffer.substr(0, headEnd), request)) break;
    // A missing or non-numeric length becomes 0, which means no body.
    size_t bodyLength = std::strtoull(request.header("content-length").c_str(), nullptr, 10);
    if (bodyLength > kMaxBodyBytes) break;
    size_t bodyStart = headEnd + 4;
    // Such a client holds its body back until it is told to go on, so without this answer both
    // sides would wait. It is skipped when the body is already here.
    if (request.header("expect") == "100-continue" && buffer.size() < bodyStart + bodyLength &&
        !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
      break;
    bool complete = true;
    while (buffer.size() < bodyStart + bodyLength) {
      if (!readMore()) {
        complete = false;
        break;
      }
    }
    if (!complete) break;
    request.body = buffer.substr(bodyStart, bodyLength);
    // Bytes beyond the body belong to the next request on this connection and must stay.
    buffer.erase(0, bodyStart + bodyLength);
    bool clientCloses = lowerCase(request.header("connection")) == "close";
    {
      // Recorded before the reply is sent, so a client that has its answer will find the request
      // in requests().
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(request);
    }
    changed_.notify_all();

    HttpReply reply = takeReply();
    if (reply.delay.count() > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      // True means the server stopped during the delay, and the request goes unanswered; false
      // means the full delay passed.
      if (changed_.wait_for(lock, reply.delay, [&] { return stopping_; })) break;
    }
    if (reply.closeWithoutReply || !sendAll(fd, encodeReply(reply, clientCloses)) || clientCloses) break;
  }
  ::close(fd);
}

uint16_t unusedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left 0 above, so bind picks a free one. Without a listen call nothing accepts
  // there, even before the close.
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "bind on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace test_support
