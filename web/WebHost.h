/// The host of the game in a browser page: what the Android activity does for the game, done by
/// the page. There are no advertisements, no Google sign-in and no leaderboards in a page: those
/// calls are logged to the console and kept in the page's `Module.hostCalls` (a list of
/// `{call, args}` objects) for the developer and the browser test. Links open in a new tab
/// (http, https and mailto only); `finish` ends the director (the page then saves and stops).
/// The device identifier is random, made once and kept in the writable folder (IndexedDB).
/// Game thread only.
#pragma once

#include <initializer_list>
#include <string>

#include "GloopHost.h"

/// The web page's stand-in for the host activity.
class WebHost : public GloopHost {
 public:
  /// The one web host.
  static WebHost& instance();

  /// The GloopHost calls; each is logged and recorded with its arguments.
  bool isSignedInGoogle() override;
  void showFullAds(const std::string& placement) override;
  void showLeaderboards(int board) override;
  void showAchievements() override;
  void updateLeaderboard(int mode, int score) override;
  void updateAchievement(int achievement) override;
  void updateAchievementIncremental(int achievement, int steps) override;
  void showBanner() override;
  /// Ends the director: the page runs the background handler (the profile is written) and stops.
  void finish() override;
  /// Opens `url` in a new tab when it is http, https or mailto; anything else is refused.
  void openURL(const std::string& url) override;
  /// 32 hex digits, read from "device_id" in the writable folder or made and stored there.
  std::string getDeviceID() override;
  /// The engine's device locale (the browser's language: "zh_CN").
  std::string getLanguage() override;

 private:
  // One argument of a recorded call: a text or a number, as the page's script should show it.
  struct Arg {
    Arg(const std::string& text) : text(text), quoted(true) {}  // NOLINT: implicit on purpose
    Arg(int number) : text(std::to_string(number)) {}           // NOLINT
    std::string text;
    bool quoted = false;
  };
  void record(const char* call, std::initializer_list<Arg> args = {});

  std::string deviceId_;
};
