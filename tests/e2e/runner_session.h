/// One `gloop --headless` process driven through pipes: JSON lines in, dump lines out.
///
/// The runner's log (standard error) goes to a file beside the writable directory, so that a
/// chatty game can never fill a pipe that nobody reads. Dumps are read back one line each.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <json/value.h>

namespace e2e {

/// A running `gloop --headless`.
class RunnerSession {
 public:
  /// Starts the runner with `writableDir` as its writable directory and a seeded random source.
  RunnerSession(const std::string& writableDir, uint32_t seed);
  /// Ends the session (closes the script, waits for the process) if `finish` was not called.
  ~RunnerSession();
  RunnerSession(const RunnerSession&) = delete;
  RunnerSession& operator=(const RunnerSession&) = delete;

  /// True when the process is running and its pipes are open.
  bool ok() const { return pid_ > 0 && in_ != nullptr && out_ != nullptr; }

  /// Sends one command line.
  void send(const Json::Value& command);
  /// Steps `frames` frames of 1/60 s.
  void tick(int frames);
  /// A finger event at design point (`x`, `y`): phase "began", "moved", "ended" or "cancelled".
  void touch(const char* phase, float x, float y, int id = 0);
  /// A finger down and up at (`x`, `y`), then one frame.
  void tap(float x, float y);
  /// The device's back key, then one frame.
  void back();
  /// Asks for a dump and reads it; null when the runner gave no line.
  Json::Value dump();

  /// Closes the script and waits for the runner; returns its exit code (-1 when it died).
  int finish();
  /// Everything the runner wrote to standard error so far.
  std::string errors() const;

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;   // the runner's standard input
  std::FILE* out_ = nullptr;  // the runner's standard output
  std::string errorsPath_;
  int exitCode_ = -1;
};

}  // namespace e2e
