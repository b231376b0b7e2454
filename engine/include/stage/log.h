/// Debug log and assertion hook.
///
/// Every line the engine or the game writes goes through `log`. By default lines go to
/// standard error; a test or the headless runner installs a sink to capture them. The game
/// thread is the only writer, but the sink is guarded so that the HTTP worker may log too.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

namespace stage {

/// How serious a line is. The assertion hook writes at `Error`.
enum class LogLevel { Debug, Info, Warning, Error };

/// Receives one finished line (no trailing newline) with its level and tag.
/// The tag is empty for the engine's own lines; the host bridge and the JNI glue use their own.
using LogSink = std::function<void(LogLevel level, const std::string& tag, const std::string& line)>;

/// Writes one printf-style line at debug level.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes one printf-style line with an explicit level and tag.
void logTagged(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// Writes `text` as it stands: never interpreted as a format.
void logText(LogLevel level, const char* tag, const std::string& text);

/// Formats a printf-style argument list into a string (empty on a format error).
std::string formatV(const char* format, va_list args);

/// Writes one line to `stream` the way the default sink does: "D text", or "D/tag text" with a tag.
void writeLogLine(std::FILE* stream, LogLevel level, const std::string& tag, const std::string& line);

/// Installs `sink` in place of standard error; an empty function restores standard error.
/// Returns the sink that was installed before, so a scope can put it back.
LogSink setLogSink(LogSink sink);

/// One failed engine assertion, as the hook reports it.
struct AssertReport {
  const char* file = "";      ///< Source file of the check.
  const char* function = "";  ///< Function of the check.
  int line = 0;               ///< Line of the check.
  std::string message;        ///< What the check says went wrong.
};

/// Observes every failed assertion after its log line was written (tests fail on one they did not
/// expect). Called on the thread that failed the check: the game thread or the HTTP worker.
using AssertHandler = std::function<void(const AssertReport& report)>;

/// Installs `handler` as the observer of assertions; an empty function leaves only the log line.
/// Returns the handler that was installed before, so a scope can put it back. Safe from any thread;
/// a report that is being delivered while the handler changes still reaches the old one.
AssertHandler setAssertHandler(AssertHandler handler);

/// The assertion hook: writes an error line naming the source file, function and line with the
/// message, hands the report to the installed handler, then returns. Release builds keep the
/// check: the game goes on with whatever it has, which is the documented failure behaviour.
void assertFailed(const char* file, const char* function, int line, const std::string& message);

}  // namespace stage

/// Checks `cond`; on failure writes the error line through the assertion hook and goes on.
#define STAGE_ASSERT(cond, msg)                                              \
  do {                                                                       \
    if (!(cond)) ::stage::assertFailed(__FILE__, __func__, __LINE__, (msg)); \
  } while (0)
