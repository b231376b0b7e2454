/// The host where there is no Java VM (the desktop player, the headless runner): it does the
/// host activity's jobs locally and records every call for the runner's dump.
///
/// Never signed in; the locale comes from the environment (LC_ALL, LC_MESSAGES, LANG); the
/// device identifier is random, made once and kept in the writable directory; `finish` runs
/// the handler the platform installed. Links are only recorded unless the player switches on
/// opening them. Game thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <json/value.h>

#include "GloopHost.h"

/// The desktop stand-in for the Android host activity.
class DesktopHost : public GloopHost {
 public:
  /// What `openURL` does besides recording the call.
  enum class LinkMode {
    Record,  ///< nothing more (the headless runner, tests)
    Open,    ///< hand web and mail links to the desktop's opener (xdg-open)
  };

  /// The one desktop host.
  static DesktopHost& instance();

  /// The GloopHost calls: each is recorded with its arguments; `finish`, `openURL`,
  /// `getDeviceID` and `getLanguage` then do what their own comments below say.
  bool isSignedInGoogle() override;
  void showFullAds(const std::string& placement) override;
  void showLeaderboards(int board) override;
  void showAchievements() override;
  void updateLeaderboard(int mode, int score) override;
  void updateAchievement(int achievement) override;
  void updateAchievementIncremental(int achievement, int steps) override;
  void showBanner() override;

  /// Every call recorded since the last take, oldest first, as
  /// `{"call":"showFullAds","args":["gamestart"]}`; clears the record.
  Json::Value takeCalls();

  /// Chooses what `openURL` does; `Record` until set.
  void setLinkMode(LinkMode mode);

  /// Installs what `finish` runs: the platform's way of closing the program (write the
  /// profile through the background handler, then leave the main loop).
  void setFinishHandler(std::function<void()> handler);

  /// Runs the finish handler; without one the call is only logged.
  void finish() override;

  /// Opens `url` when the link mode is `Open` and the address is http, https or mailto; the
  /// link goes to the opener as one argument, never through a shell.
  void openURL(const std::string& url) override;

  /// The device identifier: 32 hex digits, read from "device_id" in the writable directory or
  /// made and stored there on first use.
  std::string getDeviceID() override;

  /// The engine's device locale (the environment without its codeset or modifier: "zh_TW.UTF-8"
  /// gives "zh_TW"); "" for "C", "POSIX" or an empty environment.
  std::string getLanguage() override;

  /// Forgets the cached device identifier (tests that change the writable directory).
  void forgetDeviceID();

 private:
  void record(const char* call, std::initializer_list<Json::Value> args = {});

  Json::Value calls_{Json::arrayValue};
  LinkMode linkMode_ = LinkMode::Record;
  std::function<void()> finishHandler_;
  std::string deviceId_;
};
