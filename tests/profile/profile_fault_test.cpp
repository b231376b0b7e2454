// Writing the profile survives a crash or a failure at every step: the file on disk is always
// the old profile or the new one, never empty or half-written.
#include <sys/wait.h>

#include <cerrno>
#include <functional>

#include "profile_fixture.h"
#include "stage/file_system.h"

namespace {

using namespace profile_test;

// Counts every primitive that the replacement makes. At step `stopAt` it ends the process before
// or after the real call, or fails the call. Writes go in pieces of a third of the text, so a
// stop can fall in the middle of the file.
class FaultyFileSystem : public stage::FileSystem {
 public:
  enum class Mode { None, DieBefore, DieAfter, Fail };

  FaultyFileSystem(int stopAt, Mode mode) : stopAt_(stopAt), mode_(mode) {}

  int open(const char* path, int flags, mode_t mode) override {
    return step("open", [&] { return stage::FileSystem::open(path, flags, mode); });
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    if (!piece_) piece_ = std::max<size_t>(1, size / 3);
    return step("write", [&] { return stage::FileSystem::write(fd, data, std::min(size, piece_)); });
  }
  int fsync(int fd) override {
    return step("fsync", [&] { return stage::FileSystem::fsync(fd); });
  }
  int close(int fd) override {
    return step("close", [&] { return stage::FileSystem::close(fd); });
  }
  int rename(const char* from, const char* to) override {
    return step("rename", [&] { return stage::FileSystem::rename(from, to); });
  }

  const std::vector<std::string>& steps() const { return steps_; }

 private:
  template <class Real>
  auto step(const char* name, Real real) -> decltype(real()) {
    const int index = static_cast<int>(steps_.size());
    steps_.push_back(name);
    if (index != stopAt_ || mode_ == Mode::None) return real();
    if (mode_ == Mode::DieBefore) _exit(0);
    if (mode_ == Mode::Fail) {
      errno = ENOSPC;
      return -1;
    }
    real();
    _exit(0);
  }

  int stopAt_;
  Mode mode_;
  size_t piece_ = 0;
  std::vector<std::string> steps_;
};

class ProfileFaultTest : public ProfileTest {
 protected:
  static constexpr int kOldCoins = 111;
  static constexpr int kNewCoins = 222;

  // Puts the old profile on disk and returns its text.
  std::string writeOldProfile() {
    GloopUser old;
    old.achievement = "1NNNNNNNNNNNNN";
    old.coin = kOldCoins;
    EXPECT_TRUE(old.writeFile());
    return readFile(path());
  }

  static void makeNew(GloopUser& user) {
    user.coin = kNewCoins;
    user.mode1_best = 5000;
    user.setLevel(1, 10);
  }

  // The profile on disk must be whole: it parses, and it is entirely the old or the new one.
  int coinsOnDisk() {
    const std::string text = readFile(path());
    Json::Value root;
    std::string errors;
    EXPECT_TRUE(GloopJson::parse(text, root, errors)) << errors << "\n" << text;
    const GloopUser loaded = load();
    if (loaded.coin == kNewCoins) {
      EXPECT_EQ(loaded.mode1_best, 5000);
      EXPECT_EQ(loaded.getLevel(1), 10);
    } else {
      EXPECT_EQ(loaded.coin, kOldCoins);
      EXPECT_EQ(loaded.mode1_best, 0);
      EXPECT_EQ(loaded.achievement, "1NNNNNNNNNNNNN");
    }
    return loaded.coin;
  }

  // The steps of one undisturbed write, and the index of its rename.
  std::vector<std::string> allSteps(size_t& renameAt) {
    writeOldProfile();
    FaultyFileSystem counting(-1, FaultyFileSystem::Mode::None);
    GloopUser user(counting);
    makeNew(user);
    EXPECT_TRUE(user.writeFile());
    const std::vector<std::string>& steps = counting.steps();
    renameAt = static_cast<size_t>(std::find(steps.begin(), steps.end(), "rename") - steps.begin());
    EXPECT_LT(renameAt, steps.size());
    return steps;
  }
};

TEST_F(ProfileFaultTest, AWriteKilledAtAnyStepLeavesTheOldOrTheNewProfile) {
  size_t renameAt = 0;
  const std::vector<std::string> steps = allSteps(renameAt);
  ASSERT_GE(std::count(steps.begin(), steps.end(), "write"), 3);
  ASSERT_GE(std::count(steps.begin(), steps.end(), "fsync"), 2);  // the file, then the directory

  for (FaultyFileSystem::Mode mode : {FaultyFileSystem::Mode::DieBefore, FaultyFileSystem::Mode::DieAfter}) {
    const bool before = mode == FaultyFileSystem::Mode::DieBefore;
    for (size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE((before ? "killed before " : "killed after ") + steps[k] + " (step " + std::to_string(k) +
                   ")");
      writeOldProfile();
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FaultyFileSystem dying(static_cast<int>(k), mode);
        GloopUser user(dying);
        makeNew(user);
        user.writeFile();
        _exit(3);  // the write got past the step that should have ended the process
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

      const bool renamed = k > renameAt || (k == renameAt && !before);
      EXPECT_EQ(coinsOnDisk(), renamed ? kNewCoins : kOldCoins);
      // The start that read it back has removed what the killed write left.
      EXPECT_FALSE(temporaryFilesLeft());
    }
  }
}

TEST_F(ProfileFaultTest, AFailedStepKeepsTheOldFileAndTheGameGoesOn) {
  size_t renameAt = 0;
  const std::vector<std::string> steps = allSteps(renameAt);
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("failing " + steps[k] + " (step " + std::to_string(k) + ")");
    const std::string oldText = writeOldProfile();
    errors_.clear();
    FaultyFileSystem failing(static_cast<int>(k), FaultyFileSystem::Mode::Fail);
    GloopUser user(failing);
    makeNew(user);
    const bool written = user.writeFile();

    const bool closingDirectory = k > renameAt && steps[k] == "close";
    if (closingDirectory) {
      EXPECT_TRUE(errors_.empty());  // nothing is left to go wrong once the sync is done
    } else {
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_NE(errors_[0].find(steps[k]), std::string::npos) << errors_[0];
      EXPECT_NE(errors_[0].find(std::strerror(ENOSPC)), std::string::npos) << errors_[0];
    }
    EXPECT_EQ(user.coin, kNewCoins);  // the profile in memory is untouched
    EXPECT_FALSE(temporaryFilesLeft());
    if (k <= renameAt) {
      EXPECT_FALSE(written);
      EXPECT_EQ(readFile(path()), oldText);
    } else {
      // Only the directory sync is left: the new file is already in place.
      EXPECT_TRUE(written);
      EXPECT_EQ(coinsOnDisk(), kNewCoins);
    }
  }
}

}  // namespace
