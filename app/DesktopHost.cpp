/*
 * Records each host call as a JSON entry in `calls_`, then does locally whatever part of the job a
 * desktop can do. `takeCalls` hands the accumulated entries over and starts afresh. Link opening
 * depends on `linkMode_` and closing on `finishHandler_`, so both must be set before the calls
 * that use them. The device identifier is resolved from memory, then from the file, then from
 * fresh random bytes.
 */
#include "DesktopHost.h"

#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "stage/file_system.h"
#include "stage/file_utils.h"
#include "stage/language.h"
#include "stage/log.h"

extern char** environ;

namespace {

constexpr size_t kDeviceIdDigits = 32;

// Accepts lower-case hex only, the form `makeDeviceId` produces; an identifier with "A" to "F" is
// refused and gets replaced.
bool isDeviceId(const std::string& text) {
  if (text.size() != kDeviceIdDigits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Draws 16 random bytes and writes each as two digits, high half first: 0xA7 becomes "a7". Returns
// an empty string when the random source fails.
std::string makeDeviceId() {
  unsigned char bytes[kDeviceIdDigits / 2];
  size_t filled = 0;
  // `getrandom` may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from `filled` until the buffer is full.
  while (filled < sizeof bytes) {
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return {};
    }
    filled += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += digits[b >> 4];
    id += digits[b & 0x0F];
  }
  return id;
}

// Only what the game links to: web pages and the support mail. Anything else (a file path, a
// text beginning with "-" that the opener would take for an option) is refused.
bool isOpenableLink(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    if (url.compare(0, std::strlen(scheme), scheme) == 0) return url.size() > std::strlen(scheme);
  }
  return false;
}

}  // namespace

DesktopHost& DesktopHost::instance() {
  static DesktopHost host;
  return host;
}

Json::Value DesktopHost::takeCalls() {
  Json::Value taken(Json::arrayValue);
  // Swapping with the fresh array returns the entries without copying and leaves `calls_` an empty
  // array, ready for `append`.
  taken.swap(calls_);
  return taken;
}

void DesktopHost::record(const char* call, std::initializer_list<Json::Value> args) {
  Json::Value entry(Json::objectValue);
  entry["call"] = call;
  // `list` refers to the array inside `entry`, so it must be filled before `entry` is moved away.
  Json::Value& list = entry["args"] = Json::Value(Json::arrayValue);
  for (const Json::Value& arg : args) list.append(arg);
  calls_.append(std::move(entry));
}

bool DesktopHost::isSignedInGoogle() {
  record("isSignedInGoogle");
  return false;
}

void DesktopHost::showFullAds(const std::string& placement) { record("showFullAds", {placement}); }

void DesktopHost::showLeaderboards(int board) { record("showLeaderboards", {board}); }

void DesktopHost::showAchievements() { record("showAchievements"); }

void DesktopHost::updateLeaderboard(int mode, int score) { record("updateLeaderboard", {mode, score}); }

void DesktopHost::updateAchievement(int achievement) { record("updateAchievement", {achievement}); }

void DesktopHost::updateAchievementIncremental(int achievement, int steps) {
  record("updateAchievementIncremental", {achievement, steps});
}

void DesktopHost::showBanner() { record("showBanner"); }

void DesktopHost::setLinkMode(LinkMode mode) { linkMode_ = mode; }

void DesktopHost::setFinishHandler(std::function<void()> handler) { finishHandler_ = std::move(handler); }

void DesktopHost::finish() {
  record("finish");
  if (!finishHandler_) {
    stage::log("finish: no finish handler installed; the program goes on");
    return;
  }
  finishHandler_();
}

void DesktopHost::openURL(const std::string& url) {
  // Recorded ahead of the mode and scheme checks, so a link that is not opened still shows in the
  // dump.
  record("openURLJNI", {url});
  if (linkMode_ != LinkMode::Open) return;
  if (!isOpenableLink(url)) {
    stage::log("openURL: refusing to open a link that is not http, https or mailto");
    return;
  }
  char opener[] = "xdg-open";
  // `posix_spawnp` takes non-const argument strings, hence the writable copies of the program name
  // and the link.
  std::string link = url;
  char* argv[] = {opener, link.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
  // `posix_spawnp` returns the error number itself, so the message comes from `rc` and not from
  // `errno`.
  if (rc != 0) {
    stage::log("openURL: cannot start xdg-open: %s", std::strerror(rc));
    return;
  }
  // The opener may live as long as the browser it starts; reap it without blocking the game.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

std::string DesktopHost::getDeviceID() {
  record("getDeviceID");
  if (!deviceId_.empty()) return deviceId_;
  const std::string path = stage::FileUtils::getInstance()->getWritablePath() + "device_id";
  // A few bytes at most: anything larger is no identifier of ours and gets replaced.
  const stage::FileContents contents = stage::FileUtils::readFile(path, 4096);
  std::string stored(contents.bytes.begin(), contents.bytes.end());
  while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
  // An unreadable, missing or malformed file fails this check and falls through to making a new
  // identifier.
  if (isDeviceId(stored)) {
    deviceId_ = stored;
    return deviceId_;
  }
  deviceId_ = makeDeviceId();
  if (deviceId_.empty()) {
    stage::log("getDeviceID: no random source: %s", std::strerror(errno));
    return {};
  }
  // The cached value is returned whether or not the write succeeds, so the identifier stays the
  // same within the run.
  stage::FileSystem::system().replaceFile(path, deviceId_ + "\n");
  return deviceId_;
}

std::string DesktopHost::getLanguage() {
  record("getLanguage");
  return stage::deviceLocale();
}

void DesktopHost::forgetDeviceID() { deviceId_.clear(); }
