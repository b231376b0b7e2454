#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "fixture_files.h"
#include "stage/engine.h"
#include "stage/file_utils.h"

namespace {

using stage::FileUtils;

// Starts the engine with a game's names for one scope and with the neutral ones after: the file
// utilities read the variables and the data folder the identity names.
class IdentityGuard {
 public:
  IdentityGuard() {
    stage::Identity names;
    names.resourcesVariable = "GAME_RESOURCES";
    names.writableVariable = "GAME_WRITABLE";
    names.dataFolder = "game";
    stage::startEngine(names);
  }
  ~IdentityGuard() { stage::startEngine(stage::Identity()); }
};

// Sets or clears environment variables for one test and puts the old values back afterwards.
class EnvironmentGuard {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentGuard() {
    for (auto& [name, value] : saved_) {
      if (value.first)
        ::setenv(name.c_str(), value.second.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    FileUtils::getInstance()->reset();
  }

 private:
  void remember(const char* name) {
    if (saved_.count(name)) return;
    const char* old = std::getenv(name);
    saved_[name] = {old != nullptr, old ? old : ""};
  }
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage::resetEngine();
    files->setResourceRoot(dir.path());
    dir.write("imagehd/both.png", "hd");
    dir.write("image/both.png", "sd");
    dir.write("image/only_sd.png", "sd only");
    dir.write("rootfile.txt", "root");
    dir.write("image/rootfile.txt", "shadowed");
    dir.write("config/lang_en.json", "{}");
    dir.makeDir("image/a_folder.png");
  }
  void TearDown() override {
    files->setResourceSource(nullptr);
    stage::resetEngine();
  }

  test_support::TempDir dir;
  FileUtils* files = FileUtils::getInstance();
};

TEST_F(FileUtilsTest, LooksInEachSearchPathInOrderThenInTheRoot) {
  files->setSearchPaths({"imagehd", "image", "config"});
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"both.png", dir.at("imagehd/both.png")},                // first search path wins
      {"only_sd.png", dir.at("image/only_sd.png")},            // later search path
      {"lang_en.json", dir.at("config/lang_en.json")},         // last search path
      {"rootfile.txt", dir.at("image/rootfile.txt")},          // a search path beats the root
      {"config/lang_en.json", dir.at("config/lang_en.json")},  // relative to the root itself
      {"missing.png", ""},
      {"a_folder.png", ""},  // a directory is not a file
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;

  files->setSearchPaths({});
  EXPECT_EQ(files->fullPathForFilename("rootfile.txt"), dir.at("rootfile.txt"));
  EXPECT_EQ(files->fullPathForFilename("both.png"), "");
}

TEST_F(FileUtilsTest, ChangingTheSearchPathsForgetsCachedLookups) {
  files->setSearchPaths({"imagehd", "image"});
  EXPECT_EQ(files->fullPathForFilename("both.png"), dir.at("imagehd/both.png"));
  files->setSearchPaths({"image"});
  EXPECT_EQ(files->fullPathForFilename("both.png"), dir.at("image/both.png"));
  files->addSearchPath("imagehd");
  EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"image", "imagehd"}));
  EXPECT_EQ(files->fullPathForFilename("both.png"), dir.at("image/both.png"));
  files->setResourceRoot(dir.at("image"));
  EXPECT_EQ(files->fullPathForFilename("rootfile.txt"), dir.at("image/rootfile.txt"));
}

TEST_F(FileUtilsTest, AFileCreatedAfterAMissIsFound) {
  EXPECT_FALSE(files->isFileExist("later.txt"));
  dir.write("later.txt", "now");
  EXPECT_TRUE(files->isFileExist("later.txt"));
}

TEST_F(FileUtilsTest, AbsoluteNamesAndAbsoluteSearchPathsPassThrough) {
  EXPECT_EQ(files->fullPathForFilename(dir.at("image/both.png")), dir.at("image/both.png"));
  EXPECT_EQ(files->fullPathForFilename(dir.at("image/nothing.png")), "");
  files->setResourceRoot("/nonexistent-root");
  files->setSearchPaths({dir.at("image")});
  EXPECT_EQ(files->fullPathForFilename("only_sd.png"), dir.at("image/only_sd.png"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndLogsWhatItCannotRead) {
  std::string binary("a\0b\xff", 4);
  dir.write("data.bin", binary);
  std::vector<uint8_t> bytes = files->getDataFromFile("data.bin");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
  EXPECT_EQ(files->getStringFromFile("data.bin"), binary);

  fixture::LogCapture log;
  EXPECT_TRUE(files->getDataFromFile("nope.json").empty());
  EXPECT_EQ(files->getStringFromFile(dir.at("image")), "");  // a folder: not found as a file
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("nope.json"), std::string::npos);

  std::string locked = dir.write("locked.txt", "secret");
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) {  // root reads anything, so the OS error only shows for other users
    EXPECT_TRUE(files->getDataFromFile("locked.txt").empty());
    EXPECT_EQ(log.count("Permission denied"), 1);
  }
}

TEST_F(FileUtilsTest, WritablePathEndsWithASeparatorAndIsCreated) {
  files->setWritablePath(dir.at("save/deep"));
  EXPECT_EQ(files->getWritablePath(), dir.at("save/deep/"));
  EXPECT_TRUE(isDirectory(dir.at("save/deep")));
  files->setWritablePath(dir.at("other/"));
  EXPECT_EQ(files->getWritablePath(), dir.at("other/"));
  EXPECT_TRUE(isDirectory(dir.at("other")));
}

TEST_F(FileUtilsTest, EnvironmentChoosesTheWritableDirectory) {
  struct Case {
    const char* writable;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"w1", "xdg", "home", "w1/"},
      {nullptr, "xdg", "home", "xdg/game/"},
      {nullptr, nullptr, "home", "home/.local/share/game/"},
      {"", "", "home", "home/.local/share/game/"},
  };
  IdentityGuard identity;
  for (const Case& c : cases) {
    EnvironmentGuard env;
    // nullptr leaves the variable unset, "" sets it empty, anything else is a folder in `dir`.
    auto set = [&](const char* name, const char* relative) {
      std::string value = relative && *relative ? dir.at(relative) : "";
      env.set(name, relative ? value.c_str() : nullptr);
    };
    set("GAME_WRITABLE", c.writable);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    files->reset();
    EXPECT_EQ(files->getWritablePath(), dir.at(c.expected)) << c.expected;
    EXPECT_TRUE(isDirectory(dir.at(c.expected))) << c.expected;
  }
}

TEST_F(FileUtilsTest, EnvironmentRootBeatsTheBuiltInDefaultButNotAnExplicitRoot) {
  IdentityGuard identity;
  {
    EnvironmentGuard env;
    env.set("GAME_RESOURCES", dir.at("image").c_str());
    files->reset();
    EXPECT_EQ(files->getResourceRoot(), dir.at("image/"));
    files->setDefaultResourceRoot(dir.at("imagehd"));
    EXPECT_EQ(files->getResourceRoot(), dir.at("image/"));
    files->setResourceRoot(dir.at("config"));
    EXPECT_EQ(files->getResourceRoot(), dir.at("config/"));
  }
  EnvironmentGuard env;
  env.set("GAME_RESOURCES", nullptr);
  files->reset();
  EXPECT_EQ(files->getResourceRoot(), (std::filesystem::current_path() / "Resources/").string());
  files->setDefaultResourceRoot(dir.at("imagehd"));
  EXPECT_EQ(files->fullPathForFilename("both.png"), dir.at("imagehd/both.png"));
}

// A package of files held in memory, as Android's APK assets are to the engine: no file system
// path reaches them. Counts reads so a test sees which side served a file.
class MemoryPackage : public stage::FileSource {
 public:
  explicit MemoryPackage(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  bool isFile(const std::string& path) const override { return files_.count(path) != 0; }
  bool read(const std::string& path, std::vector<uint8_t>& data, std::string& error) const override {
    ++*reads;
    auto found = files_.find(path);
    if (found == files_.end() || found->second == "<unreadable>") {
      error = "the package refused " + path;
      return false;
    }
    data.assign(found->second.begin(), found->second.end());
    return true;
  }
  std::shared_ptr<int> reads = std::make_shared<int>(0);

 private:
  std::map<std::string, std::string> files_;
};

TEST_F(FileUtilsTest, APackageServesRelativeNamesAndTheFileSystemAbsoluteOnes) {
  auto package = std::make_unique<MemoryPackage>(
      std::map<std::string, std::string>{{"imagehd/both.png", "package hd"},
                                         {"image/both.png", "package sd"},
                                         {"image/only_sd.png", "package sd only"},
                                         {"lang_en.json", "{\"package\":1}"},
                                         {"image/broken.png", "<unreadable>"}});
  std::shared_ptr<int> reads = package->reads;
  files->setResourceSource(std::move(package));
  files->setSearchPaths({"imagehd", "image"});
  EXPECT_EQ(files->getResourceRoot(), "");

  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"both.png", "imagehd/both.png"},
      {"only_sd.png", "image/only_sd.png"},
      {"lang_en.json", "lang_en.json"},
      {"rootfile.txt", ""},  // only on disk: the package does not have it
      {"image", ""},         // a folder of the package is no file
  };
  for (const Case& c : cases) EXPECT_EQ(files->fullPathForFilename(c.name), c.path) << c.name;
  EXPECT_EQ(files->getStringFromFile("both.png"), "package hd");
  EXPECT_EQ(files->getStringFromFile("lang_en.json"), "{\"package\":1}");
  EXPECT_EQ(*reads, 2);

  // The writable directory and absolute search paths stay on the file system.
  const std::string onDisk = dir.write("writable/user.json", "{\"coins\":3}");
  EXPECT_EQ(files->fullPathForFilename(onDisk), onDisk);
  EXPECT_EQ(files->getStringFromFile(onDisk), "{\"coins\":3}");
  files->setSearchPaths({dir.at("config"), "image"});
  EXPECT_EQ(files->fullPathForFilename("lang_en.json"), dir.at("config/lang_en.json"));
  EXPECT_EQ(*reads, 2);

  // A package read that fails gives no bytes and one line with the package's cause.
  fixture::LogCapture log;
  EXPECT_TRUE(files->getDataFromFile("broken.png").empty());
  EXPECT_EQ(log.count("the package refused image/broken.png"), 1);

  // A reset keeps the platform's package; removing it brings the file system back.
  files->reset();
  EXPECT_EQ(files->fullPathForFilename("image/both.png"), "image/both.png");
  files->setResourceSource(nullptr);
  files->setResourceRoot(dir.path());
  EXPECT_EQ(files->getStringFromFile("image/both.png"), "sd");
}

}  // namespace
