/*
 * Forks the runner with its standard input and output joined to two pipes, then speaks to it in
 * lines of JSON. Commands are one-way: they return once their line is flushed, without waiting for
 * the runner to act. A dump is where the two sides meet, since it blocks until a line or the end
 * of the output arrives.
 */
#include "runner_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>

namespace e2e {

// `writableDir` needs its trailing slash: "/t/writable/" gives "/t/writable/../runner-errors.log",
// a file beside the directory. When a pipe or the fork fails, the streams stay null and `ok` is
// false.
RunnerSession::RunnerSession(const std::string& writableDir, uint32_t seed)
    : errorsPath_(writableDir + "../runner-errors.log") {
  // A runner that dies mid-script must fail the test, not kill it with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  const std::string seedText = std::to_string(seed);
  std::vector<std::string> args = {GLOOP_BINARY, "--headless", "--resources", GLOOP_RESOURCES,
                                   "--writable",   writableDir,  "--seed",      seedText};
  // Made before the fork: the child only execs.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    const int errors = open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    close(toChild[0]);
    // If the child kept this write end of its own input, it would never see end of file there, and
    // the wait in `finish` could hang.
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    execv(argv[0], argv.data());
    // Reached when exec fails. `ok` can still be true then, and `finish` returns 127.
    _exit(127);
  }
  close(toChild[0]);
  // With this copy left open, `dump` would block forever once the runner had died.
  close(fromChild[1]);
  if (pid_ < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return;
  }
  in_ = fdopen(toChild[1], "w");
  out_ = fdopen(fromChild[0], "r");
}

RunnerSession::~RunnerSession() { finish(); }

void RunnerSession::send(const Json::Value& command) {
  if (in_ == nullptr) return;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string line = Json::writeString(writer, command) + "\n";
  std::fputs(line.c_str(), in_);
  std::fflush(in_);
}

void RunnerSession::tick(int frames) {
  Json::Value command;
  command["cmd"] = "tick";
  command["frames"] = frames;
  send(command);
}

void RunnerSession::touch(const char* phase, float x, float y, int id) {
  Json::Value command;
  command["cmd"] = "touch";
  command["phase"] = phase;
  command["x"] = x;
  command["y"] = y;
  command["id"] = id;
  send(command);
}

void RunnerSession::tap(float x, float y) {
  touch("began", x, y);
  touch("ended", x, y);
  tick(1);
}

void RunnerSession::back() {
  Json::Value command;
  command["cmd"] = "key";
  command["key"] = "back";
  send(command);
  tick(1);
}

Json::Value RunnerSession::dump() {
  Json::Value command;
  command["cmd"] = "dump";
  send(command);
  if (out_ == nullptr) return Json::Value();
  std::string line;
  char buffer[1 << 16];
  // One read takes at most 65535 characters, so a line of 150000 is joined from three. End of file
  // also stops the loop.
  while (std::fgets(buffer, sizeof buffer, out_) != nullptr) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') break;
  }
  if (line.empty()) return Json::Value();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  std::string error;
  if (!reader->parse(line.data(), line.data() + line.size(), &parsed, &error)) return Json::Value();
  return parsed;
}

int RunnerSession::finish() {
  if (pid_ <= 0) return exitCode_;
  // End of file must reach the runner before the wait, as it may still be reading commands.
  if (in_ != nullptr) std::fclose(in_);
  in_ = nullptr;
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  pid_ = -1;
  if (out_ != nullptr) std::fclose(out_);
  out_ = nullptr;
  return exitCode_;
}

std::string RunnerSession::errors() const {
  std::ifstream in(errorsPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e
