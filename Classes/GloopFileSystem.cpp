#include "GloopFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stage/log.h"

namespace {

void logFailure(const std::string& path, const char* step, int error) {
  stage::logTagged(stage::LogLevel::Error, "", "Cannot write %s: %s failed: %s", path.c_str(), step,
                   std::strerror(error));
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

GloopFileSystem& GloopFileSystem::system() {
  static GloopFileSystem real;
  return real;
}

int GloopFileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t GloopFileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int GloopFileSystem::fsync(int fd) { return ::fsync(fd); }

int GloopFileSystem::close(int fd) { return ::close(fd); }

int GloopFileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }

int GloopFileSystem::unlink(const char* path) { return ::unlink(path); }

bool GloopFileSystem::replaceFile(const std::string& path, const std::string& text) {
  // One temporary name per process: two programs sharing the writable directory (the player
  // and a headless run) must not write into each other's temporary file.
  const std::string temp = path + ".tmp." + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    logFailure(temp, "open", errno);
    return false;
  }
  const auto abandon = [&](const char* step, int error, bool closeFirst) {
    if (closeFirst) close(fd);
    unlink(temp.c_str());
    logFailure(temp, step, error);
    return false;
  };

  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write", n < 0 ? errno : ENOSPC, true);
    written += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return abandon("fsync", errno, true);
  // close can report a write-back failure the earlier calls did not see.
  if (close(fd) != 0) return abandon("close", errno, false);
  if (rename(temp.c_str(), path.c_str()) != 0) return abandon("rename", errno, false);

  // The rename itself becomes durable only once the directory entry is on disk.
  const std::string dir = directoryOf(path);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirFd < 0) {
    logFailure(dir, "open directory", errno);
    return true;
  }
  if (fsync(dirFd) != 0) logFailure(dir, "fsync directory", errno);
  close(dirFd);
  return true;
}
