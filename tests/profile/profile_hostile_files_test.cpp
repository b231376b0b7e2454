// The profile's folder under attack or left in a mess: links planted where the profile writes,
// temporary files of killed runs, and things at the profile's path that are no profile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>

#include "profile_fixture.h"

namespace {

using namespace profile_test;

class ProfileFilesTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    victim_ = dir_ + "-victim";
    writeRaw(victim_, "not the profile\n");
  }
  void TearDown() override {
    ::unlink(victim_.c_str());
    ProfileTest::TearDown();
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(dir_.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  bool isRegularProfile() const {
    struct stat st {};
    return ::lstat(path().c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string victim_;
};

TEST_F(ProfileFilesTest, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
  // Earlier builds wrote through "user.json.tmp.<pid>"; plant links at that name and at names
  // a guesser might try, all pointing at a file that is not the profile.
  const std::vector<std::string> planted = {"user.json.tmp." + std::to_string(::getpid()), "user.json.tmp",
                                            "user.json.tmp.0", "user.json.new"};
  for (const std::string& name : planted)
    ASSERT_EQ(::symlink(victim_.c_str(), (dir_ + "/" + name).c_str()), 0);

  GloopUser user = load();  // a first start writes
  user.coin = 77;
  ASSERT_TRUE(user.writeFile());

  EXPECT_EQ(readFile(victim_), "not the profile\n");
  ASSERT_TRUE(isRegularProfile());
  EXPECT_EQ(load().coin, 77);
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the profile is the player's alone";
}

TEST_F(ProfileFilesTest, LeftoversOfKilledWritesGoAtTheNextStartAndNothingElseDoes) {
  writeRaw(path(), R"({"coin": 5})");
  // Temporaries of this build's pattern and of earlier builds' (named by pid), as a kill leaves them.
  for (const char* leftover : {"user.json.tmp.Ab3xZ9", "user.json.tmp.12345"})
    writeRaw(dir_ + "/" + leftover, "{\"co");
  // Things that merely look alike stay.
  writeRaw(dir_ + "/user.json.tmp", "keep");
  writeRaw(dir_ + "/user.json.bak", "keep");
  writeRaw(dir_ + "/user.json.tmp.with-dash", "keep");
  writeRaw(dir_ + "/other.json.tmp.Ab3xZ9", "keep");
  ASSERT_EQ(::mkdir((dir_ + "/user.json.tmp.Folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(victim_.c_str(), (dir_ + "/user.json.tmp.Link01").c_str()), 0);

  GloopUser user = load();
  EXPECT_EQ(user.coin, 5);
  const std::vector<std::string> expected = {"other.json.tmp.Ab3xZ9",  "user.json",
                                             "user.json.bak",          "user.json.tmp",
                                             "user.json.tmp.Folder",   "user.json.tmp.Link01",
                                             "user.json.tmp.with-dash"};
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(readFile(victim_), "not the profile\n");

  // A write sweeps as well.
  writeRaw(dir_ + "/user.json.tmp.Zz9Zz9", "{");
  ASSERT_TRUE(user.writeFile());
  EXPECT_EQ(entries(), expected);
}

TEST_F(ProfileFilesTest, ATemporaryThatAnotherProcessIsWritingIsLeftAlone) {
  // A second program on the same folder (the player beside a headless run) holds its temporary
  // file locked while it writes; this process must not take it for a leftover.
  const std::string live = dir_ + "/user.json.tmp.LiVe42";
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(live.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char go = 0;
    (void)!::read(done[0], &go, 1);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  GloopUser user = load();
  EXPECT_TRUE(user.writeFile());
  EXPECT_EQ(::access(live.c_str(), F_OK), 0) << "a live write's temporary file was removed";

  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  // Its writer is gone now: the next start removes it.
  load();
  EXPECT_NE(::access(live.c_str(), F_OK), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// What a child process saw while loading the profile: it exits 0 when the load finished within
// the alarm, grew its peak memory by less than 64 MB and logged a first start with its cause.
int loadInAChild(const std::function<bool()>& loggedCause) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);  // a load that blocks ends here, killed by the signal
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    GloopUser user;
    user.init();
    ::getrusage(RUSAGE_SELF, &after);
    if (after.ru_maxrss - before.ru_maxrss > 64 * 1024) _exit(2);
    if (!loggedCause()) _exit(3);
    _exit(user.coin == 0 && user.achievement == std::string(14, 'N') ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(ProfileFilesTest, AnythingButARegularFileOfSaneSizeIsAFirstStartThatReplacesIt) {
  struct Case {
    const char* label;
    std::function<void(const std::string&)> plant;
    const char* cause;
  } cases[] = {
      {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
       "not a regular file"},
      {"a FIFO nobody writes to", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"a sparse file of 1 GB",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
         ::close(fd);
       },
       "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ::unlink(path().c_str());
    c.plant(path());
    const int status =
        loadInAChild([&] { return logged("NEW USER") && logged("Cannot read " + path() + ": " + c.cause); });
    const bool loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(loaded)
        << (WIFSIGNALED(status)
                ? "killed by signal " + std::to_string(WTERMSIG(status))
                : "exit code " + std::to_string(WEXITSTATUS(status)) +
                      " (2: memory grew, 3: no first start with its cause, 4: not the defaults)");
    if (!loaded) continue;  // reading it here could block this process too
    // The first start's write has put a real profile in its place (the link's target untouched).
    EXPECT_TRUE(isRegularProfile());
    EXPECT_EQ(load().achievement, std::string(14, 'N'));
  }
}

}  // namespace
