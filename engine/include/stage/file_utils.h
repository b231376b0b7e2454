/// File access for the game and the engine: the resource root, search paths, whole-file reads
/// and the writable directory.
///
/// A resource name ("game/images.plist") is looked up in each search path in list order, then
/// in the resource root itself; the first existing file wins. A picture packed into a page (see
/// `addImagePages`) exists for these lookups as if it were a file of its own. Search paths that are not
/// absolute lie inside the resource root. Lookups are cached; the cache is cleared whenever the root or the
/// search paths change. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stage/image_pages.h"

namespace stage {

/// What `FileUtils::readFile` found: the whole file, or why not.
struct FileContents {
  bool ok = false;             ///< True when the file was read whole.
  std::vector<uint8_t> bytes;  ///< Every byte of the file when `ok`, else empty.
  int error = 0;               ///< On failure an errno value: ENOENT when there is no such file.
  std::string cause;           ///< On failure the reason in words, for a log line.
};

/// Where resource files come from when they are not plain files: a package such as Android's
/// APK assets. Paths are relative to the package's root ("image/game/images.plist"). Game
/// thread only, like FileUtils.
class FileSource {
 public:
  virtual ~FileSource() = default;
  /// True when `path` names a file of the package (not a folder).
  virtual bool isFile(const std::string& path) const = 0;
  /// Reads the whole file `path` into `data`; false with the cause in `error` when it cannot.
  virtual bool read(const std::string& path, std::vector<uint8_t>& data, std::string& error) const = 0;
};

/// The one file-access service of the process.
class FileUtils {
 public:
  /// The most `readFile` reads unless told otherwise: far above any file the game has.
  static constexpr size_t kMaxFileBytes = size_t(64) << 20;

  /// Reads the file at `path` (a path, not a resource name) whole: the one way a whole file is
  /// read. Only a regular file of at most `maxBytes` is read; anything else (a directory, a device,
  /// a FIFO, a link to one of those, a larger file) fails with its cause, without blocking and
  /// without reading more than `maxBytes` + 1 bytes. Logs nothing: the caller knows what the file is.
  static FileContents readFile(const std::string& path, size_t maxBytes = kMaxFileBytes);

  /// The singleton, created on first use. At creation the resource root is taken from the
  /// environment variable the identity names (`Identity::resourcesVariable`) and the writable
  /// directory from `Identity::writableVariable`.
  static FileUtils* getInstance();

  /// Sets the resource root unconditionally (tests, explicit configuration). A trailing "/" is
  /// added when missing.
  void setResourceRoot(const std::string& dir);

  /// Sets the root a platform or program would use by default; ignored while the resources
  /// variable is set, so the environment always wins over a built-in default.
  void setDefaultResourceRoot(const std::string& dir);

  /// The resource root, always ending in "/". Without the environment variable or a setter it is
  /// "Resources/" below the current directory.
  const std::string& getResourceRoot() const { return resourceRoot_; }

  /// Reads resources from `source` (a platform's package) instead of the file system; nullptr
  /// goes back to the file system. With a source the resource root is the package's root ""
  /// and names resolve to package paths ("image/a.png"); absolute paths (the writable
  /// directory, a search path given absolute) still go to the file system. Clears the cache.
  void setResourceSource(std::unique_ptr<FileSource> source);

  /// Replaces the search paths (folders relative to the root, or absolute). Kept as given.
  void setSearchPaths(const std::vector<std::string>& paths);

  /// Appends one search path after the existing ones.
  void addSearchPath(const std::string& path);

  /// The search paths as they were given.
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  /// The full path of an existing regular file, or "" when no search path nor the root holds it.
  /// An absolute name is returned as it stands when that file exists (else ""). An empty name
  /// gives "".
  std::string fullPathForFilename(const std::string& name) const;

  /// True when `name` (a resource name or an absolute path) resolves to an existing file.
  bool isFileExist(const std::string& name) const;

  /// The whole file `name` (resolved like `fullPathForFilename`, read by `readFile`) as bytes.
  /// Empty when the file is missing or unreadable, with one log line naming the file and the cause.
  std::vector<uint8_t> getDataFromFile(const std::string& name) const;

  /// The whole file as text (bytes unchanged); "" on failure, logged like `getDataFromFile`.
  std::string getStringFromFile(const std::string& name) const;

  /// The writable directory, always ending in "/", created (with its parents) on first call.
  /// From the writable variable, else `$XDG_DATA_HOME/<data folder>/`, else
  /// `$HOME/.local/share/<data folder>/` (`Identity::dataFolder`).
  /// A directory that cannot be created is logged once; the path is returned all the same.
  std::string getWritablePath() const;

  /// Replaces the writable directory (a trailing "/" is added); created on the next
  /// `getWritablePath`.
  void setWritablePath(const std::string& dir);

  /// Reads the page index `indexName` (see image_pages.h) from every search path and from the
  /// root that hold one; each names the packed pictures of its own folder, which lookups then
  /// find in that folder's turn, and which `findPackedImage` places on their page. An index
  /// already read is not read again. Returns how many indexes were read now.
  int addImagePages(const std::string& indexName);

  /// The page and rectangle of the packed picture at `fullPath` (as `fullPathForFilename`
  /// answers it), or nullptr for a file of its own.
  const PackedImage* findPackedImage(const std::string& fullPath) const;

  /// Forgets every cached lookup (call after files appeared or vanished behind the game's back).
  void purgeCachedEntries();

  /// Back to the state of first use: no search paths, no page index, empty cache, root and
  /// writable directory taken again from the environment. A resource source the platform
  /// installed stays. For tests and the headless runner's restarts.
  void reset();

 private:
  FileUtils();
  std::string resolveUncached(const std::string& name) const;
  // Where a relative name is looked for, in order: each search path, then the root.
  std::vector<std::string> lookupFolders() const;
  bool isFile(const std::string& path) const;
  std::string rootFor(const std::string& dir) const;

  std::unique_ptr<FileSource> source_;
  std::string resourceRoot_;
  bool rootFromEnvironment_ = false;
  std::vector<std::string> searchPaths_;
  mutable std::unordered_map<std::string, std::string> fullPathCache_;
  ImagePages pages_;
  std::unordered_set<std::string> loadedPageIndexes_;
  std::string writablePath_;
  mutable bool writableReady_ = false;
};

}  // namespace stage
