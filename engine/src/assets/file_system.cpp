#include "stage/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "stage/log.h"

namespace stage {
namespace {

constexpr char kTemporaryInfix[] = ".tmp.";
constexpr size_t kSuffixLength = 6;
// Earlier builds named their temporaries by process id: a leftover may have any short suffix.
constexpr size_t kLongestLeftoverSuffix = 16;
constexpr char kSuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 16;

std::string failure(const std::string& path, const char* step, int error) {
  return "cannot write " + path + ": " + step + " failed: " + std::strerror(error);
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name must not be guessable by whoever else can write into the directory, and must not
// come from the game's random source: that one is seeded for replays.
std::string randomSuffix() {
  static std::mt19937_64 generator = [] {
    std::seed_seq::result_type seed[2] = {0, 0};
    try {
      std::random_device device;
      seed[0] = device();
      seed[1] = device();
    } catch (const std::exception&) {
      seed[0] = static_cast<std::seed_seq::result_type>(
          std::chrono::steady_clock::now().time_since_epoch().count());
      seed[1] = static_cast<std::seed_seq::result_type>(::getpid());
    }
    std::seed_seq sequence(seed, seed + 2);
    return std::mt19937_64(sequence);
  }();
  std::uniform_int_distribution<size_t> pick(0, sizeof kSuffixAlphabet - 2);
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i) suffix += kSuffixAlphabet[pick(generator)];
  return suffix;
}

bool isTemporaryOf(const std::string& name, const std::string& base) {
  const std::string prefix = base + kTemporaryInfix;
  if (name.size() <= prefix.size() || name.size() > prefix.size() + kLongestLeftoverSuffix ||
      name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::strchr(kSuffixAlphabet, name[i])) return false;
  }
  return true;
}

}  // namespace

FileSystem& FileSystem::system() {
  static FileSystem real;
  return real;
}

int FileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t FileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileSystem::fsync(int fd) { return ::fsync(fd); }

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }

int FileSystem::unlink(const char* path) { return ::unlink(path); }

void FileSystem::removeStaleTemporaries(const std::string& path) {
  const std::string dir = directoryOf(path);
  const std::string base = baseNameOf(path);
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (!isTemporaryOf(entry->d_name, base)) continue;
    const std::string candidate = dir + "/" + entry->d_name;
    // O_NOFOLLOW: a link planted under such a name is left alone, and so is its target.
    const int fd = open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // A writer holds its lock from creation to rename; only a dead one's file can be locked.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(candidate.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      if (unlink(candidate.c_str()) == 0) log("Removed %s, left by an interrupted write", candidate.c_str());
    }
    close(fd);
  }
  ::closedir(listing);
}

bool FileSystem::replaceFile(const std::string& path, const std::string& bytes, std::string* error,
                             mode_t mode) {
  const auto report = [&](const std::string& text) {
    logTagged(LogLevel::Error, "", "%s", text.c_str());
    if (error) *error = text;
  };
  removeStaleTemporaries(path);

  // O_EXCL|O_NOFOLLOW under a fresh random name: nothing planted in the directory (a link to
  // another file, a file of the same name) is ever opened, let alone written through.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp = path + kTemporaryInfix + randomSuffix();
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    report(failure(path, "open of a temporary file", errno));
    return false;
  }
  // The lock marks the file as in use for removeStaleTemporaries in other processes until it has
  // its final name; it is held through a second descriptor so that the checked close below comes
  // before the rename, as it must. Advisory: a file system without locks only loses that mark.
  const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
  const auto release = [&] {
    if (lockFd >= 0) ::close(lockFd);
  };
  const auto abandon = [&](const char* step, int cause, bool closeFirst) {
    if (closeFirst) close(fd);
    unlink(temp.c_str());
    release();
    report(failure(path, step, cause));
    return false;
  };

  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write", n < 0 ? errno : ENOSPC, true);
    written += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return abandon("fsync", errno, true);
  // close can report a write-back failure the earlier calls did not see.
  if (close(fd) != 0) return abandon("close", errno, false);
  if (rename(temp.c_str(), path.c_str()) != 0) return abandon("rename", errno, false);
  release();

  // The rename itself becomes durable only once the directory entry is on disk.
  const std::string dir = directoryOf(path);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirFd < 0) {
    report(failure(dir, "open directory", errno));
    return true;
  }
  if (fsync(dirFd) != 0) report(failure(dir, "fsync directory", errno));
  close(dirFd);
  return true;
}

}  // namespace stage
