#include <json/reader.h>

#include <cstdio>
#include <sstream>

#include "stage/automation.h"
#include "stage/headless.h"
#include "stage/layer.h"
#include "stage/sprite.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Captures what a FILE* receives.
class MemoryFile {
 public:
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* get() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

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

class RunnerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RunnerCommands::clear();
    DumpSections::clear();
  }
  int run(const std::string& script) {
    std::istringstream in(script);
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
  const int failed = run(
      "{\"cmd\":\"tick\",\"frames\":3}\n"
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
  for (const char* expected : {"line 2: not valid JSON", "line 4: unknown command \"fly\"", "line 5: not a JSON object",
                               "line 6: tick", "line 7: touch", "line 8: key"}) {
    EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
  }
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["frame"].asInt(), 5);
  EXPECT_NEAR(dumps[0]["time"].asDouble(), 3.0 / 60 + 1.0, 1e-4);
  EXPECT_EQ(dumps[0]["scenes"].asInt(), 1);
  EXPECT_EQ(dumps[0]["tree"]["class"].asString(), "stage::Scene");
  for (const char* key : {"audio", "host", "log"}) EXPECT_TRUE(dumps[0][key].isArray()) << key;
}

TEST_F(RunnerTest, RegisteredCommandsAndSectionsTakePart) {
  int added = 0;
  RunnerCommands::add("addSprite", [&](const Json::Value& line) -> std::string {
    if (!line["tag"].isInt()) return "addSprite: \"tag\" missing";
    Layer* layer = Layer::create();
    layer->setTag(line["tag"].asInt());
    Director::getInstance()->getRunningScene()->addChild(layer, 3);
    ++added;
    return {};
  });
  DumpSections::add("profile", [&] {
    Json::Value v;
    v["added"] = added;
    return v;
  });
  RunnerCommands::add("careless", [](const Json::Value& line) {
    return std::to_string(line["count"].asInt()).empty() ? "never" : "";  // throws on a text count
  });
  const int failed = run(
      "{\"cmd\":\"tick\"}\n"
      "{\"cmd\":\"addSprite\",\"tag\":42}\n"
      "{\"cmd\":\"addSprite\"}\n"
      "{\"cmd\":\"careless\",\"count\":\"many\"}\n"
      "{\"cmd\":\"dump\"}\n");
  EXPECT_EQ(failed, 2);
  EXPECT_NE(err_.text().find("line 4: bad command"), std::string::npos) << err_.text();
  const auto dumps = parseLines(out_.text());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["profile"]["added"].asInt(), 1);
  const Json::Value& child = dumps[0]["tree"]["children"][0];
  EXPECT_EQ(child["class"].asString(), "stage::Layer");
  EXPECT_EQ(child["tag"].asInt(), 42);
  EXPECT_EQ(child["z"].asInt(), 3);
  for (const char* key : {"pos", "anchor", "size", "scale", "rotation", "visible", "image", "text", "fields", "children"}) {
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
  void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { at = t[0]->getLocation(); }
  Vec2 at;
};

TEST_F(RunnerTest, TouchAndBackgroundCommandsReachTheScene) {
  auto* pad = new Pad();
  pad->init();
  pad->setTouchEnabled(true);
  RefPtr<Pad> keep(pad);
  pad->release();
  RunnerCommands::add("addPad", [&](const Json::Value&) {
    Director::getInstance()->getRunningScene()->addChild(pad);
    return std::string();
  });
  const int failed = run(
      "{\"cmd\":\"tick\"}\n"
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
  EXPECT_EQ(dumps[0]["frame"].asInt(), 11);
}

}  // namespace
}  // namespace stage::testing
