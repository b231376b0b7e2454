/*
 * Builds the result panel of a finished game and reveals its figures over time. The constructor
 * does the lasting work at once: it lays out captions and buttons, settles the record in the
 * shared profile and reports the score. It also queues one-shot callbacks that later add the
 * values through a common row helper. Those callbacks read the members filled during construction,
 * so the old best has to be copied before the profile's field is overwritten.
 */
#include "GloopSummary.h"

#include <string>
#include <vector>

#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopLanguage.h"
#include "GloopUser.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/sprite.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";
constexpr int kFontSize = 20;
constexpr const char* kRowSound = "sound/statistics.mp3";

/// Height of row `row` above the middle of the screen: rows stand 30 points apart from +75 down.
float rowOffset(int row) { return 75.0f - 30.0f * static_cast<float>(row); }

}  // namespace

GloopSummary* GloopSummary::create(tagGameMode mode, int score, int elapsedSeconds, int popCount) {
  return stage::make<GloopSummary>(mode, score, elapsedSeconds, popCount);
}

GloopSummary::GloopSummary(tagGameMode mode, int score, int elapsedSeconds, int popCount)
    : gameMode(mode), popCount(popCount), score(score), elapsedSeconds(elapsedSeconds) {
  showFullAds("gamegift");

  const stage::Size win = stage::Director::getInstance()->getWinSize();
  const float w = win.width;
  const float h = win.height;

  GloopCommon::addSprite("summary/summary_background.png", {w / 2, h / 2}, this, -99);

  std::vector<stage::MenuItem*> buttons;
  GloopCommon::addButton(buttons, "summary/summary_home1.png", "summary/summary_home2.png",
                         {w / 2 - 100, h / 2 - 102}, [this] { doMenu(); });
  GloopCommon::addButton(buttons, "summary/summary_restart1.png", "summary/summary_restart2.png",
                         {w / 2 - 35, h / 2 - 102}, [this] { doRestart(); });
  auto* menu = stage::Menu::createWithItems(buttons);
  // The button positions above are already measured across the whole window, so the menu itself
  // must add no offset.
  menu->setPosition(0, 0);
  addChild(menu, 0);

  GloopLanguage* language = GloopLanguage::sharedLanguage();
  for (int row = 0; row < 4; ++row) {
    // Rows count from 0 but text keys from 1: row 0 reads "summary.text.1".
    const std::string key = "summary.text." + std::to_string(row + 1);
    stage::Label* caption = GloopCommon::addFont(language->getText(key), kFont, kFontSize,
                                                 {w / 2 - 128, h / 2 + rowOffset(row)}, this, 0);
    if (caption == nullptr) continue;
    // Anchored at its left edge, a caption grows rightwards from w/2 - 128, while the values end
    // at w/2 + 128.
    caption->setAnchorPoint({0, 0.5f});
    if (row == 0) caption->setColor({255, 156, 0});
  }

  // The callbacks run after construction, so setBest() sees the value that is assigned to best
  // further down.
  scheduleOnce([this](float) { setScore(); }, 1.0f, "summary.score");
  scheduleOnce([this](float) { setBest(); }, 1.5f, "summary.best");
  scheduleOnce([this](float) { setPop(); }, 2.0f, "summary.pop");
  scheduleOnce([this](float) { setElapsedTime(); }, 2.5f, "summary.time");

  // Modes without a stored best yield nullptr: best stays 0, and no badge or write follows.
  // Otherwise, with 40 stored and a score of 55, the row shows 40, the badge is queued and 55 is
  // saved. An equal score is no record.
  if (int* field = GloopUser::sharedUser()->bestOf(gameMode)) {
    best = *field;
    if (best < score) {
      scheduleOnce([this](float) { setAward(); }, 3.0f, "summary.award");
      *field = score;
      // Also the moment the coins earned in this game reach the file.
      GloopUser::sharedUser()->writeFile();
    }
  }

  // Runs for every finished game, whether or not the score is a new best.
  updateLeaderboard(gameMode, score);
}

GloopSummary::~GloopSummary() = default;

void GloopSummary::showValue(int row, const std::string& text) {
  stage::AudioEngine::getInstance()->playEffect(kRowSound);
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  stage::Label* value = GloopCommon::addFont(text, kFont, kFontSize,
                                             {win.width / 2 + 128, win.height / 2 + rowOffset(row)}, this, 0);
  if (value != nullptr) value->setAnchorPoint({1, 0.5f});
}

void GloopSummary::setScore() { showValue(0, std::to_string(score)); }

void GloopSummary::setBest() { showValue(1, std::to_string(best)); }

void GloopSummary::setPop() { showValue(2, std::to_string(popCount)); }

void GloopSummary::setElapsedTime() { showValue(3, std::to_string(elapsedSeconds) + "s"); }

void GloopSummary::setAward() {
  stage::AudioEngine::getInstance()->playEffect(kRowSound);
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  stage::Sprite* badge = GloopCommon::addSprite("summary/summary_award.png",
                                                {win.width / 2 + 128, win.height / 2 + 80}, this, 0);
  if (badge == nullptr) return;
  // The badge is placed and turned about a point 70% across its width, not its centre.
  badge->setAnchorPoint({0.7f, 0.5f});
  // The turns add up to zero (15 - 30 + 15), so each 0.9 s cycle ends at its starting angle and
  // the rocking never drifts.
  badge->runAction(stage::RepeatForever::create(
      stage::Sequence::create({stage::RotateBy::create(0.3f, 15.0f), stage::RotateBy::create(0.3f, -30.0f),
                               stage::RotateBy::create(0.3f, 15.0f)})));
}

void GloopSummary::doMenu() {
  stage::AudioEngine::getInstance()->stopBackgroundMusic();
  GloopCommon::playClick();
  GloopCommon::showMenu();
}

void GloopSummary::doRestart() {
  stage::AudioEngine::getInstance()->stopBackgroundMusic();
  GloopCommon::playClick();
  GloopCommon::restartGame(gameMode);
}

void GloopSummary::onEnter() {
  GloopRankLayer::onEnter();
  // The parent is known only once the panel has been added, so this cannot move to the
  // constructor. Under any other kind of parent the cast gives nullptr and nothing is closed.
  if (auto* game = dynamic_cast<GloopRankLayer*>(getParent())) game->clearMenu();
}

void GloopSummary::describe(stage::FieldWriter& fields) const {
  GloopRankLayer::describe(fields);
  fields.add("gameMode", static_cast<int>(gameMode));
  fields.add("score", score);
  fields.add("best", best);
  fields.add("popCount", popCount);
  fields.add("elapsedSeconds", elapsedSeconds);
}
