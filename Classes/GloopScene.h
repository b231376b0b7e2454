/// The play screen: one instance is one game of one mode, from the ready signal to the result
/// summary sliding over it.
///
/// The scene owns the per-frame rules (clock, bonus timers, netting, rim hits, the resting balls'
/// pair pass, the basket's glide, the end of the game), the touch grab-and-throw, and the numbers
/// and indicators over the playfield. Every node it makes belongs to its scene graph and goes
/// with it when the director replaces the scene. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GloopRankLayer.h"
#include "stage/ref.h"
#include "stage/sprite.h"  // complete: the held markers are released in the inline destructor

namespace stage {
class Event;
class Scene;
class SpriteBatchNode;
class SpriteFrame;
class Touch;
}  // namespace stage

class GloopBall;
class GloopBasket;
class GloopBasketnet;
class GloopLight;
class GloopOption;
class GloopSummary;

/// The game mode; profile keys carry the value plus one (`mode1_best`, `mode2_item3`).
enum tagGameMode : int32_t {
  kGameModeTimed = 0,     ///< 90 s on the clock (99 s with item 1); ends when it runs out.
  kGameModeSurvival = 1,  ///< three hearts (four with item 1); ends when the last is lost.
};

/// The game screen and its rules.
class GloopScene : public GloopRankLayer {
 public:
  /// Time every bonus runs once its special ball is netted.
  static constexpr float kBonusSeconds = 8.0f;
  /// Time from the end condition to the result summary (the length of the end popup).
  static constexpr float kEndDelaySeconds = 1.5f;
  /// The highest score (and coin balance) the eight digits can show.
  static constexpr int32_t kMaxValue = 99999999;
  /// The combo count stops here.
  static constexpr int32_t kMaxCombo = 9;

  /// A fresh engine scene holding a new game of `mode` at z-order 0 with tag 0.
  static stage::Scene* sceneWithGameMode(tagGameMode mode);

  /// Builds the whole game of `mode`, spends one charge of every item in use, shows the ready
  /// popup and schedules the per-frame update.
  explicit GloopScene(tagGameMode mode);
  ~GloopScene() override;

  /// Floor height F: 90 points when the device frame has a side of exactly 1024 or 2048
  /// pixels, else 50. The bottom F points stay free for the host's banner.
  static float floorHeight();

  /// Puts every counter, timer and flag back to its initial value.
  void resetVariable();
  /// Adds one new random ball on the front floor at z-order 51 and places its shadow.
  void addBall();
  /// Holds the game while the ready popup shows.
  void showReady();
  /// The ready popup's end: removes the board and lets play start (unless the pause layer is
  /// open: then its resume does).
  void removePopup(stage::Node* board);

  /// Plays the game's music in a loop.
  void onEnter() override;
  /// Stops the music and lets go of a held ball (its finger's lift will not reach the scene).
  void onExit() override;

  /// One frame of the rules (see the source for the order of the steps).
  void update(float dt) override;

  /// Grabs the first resting ball (scale exactly 1.0) unless one is held already.
  void onTouchesBegan(const std::vector<stage::Touch*>& touches, stage::Event* event) override;
  /// The held ball follows its own finger.
  void onTouchesMoved(const std::vector<stage::Touch*>& touches, stage::Event* event) override;
  /// The held ball's finger lifts: the ball is thrown.
  void onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* event) override;
  /// The held ball's touch is cancelled: the ball is free again and falls from where it is.
  void onTouchesCancelled(const std::vector<stage::Touch*>& touches, stage::Event* event) override;

  /// Starts the bonus of `ball`'s type (plain types start nothing).
  void checkSpecialType(GloopBall* ball);
  /// Multiplier bonus: points x 2 for 8 s.
  void turnOnMultiplier();
  /// Ice bonus: basket and net stand still for 8 s.
  void turnOnIce();
  /// Fasten bonus: balls move 1.2 times as fast for 8 s.
  void turnOnFasten();
  /// Golden bonus: points x 10 for 8 s.
  void turnOnGolden();
  /// Addition bonus: one extra ball (added only when none runs) for 8 s from the last one.
  void turnOnAddition();
  /// Removes the last ball of `balls` and its shadow from the game.
  void dropBall();
  /// One more ball netted in this game.
  void incrementGlooppop();
  /// One more net in a row (stops at 9).
  void incrementComboStack();
  /// A miss breaks the combo.
  void resetComboStack();
  /// Pulls a netted ball towards the basket's middle and plays the net's swing.
  void moveNetMode1(GloopBall* ball);
  /// The net's swing has ended: back to its first frame.
  void resetNet(stage::Node* net);
  /// Sorts `balls` by the left edge of their circles and lets resting free balls push apart.
  void checkCollisions();
  /// The pair pass's order: true when `a`'s circle starts left of `b`'s.
  static bool compare(const GloopBall* a, const GloopBall* b);
  /// The pause button: opens the pause layer unless the summary is on its way.
  void doMenu(stage::Ref* sender);
  /// The end delay is over: slides the result summary in over the frozen game.
  void showStatistics();

  /// Adds `points` with the running bonus's factor (x10 golden, else x2 multiplier), clamped.
  void addScore(int32_t points);
  /// Adds `n` coins to the player's profile, clamped; the profile is not written here.
  void addCoin(int32_t n);
  /// Redraws the score digits.
  void updateScore();
  /// Redraws the coin digits, right-aligned, and the coin icon left of them.
  void updateCoin();
  /// Redraws the clock's minutes and seconds (cut, not rounded).
  void updateTime();
  /// Empties the highest heart still held; nothing when none is left.
  void loseHeart();
  /// Shows one ready marker per ball that rests or is held.
  void checkAvailableBall();
  /// Shows, drifts and hides the activity lights by the nets of the last 15 seconds.
  void updateLights(float dt);
  /// Runs `showFlash` n + 1 times, 0.3 s apart, the first 0.3 s from now; restarts a running one.
  void showFlashLoop(int n);
  /// One burst of five flashes in the upper playfield.
  void showFlash();

  /// Sets `paused`; the per-frame update runs only while it is clear.
  void setPaused(bool value);

  /// The state for the headless runner's dump.
  void describe(stage::FieldWriter& fields) const override;

  // The game's state. The ball reads `gameMode` and `specialRate`; the pause layer reads
  // `gameMode` and clears `paused` on resume.

  /// Draws every digit and the clock colon.
  stage::SpriteBatchNode* numberBatch = nullptr;
  /// Heart display; survival only, slot 3 only with item 1.
  std::array<stage::Sprite*, 4> hearts{};
  /// Whether heart k is still held.
  std::array<bool, 4> heartOn{};
  /// Coin symbol left of the coin digits.
  stage::Sprite* coinIcon = nullptr;
  /// Mode of this game.
  tagGameMode gameMode = kGameModeTimed;
  /// When set the per-frame update does nothing and new touches grab nothing (`setPaused`).
  bool paused = false;
  /// Set once the result summary is requested; the pause button does nothing afterwards.
  bool finishing = false;
  /// Balls in play, in list order (sorted by the pair pass every frame).
  std::vector<stage::RefPtr<GloopBall>> balls;
  /// Markers on the left edge that count the balls ready to throw.
  std::array<stage::RefPtr<stage::Sprite>, 4> readyMarkers{};
  /// Balls made at construction before items.
  int32_t startBallCount = 2;
  /// The ball under the player's finger, if any (owned by `balls`).
  GloopBall* heldBall = nullptr;
  /// The id of the touch that holds `heldBall`; only that touch moves, throws or lets it go.
  int heldTouchId = -1;
  /// Score digits, index 0 for 10^7 down to index 7 for units.
  std::array<stage::Sprite*, 8> scoreDigits{};
  /// Coin digits, same order.
  std::array<stage::Sprite*, 8> coinDigits{};
  /// Clock digits (timed mode): minute tens, minute units, second tens, second units.
  std::array<stage::Sprite*, 4> timeDigits{};
  /// Clock, seconds.
  float timeLeft = 0;
  /// Time left before the summary once the game has ended.
  float endDelay = 0;
  /// Remaining time of each bonus.
  float multiplierTime = 0, iceTime = 0, fastenTime = 0, goldenTime = 0, additionTime = 0;
  /// Time played, advanced every unpaused frame.
  float elapsed = 0;
  /// Points, at most 99 999 999.
  int32_t score = 0;
  /// Frames that show the items in use.
  std::array<stage::Sprite*, 3> itemBoxes{};
  /// The moving basket.
  GloopBasket* basket = nullptr;
  /// The basket's net, drawn in front of a ball in the basket's plane.
  GloopBasketnet* net = nullptr;
  /// Consecutive nets without a miss, 0..9.
  int32_t comboStack = 0;
  /// Balls netted in this game.
  int32_t popCount = 0;
  /// Bonus banners shown while their bonus runs.
  stage::Sprite* multiplierIcon = nullptr;
  stage::Sprite* iceIcon = nullptr;
  stage::Sprite* fastenIcon = nullptr;
  stage::Sprite* goldenIcon = nullptr;
  /// Factor on the chance that a landing ball turns special (2.0 with item 4).
  float specialRate = 1.0f;
  /// Factor on every ball's time step (1.2 with item 5).
  float ballSpeed = 1.0f;
  /// Activity lights.
  std::array<GloopLight*, 4> lights{};
  /// Nets per whole second of `elapsed`, a ring indexed by seconds modulo 60.
  std::array<int32_t, 60> netsPerSecond{};
  /// The pause layer while it is open; held so that a layer already closed by resume is safe
  /// to remove again.
  stage::RefPtr<GloopOption> pauseLayer;
  /// The result summary once shown.
  stage::RefPtr<GloopSummary> summaryLayer;

 private:
  /// The rules of netting one ball (sound, counters, pull, bonus effects, points, coin).
  void netBall(GloopBall* ball);
  /// The held ball is free again and falls from where it is; no ball is held afterwards.
  void letGoHeldBall();
  /// Starts the end popup with the text of `key` and the end delay.
  void beginEnding(const char* key);
  /// Shows `value`'s digits in `digits` with `frames`, leading zeros hidden; returns the count.
  static int showDigits(std::array<stage::Sprite*, 8>& digits,
                        const std::array<stage::SpriteFrame*, 10>& frames, int32_t value);
  /// Applies item `item` (1..5) and puts its icon into the next free box.
  void applyItem(int item, int box);

  /// Digit frames looked up once, so that redrawing the numbers every frame costs no lookups.
  std::array<stage::SpriteFrame*, 10> goldenFrames{};
  std::array<stage::SpriteFrame*, 10> coinFrames{};
  /// The touch point of the first touch of a set in this layer's space.
  stage::Vec2 touchPoint(stage::Touch* touch) const;
  /// The held touch among `touches`, or nullptr.
  stage::Touch* heldTouch(const std::vector<stage::Touch*>& touches) const;
};
