/// The player's profile: volumes, coins, chosen items, best scores, ranks, flags and records,
/// stored as one JSON document, `user.json`, in the writable directory.
///
/// There is one profile, made by the first `sharedUser()` call, which reads the file; it is kept
/// for the life of the process. Screens change the public fields directly and call `writeFile`
/// themselves; the profile never writes on its own. Game thread only, no lock.
#pragma once

#include <string>
#include <vector>

namespace stage {
class FileSystem;
}

namespace Json {
class Value;
}  // namespace Json

/// One record of the `submitScore` list, carried in the file unchanged.
struct GloopScore {
  int level = 0;          ///< level number
  int score = 0;          ///< score reached
  std::string sinceDate;  ///< local date and time of the record ("%c")
};

/// One per-level best score of the `scoreRecord` list.
struct GloopStageData {
  static constexpr int kLevelSize = 128;  ///< bytes of `level`, the terminating zero included
  char level[kLevelSize] = {};            ///< "level_%d", zero-filled: at most 127 characters
  int score = 0;                          ///< best score of the level
  std::string sinceDate;                  ///< local date and time the entry was made ("%c")
};

/// The player profile. Fields are public and start at the values of a profile before any read.
class GloopUser {
 public:
  /// Number of achievements: `achievement` holds one character per achievement.
  static constexpr int kAchievementCount = 14;
  /// Number of items per mode: counters `mode1_item1` .. `mode1_item5` and `mode2_item1` ..
  /// `mode2_item5`.
  static constexpr int kItemCount = 5;

  bool watchedStory = false;                ///< the story screen has been closed once
  bool likeUser = false;                    ///< carried in the file; the game never changes it
  bool isRefuseGoogle = false;              ///< the host's flag: the player declined the Google sign-in
  bool isLoginGoogle = false;               ///< the host's flag: the player is signed in
  float volume = 0.5f;                      ///< background-music volume, 0..1
  float sfx = 0.5f;                         ///< sound-effect volume, 0..1
  std::string sinceDate;                    ///< local date and time at which the profile was created
  std::vector<GloopScore> submitScore;      ///< records carried in the file
  std::vector<GloopStageData> scoreRecord;  ///< per-level best scores (`getLevel`, `setLevel`)
  int mode1_item1 = 0;                      ///< timed-mode games that still get item 1
  int mode1_item2 = 0;                      ///< timed-mode games that still get item 2
  int mode1_item3 = 0;                      ///< timed-mode games that still get item 3
  int mode1_item4 = 0;                      ///< timed-mode games that still get item 4
  int mode1_item5 = 0;                      ///< timed-mode games that still get item 5
  int mode2_item1 = 0;                      ///< survival-mode games that still get item 1
  int mode2_item2 = 0;                      ///< survival-mode games that still get item 2
  int mode2_item3 = 0;                      ///< survival-mode games that still get item 3
  int mode2_item4 = 0;                      ///< survival-mode games that still get item 4
  int mode2_item5 = 0;                      ///< survival-mode games that still get item 5
  int mode1_rank = 0;                       ///< last rank reported by the ranking server, ranking type 1
  int mode2_rank = 0;                       ///< the same for ranking type 2
  int mode3_rank = 0;                       ///< the same for ranking type 3
  int mode1_best = 0;                       ///< best score of the timed mode
  int mode2_best = 0;                       ///< best score of the survival mode
  int mode3_best = 0;                       ///< a third best carried in the file
  int coin = 0;                             ///< the coin balance
  int pop = 0;                              ///< a counter carried in the file; the game never changes it
  std::string achievement;                  ///< one character per achievement: "N" not achieved, "1" achieved

  /// A profile with the values before any read, writing through the real file system.
  GloopUser() = default;

  /// A profile whose `writeFile` goes through `fileSystem` (tests inject failures there);
  /// `fileSystem` must outlive the profile.
  explicit GloopUser(stage::FileSystem& fileSystem);

  /// The one profile; the first call creates it and reads `user.json`. Never null.
  static GloopUser* sharedUser();

  /// Loads the profile from `user.json`, or writes a new one when there is no file. Called once
  /// by `sharedUser`; a test may call it on a profile of its own to read the file again.
  /// Only a missing file is a first start. One that exists but cannot be read (any read error,
  /// not a regular file, too large) is renamed to `backupPath()` (a link itself, not its target),
  /// with one error line, before the new profile is made; if it cannot be moved aside the game
  /// plays on in memory and never writes over it (`isSaving()` false, said once). A file that
  /// reads but is no JSON object loads what parsed, and its bytes become the backup at the first
  /// write.
  void init();

  /// Writes the whole profile to `user.json`. The file is replaced in one step: after a crash
  /// or a failed write at any moment it holds either the old or the new profile. A failure is
  /// logged with its cause and leaves the old file and the profile in memory as they were.
  /// Returns true when the new file is in place; false without writing while `isSaving()` is not.
  bool writeFile();

  /// False when the profile on disk could not be read nor moved aside: progress stays in memory.
  bool isSaving() const { return unsavedCause_.empty(); }

  /// Every field as the JSON object `writeFile` stores (without `lastUpdate`, which is the time
  /// of a write): the runner's dump shows it.
  Json::Value toJson() const;

  /// The best score recorded for "level_<level>", or -1 when there is none.
  int getLevel(int level) const;

  /// Records `score` for "level_<level>" when it beats the entry's score; appends a new entry
  /// (dated now) when there is none. Does not write the file.
  void setLevel(int level, int score);

  /// Marks achievement `number` (0..13) as achieved when `percent` is exactly 100, after padding
  /// `achievement` with "N" to 14 characters. Other numbers change nothing. Does not write.
  void updateAchievement(int number, int percent);

  /// The counter of item `item` (1 to 5) for the game mode `mode` (the `tagGameMode` value):
  /// `mode1_item<item>` for mode 0, `mode2_item<item>` for any other mode.
  int& itemCount(int mode, int item);

  /// The best score of mode `mode`: `mode1_best` for 0, `mode2_best` for 1, nullptr for any other.
  int* bestOf(int mode);

  /// The rank of ranking type `type` (1 to 3): `mode1_rank`, `mode2_rank`, `mode3_rank`.
  int& rankOf(int type);

  /// Path of the profile file: the writable directory followed by "user.json".
  static std::string filePath();

  /// Where a profile that could not be loaded is kept: `filePath()` followed by ".bak". One
  /// backup: a newer one replaces it.
  static std::string backupPath();

 private:
  stage::FileSystem& fileSystem() const;
  void moveAside(const std::string& path, const std::string& cause);
  bool keepDamagedBytes();

  stage::FileSystem* fileSystem_ = nullptr;  // not owned; null means the real file system
  std::string unsavedCause_;                 // why nothing is written, or empty
  std::string damagedBytes_;                 // a damaged file's bytes, until they are kept as the backup
  bool damagedBytesReported_ = false;        // a failure to keep them has been said
};
