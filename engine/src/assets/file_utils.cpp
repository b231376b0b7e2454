/*
 * Turns resource names into full paths and reads whole files, from the file system or, for
 * relative paths once a source is installed, from that source. A name is tried under the search
 * paths in order and then under the resource root; it counts as found if a file stands there or a
 * loaded page index lists a packed picture at that path. Hits are cached, so whatever changes the
 * root, the search paths, the source or the page indexes must also empty the cache, or old places
 * would keep being returned. The writable directory is separate: its path is set early, the
 * directory made on first request.
 */
#include "stage/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "stage/identity.h"
#include "stage/log.h"

namespace stage {
namespace {

// An empty folder stays empty, so joining it to a name by plain concatenation keeps the name
// relative instead of making it "/name".
std::string withTrailingSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The root is kept absolute: full paths handed out are then absolute too, and a caller that passes
// one back (an atlas naming its texture beside it) gets it through unchanged instead of having the
// root put in front a second time.
std::string absoluteRoot(const std::string& dir) {
  // "" must come back as "": reset() recognises an unset variable by it.
  if (dir.empty() || isAbsolute(dir)) return withTrailingSlash(dir);
  std::error_code error;
  // The error_code overload reports failure instead of throwing, and the relative folder is then
  // kept. Normalising works on the text alone: "../Resources" seen from /game/bin becomes
  // "/game/Resources/".
  std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  return withTrailingSlash(error ? dir : absolute.lexically_normal().string());
}

// stat follows symbolic links, so a link to a regular file counts; folders, FIFOs and devices do
// not.
bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Unset and set-but-empty variables look the same to callers, which fall back in both cases.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The application's own variable is taken as the whole path. Otherwise the data folder goes below
// XDG_DATA_HOME, or below .local/share in HOME, or in the current directory without HOME:
// HOME=/home/me and data folder "game" give "/home/me/.local/share/game/".
std::string defaultWritablePath() {
  std::string dir = environment(identity().writableVariable.c_str());
  if (!dir.empty()) return withTrailingSlash(dir);
  std::string data = environment("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = environment("HOME");
    data = (home.empty() ? std::string(".") : home) + "/.local/share";
  }
  return withTrailingSlash(data) + withTrailingSlash(identity().dataFolder);
}

// mkdir -p: every missing component is created; an existing directory is fine.
bool makeDirectories(const std::string& dir, std::string& error) {
  // The search starts at 1 so that the leading slash of an absolute path does not produce an empty
  // first part. "/a/b/" is made as "/a", "/a/b" and finally "/a/b/", which then already exists.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file of that name too, so only this check proves that a
  // directory is there.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = dir + ": not a directory";
    return false;
  }
  return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  static FileUtils instance;
  return &instance;
}

FileUtils::FileUtils() { reset(); }

// A package has no current directory to resolve a relative root against: its root stays
// relative ("" is the package's top).
std::string FileUtils::rootFor(const std::string& dir) const {
  return source_ ? withTrailingSlash(dir) : absoluteRoot(dir);
}

// Absolute paths go to the file system even while a source is installed, which keeps the writable
// directory reachable. getDataFromFile divides paths the same way, and the two must agree.
bool FileUtils::isFile(const std::string& path) const {
  return source_ && !isAbsolute(path) ? source_->isFile(path) : isRegularFile(path);
}

// A null source returns to the file system and its "Resources" folder. Search paths and loaded
// page indexes are kept; only the resolved paths are dropped.
void FileUtils::setResourceSource(std::unique_ptr<FileSource> source) {
  source_ = std::move(source);
  resourceRoot_ = source_ ? std::string() : absoluteRoot("Resources");
  rootFromEnvironment_ = false;
  purgeCachedEntries();
}

// Returns to the starting state but keeps the installed source. The environment is read again, so
// a variable changed since then takes effect here.
void FileUtils::reset() {
  if (source_) {
    resourceRoot_.clear();
    rootFromEnvironment_ = false;
  } else {
    resourceRoot_ = absoluteRoot(environment(identity().resourcesVariable.c_str()));
    rootFromEnvironment_ = !resourceRoot_.empty();
    if (!rootFromEnvironment_) resourceRoot_ = absoluteRoot("Resources");
  }
  searchPaths_.clear();
  fullPathCache_.clear();
  pages_.clear();
  // Must be emptied along with pages_, or addImagePages would skip indexes whose pictures have
  // just been dropped.
  loadedPageIndexes_.clear();
  writablePath_ = defaultWritablePath();
  writableReady_ = false;
}

// An empty folder means "Resources" on the file system but the top of the package when a source is
// installed.
void FileUtils::setResourceRoot(const std::string& dir) {
  resourceRoot_ = rootFor(dir.empty() && !source_ ? std::string("Resources") : dir);
  purgeCachedEntries();
}

// A root taken from the environment outranks this default, whereas setResourceRoot replaces it.
void FileUtils::setDefaultResourceRoot(const std::string& dir) {
  if (!rootFromEnvironment_) setResourceRoot(dir);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_ = paths;
  purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path) {
  searchPaths_.push_back(path);
  purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() { fullPathCache_.clear(); }

// The root comes last, so files in a search path override those in the root. Relative search paths
// are joined to the root on each call and follow a later change of root: root "/g/" and path "hd"
// give "/g/hd/", then "/g/".
std::vector<std::string> FileUtils::lookupFolders() const {
  std::vector<std::string> folders;
  for (const std::string& searchPath : searchPaths_)
    folders.push_back(withTrailingSlash(isAbsolute(searchPath) ? searchPath : resourceRoot_ + searchPath));
  folders.push_back(resourceRoot_);
  return folders;
}

// Reads the index of this name in every lookup folder, not just the first that has one, and
// returns how many were accepted.
int FileUtils::addImagePages(const std::string& indexName) {
  int read = 0;
  for (const std::string& folder : lookupFolders()) {
    const std::string index = folder + indexName;
    if (!isFile(index) || loadedPageIndexes_.count(index)) continue;
    if (pages_.addIndex(index, getStringFromFile(index))) ++read;
    // Recorded even when addIndex refused it, so a bad index is not read again until reset().
    loadedPageIndexes_.insert(index);
  }
  // Names that missed before may be packed pictures now.
  purgeCachedEntries();
  return read;
}

const PackedImage* FileUtils::findPackedImage(const std::string& fullPath) const {
  return pages_.find(fullPath);
}

// The path returned may name no file at all, only a picture inside a page; getDataFromFile has to
// tell the two apart.
std::string FileUtils::resolveUncached(const std::string& name) const {
  auto exists = [this](const std::string& path) { return isFile(path) || pages_.find(path) != nullptr; };
  if (isAbsolute(name)) return exists(name) ? name : std::string();
  for (const std::string& folder : lookupFolders()) {
    std::string candidate = folder + name;
    if (exists(candidate)) return candidate;
  }
  return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  // A cached path is returned without another look at the disk, so it stands until the cache is
  // purged.
  auto cached = fullPathCache_.find(name);
  if (cached != fullPathCache_.end()) return cached->second;
  std::string full = resolveUncached(name);
  // Misses are not cached: a file written later (a download, the profile) must be found.
  if (!full.empty()) fullPathCache_.emplace(name, full);
  return full;
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// Reads the file system only, whatever source is installed. Failures come back in the result as an
// errno value and a text, and nothing is logged here.
FileContents FileUtils::readFile(const std::string& path, size_t maxBytes) {
  FileContents contents;
  // The bytes are emptied so that a caller never gets part of a file.
  const auto fail = [&](int error, const std::string& cause) {
    contents.ok = false;
    contents.bytes.clear();
    contents.error = error;
    contents.cause = cause;
    return contents;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it unread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fail(error, std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
  }
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(EFBIG, tooLarge);
  }
  contents.bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // The size fstat gave is a hint: the file may grow or shrink while it is read; one byte past
  // the bound tells a file that grew too large.
  for (;;) {
    // A full buffer grows even if fstat's size was exact, since only a further read returning 0
    // proves the end. At 100,000 bytes it doubles to 200,000; an empty one goes to 64 KiB, both
    // capped at one past the bound.
    if (got == contents.bytes.size()) {
      if (got > maxBytes) break;
      contents.bytes.resize(std::min(maxBytes + 1, std::max<size_t>(got * 2, got + 64 * 1024)));
    }
    const ssize_t n = ::read(fd, contents.bytes.data() + got, contents.bytes.size() - got);
    // A signal interrupted the read before it moved any bytes, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return fail(error, std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) return fail(EFBIG, tooLarge);
  contents.bytes.resize(got);
  contents.ok = true;
  return contents;
}

// Each failure is logged and gives an empty vector, so the result alone cannot tell an unreadable
// file from an empty one.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
  std::string full = fullPathForFilename(name);
  if (full.empty()) {
    logTagged(LogLevel::Warning, "", "cannot read %s: no such file in the search paths or %s", name.c_str(),
              resourceRoot_.c_str());
    return {};
  }
  // Tested after isFile, so a real file wins over a packed picture at the same path.
  if (!isFile(full) && pages_.find(full)) {
    logTagged(LogLevel::Warning, "", "cannot read %s: it is packed into the page %s", full.c_str(),
              pages_.find(full)->page.c_str());
    return {};
  }
  if (source_ && !isAbsolute(full)) {
    std::vector<uint8_t> data;
    std::string error;
    if (!source_->read(full, data, error)) {
      logTagged(LogLevel::Warning, "", "cannot read %s: %s", full.c_str(), error.c_str());
      data.clear();
    }
    return data;
  }
  FileContents contents = readFile(full);
  if (!contents.ok)
    logTagged(LogLevel::Warning, "", "cannot read %s: %s", full.c_str(), contents.cause.c_str());
  return std::move(contents.bytes);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
  std::vector<uint8_t> data = getDataFromFile(name);
  return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const {
  // The flag is set before the attempt: a directory that cannot be made is warned about once, not
  // on each call, and its path is returned all the same.
  if (!writableReady_) {
    writableReady_ = true;
    std::string error;
    if (!makeDirectories(writablePath_, error))
      logTagged(LogLevel::Warning, "", "cannot create the writable directory %s", error.c_str());
  }
  return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
  writablePath_ = withTrailingSlash(dir);
  // Makes the next getWritablePath create the new directory.
  writableReady_ = false;
}

}  // namespace stage
