// The profile suites' fixture: a fresh writable directory per test and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "GloopJson.h"
#include "GloopUser.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "test_support/temp_dir.h"

namespace profile_test {

// The names of the entries in a saved profile, including lastUpdate and sinceDate, which fieldsOf
// leaves out.
inline const char* const kProfileKeys[] = {
    "watchedStory", "likeUser",    "isRefuseGoogle", "isLoginGoogle", "volume",      "sfx",
    "lastUpdate",   "sinceDate",   "achievement",    "submitScore",   "scoreRecord", "mode1_item1",
    "mode1_item2",  "mode1_item3", "mode1_item4",    "mode1_item5",   "mode2_item1", "mode2_item2",
    "mode2_item3",  "mode2_item4", "mode2_item5",    "mode1_rank",    "mode2_rank",  "mode3_rank",
    "mode1_best",   "mode2_best",  "mode3_best",     "coin",          "pop",
};

// A missing file gives an empty string, the same as an empty file, so a caller that must tell them
// apart needs another check.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream closes on return, so the text can be read back at once. It replaces the file
// directly, which lets a test plant damaged text.
inline void writeRaw(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A parse error marks the test as failed but does not stop it; the caller still gets whatever
// `root` holds.
inline Json::Value parseOrFail(const std::string& text) {
  Json::Value root;
  std::string errors;
  EXPECT_TRUE(GloopJson::parse(text, root, errors)) << errors;
  return root;
}

// Every field of a profile except the dates, so two profiles can be compared in one go.
inline Json::Value fieldsOf(const GloopUser& user) {
  // The dates left out are the profile's own; the sinceDate of each score entry is compared. An
  // empty score list adds no key at all, so two profiles with empty lists still come out equal.
  Json::Value f(Json::objectValue);
  f["watchedStory"] = user.watchedStory;
  f["likeUser"] = user.likeUser;
  f["isRefuseGoogle"] = user.isRefuseGoogle;
  f["isLoginGoogle"] = user.isLoginGoogle;
  f["volume"] = user.volume;
  f["sfx"] = user.sfx;
  f["achievement"] = user.achievement;
  for (const GloopScore& s : user.submitScore) {
    Json::Value e;
    e["level"] = s.level;
    e["score"] = s.score;
    e["sinceDate"] = s.sinceDate;
    f["submitScore"].append(e);
  }
  for (const GloopStageData& s : user.scoreRecord) {
    Json::Value e;
    e["level"] = s.level;
    e["score"] = s.score;
    e["sinceDate"] = s.sinceDate;
    f["scoreRecord"].append(e);
  }
  // The counters go into one array by position, so a mismatch shows up as an index into this list:
  // index 0 is mode1_item1 and index 16 is coin.
  const int* counters[] = {&user.mode1_item1, &user.mode1_item2, &user.mode1_item3, &user.mode1_item4,
                           &user.mode1_item5, &user.mode2_item1, &user.mode2_item2, &user.mode2_item3,
                           &user.mode2_item4, &user.mode2_item5, &user.mode1_rank,  &user.mode2_rank,
                           &user.mode3_rank,  &user.mode1_best,  &user.mode2_best,  &user.mode3_best,
                           &user.coin,        &user.pop};
  for (const int* c : counters) f["counters"].append(*c);
  return f;
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage::resetEngine();
    stage::FileUtils::getInstance()->setWritablePath(dir_);
    // The sink writes into this fixture's vectors, so TearDown has to restore the previous one
    // while they still exist.
    previousSink_ =
        stage::setLogSink([this](stage::LogLevel level, const std::string&, const std::string& line) {
          lines_.push_back(line);
          if (level == stage::LogLevel::Error) errors_.push_back(line);
        });
  }

  void TearDown() override {
    stage::setLogSink(previousSink_);
    stage::resetEngine();
  }

  std::string path() const { return dir_ + "/user.json"; }

  // A fresh process's profile reading the current file.
  GloopUser load() {
    // The new object has nothing but what init gives it, so values held by another GloopUser in
    // the test cannot leak into the result.
    GloopUser user;
    user.init();
    return user;
  }

  GloopUser loadFrom(const std::string& text) {
    writeRaw(path(), text);
    return load();
  }

  bool logged(const std::string& needle) const {
    for (const std::string& line : lines_) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  // Temporary files of a replacement that were not cleaned up.
  bool temporaryFilesLeft() const {
    // If the folder cannot be opened, the loop does not run and the answer is false.
    DIR* dir = opendir(dir_.c_str());
    bool found = false;
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
      // rfind with position 0 tests only the start of the name: user.json.tmp and user.json.tmp7
      // count, user.json itself does not.
      found = found || std::string(entry->d_name).rfind("user.json.tmp", 0) == 0;
    }
    if (dir) closedir(dir);
    return found;
  }

  test_support::TempDir temp_{"gloop-profile"};
  // Copied from `temp_`, which must be declared first so that the folder's path is known by then.
  const std::string dir_ = temp_.path();
  std::vector<std::string> lines_;
  // Holds the error lines a second time, apart from `lines_`, and grows until a test clears it; a
  // test that counts errors per step must clear it between steps.
  std::vector<std::string> errors_;
  stage::LogSink previousSink_;
};

}  // namespace profile_test
