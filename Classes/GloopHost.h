/// The host activity's services as the game calls them: advertisements, Google Play Games,
/// the closing of the activity, links, the device identifier and the device locale.
///
/// On Android every call goes through JNI to the host activity (instance methods on the object
/// that called `initJNIBridge`, static methods on its class). Where no Java VM has been loaded
/// (the desktop player, the headless runner) the desktop host answers instead and records the
/// call. No call ever fails loudly: a host that cannot be reached answers false or an empty text
/// and the game goes on. Game thread only.
#pragma once

#include <string>

/// True when the player is signed in to Google Play Games; false when the host cannot be asked.
bool isSignedInGoogle();

/// Asks the host for a full-screen advertisement at `placement` ("gamestart", "gameexit",
/// "gamepause", "gamegift"); returns at once.
void showFullAds(const std::string& placement);

/// Opens leaderboard number `board`.
void showLeaderboards(int board);

/// Opens the achievements view.
void showAchievements();

/// Reports `score` of a finished game of `mode` (the `tagGameMode` value) to the leaderboard.
void updateLeaderboard(int mode, int score);

/// Unlocks achievement number `achievement`.
void updateAchievement(int achievement);

/// Adds `steps` to the incremental achievement `achievement` (the host's two-argument
/// `updateAchievement`).
void updateAchievementIncremental(int achievement, int steps);

/// Closes the host activity; the director has already been ended by the caller.
void finish();

/// Shows the host's banner advertisement.
void showBanner();

/// Opens `url` (a web or "mailto:" address) outside the game.
void openURLJNI(const std::string& url);

/// A text that identifies the device; empty when the host cannot tell.
std::string getDeviceID();

/// The device locale ("zh_TW"): language code, underscore, region code; empty when unknown.
std::string getLanguage();
