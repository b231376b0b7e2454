// The profile's folder under attack or left in a mess: links planted where the profile writes,
// temporary files of killed runs, and things at the profile's path that are no profile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "stage/file_system.h"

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

  // The one error line of a profile moved aside: it names the cause and the backup.
  bool movedAside(const std::string& cause) const {
    const std::string start = "Cannot read " + path() + " (" + cause;
    return !errors_.empty() && errors_[0].rfind(start, 0) == 0 &&
           errors_[0].find("): moved it to " + path() + ".bak, starting a new profile") != std::string::npos;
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

// Plants a link at the very name the writer picks for its temporary file, just before it opens
// it: a guesser who got the name right, or a race won. Only an exclusive open that does not
// follow links keeps the link's target safe.
class LinkAtTheChosenName : public stage::FileSystem {
 public:
  explicit LinkAtTheChosenName(std::string target) : target_(std::move(target)) {}
  int open(const char* path, int flags, mode_t mode) override {
    if (std::strstr(path, ".tmp.") && planted_.empty()) {
      planted_ = path;
      if (::symlink(target_.c_str(), path) != 0) return -1;
    }
    return stage::FileSystem::open(path, flags, mode);
  }
  const std::string& planted() const { return planted_; }

 private:
  std::string target_;
  std::string planted_;
};

TEST_F(ProfileFilesTest, ALinkPlantedAtTheNameTheWriterChoseIsNeverWrittenThrough) {
  LinkAtTheChosenName planting(victim_);
  GloopUser user(planting);
  user.coin = 78;
  ASSERT_TRUE(user.writeFile());
  ASSERT_FALSE(planting.planted().empty());
  EXPECT_EQ(readFile(victim_), "not the profile\n");
  struct stat st {};
  ASSERT_EQ(::lstat(planting.planted().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the planted link was replaced or removed";
  ASSERT_TRUE(isRegularProfile());
  EXPECT_EQ(load().coin, 78);
}

// What a child process saw while loading the profile: it exits 0 when the load finished within
// the alarm, grew its peak memory by less than 64 MB, logged one error line with `loggedCause`
// and started from the defaults. `prepare` runs in the child first (dropping privileges, say).
int loadInAChild(const std::function<bool()>& loggedCause, const std::function<void()>& prepare = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);  // a load that blocks ends here, killed by the signal
    if (prepare) prepare();
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    GloopUser user;
    user.init();
    ::getrusage(RUSAGE_SELF, &after);
    if (after.ru_maxrss - before.ru_maxrss > 64 * 1024) _exit(2);
    if (!loggedCause()) _exit(3);
    _exit(user.coin == 0 && user.achievement == std::string(14, 'N') && user.isSaving() ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

std::string describe(int status) {
  return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                             : "exit code " + std::to_string(WEXITSTATUS(status)) +
                                   " (2: memory grew, 3: no error line with the cause and the backup, "
                                   "4: not a fresh profile that saves)";
}

TEST_F(ProfileFilesTest, AnythingButARegularFileOfSaneSizeIsMovedAsideAndTheGameStartsAfresh) {
  const std::string backup = path() + ".bak";
  enum class Older { None, File, EmptyFolder };
  struct Case {
    const char* label;
    std::function<void(const std::string&)> plant;
    const char* cause;
    mode_t kind;   // what the backup must be: the planted thing itself
    Older older;   // an older backup it replaces
  } cases[] = {
      {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
       "not a regular file", S_IFLNK, Older::File},
      {"a link to a missing file",
       [](const std::string& p) { ASSERT_EQ(::symlink("/nonexistent/user.json", p.c_str()), 0); },
       "a link to a missing file", S_IFLNK, Older::None},
      {"a FIFO nobody writes to", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file", S_IFIFO, Older::EmptyFolder},
      {"a directory holding a file",
       [](const std::string& p) {
         ASSERT_EQ(::mkdir(p.c_str(), 0755), 0);
         writeRaw(p + "/inside", "kept");
       },
       "a directory", S_IFDIR, Older::File},
      {"a sparse file of 1 GB",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
         ::close(fd);
       },
       "larger than", S_IFREG, Older::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(path());
    std::filesystem::remove_all(backup);
    if (c.older == Older::File) writeRaw(backup, "an older backup");
    if (c.older == Older::EmptyFolder) {
      ASSERT_EQ(::mkdir(backup.c_str(), 0755), 0);
    }
    c.plant(path());
    const int status = loadInAChild([&] { return movedAside(c.cause) && logged("NEW USER"); });
    const bool loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(loaded) << describe(status);
    if (!loaded) continue;  // reading it here could block this process too
    struct stat st {};
    ASSERT_EQ(::lstat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the backup is not the planted thing itself";
    if (c.kind == S_IFDIR) {
      EXPECT_EQ(readFile(backup + "/inside"), "kept");
    }
    // The first start's write has put a real profile in its place, which then keeps what is saved.
    ASSERT_TRUE(isRegularProfile());
    GloopUser user = load();
    EXPECT_EQ(user.achievement, std::string(14, 'N'));
    user.coin = 5;
    EXPECT_TRUE(user.writeFile());
    EXPECT_EQ(load().coin, 5);
  }
}

// A profile left by a run under another user (sudo, say), or any failed read: it holds progress,
// so it must survive. Tests may run as root, whom file modes do not stop: the child then gives up
// root before it loads.
TEST_F(ProfileFilesTest, AProfileThatCannotBeReadIsKeptAsTheBackup) {
  const std::string saved = R"({"coin": 4321, "mode1_best": 777})";
  const std::string backup = path() + ".bak";
  struct Case {
    const char* label;
    int cause;
    std::function<void()> prepare;
    bool firstWriteWorks;
  } cases[] = {
      {"unreadable by this user", EACCES,
       [&] {
         ::chmod(path().c_str(), 0);
         if (::geteuid() != 0) return;
         constexpr uid_t kNobody = 65534;
         if (::chown(dir_.c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
           _exit(5);
       },
       true},
      {"no descriptor left", EMFILE,
       [] {
         // The lowest free descriptor becomes the limit: every open fails from here on.
         const int lowest = ::dup(0);
         ::close(lowest);
         rlimit limit{};
         ::getrlimit(RLIMIT_NOFILE, &limit);
         const rlimit tight{static_cast<rlim_t>(lowest), limit.rlim_max};
         if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) _exit(5);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(backup);
    writeRaw(path(), saved);
    const int status = loadInAChild([&] { return movedAside(std::strerror(c.cause)); }, c.prepare);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    ::chmod(backup.c_str(), 0600);
    EXPECT_EQ(readFile(backup), saved) << "the unreadable profile was not kept";
    // Without descriptors the first start's write failed too: there is simply no profile yet.
    EXPECT_EQ(isRegularProfile(), c.firstWriteWorks);
    EXPECT_EQ(load().coin, 0);
  }
}

// A file system on which the profile cannot be moved aside (read-only, say).
class NoRename : public stage::FileSystem {
 public:
  int rename(const char*, const char*) override {
    errno = EROFS;
    return -1;
  }
};

TEST_F(ProfileFilesTest, AProfileThatCanBeNeitherReadNorMovedIsNeverWrittenOver) {
  ASSERT_EQ(::mkdir(path().c_str(), 0755), 0);
  writeRaw(path() + "/inside", "kept");
  NoRename readOnly;
  GloopUser user(readOnly);
  user.init();
  EXPECT_FALSE(user.isSaving());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Progress is not being saved: cannot read " + path() + " (a directory) nor move it to " +
                            path() + ".bak (" + std::strerror(EROFS) + ")");
  // The game plays on, on a fresh profile in memory, and says it only once.
  EXPECT_EQ(user.achievement, std::string(14, 'N'));
  user.coin = 9;
  EXPECT_FALSE(user.writeFile());
  EXPECT_FALSE(user.writeFile());
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(user.coin, 9);
  EXPECT_EQ(readFile(path() + "/inside"), "kept");
  EXPECT_EQ(entries(), std::vector<std::string>{"user.json"});
}

}  // namespace
