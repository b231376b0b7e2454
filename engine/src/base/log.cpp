/*
 * Turns printf-style messages into lines, hands them to an installed sink or else to stderr, and
 * reports failed assertions. Both log functions format first and then meet in logText, which picks
 * the destination. A failed assertion is logged before its handler runs, so the message is out
 * even if the handler does not return. Sink and handler are shared by all threads, each behind its
 * own mutex.
 */
#include "stage/log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace stage {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

// A function-local static is built on first use, so code that logs during static initialization
// finds it ready.
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

// The handler is shared so that a report in flight on one thread keeps its handler alive while
// another thread installs a new one.
std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const AssertHandler>& currentHandler() {
  static std::shared_ptr<const AssertHandler> handler;
  return handler;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "D";
    case LogLevel::Info:
      return "I";
    case LogLevel::Warning:
      return "W";
    case LogLevel::Error:
      return "E";
  }
  return "?";
}

}  // namespace

std::string formatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // Measuring uses up a va_list, so it works on the copy and leaves args for the real write.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Covers an empty result as well as a formatting error, which is negative.
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}

void writeLogLine(std::FILE* stream, LogLevel level, const std::string& tag, const std::string& line) {
  if (tag.empty()) {
    std::fprintf(stream, "%s %s\n", levelName(level), line.c_str());
  } else {
    std::fprintf(stream, "%s/%s %s\n", levelName(level), tag.c_str(), line.c_str());
  }
}

void logText(LogLevel level, const char* tag, const std::string& text) {
  const std::string t = tag ? tag : "";
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (currentSink()) {
    // Runs with the mutex held, which keeps lines from different threads apart. A sink must
    // therefore not log or call setLogSink itself, since std::mutex is not recursive.
    currentSink()(level, t, text);
    return;
  }
  writeLogLine(stderr, level, t, text);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = formatV(format, args);
  va_end(args);
  logText(LogLevel::Debug, "", line);
}

void logTagged(LogLevel level, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = formatV(format, args);
  va_end(args);
  logText(level, tag, line);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

AssertHandler setAssertHandler(AssertHandler handler) {
  // An empty handler is stored as a null pointer, so assertFailed needs to test only the pointer.
  auto next = handler ? std::make_shared<const AssertHandler>(std::move(handler)) : nullptr;
  std::lock_guard<std::mutex> lock(handlerMutex());
  std::shared_ptr<const AssertHandler> previous = std::exchange(currentHandler(), std::move(next));
  // Copied rather than moved, because a report on another thread may still share it.
  return previous ? *previous : AssertHandler();
}

void assertFailed(const char* file, const char* function, int line, const std::string& message) {
  logTagged(LogLevel::Error, "", "Assert failed: %s (%s, function %s, line %d)", message.c_str(), file,
            function, line);
  std::shared_ptr<const AssertHandler> handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler = currentHandler();
  }
  // Called outside the lock: a handler may log, assert again or install another handler.
  if (handler) (*handler)(AssertReport{file, function, line, message});
}

}  // namespace stage
