// The script runner behind a program's headless mode: JSON lines in, one JSON line per dump out.
#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <exception>
#include <new>
#include <memory>
#include <mutex>
#include <sstream>

#include "stage/audio.h"
#include "stage/headless/automation.h"
#include "stage/director.h"
#include "stage/headless/headless.h"
#include "stage/identity.h"
#include "stage/log.h"
#include "stage/platform.h"
#include "stage/random.h"
#include "stage/scene.h"

namespace stage {
namespace {

// Frames a single tick command may ask for: a day at 60 frames a second.
constexpr double kMaxTickFrames = 60.0 * 60 * 60 * 24;
// Farthest a touch may lie from the design origin, points: far beyond any screen, near enough
// that the game's arithmetic on it stays finite.
constexpr double kMaxTouchPoints = 1e6;
// Largest surface side, pixels (as for the program's --frame).
constexpr int kMaxSurfacePixels = 16384;

// Every log line goes to the error stream at once and into the next dump's "log" list. The
// HTTP worker may log too, hence the lock.
class LogCapture {
 public:
  explicit LogCapture(std::FILE* errors) : errors_(errors) {
    previous_ = setLogSink([this](LogLevel level, const std::string& tag, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      writeLogLine(errors_, level, tag, line);
      lines_.append(tag.empty() ? line : tag + ": " + line);
    });
  }
  ~LogCapture() { setLogSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  Json::Value take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value out(Json::arrayValue);
    out.swap(lines_);
    return out;
  }

 private:
  std::FILE* errors_;
  std::mutex mutex_;
  Json::Value lines_{Json::arrayValue};
  LogSink previous_;
};

class Runner {
 public:
  Runner(std::FILE* output, std::FILE* errors, const RunnerOptions& options)
      : output_(output),
        errors_(errors),
        capture_(errors),
        platform_(options.frameWidth, options.frameHeight) {
    platform_.setBeforeSurface(options.beforeSurface);
    Json::CharReaderBuilder reader;
    reader["collectComments"] = false;
    reader["strictRoot"] = true;
    reader["rejectDupKeys"] = true;
    reader_.reset(reader.newCharReader());
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["precision"] = 6;
    writer_.reset(writer.newStreamWriter());
    if (options.seeded) setRandomSeed(options.seed);
    platform_.surfaceReady();
  }

  ~Runner() { resetRandomSource(); }

  // Runs one line; returns "" or the reason it failed.
  std::string run(const std::string& line) {
    Json::Value cmd;
    std::string parseError;
    bool parsed = false;
    try {
      parsed = reader_->parse(line.data(), line.data() + line.size(), &cmd, &parseError);
    } catch (const std::exception& e) {
      parseError = e.what();  // the reader throws on a line nested deeper than its stack limit
    }
    if (!parsed) return "not valid JSON: " + oneLine(parseError);
    if (!cmd.isObject()) return "not a JSON object";
    const Json::Value& name = cmd["cmd"];
    if (!name.isString()) return "no \"cmd\" text";
    const std::string c = name.asString();
    if (c == "tick") return tick(cmd);
    if (c == "touch") return touch(cmd);
    if (c == "key") return key(cmd);
    if (c == "background") return platform_.enterBackground(), "";
    if (c == "foreground") return platform_.enterForeground(), "";
    if (c == "surface") return surface(cmd);
    if (c == "dump") return dump();
    if (const RunnerCommands::Handler* handler = RunnerCommands::find(c)) return (*handler)(cmd);
    return "unknown command \"" + c + "\"";
  }

  void reportError(long lineNumber, const std::string& error) {
    std::fprintf(errors_, "%s: line %ld: %s\n", identity().runnerPrefix.c_str(), lineNumber, error.c_str());
    std::fflush(errors_);
  }

 private:
  static std::string oneLine(std::string text) {
    for (char& ch : text) {
      if (ch == '\n' || ch == '\r') ch = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  std::string tick(const Json::Value& cmd) {
    double dt = 1.0 / 60;
    double frames = 1;
    if (cmd.isMember("dt")) {
      if (!cmd["dt"].isNumeric()) return "tick: \"dt\" must be a number";
      dt = cmd["dt"].asDouble();
      // A longer step is clamped by the platform like any frame; these are no time at all.
      if (!std::isfinite(dt) || dt < 0) return "tick: \"dt\" must be a finite number of seconds, 0 or more";
    }
    if (cmd.isMember("frames")) {
      if (!cmd["frames"].isNumeric()) return "tick: \"frames\" must be a number";
      frames = cmd["frames"].asDouble();
      if (!(frames >= 0) || frames > kMaxTickFrames || std::floor(frames) != frames) {
        return "tick: \"frames\" must be a whole number from 0 to one day of frames";
      }
    }
    // One step is never longer than any platform's frame: a script's dt of a minute must not
    // throw every ball out of the world.
    platform_.tick(clampFrameSeconds(dt), static_cast<int>(frames));
    return {};
  }

  std::string touch(const Json::Value& cmd) {
    if (!cmd["phase"].isString()) return "touch: \"phase\" text missing";
    if (!cmd["x"].isNumeric() || !cmd["y"].isNumeric()) return "touch: \"x\" and \"y\" numbers missing";
    int id = 0;
    if (cmd.isMember("id")) {
      if (!cmd["id"].isInt()) return "touch: \"id\" must be an integer";
      id = cmd["id"].asInt();
    }
    const double x = cmd["x"].asDouble(), y = cmd["y"].asDouble();
    if (!(std::fabs(x) <= kMaxTouchPoints) || !(std::fabs(y) <= kMaxTouchPoints)) {
      return "touch: \"x\" and \"y\" must be finite and within 1000000 points of the origin";
    }
    const Vec2 point(static_cast<float>(x), static_cast<float>(y));
    const std::string error = platform_.touch(cmd["phase"].asString(), point, id);
    return error.empty() ? error : "touch: " + error;
  }

  // `{"cmd":"surface"}` again at the same size, or with "width" and "height" at a new one.
  std::string surface(const Json::Value& cmd) {
    const bool sized = cmd.isMember("width") || cmd.isMember("height");
    if (!sized) {
      platform_.surfaceReady();
      return {};
    }
    const Json::Value& w = cmd["width"];
    const Json::Value& h = cmd["height"];
    if (!w.isInt() || !h.isInt() || w.asInt() < 1 || h.asInt() < 1 || w.asInt() > kMaxSurfacePixels ||
        h.asInt() > kMaxSurfacePixels) {
      return "surface: \"width\" and \"height\" must both be whole numbers of pixels from 1 to 16384";
    }
    platform_.surfaceReady(w.asInt(), h.asInt());
    return {};
  }

  std::string key(const Json::Value& cmd) {
    const std::string k = cmd["key"].isString() ? cmd["key"].asString() : "";
    if (k == "back") {
      platform_.backKey();
    } else if (k == "menu") {
      platform_.menuKey();
    } else {
      return "key: \"key\" must be \"back\" or \"menu\"";
    }
    return {};
  }

  std::string dump() {
    Director* director = Director::getInstance();
    Json::Value out(Json::objectValue);
    out["frame"] = static_cast<Json::Int64>(platform_.frames());
    out["time"] = platform_.time();
    out["scenes"] = static_cast<Json::UInt64>(director->getSceneStackDepth());
    out["tree"] = describeTree(director->getRunningScene());
    out["view"] = describeView(director->getView());
    auto* recording = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    out["audio"] = describeAudioCalls(recording ? recording->takeEntries() : std::vector<AudioCall>());
    out["host"] = Json::Value(Json::arrayValue);  // replaced by the host's section when one is installed
    DumpSections::collect(out);
    out["log"] = capture_.take();
    std::ostringstream text;
    writer_->write(out, &text);
    text << '\n';
    std::fputs(text.str().c_str(), output_);
    std::fflush(output_);
    return {};
  }

  std::FILE* output_;
  std::FILE* errors_;
  LogCapture capture_;
  HeadlessPlatform platform_;
  std::unique_ptr<Json::CharReader> reader_;
  std::unique_ptr<Json::StreamWriter> writer_;
};

enum class LineRead { Line, TooLong, End, Failed };

// One line of `input` into `line`, without its "\n". A line longer than `limit` is read to its
// end in pieces and dropped, so no line costs more memory than the limit. Failed, with `cause`:
// the stream cannot be read on (a read error, no memory for its buffer).
LineRead readLine(std::istream& input, std::string& line, size_t limit, std::string& cause) {
  line.clear();
  char piece[64 * 1024];
  bool tooLong = false;
  bool any = false;
  // The stream keeps an exception of its buffer to itself and only sets badbit; asking for it
  // back gives the cause.
  const std::ios_base::iostate mask = input.exceptions();
  input.exceptions(mask | std::ios_base::badbit);
  const auto done = [&](LineRead result) {
    input.exceptions(mask & ~std::ios_base::badbit);
    return result;
  };
  for (;;) {
    try {
      input.getline(piece, sizeof piece);
    } catch (const std::exception& e) {
      cause = e.what();
      return done(LineRead::Failed);
    }
    const auto got = static_cast<size_t>(input.gcount());
    const bool ended = input.eof();
    const bool full = !ended && input.fail();  // the piece filled up before the line ended
    const size_t stored = ended || full ? got : got - 1;
    any = any || got > 0;
    if (!tooLong && line.size() + stored > limit) {
      tooLong = true;
      std::string().swap(line);
    }
    if (!tooLong) line.append(piece, stored);
    if (full) {
      input.clear();
      continue;
    }
    if (ended && !any) return done(LineRead::End);
    return done(tooLong ? LineRead::TooLong : LineRead::Line);
  }
}

}  // namespace

int runScript(std::istream& input, std::FILE* output, std::FILE* errors, const RunnerOptions& options) {
  Runner runner(output, errors, options);
  int failed = 0;
  long number = 0;
  std::string line;
  for (;;) {
    LineRead read = LineRead::Failed;
    std::string cause;
    try {
      read = readLine(input, line, kMaxScriptLineBytes, cause);
    } catch (const std::bad_alloc&) {
      cause = "out of memory";
    }
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::Failed) {
      // The rest of the script cannot be read: the run ends here, and says so.
      runner.reportError(number, "cannot read the script (" + cause + "): the run stops");
      return failed + 1;
    }
    if (read == LineRead::TooLong) {
      runner.reportError(number, "longer than the limit of " + std::to_string(kMaxScriptLineBytes) + " bytes: skipped");
      ++failed;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines are allowed
    std::string error;
    try {
      error = runner.run(line);
    } catch (const std::exception& e) {
      // jsoncpp throws when a command handler reads a member as the wrong type: a bad line,
      // reported like any other.
      error = std::string("bad command: ") + e.what();
    }
    if (!error.empty()) {
      runner.reportError(number, error);
      ++failed;
    }
  }
  return failed;
}

}  // namespace stage
