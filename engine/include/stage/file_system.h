/// The system calls through which the engine and the game write files, and the one safe way to
/// replace a file.
///
/// `replaceFile` never leaves a half-written file behind and never writes through a link: it
/// creates a fresh temporary file beside the target under an unpredictable name (the target's
/// name, ".tmp." and six random letters or digits) with O_CREAT|O_EXCL|O_NOFOLLOW (mode 0600
/// unless told otherwise), writes and syncs it, renames it over the target and syncs the
/// directory. Temporary files that a killed process left behind are removed at the next
/// replacement of the same target. Tests derive from the class to make any step fail or to stop
/// the process at any step.
#pragma once

#include <sys/types.h>

#include <string>

namespace stage {

/// POSIX file primitives (overridable) and the atomic file replacement built on them.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The real file system.
  static FileSystem& system();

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

  /// Replaces the file at `path` with `bytes`. Until the final rename the old file is untouched;
  /// on any failure the temporary file is removed, one error line gives the step and its cause
  /// (also put in `error` when given), and false is returned. True once the new file is in place
  /// (a failed sync of the directory after that is logged, not failed: the new content is
  /// already visible).
  /// The new file gets `mode` (less the umask): private by default.
  bool replaceFile(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                   mode_t mode = 0600);

  /// Removes the temporary files of `path` that no live replacement holds (left by a process
  /// killed mid-write): regular files named the target's name, ".tmp." and up to 16 letters or
  /// digits (earlier builds used the process id), nothing else; links are not followed. `replaceFile` calls
  /// it first; a program may call it at start-up.
  void removeStaleTemporaries(const std::string& path);
};

}  // namespace stage
