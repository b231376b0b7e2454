/// The host activity's services as the game calls them: advertisements, Google Play Games,
/// the closing of the activity, links, the device identifier and the device locale.
///
/// The game calls the free functions below; they reach the `GloopHost` that the start-up
/// installed: the bridge's JNI host where the library runs under a Java VM (Android, the JVM
/// tests), the desktop host in the desktop program and the test fixtures. The game knows only
/// this interface, so the arrows point one way: bridge and desktop host use the game, never the
/// reverse. No call ever fails loudly: without a host, or with one that cannot be reached, a call
/// answers false or an empty text and the game goes on. Game thread only.
#pragma once

#include <string>

/// What a host does for the game; each member is the free function of the same name.
class GloopHost {
 public:
  virtual ~GloopHost() = default;

  /// Installs `host` (not owned; it must outlive its use) as the one the free functions reach;
  /// null leaves the game without a host.
  static void install(GloopHost* host);
  /// The installed host, or null.
  static GloopHost* installed();

  virtual bool isSignedInGoogle() = 0;                         ///< See ::isSignedInGoogle.
  virtual void showFullAds(const std::string& placement) = 0;  ///< See ::showFullAds.
  virtual void showLeaderboards(int board) = 0;                ///< See ::showLeaderboards.
  virtual void showAchievements() = 0;                         ///< See ::showAchievements.
  virtual void updateLeaderboard(int mode, int score) = 0;     ///< See ::updateLeaderboard.
  virtual void updateAchievement(int achievement) = 0;         ///< See ::updateAchievement.
  virtual void updateAchievementIncremental(int achievement,
                                            int steps) = 0;  ///< See ::updateAchievementIncremental.
  virtual void finish() = 0;                                 ///< See ::finish.
  virtual void showBanner() = 0;                             ///< See ::showBanner.
  virtual void openURL(const std::string& url) = 0;          ///< See ::openURLJNI.
  virtual std::string getDeviceID() = 0;                     ///< See ::getDeviceID.
  virtual std::string getLanguage() = 0;                     ///< See ::getLanguage.
};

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
