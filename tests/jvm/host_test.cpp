// The host bridge without a JVM: the desktop host (records, locale, device identifier, links,
// finish) and a Java VM that cannot give the calling thread an environment.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "DesktopHost.h"
#include "GloopHost.h"
#include "JniHost.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/android/jni_support.h"
#include "stage/log.h"
#include "test_support/temp_dir.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage::resetEngine();
    stage::FileUtils::getInstance()->setWritablePath(dir_);
    GloopHost::install(&DesktopHost::instance());
    DesktopHost::instance().forgetDeviceID();
    DesktopHost::instance().takeCalls();
    previousSink_ =
        stage::setLogSink([this](stage::LogLevel, const std::string& tag, const std::string& line) {
          lines_.push_back(tag + "|" + line);
        });
  }

  void TearDown() override {
    stage::setLogSink(previousSink_);
    GloopHost::install(nullptr);
    stage::resetEngine();
    DesktopHost::instance().setLinkMode(DesktopHost::LinkMode::Record);
    DesktopHost::instance().setFinishHandler(nullptr);
    DesktopHost::instance().forgetDeviceID();
    DesktopHost::instance().takeCalls();
  }

  int loggedCount(const std::string& needle) const {
    int n = 0;
    for (const std::string& line : lines_) n += line.find(needle) != std::string::npos;
    return n;
  }

  test_support::TempDir temp_{"gloop-host"};
  const std::string dir_ = temp_.path();
  std::vector<std::string> lines_;
  stage::LogSink previousSink_;
};

TEST_F(HostTest, EveryCallIsRecordedWithItsArguments) {
  ASSERT_EQ(stage::JniSupport::getJavaVM(), nullptr);
  setenv("LANG", "en_US.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_FALSE(isSignedInGoogle());
  showFullAds("gamestart");
  showLeaderboards(-1);
  showAchievements();
  updateLeaderboard(1, 2147483647);
  updateAchievement(4);
  updateAchievementIncremental(3, 5);
  showBanner();
  openURLJNI("https://example.com/?q=a b");
  const std::string device = getDeviceID();
  EXPECT_EQ(getLanguage(), "en_US");
  finish();

  Json::Value expected(Json::arrayValue);
  const auto add = [&](const char* call, const std::vector<Json::Value>& args) {
    Json::Value entry;
    entry["call"] = call;
    entry["args"] = Json::Value(Json::arrayValue);
    for (const Json::Value& a : args) entry["args"].append(a);
    expected.append(entry);
  };
  add("isSignedInGoogle", {});
  add("showFullAds", {"gamestart"});
  add("showLeaderboards", {-1});
  add("showAchievements", {});
  add("updateLeaderboard", {1, 2147483647});
  add("updateAchievement", {4});
  add("updateAchievementIncremental", {3, 5});
  add("showBanner", {});
  add("openURLJNI", {"https://example.com/?q=a b"});
  add("getDeviceID", {});
  add("getLanguage", {});
  add("finish", {});
  EXPECT_EQ(DesktopHost::instance().takeCalls(), expected);
  EXPECT_EQ(DesktopHost::instance().takeCalls().size(), 0u);  // taking clears the record

  // The instance calls log their name with the bridge's tag, as on Android.
  for (const char* name :
       {"isSignedInGoogle", "showFullAds", "showLeaderboards", "showAchievements", "updateLeaderboard",
        "updateAchievement", "updateAchievementIncremental", "finish", "showBanner"}) {
    EXPECT_EQ(std::count(lines_.begin(), lines_.end(), std::string("GloopJni|") + name), 1) << name;
  }
}

TEST_F(HostTest, TheLocaleComesFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "zh_TW.UTF-8", "zh_TW"},
      {nullptr, nullptr, "zh_CN", "zh_CN"},
      {nullptr, nullptr, "sr_RS@latin", "sr_RS"},
      {nullptr, "de_DE.UTF-8", "zh_TW", "de_DE"},
      {"fr_FR.UTF-8", "de_DE", "zh_TW", "fr_FR"},
      {"", "", "zh_HK.Big5", "zh_HK"},
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  const auto put = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    put("LC_ALL", c.lcAll);
    put("LC_MESSAGES", c.lcMessages);
    put("LANG", c.lang);
    EXPECT_EQ(DesktopHost::instance().getLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  setenv("LANG", "en_US.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
}

TEST_F(HostTest, TheDeviceIdentifierIsMadeOnceAndKept) {
  const std::string id = getDeviceID();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(getDeviceID(), id);
  EXPECT_EQ(readFile(dir_ + "/device_id"), id + "\n");

  // A new process reads it back.
  DesktopHost::instance().forgetDeviceID();
  EXPECT_EQ(getDeviceID(), id);

  // A damaged file gets a new identifier, and another device (directory) another one.
  std::ofstream(dir_ + "/device_id") << "not an id";
  DesktopHost::instance().forgetDeviceID();
  const std::string renewed = getDeviceID();
  EXPECT_EQ(renewed.size(), 32u);
  EXPECT_NE(renewed, id);
  EXPECT_EQ(readFile(dir_ + "/device_id"), renewed + "\n");
}

TEST_F(HostTest, FinishRunsThePlatformsHandler) {
  finish();  // no handler yet: logged, nothing else
  EXPECT_EQ(loggedCount("no finish handler"), 1);
  int finished = 0;
  DesktopHost::instance().setFinishHandler([&] { ++finished; });
  finish();
  EXPECT_EQ(finished, 1);
}

// A stand-in for xdg-open on PATH that appends its argument count and arguments to a file as
// one line in one write, so that two openers running side by side cannot interleave their lines.
class LinkTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    out_ = dir_ + "/opened";
    const std::string opener = dir_ + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nline=$(printf '%s|' \"$#\" \"$@\")\nprintf '%s\\n' \"$line\" >> "
                             "\"$GLOOP_TEST_OPENED\"\n";
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + ":" + savedPath_).c_str(), 1);
    setenv("GLOOP_TEST_OPENED", out_.c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("GLOOP_TEST_OPENED");
    HostTest::TearDown();
  }

  // The opener's record once it holds `lines` lines (the opener runs on its own).
  std::string waitForOpened(size_t lines) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = readFile(out_);
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

  std::string out_;
  std::string savedPath_;
};

TEST_F(LinkTest, LinksOpenOnlyWhenAskedAndAsOneArgument) {
  openURLJNI("https://example.com/recorded-only");  // the default mode records and opens nothing
  DesktopHost::instance().setLinkMode(DesktopHost::LinkMode::Open);
  const std::string tricky =
      "https://example.com/a b?x='1'&y=\"2\";touch " + dir_ + "/pwned;$(touch " + dir_ + "/pwned)";
  openURLJNI(tricky);
  openURLJNI("mailto:support@example.com?subject=Gloop%20help");
  // Refused: not a web or mail link, or one the opener would read as an option.
  for (const char* refused : {"--help", "file:///etc/passwd", "javascript:alert(1)", "https://", "/bin/sh"}) {
    openURLJNI(refused);
  }
  // The two openers run side by side: their lines may come in either order.
  const std::string opened = waitForOpened(2);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
  EXPECT_NE(opened.find("1|" + tricky + "|\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("1|mailto:support@example.com?subject=Gloop%20help|\n"), std::string::npos) << opened;
  EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0) << "the link went through a shell";
  EXPECT_EQ(loggedCount("refusing to open"), 5);
  // Every call is recorded, opened or not.
  EXPECT_EQ(DesktopHost::instance().takeCalls().size(), 8u);
}

// A VM whose threads can never get an environment: GetEnv says detached, attaching fails.
jint detachedGetEnv(JavaVM*, void** env, jint) {
  *env = nullptr;
  return JNI_EDETACHED;
}
jint failingAttach(JavaVM*, void** env, void*) {
  *env = nullptr;
  return JNI_ERR;
}

TEST_F(HostTest, WithoutAnEnvironmentEveryCallIsSkipped) {
  JNIInvokeInterface_ functions{};
  functions.GetEnv = detachedGetEnv;
  functions.AttachCurrentThread = failingAttach;
  JavaVM vm{};
  vm.functions = &functions;
  stage::JniSupport::setJavaVM(&vm);
  GloopHost::install(&jniHost());

  EXPECT_FALSE(isSignedInGoogle());
  showFullAds("gamepause");
  updateAchievementIncremental(3, 5);
  openURLJNI("https://example.com");
  EXPECT_EQ(getDeviceID(), "");
  EXPECT_EQ(getLanguage(), "");
  stage::JniSupport::setJavaVM(nullptr);

  // The desktop host is not asked through the JNI host, and every call was logged and skipped.
  EXPECT_EQ(DesktopHost::instance().takeCalls().size(), 0u);
  EXPECT_EQ(loggedCount("GloopJni|isSignedInGoogle"), 1);
  EXPECT_EQ(loggedCount("GloopJni|showFullAds"), 1);
  EXPECT_EQ(loggedCount("GloopJni|updateAchievementIncremental"), 1);
  EXPECT_EQ(loggedCount("AttachCurrentThread failed"), 6);
}

}  // namespace
