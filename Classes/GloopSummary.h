/// Result summary: the panel that slides down over a finished game.
///
/// Shows the score, the best score before this game, the balls netted and the seconds played,
/// one after another with a sound each; records a new best with a rocking badge, reports the
/// score to the host's leaderboard, and offers home and restart.
#pragma once

#include "GloopRankLayer.h"
#include "GloopScene.h"

/// The result panel of one finished game; the game scene adds it at z-order 999 and slides it in.
class GloopSummary : public GloopRankLayer {
 public:
  /// An autoreleased summary of a finished game (see the constructor).
  static GloopSummary* create(tagGameMode mode, int score, int elapsedSeconds, int popCount);

  /// Builds the panel, stores a new best for the mode (writing the profile) and reports the
  /// score to the leaderboard; the value rows and the badge appear on their schedule.
  GloopSummary(tagGameMode mode, int score, int elapsedSeconds, int popCount);
  ~GloopSummary() override;

  /// Shows the score row's value (scheduled at 1.0 s).
  void setScore();
  /// Shows the best score before this game (scheduled at 1.5 s).
  void setBest();
  /// Shows the balls netted (scheduled at 2.0 s).
  void setPop();
  /// Shows the seconds played (scheduled at 2.5 s).
  void setElapsedTime();
  /// Shows the new-record badge (scheduled at 3.0 s, only on a new best).
  void setAward();

  /// Home button: music off, click, a new main menu.
  void doMenu();
  /// Restart button: music off, click, a new game of the same mode.
  void doRestart();

  /// The mode's best score as it was before this game.
  int getBest() const { return best; }

  /// Closes a quit confirmation open on the game beneath: the panel covers it, and a tap on the
  /// panel must not answer a dialog the player cannot see.
  void onEnter() override;

  /// Dump support: the game's results and the best before it.
  void describe(stage::FieldWriter& fields) const override;

 private:
  /// Plays the row sound and adds the value label of row `row` (0 to 3) with `text`.
  void showValue(int row, const std::string& text);

  tagGameMode gameMode = kGameModeTimed;
  int popCount = 0;
  int score = 0;
  int elapsedSeconds = 0;
  int best = 0;
};
