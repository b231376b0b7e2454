/*
 * Answers the game's host calls inside a page. Each call first goes through record, which turns
 * its arguments into JSON for the page's script and a readable line for the log, so a refused link
 * still leaves an entry. Only finish, openURL, getDeviceID and getLanguage then go on to real
 * work; isSignedInGoogle just answers false. All calls share the single instance, whose one piece
 * of state is the cached device identifier.
 */
#include "WebHost.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstring>

#include "stage/director.h"
#include "stage/file_system.h"
#include "stage/file_utils.h"
#include "stage/language.h"
#include "stage/log.h"

// The arguments must be valid JSON, since JSON.parse throws on anything else; the list is created
// by the first call recorded.
EM_JS(void, gloop_web_record, (const char* callText, const char* argsJson), {
  var entry = { call: UTF8ToString(callText), args: JSON.parse(UTF8ToString(argsJson)) };
  (Module.hostCalls || (Module.hostCalls = [])).push(entry);
});

EM_JS(void, gloop_web_open, (const char* urlText), {
  // noopener: the new tab cannot reach back into the game's page.
  window.open(UTF8ToString(urlText), "_blank", "noopener");
});

namespace {

constexpr size_t kDeviceIdDigits = 32;

bool isDeviceId(const std::string& text) {
  if (text.size() != kDeviceIdDigits) return false;
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A text as a JSON string literal: quotes, backslashes and control characters escaped.
std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

bool isOpenableLink(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    if (url.compare(0, std::strlen(scheme), scheme) == 0) return url.size() > std::strlen(scheme);
  }
  return false;
}

}  // namespace

WebHost& WebHost::instance() {
  static WebHost host;
  return host;
}

void WebHost::record(const char* call, std::initializer_list<Arg> args) {
  std::string json = "[", shown;
  for (const Arg& arg : args) {
    const std::string value = arg.quoted ? jsonText(arg.text) : arg.text;
    // Beyond the opening bracket means an argument is already in, so {1, 250} gives [1,250].
    if (json.size() > 1) {
      json += ",";
      shown += ", ";
    }
    json += value;
    shown += value;
  }
  json += "]";
  gloop_web_record(call, json.c_str());
  stage::log("host: %s(%s)", call, shown.c_str());
}

bool WebHost::isSignedInGoogle() {
  record("isSignedInGoogle");
  return false;
}

void WebHost::showFullAds(const std::string& placement) { record("showFullAds", {placement}); }
void WebHost::showLeaderboards(int board) { record("showLeaderboards", {board}); }
void WebHost::showAchievements() { record("showAchievements"); }
void WebHost::updateLeaderboard(int mode, int score) { record("updateLeaderboard", {mode, score}); }
void WebHost::updateAchievement(int achievement) { record("updateAchievement", {achievement}); }
void WebHost::updateAchievementIncremental(int achievement, int steps) {
  record("updateAchievementIncremental", {achievement, steps});
}
void WebHost::showBanner() { record("showBanner"); }

void WebHost::finish() {
  record("finish");
  stage::Director::getInstance()->end();
}

void WebHost::openURL(const std::string& url) {
  // Scripts reading the list must look for this name, which differs from the method's.
  record("openURLJNI", {url});
  if (!isOpenableLink(url)) {
    stage::log("openURL: refusing to open a link that is not http, https or mailto");
    return;
  }
  gloop_web_open(url.c_str());
}

// Looks in memory, then in the stored file, and only then makes a new identifier; a file that
// fails isDeviceId is replaced.
std::string WebHost::getDeviceID() {
  record("getDeviceID");
  if (!deviceId_.empty()) return deviceId_;
  const std::string path = stage::FileUtils::getInstance()->getWritablePath() + "device_id";
  const stage::FileContents contents = stage::FileUtils::readFile(path, 4096);
  std::string stored(contents.bytes.begin(), contents.bytes.end());
  while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
  if (isDeviceId(stored)) return deviceId_ = stored;
  unsigned char bytes[kDeviceIdDigits / 2];
  if (getentropy(bytes, sizeof bytes) != 0) {  // the browser's crypto.getRandomValues
    stage::log("getDeviceID: no random source");
    // The cache stays empty, so the next call tries again.
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  // High half first: 0xA7 adds "a7", and 16 bytes fill the 32 digits.
  for (const unsigned char b : bytes) {
    deviceId_ += kDigits[b >> 4];
    deviceId_ += kDigits[b & 0x0F];
  }
  stage::FileSystem::system().replaceFile(path, deviceId_ + "\n");
  return deviceId_;
}

std::string WebHost::getLanguage() {
  record("getLanguage");
  return stage::deviceLocale();
}
