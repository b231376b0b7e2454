/*
 * Drives the headless script runner from end to end: each test feeds it JSON command lines through
 * a stream and judges it by the number of failed lines it returns, the JSON dumps on its output
 * and the messages on its error stream. Both outputs are caught in memory, and the dumps are
 * parsed back, one value a line. Commands and dump sections that a test registers live outside the
 * fixture and are cleared after it. Input too large or too broken to write out as a string comes
 * from a stream buffer that makes it up while it is read.
 */
#include <json/reader.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <sstream>
#include <streambuf>

#include "stage/headless/automation.h"
#include "stage/headless/headless.h"
#include "stage/layer.h"
#include "stage/sprite.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Captures what a FILE* receives.
class MemoryFile {
 public:
  // open_memstream writes through the addresses of `data_` and `size_`, so both are declared
  // before `file_`: their initializers have then already run and cannot wipe what the call stores.
  // The addresses also tie the stream to this object.
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    // The stream owns the buffer until it is closed; after that the caller has to free it, so the
    // order matters.
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* get() const { return file_; }
  std::string text() {
    // The buffer's pointer and size are only up to date after a flush, and a later write may move
    // the buffer, hence the copy. The text is everything written so far, not just what is new
    // since the last call.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

// Parses one JSON value from each line. A line that does not parse fails the test but still adds
// an entry, so the size of the result is the number of lines; a newline at the very end adds none.
std::vector<Json::Value> parseLines(const std::string& text) {
  std::vector<Json::Value> out;
  std::istringstream in(text);
  std::string line;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  while (std::getline(in, line)) {
    Json::Value v;
    std::string error;
    EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &v, &error)) << line << ": " << error;
    out.push_back(v);
  }
  return out;
}

// A script made on the fly: `head`, then `fill` bytes of 'x' and a newline, then `tail`, without
// ever holding the filler; or, with `failAfterHead`, a buffer that throws where the filler would
// start, as one that cannot allocate or read does.
class GeneratedScript : public std::streambuf {
 public:
  // `fill` is a count of bytes, so a line of hundreds of megabytes costs no more than the one
  // chunk that is reused for it.
  GeneratedScript(std::string head, size_t fill, std::string tail, bool failAfterHead = false)
      : head_(std::move(head)), tail_(std::move(tail)), fill_(fill), failAfterHead_(failAfterHead) {}

 protected:
  // Called when the reader has used up the current piece. `part_` names the piece to come: 0 the
  // head, 1 the filler, 2 the end. With a fill of 100000 the calls hand out the head, 65536 bytes,
  // 34464 bytes, then the newline with the tail, and then end of file.
  int_type underflow() override {
    if (part_ == 0) {
      // Moved on before serving, because serve() calls back into underflow() when the head is
      // empty and would otherwise find the same part again.
      part_ = 1;
      return serve(head_);
    }
    if (part_ == 1) {
      // `part_` stays at 1, so another attempt to read throws again and never reaches the tail.
      if (failAfterHead_) throw std::bad_alloc();
      if (fill_ > 0) {
        const size_t n = std::min(fill_, sizeof chunk_);
        std::fill(chunk_, chunk_ + n, 'x');
        fill_ -= n;
        setg(chunk_, chunk_, chunk_ + n);
        return traits_type::to_int_type(chunk_[0]);
      }
      part_ = 2;
      // Kept in a member because the get area points straight into it after this function has
      // returned.
      newline_ = "\n" + tail_;
      return serve(newline_);
    }
    return traits_type::eof();
  }

 private:
  // Makes `text` the get area without copying it, so it must be a member that stays unchanged
  // while it is read. An empty piece is passed over, since underflow() has to return a character
  // or end of file.
  int_type serve(std::string& text) {
    if (text.empty()) return underflow();
    setg(text.data(), text.data(), text.data() + text.size());
    return traits_type::to_int_type(text[0]);
  }

  std::string head_, tail_, newline_;
  size_t fill_;
  bool failAfterHead_;
  int part_ = 0;
  char chunk_[1 << 16];
};

// Runs scripts with the output and error streams caught in memory. It does not derive from
// EngineTest: runScript is given the frame size and the seed and brings up what it needs.
class RunnerTest : public ::testing::Test {
 protected:
  // Registered commands and sections outlive a test, and several capture its locals by reference.
  // Left in place, they could be called by a later test after those locals are gone.
  void TearDown() override {
    RunnerCommands::clear();
    DumpSections::clear();
  }
  int run(const std::string& script) {
    std::istringstream in(script);
    return runStream(in);
  }
  // Returns the number of lines that failed, which is what the tests compare. The fixed seed makes
  // runs repeatable.
  int runStream(std::istream& in) {
    RunnerOptions options;
    options.frameWidth = 1024;
    options.frameHeight = 768;
    options.seeded = true;
    options.seed = 11;
    return runScript(in, out_.get(), err_.get(), options);
  }
  MemoryFile out_, err_;
};

TEST_F(RunnerTest, BrokenLinesAreReportedAndTheRestRuns) {
  const int failed =
      run("{\"cmd\":\"tick\",\"frames\":3}\n"
          "{\"cmd\":\"tick\",\"frames\":\n"
          "\n"
          "{\"cmd\":\"fly\"}\n"
          "[1,2]\n"
          "{\"cmd\":\"tick\",\"dt\":-1}\n"
          "{\"cmd\":\"touch\",\"phase\":\"began\"}\n"
          "{\"cmd\":\"key\",\"key\":\"home\"}\n"
          "{\"cmd\":\"tick\",\"dt\":0.5,\"frames\":2}\n"
          "{\"cmd\":\"dump\"}\n");
  EXPECT_EQ(failed, 6);
  const std::string errors = err_.text();
  for (const char* expected : {"line 2: not valid JSON", "line 4: unknown command \"fly\"",
                               "line 5: not a JSON object", "line 6: tick", "line 7: touch", "line 8: key"}) {
    EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
  }
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  // Only the two good ticks step the engine: 3 + 2 frames, lasting 0.05 + 0.2 = 0.25 s.
  EXPECT_EQ(dumps[0]["frame"].asInt(), 5);
  EXPECT_NEAR(dumps[0]["time"].asDouble(), 3.0 / 60 + 2 * 0.1, 1e-4) << "0.5 s steps are clamped to 0.1 s";
  EXPECT_EQ(dumps[0]["scenes"].asInt(), 1);
  EXPECT_EQ(dumps[0]["tree"]["class"].asString(), "stage::Scene");
  for (const char* key : {"audio", "host", "log"}) EXPECT_TRUE(dumps[0][key].isArray()) << key;
}

TEST_F(RunnerTest, ALineOverTheLimitIsSkippedWithItsNumberAndTheRunGoesOn) {
  // A command padded to exactly the limit still runs; one byte more is refused.
  const std::string tick = "{\"cmd\":\"tick\",\"pad\":\"\"}";
  std::string atLimit = tick;
  // Two characters before the end lies between the quotes of the empty "pad", so the padding lands
  // inside the string and the line stays valid JSON of exactly the limit.
  atLimit.insert(atLimit.size() - 2, kMaxScriptLineBytes - tick.size(), 'p');
  // The extra byte comes after the closing brace, which would be bad JSON too; the message checked
  // below shows that the length is judged first.
  const int failed = run("{\"cmd\":\"tick\"}\n" + atLimit + "\n" + atLimit + "p\n{\"cmd\":\"dump\"}\n");
  EXPECT_EQ(failed, 1);
  EXPECT_NE(err_.text().find("line 3: longer than the limit of " + std::to_string(kMaxScriptLineBytes) +
                             " bytes: skipped"),
            std::string::npos)
      << err_.text().substr(0, 2000);
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  // The first tick and the one at the limit.
  EXPECT_EQ(dumps[0]["frame"].asInt(), 2);
}

// A sanitizer's runtime adds shadow memory and keeps freed blocks (AddressSanitizer's 256 MB
// quarantine), so under one the peak says nothing about the runner; the rest of the huge-line
// test still holds there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

TEST_F(RunnerTest, AHugeLineCostsNoMoreThanTheLimit) {
  // 600 MB in one line, in a child so that its peak memory is its own: once it took 3 GB for a
  // 1 GB line, or ended the script silently when the allocation failed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    GeneratedScript script("{\"cmd\":\"tick\"}\n", size_t(600) << 20, "{\"cmd\":\"tick\"}\n{\"cmd\":\"dump\"}\n");
    std::istream in(&script);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const int failed = runStream(in);
    ::getrusage(RUSAGE_SELF, &after);
    // The peak never falls, so the growth over `before` is what the run added. On Linux it is
    // given in kilobytes, hence the shift of the limit by 10.
    if (kPeakMemoryIsTheProgramsOwn &&
        after.ru_maxrss - before.ru_maxrss > 3 * static_cast<long>(kMaxScriptLineBytes >> 10)) {
      // _exit skips the exit handlers and the flush of stdio buffers copied from the parent, so
      // nothing is printed twice and the child never goes on to other tests. An expectation
      // failing here would not reach the parent; the exit code is the only report.
      _exit(2);
    }
    if (failed != 1 || err_.text().find("line 2: longer than the limit") == std::string::npos) _exit(3);
    const auto dumps = parseLines(out_.text());
    // Two frames prove that the tick after the huge line ran.
    _exit(dumps.size() == 1 && dumps[0]["frame"].asInt() == 2 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, for want of memory say, has no exit code and fails here as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "exit " << WEXITSTATUS(status) << " (2: memory grew past 3 x the limit, 3: no error for line 2, "
      << "4: the run did not go on)";
}

TEST_F(RunnerTest, InputThatCannotBeReadOnEndsTheRunAsAFailureThatSaysWhy) {
  GeneratedScript script("{\"cmd\":\"tick\"}\n{\"cmd\":\"dump\"}\n", 0, "", true);
  std::istream in(&script);
  EXPECT_GE(runStream(in), 1);
  EXPECT_NE(err_.text().find("line 3: cannot read the script (std::bad_alloc): the run stops"), std::string::npos)
      << err_.text();
  EXPECT_EQ(parseLines(out_.text()).size(), 1u);  // what came before it ran
}

TEST_F(RunnerTest, RegisteredCommandsAndSectionsTakePart) {
  int added = 0;
  // A command reports through its return value: an empty string is success, other text is the
  // error for its line.
  RunnerCommands::add("addSprite", [&](const Json::Value& line) -> std::string {
    if (!line["tag"].isInt()) return "addSprite: \"tag\" missing";
    Layer* layer = Layer::create();
    layer->setTag(line["tag"].asInt());
    Director::getInstance()->getRunningScene()->addChild(layer, 3);
    ++added;
    return {};
  });
  // Called when a dump is written, so it shows the count at that moment and not at registration.
  DumpSections::add("profile", [&] {
    Json::Value v;
    v["added"] = added;
    return v;
  });
  RunnerCommands::add("careless", [](const Json::Value& line) {
    // A number never turns into an empty string, so a numeric count returns success. A text count
    // makes asInt throw, and the runner has to turn that into an error for the line and carry on.
    return std::to_string(line["count"].asInt()).empty() ? "never" : "";  // throws on a text count
  });
  const int failed =
      run("{\"cmd\":\"tick\"}\n"
          "{\"cmd\":\"addSprite\",\"tag\":42}\n"
          "{\"cmd\":\"addSprite\"}\n"
          "{\"cmd\":\"careless\",\"count\":\"many\"}\n"
          "{\"cmd\":\"dump\"}\n");
  // The sprite without a tag and the careless line; the dump after them still comes out.
  EXPECT_EQ(failed, 2);
  EXPECT_NE(err_.text().find("line 4: bad command"), std::string::npos) << err_.text();
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["profile"]["added"].asInt(), 1);
  const Json::Value& child = dumps[0]["tree"]["children"][0];
  EXPECT_EQ(child["class"].asString(), "stage::Layer");
  EXPECT_EQ(child["tag"].asInt(), 42);
  EXPECT_EQ(child["z"].asInt(), 3);
  for (const char* key :
       {"pos", "anchor", "size", "scale", "rotation", "visible", "image", "text", "fields", "children"}) {
    EXPECT_TRUE(child.isMember(key)) << key;
  }
}

TEST_F(RunnerTest, LogLinesGoToTheNextDumpOnly) {
  RunnerCommands::add("say", [](const Json::Value& line) {
    log("said %s", line["what"].asCString());
    return std::string();
  });
  run("{\"cmd\":\"say\",\"what\":\"hello\"}\n{\"cmd\":\"dump\"}\n{\"cmd\":\"dump\"}\n");
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["log"][0].asString(), "said hello");
  EXPECT_EQ(dumps[1]["log"].size(), 0u);
  EXPECT_NE(err_.text().find("said hello"), std::string::npos) << "log lines also go to standard error";
}

// Counts touches to prove the runner's touch goes through the view.
class Pad : public Layer {
 public:
  // Keeps the place of the first touch only.
  void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { at = t[0]->getLocation(); }
  Vec2 at;
};

TEST_F(RunnerTest, TouchAndBackgroundCommandsReachTheScene) {
  auto* pad = new Pad();
  pad->init();
  pad->setTouchEnabled(true);
  // `keep` takes its own reference before the one from `new` is given up, so the pad can still be
  // read after the run, whatever becomes of the scene that held it.
  RefPtr<Pad> keep(pad);
  pad->release();
  RunnerCommands::add("addPad", [&](const Json::Value&) {
    Director::getInstance()->getRunningScene()->addChild(pad);
    return std::string();
  });
  // The opening tick brings in the first scene, which addPad needs as a parent. No design size is
  // set, so the touch arrives at the coordinates the script names.
  const int failed =
      run("{\"cmd\":\"tick\"}\n"
          "{\"cmd\":\"addPad\"}\n"
          "{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":176,\"y\":200,\"id\":2}\n"
          "{\"cmd\":\"background\"}\n"
          "{\"cmd\":\"tick\",\"frames\":10}\n"
          "{\"cmd\":\"dump\"}\n"
          "{\"cmd\":\"foreground\"}\n"
          "{\"cmd\":\"surface\"}\n"
          "{\"cmd\":\"tick\"}\n");
  EXPECT_EQ(failed, 0);
  EXPECT_NEAR(pad->at.x, 176, 1e-3);
  EXPECT_NEAR(pad->at.y, 200, 1e-3);
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  // 1 + 10: ticks given in the background still count as frames, and the last tick comes after the
  // dump.
  EXPECT_EQ(dumps[0]["frame"].asInt(), 11);
}

// Numbers from a script reach the game's arithmetic: those that would make it non-finite for
// good are refused line by line, and a long step is clamped to the platforms' frame.
TEST_F(RunnerTest, HostileNumbersAreRefusedAndLongStepsClamped) {
  struct Case {
    const char* line;
    const char* error;  // nullptr: the line runs
  };
  const Case cases[] = {
      {R"({"cmd":"tick","dt":-0.001})", "tick: \"dt\" must be a finite number"},
      {R"({"cmd":"tick","dt":1e999})", "not valid JSON"},  // no infinity gets past the reader
      {R"({"cmd":"tick","dt":60})", nullptr},              // one step of 0.1 s
      {R"({"cmd":"touch","phase":"began","x":3.4e38,"y":10})",
       "touch: \"x\" and \"y\" must be finite and within"},
      {R"({"cmd":"touch","phase":"began","x":10,"y":-1000001})",
       "touch: \"x\" and \"y\" must be finite and within"},
      {R"({"cmd":"touch","phase":"began","x":-1e6,"y":1e6})", nullptr},
      {R"({"cmd":"touch","phase":"ended","x":-1e6,"y":1e6})", nullptr},
      {R"({"cmd":"surface","width":0,"height":100})", "surface: \"width\" and \"height\" must both be"},
      {R"({"cmd":"surface","width":100})", "surface: \"width\" and \"height\" must both be"},
      {R"({"cmd":"surface","width":1.5,"height":100})", "surface: \"width\" and \"height\" must both be"},
      {R"({"cmd":"surface","width":16385,"height":100})", "surface: \"width\" and \"height\" must both be"},
      {R"({"cmd":"dump"})", nullptr},
  };
  std::string script;
  int refused = 0;
  for (const Case& c : cases) {
    script += std::string(c.line) + "\n";
    // The expected count comes from the table itself, 8 of its 12 lines, so a new case needs no
    // number changed here.
    refused += c.error != nullptr;
  }
  EXPECT_EQ(run(script), refused);
  const std::string errors = err_.text();
  int number = 0;
  for (const Case& c : cases) {
    ++number;
    const std::string prefix = "line " + std::to_string(number) + ": ";
    if (c.error) {
      EXPECT_NE(errors.find(prefix + c.error), std::string::npos) << c.line << " in\n" << errors;
    } else {
      EXPECT_EQ(errors.find(prefix), std::string::npos) << c.line << " in\n" << errors;
    }
  }
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  // Of the three ticks only the one of 60 s runs, cut to 0.1 s.
  EXPECT_NEAR(dumps[0]["time"].asDouble(), 0.1, 1e-6);
  EXPECT_EQ(dumps[0]["view"]["frame"][0].asFloat(), 1024) << "refused surfaces change nothing";
  EXPECT_EQ(dumps[0]["view"]["frame"][1].asFloat(), 768);
}

// A second surface at another size (a phone turned over) resizes the view and lays the
// letterbox out again for the new shape.
TEST_F(RunnerTest, ASurfaceAtANewSizeResizesTheViewAndItsLetterbox) {
  // The design size is set once, before the first dump; the second dump shows that the view keeps
  // it and its policy when the surface changes.
  RunnerCommands::add("design", [](const Json::Value&) {
    Director::getInstance()->getView()->setDesignResolutionSize(512, 320, ResolutionPolicy::ShowAll);
    return std::string();
  });
  std::istringstream in(
      "{\"cmd\":\"design\"}\n"
      "{\"cmd\":\"dump\"}\n"
      "{\"cmd\":\"surface\",\"width\":2400,\"height\":1080}\n"
      "{\"cmd\":\"dump\"}\n");
  // Written out instead of using run(), whose frame is always 1024 x 768.
  RunnerOptions options;
  options.frameWidth = 1080;
  options.frameHeight = 2400;
  ASSERT_EQ(runScript(in, out_.get(), err_.get(), options), 0) << err_.text();
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 2u);
  // Portrait: the design's 512 points fill 1080 pixels across, bars above and below.
  const float portraitScale = 1080.0f / 512;
  EXPECT_EQ(dumps[0]["view"]["frame"][0].asFloat(), 1080);
  EXPECT_EQ(dumps[0]["view"]["frame"][1].asFloat(), 2400);
  // Show-all takes the smaller of 1080 / 512 = 2.11 and 2400 / 320 = 7.5. The picture is 675
  // pixels high, which leaves bars of 862.5.
  EXPECT_NEAR(dumps[0]["view"]["viewport"][1].asFloat(), (2400 - 320 * portraitScale) / 2, 0.01);
  // Landscape: the 320 points fill the 1080 pixels up, bars left and right.
  const float landscapeScale = 1080.0f / 320;
  const Json::Value& view = dumps[1]["view"];
  EXPECT_EQ(view["frame"][0].asFloat(), 2400);
  EXPECT_EQ(view["frame"][1].asFloat(), 1080);
  // Now 1080 / 320 = 3.375 is smaller than 2400 / 512 = 4.69. The picture is 1728 pixels wide,
  // which leaves bars of 336.
  EXPECT_NEAR(view["viewport"][0].asFloat(), (2400 - 512 * landscapeScale) / 2, 0.01);
  EXPECT_NEAR(view["viewport"][1].asFloat(), 0, 0.01);
  EXPECT_NEAR(view["viewport"][2].asFloat(), 512 * landscapeScale, 0.01);
  EXPECT_NEAR(view["viewport"][3].asFloat(), 1080, 0.01);
}

}  // namespace
}  // namespace stage::testing
