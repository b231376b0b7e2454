/*
 * Forwards the game's free functions to the one installed `GloopHost`. Each call looks the host up
 * afresh, so a host installed or removed later counts from the next call on. Without a host the
 * call logs a warning and returns false, an empty text or nothing.
 */
#include "GloopHost.h"

#include "stage/log.h"

namespace {

// The bridge's tag: the instance calls log their name with it, whichever host answers.
constexpr const char* kTag = "GloopJni";

// Returned by reference so that `install` assigns the same slot `host` reads; null until the first
// `install`.
GloopHost*& current() {
  static GloopHost* host = nullptr;
  return host;
}

// The installed host, or null with one line saying which call went unanswered.
GloopHost* host(const char* function) {
  GloopHost* installed = current();
  if (installed == nullptr)
    stage::logTagged(stage::LogLevel::Warning, kTag, "%s: no host installed", function);
  return installed;
}

void logCall(const char* function) { stage::logTagged(stage::LogLevel::Debug, kTag, "%s", function); }

}  // namespace

// The previous host is only forgotten, not deleted. An owner about to destroy the installed host
// must call this with null first, or the next call would reach a dead object.
void GloopHost::install(GloopHost* host) { current() = host; }

GloopHost* GloopHost::installed() { return current(); }

bool isSignedInGoogle() {
  logCall("isSignedInGoogle");
  GloopHost* h = host("isSignedInGoogle");
  return h != nullptr && h->isSignedInGoogle();
}

void showFullAds(const std::string& placement) {
  logCall("showFullAds");
  if (GloopHost* h = host("showFullAds")) h->showFullAds(placement);
}

void showLeaderboards(int board) {
  logCall("showLeaderboards");
  if (GloopHost* h = host("showLeaderboards")) h->showLeaderboards(board);
}

void showAchievements() {
  logCall("showAchievements");
  if (GloopHost* h = host("showAchievements")) h->showAchievements();
}

void updateLeaderboard(int mode, int score) {
  logCall("updateLeaderboard");
  if (GloopHost* h = host("updateLeaderboard")) h->updateLeaderboard(mode, score);
}

void updateAchievement(int achievement) {
  logCall("updateAchievement");
  if (GloopHost* h = host("updateAchievement")) h->updateAchievement(achievement);
}

void updateAchievementIncremental(int achievement, int steps) {
  logCall("updateAchievementIncremental");
  if (GloopHost* h = host("updateAchievementIncremental"))
    h->updateAchievementIncremental(achievement, steps);
}

void finish() {
  logCall("finish");
  if (GloopHost* h = host("finish")) h->finish();
}

void showBanner() {
  logCall("showBanner");
  if (GloopHost* h = host("showBanner")) h->showBanner();
}

// Reaches the member `openURL`, whose name differs from the free function's.
void openURLJNI(const std::string& url) {
  if (GloopHost* h = host("openURLJNI")) h->openURL(url);
}

// An empty text can mean no host or a host without an answer; `GloopHttp::callURL` then posts a
// form whose identifier part is empty.
std::string getDeviceID() {
  GloopHost* h = host("getDeviceID");
  return h != nullptr ? h->getDeviceID() : std::string();
}

std::string getLanguage() {
  GloopHost* h = host("getLanguage");
  return h != nullptr ? h->getLanguage() : std::string();
}
