/// A fresh folder for one test's files, removed with everything in it when the object goes.
#pragma once

#include <string>

namespace test_support {

/// A new, empty folder made with mkdtemp; the destructor removes it and all it holds. Throws
/// std::runtime_error when no folder can be made (GoogleTest reports that as a failure).
class TempDir {
 public:
  /// A folder named `<prefix>-XXXXXX` under `base` (the system's temporary folder when empty).
  explicit TempDir(const std::string& prefix = "gloop-test", const std::string& base = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder's path, without a trailing "/".
  const std::string& path() const { return path_; }
  /// The folder's path with a trailing "/", for the APIs that join names by concatenation.
  std::string slashed() const { return path_ + "/"; }
  /// path() + "/" + relative.
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }
  /// Writes `bytes` to `relative`, creating its folders; returns the full path. Throws
  /// std::runtime_error when the file cannot be written.
  std::string write(const std::string& relative, const std::string& bytes) const;
  /// Creates the folder `relative` (and its parents); returns the full path.
  std::string makeDir(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace test_support
