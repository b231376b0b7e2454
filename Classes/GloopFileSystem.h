/// The system calls through which the game writes its files, and the one safe way it replaces a
/// file.
///
/// `replaceFile` never leaves a half-written file behind: it writes a temporary file beside the
/// target (named after the target and the process), syncs it, renames it over the target and syncs the directory. Tests derive from the
/// class to make any step fail or to stop the process at any step.
#pragma once

#include <sys/types.h>

#include <string>

/// POSIX file primitives (overridable) and the atomic file replacement built on them.
class GloopFileSystem {
 public:
  virtual ~GloopFileSystem() = default;

  /// The real file system.
  static GloopFileSystem& system();

  /// open(2).
  virtual int open(const char* path, int flags, mode_t mode);
  /// write(2).
  virtual ssize_t write(int fd, const void* data, size_t size);
  /// fsync(2).
  virtual int fsync(int fd);
  /// close(2).
  virtual int close(int fd);
  /// rename(2).
  virtual int rename(const char* from, const char* to);
  /// unlink(2).
  virtual int unlink(const char* path);

  /// Replaces the file at `path` with `text`. Until the final rename the old file is untouched;
  /// on any failure the temporary file is removed, one log line gives the step and its cause,
  /// and false is returned. True once the new file is in place (a failed sync of the directory
  /// after that is logged, not failed: the new content is already visible).
  bool replaceFile(const std::string& path, const std::string& text);
};
