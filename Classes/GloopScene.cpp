/*
 * Builds and runs one game on a single layer. The constructor makes the nodes, spends the chosen
 * items and leaves the game paused; the ready popup's callback lifts the pause, which schedules
 * `update`. A frame counts down the bonuses, tests for the end, steps the balls and passes a ball
 * found in the basket to `netBall`, which settles points, combo, coin and bonus. Touches work
 * through `heldBall`, a plain pointer to a ball that `balls` owns, so it must be cleared before
 * that ball goes. Once the game ends, `endDelay` stops the scoring while the balls move on, and
 * its expiry brings the summary.
 */
#include "GloopScene.h"

#include <algorithm>
#include <cstdio>

#include "GloopAnimation.h"
#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopBasketnet.h"
#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopLanguage.h"
#include "GloopLight.h"
#include "GloopOption.h"
#include "GloopSummary.h"
#include "GloopUser.h"
#include "stage/actions.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_batch.h"
#include "stage/sprite_frame_cache.h"
#include "stage/touch.h"
#include "stage/view.h"

using stage::Vec2;

namespace {

// Sounds, kept as strings so that playing one costs no allocation on the frame path.
const std::string kNetSound = "sound/ball_net.mp3";
const std::string kRimSound = "sound/ball_rim.mp3";
const std::string kCriticalSound = "sound/critical.mp3";
const std::string kFinishSound = "sound/finish.mp3";
const std::string kMusic = "sound/mode_sound.mp3";
const std::string kFlashKey = "flash";

constexpr int kBallZ = 51;
constexpr int kNetZ = 50;
constexpr int kBannerZ = 100;
// Lower orders are drawn first: background at -99, lights at -98, flashes at -97, then the layer's
// nodes at 0 and above.
constexpr int kLightZ = -98;
constexpr int kFlashZ = -97;
constexpr int kBackgroundZ = -99;
constexpr float kFastenFactor = 1.2f;
// Nets in the last 15 seconds per lit light.
constexpr float kNetsPerLight = 2.5f;
constexpr int kLightWindowSeconds = 15;

void play(const std::string& effect) { stage::AudioEngine::getInstance()->playEffect(effect); }

stage::Size designSize() { return stage::Director::getInstance()->getWinSize(); }

// Adds `node` to `parent` at `position` and `z`, unless it could not be made (the engine has
// logged why): the game goes on without it.
template <class T>
T* place(T* node, Vec2 position, stage::Node* parent, int z) {
  if (node == nullptr) return nullptr;
  node->setPosition(position);
  parent->addChild(node, z);
  return node;
}

// Null is accepted here and in `showFrame` because a sprite whose picture could not be made stays
// nullptr, and the clock digits are never made in survival mode.
void show(stage::Node* node, bool visible) {
  if (node != nullptr) node->setVisible(visible);
}

void showFrame(stage::Sprite* sprite, stage::SpriteFrame* frame) {
  if (sprite != nullptr && frame != nullptr) sprite->setDisplayFrame(frame);
}

// `pattern` must hold exactly one `%d`, and the finished name must fit 32 bytes with its
// terminator: "coin_%d.png" with d = 7 looks up "coin_7.png". The frames come back as plain
// pointers, so this array does not keep them alive.
std::array<stage::SpriteFrame*, 10> digitFrames(const char* pattern) {
  std::array<stage::SpriteFrame*, 10> frames{};
  for (int d = 0; d < 10; ++d) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, d);
    frames[d] = stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    STAGE_ASSERT(frames[d] != nullptr, std::string("Invalid spriteFrameName: ") + name);
  }
  return frames;
}

}  // namespace

stage::Scene* GloopScene::sceneWithGameMode(tagGameMode mode) {
  return GloopCommon::sceneWithLayer(stage::make<GloopScene>(mode));
}

float GloopScene::floorHeight() {
  const stage::View* view = stage::Director::getInstance()->getView();
  if (view == nullptr) return 50.0f;
  const stage::Size frame = view->getFrameSize();
  auto tablet = [](float side) { return side == 1024.0f || side == 2048.0f; };
  // Testing both sides makes the answer independent of orientation: 2048 x 1536 and 1536 x 2048
  // both give 90, while 1920 x 1080 gives 50.
  return tablet(frame.width) || tablet(frame.height) ? 90.0f : 50.0f;
}

// The order matters. `resetVariable` comes first, because it would wipe what later steps set; the
// number batch precedes the digits placed in it; balls, hearts, clock and item boxes must exist
// before `applyItem` changes them; and `showReady` comes last, so that play starts on a finished
// screen.
GloopScene::GloopScene(tagGameMode mode) {
  stage::log("Initialing GloopScene");
  resetVariable();

  GloopUser* user = GloopUser::sharedUser();
  gameMode = mode;
  score = 0;
  setTouchEnabled(true);
  startBallCount = 2;
  heldBall = nullptr;
  netsPerSecond.fill(0);

  const stage::Size win = designSize();
  const float w = win.width;
  const float h = win.height;
  const float floor = floorHeight();
  goldenFrames = digitFrames("golden_%d.png");
  coinFrames = digitFrames("coin_%d.png");

  GloopCommon::addSprite("game/game_background.png", Vec2(w / 2, h / 2), this, kBackgroundZ);

  numberBatch = stage::SpriteBatchNode::create("game/number.png", 52);
  if (numberBatch != nullptr) addChild(numberBatch, 0);

  basket = GloopBasket::create("game/basket_board.png");
  net = GloopBasketnet::createWithSpriteFrameName("basketnet_1.png");
  const Vec2 basketAt(w / 2, h / 2 + 70);
  // Basket and net are separate nodes that `update` moves with separate calls, so they need the
  // same start position and direction to stay together.
  if (basket != nullptr && net != nullptr) net->direction = basket->direction;
  place(basket, basketAt, this, 0);
  place(net, basketAt, this, kNetZ);

  // Digits live in the batch; without it the game goes on with no numbers.
  for (int i = 0; numberBatch != nullptr && i < 8; ++i) {
    scoreDigits[i] = place(stage::Sprite::createWithSpriteFrameName("golden_0.png"), Vec2(), numberBatch, 0);
    coinDigits[i] = place(stage::Sprite::createWithSpriteFrameName("coin_0.png"), Vec2(), numberBatch, 0);
  }

  coinIcon = stage::Sprite::create("game/game_coin.png");
  if (coinIcon != nullptr) addChild(coinIcon, 0);
  updateScore();
  updateCoin();

  // Zero does not end a survival game, since the timeout test in `update` applies to timed mode
  // alone.
  timeLeft = gameMode == kGameModeTimed ? 90.0f : 0.0f;

  // Four is the largest number of balls these rules produce: two at the start, one from item 2 and
  // one from the addition bonus.
  balls.reserve(4);
  for (int i = 0; i < startBallCount; ++i) addBall();

  stage::log("ad height %f", floor);

  stage::MenuItemImage* pause = stage::MenuItemImage::create("game/game_pause1.png", "game/game_pause2.png",
                                                             [this](stage::Ref* sender) { doMenu(sender); });
  stage::Menu* menu = stage::Menu::create();
  if (pause != nullptr && menu != nullptr) {
    pause->setPosition(20, floor + 18);
    menu->addChild(pause);
  }
  place(menu, Vec2(0, 0), this, 0);

  if (gameMode == kGameModeSurvival) {
    const Vec2 heartAt[3] = {{w - 75, h - 15}, {w - 95, h - 22}, {w - 115, h - 15}};
    for (int k = 0; k < 3; ++k) {
      heartOn[k] = true;
      hearts[k] = place(stage::Sprite::createWithSpriteFrameName("full_heart.png"), heartAt[k], this, 0);
    }
  } else {
    // The wider gap between the second and third digit, w - 133 to w - 95, leaves room for the
    // colon at w - 115.
    const float digitX[4] = {w - 155, w - 133, w - 95, w - 73};
    for (int k = 0; numberBatch != nullptr && k < 4; ++k) {
      timeDigits[k] = place(stage::Sprite::createWithSpriteFrameName("golden_0.png"), Vec2(digitX[k], h - 18),
                            numberBatch, 0);
    }
    updateTime();
    if (numberBatch != nullptr) {
      place(stage::Sprite::createWithSpriteFrameName("time_colon.png"), Vec2(w - 115, h - 18), numberBatch,
            0);
    }
  }

  const Vec2 centre(w / 2, h / 2);
  multiplierIcon = GloopCommon::addSprite("game/game_multiplier.png", centre, this, kBannerZ);
  iceIcon = GloopCommon::addSprite("game/game_ice.png", centre, this, kBannerZ);
  goldenIcon = GloopCommon::addSprite("game/game_golden.png", centre, this, kBannerZ);
  fastenIcon = GloopCommon::addSprite("game/game_fasten.png", centre, this, kBannerZ);
  for (stage::Sprite* banner : {multiplierIcon, iceIcon, goldenIcon, fastenIcon}) show(banner, false);

  for (int i = 0; i < 4; ++i) {
    readyMarkers[i] =
        GloopCommon::addSprite("game/game_available.png", Vec2(20, h / 2 + 60 - 35 * i), this, 0);
    show(readyMarkers[i].get(), false);
  }

  for (int m = 0; m < 3; ++m) {
    itemBoxes[m] =
        GloopCommon::addSprite("game/classic_item_box.png", Vec2(60 + 30 * m, floor + 18), this, 0);
  }

  for (int item = 1; item <= GloopUser::kItemCount; ++item) {
    stage::log("item %d %d %d", item, user->itemCount(kGameModeTimed, item),
               user->itemCount(kGameModeSurvival, item));
  }

  int box = 0;
  for (int item = 1; item <= GloopUser::kItemCount; ++item) {
    // This is a reference into the profile, so the decrement below spends the charge there
    // directly; a copy would leave the item unspent.
    int& count = user->itemCount(gameMode, item);
    if (count <= 0) continue;
    stage::log("adding item %d", item);
    count -= 1;
    applyItem(item, box++);
  }
  // The charges just spent must survive a crash or a kill of the game.
  if (box > 0) user->writeFile();

  const char* lightFiles[4] = {"game/light_1.png", "game/light_2.png", "game/light_3.png",
                               "game/light_3.png"};
  for (int i = 0; i < 4; ++i) {
    lights[i] = place(GloopLight::create(lightFiles[i]), centre, this, kLightZ);
    show(lights[i], false);
  }

  showReady();
}

GloopScene::~GloopScene() {
  balls.clear();
  for (auto& marker : readyMarkers) marker.reset();
}

// `item` must lie in 1..5, because it indexes `kIcons` before the switch looks at it. A `box` of 3
// or more has no frame to show an icon in, but the item still takes effect.
void GloopScene::applyItem(int item, int box) {
  static const char* const kIcons[5] = {nullptr, "item_2_on.png", "item_3_on.png", "item_4_on.png",
                                        "item_5_on.png"};
  const char* icon =
      item == 1 ? (gameMode == kGameModeSurvival ? "item_s1_on.png" : "item_t1_on.png") : kIcons[item - 1];
  // The item screen allows three items; a profile edited by hand may hold more.
  if (box < 3 && itemBoxes[box] != nullptr) {
    if (stage::Sprite* sprite = stage::Sprite::createWithSpriteFrameName(icon)) {
      sprite->setPosition(12.5f, 12.5f);
      sprite->setScale(0.6f);
      itemBoxes[box]->addChild(sprite);
    }
  }

  const stage::Size win = designSize();
  switch (item) {
    case 1:
      if (gameMode == kGameModeTimed) {
        // The clock is set, not extended: 99 s replaces the 90 s, and the digits go from 01:30 to
        // 01:39. The redraw is needed here because `update` draws nothing during the ready popup.
        timeLeft = 99.0f;
        updateTime();
      } else {
        // Slot 3 lies left of the other three hearts, and `loseHeart` empties it first.
        hearts[3] = place(stage::Sprite::createWithSpriteFrameName("full_heart.png"),
                          Vec2(win.width - 135, win.height - 22), this, 0);
        heartOn[3] = true;
      }
      break;
    case 2:
      addBall();
      break;
    case 3:
      if (!balls.empty()) balls.front()->changeGoldenBall();
      break;
    case 4:
      specialRate = 2.0f;
      break;
    case 5:
      ballSpeed = 1.2f;
      break;
    default:
      break;
  }
}

// Zero is the "not running" value for the bonus timers and for `endDelay`. The layer pointers are
// just released here; no node is taken off the screen, and the score and the balls are left alone.
void GloopScene::resetVariable() {
  timeLeft = 0;
  endDelay = 0;
  multiplierTime = iceTime = fastenTime = goldenTime = additionTime = 0;
  elapsed = 0;
  comboStack = 0;
  popCount = 0;
  heartOn.fill(false);
  specialRate = 1.0f;
  ballSpeed = 1.0f;
  finishing = false;
  pauseLayer.reset();
  summaryLayer.reset();
}

void GloopScene::addBall() {
  GloopBall* ball = GloopBall::createSprite(this);
  if (ball == nullptr) return;
  const uint32_t r = stage::random32();
  // `r % 420` is 0..419, so the ball's centre lands at x = 60..479. Its height puts the lower edge
  // of its circle on the floor line.
  ball->setPosition(60.0f + static_cast<float>(r % 420), ball->radius() + std::max(floorHeight(), 20.0f));
  addChild(ball, kBallZ);
  // `balls` holds its own reference besides the scene graph's, so removing the node alone does not
  // destroy the ball; `dropBall` gives up both.
  balls.emplace_back(ball);
  ball->step(0);
}

// The pause stops just this layer's `update`. The popup lives on and calls `removePopup` when it
// is done, which is what starts play.
void GloopScene::showReady() {
  setPaused(true);
  GloopCommon::showPopup(GloopLanguage::sharedLanguage()->getText("common.ready.text"), 28, this, this,
                         &GloopScene::removePopup);
}

// The parent test is needed because `pauseLayer` keeps its reference after the panel has closed. A
// panel opened and closed during the ready signal is therefore still non-null but has no parent,
// and play may start.
void GloopScene::removePopup(stage::Node* board) {
  if (board != nullptr) board->removeFromParentAndCleanup(true);
  // Paused during the ready signal, the game waits for the pause layer's resume instead.
  setPaused(pauseLayer && pauseLayer->getParent() != nullptr);
}

// This runs again when a scene pushed over the game is popped, so the music that `onExit` stopped
// starts anew.
void GloopScene::onEnter() {
  GloopRankLayer::onEnter();
  stage::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
}

void GloopScene::onExit() {
  GloopRankLayer::onExit();
  // The engine forgets every finger when the scene changes (the tutorial pushed over the pause
  // panel), so the lift of the finger holding a ball never comes back here: without this the
  // ball stays held and no later touch could grab one.
  letGoHeldBall();
  stage::AudioEngine::getInstance()->stopBackgroundMusic();
}

// ---- the per-frame rules --------------------------------------------------------------------

void GloopScene::setPaused(bool value) {
  paused = value;
  // A paused update does nothing, so it leaves the scheduler: the engine then sees a still pause
  // panel or summary as still and draws no frame for it (a phone's GL view sleeps).
  if (paused) {
    unscheduleUpdate();
  } else {
    scheduleUpdate();
  }
}

// The end test comes before the clock is advanced. When 0.01 s is left and a frame takes 0.016 s,
// the clock is cut to 0 and drawn as 00:00, a ball netted in that same frame still counts, and the
// next frame starts the ending. The frame that starts the ending returns early and moves nothing.
void GloopScene::update(float dt) {
  if (paused) return;

  const float before = elapsed;
  elapsed += dt;
  const int second = static_cast<int>(elapsed);
  // Entering a new second empties its slot before any net is counted in it. Passing from 59.99 to
  // 60.01 clears slot 0, which still holds the nets of the game's first second.
  if (second != static_cast<int>(before)) netsPerSecond[second % 60] = 0;

  auto tick = [dt](float& time, stage::Sprite* banner) {
    if (time <= 0) return;
    time -= dt;
    if (time <= 0) {
      // The timer must land on exactly 0, never below: `iceTime == 0` is what sets the basket
      // moving again.
      time = 0;
      show(banner, false);
    }
  };
  tick(multiplierTime, multiplierIcon);
  tick(iceTime, iceIcon);
  tick(fastenTime, fastenIcon);
  tick(goldenTime, goldenIcon);

  if (additionTime > 0) {
    additionTime -= dt;
    if (additionTime <= 0) {
      // An exact 0 tells `turnOnAddition` that no extra ball is in play, so that the next such
      // bonus adds one again.
      additionTime = 0;
      dropBall();
    }
  }

  // The last step is not subtracted, so `endDelay` stays positive for good. Reaching 0 would mean
  // "still playing" to the test below, which would then begin the ending a second time.
  if (endDelay > 0) {
    if (endDelay - dt <= 0) {
      if (!summaryLayer) showStatistics();
    } else {
      endDelay -= dt;
    }
  }

  if (endDelay == 0) {
    const bool heartLeft = std::any_of(heartOn.begin(), heartOn.end(), [](bool on) { return on; });
    if (gameMode == kGameModeSurvival && !heartLeft) {
      beginEnding("game.over");
      return;
    }
    if (gameMode == kGameModeTimed && timeLeft <= 0) {
      beginEnding("game.timeout");
      return;
    }
  }

  timeLeft -= dt;
  if (timeLeft < 0) timeLeft = 0;
  if (gameMode == kGameModeTimed) updateTime();

  // A ball added by the addition bonus during this pass waits for the next frame.
  const std::size_t count = balls.size();
  // The two factors multiply: with the fasten bonus and item 5 together a ball gets 1.2 x 1.2 =
  // 1.44 times the frame, so 1/60 s becomes 0.024 s. The clock, the bonus timers and the basket
  // keep the plain `dt`.
  const float ballDt = dt * (fastenTime > 0 ? kFastenFactor : 1.0f) * ballSpeed;
  for (std::size_t i = 0; i < count; ++i) {
    // The ball is fetched by index each round because `netBall` may append to `balls` and move its
    // storage. The pointer taken here stays good, since the vector holds references and not the
    // balls themselves.
    GloopBall* ball = balls[i].get();
    ball->step(ballDt);
    if (basket == nullptr) continue;
    // A ball can stay inside the basket for several frames; `scored`, set in `netBall`, makes it
    // count once.
    if (endDelay == 0 && !ball->scored && basket->isIn(ball)) netBall(ball);
    if (basket->isHitBasket(ball)) {
      play(kRimSound);
      basket->resolveHitBasket(ball);
    }
  }

  // The sort inside reorders `balls`, so it has to wait until the indexed loop above is done.
  checkCollisions();
  checkAvailableBall();
  if (iceTime == 0) {
    if (basket != nullptr) basket->move(dt);
    if (net != nullptr) net->move(dt);
  }
  updateLights(dt);
}

// Setting `endDelay` is what marks the game as ended: from then on `update` neither nets balls nor
// tests for the end.
void GloopScene::beginEnding(const char* key) {
  play(kFinishSound);
  endDelay = kEndDelaySeconds;
  GloopCommon::showPopup(GloopLanguage::sharedLanguage()->getText(key), 32, this, nullptr,
                         GloopCommon::PopupCallback(&GloopCommon::removeBoard));
}

// The combo is raised before the points are given, so the third net in a row already scores 3.
// With the multiplier running that makes 6 points, with golden 30. The coin is always a single
// one, whatever bonus runs.
void GloopScene::netBall(GloopBall* ball) {
  play(kNetSound);
  netsPerSecond[static_cast<int>(elapsed) % 60] += 1;
  ball->scored = true;
  incrementGlooppop();
  incrementComboStack();
  moveNetMode1(ball);

  // Golden is tested first, as in `addScore`: when both bonuses run, the x10 cross is shown and
  // the factor is 10, not 20.
  if (goldenTime > 0) {
    play(kCriticalSound);
    showFlashLoop(3);
    GloopCommon::showCross(ball->getPosition(), this, 10);
  } else if (multiplierTime > 0) {
    play(kCriticalSound);
    showFlashLoop(1);
    GloopCommon::showCross(ball->getPosition(), this, 2);
  }

  if (comboStack >= 3) {
    play(kCriticalSound);
    // This replaces a flash loop started just above for a bonus. The integer division gives 1 for
    // a combo of 3 and 4 for a combo of 9, hence two and five bursts.
    showFlashLoop(comboStack / 2);
    if (net != nullptr) GloopCommon::showCombo(net->getPosition(), this, comboStack);
    addScore(comboStack);
  } else {
    addScore(1);
  }

  // After the points, so that the net that starts a bonus does not get its factor.
  checkSpecialType(ball);
  addCoin(1);
}

void GloopScene::checkSpecialType(GloopBall* ball) {
  switch (ball->type) {
    case GloopBall::kMultiplier:
      turnOnMultiplier();
      break;
    case GloopBall::kIce:
      turnOnIce();
      break;
    case GloopBall::kFasten:
      turnOnFasten();
      break;
    case GloopBall::kGolden:
      turnOnGolden();
      break;
    case GloopBall::kAddition:
      turnOnAddition();
      break;
    default:
      break;
  }
}

void GloopScene::turnOnMultiplier() {
  show(multiplierIcon, true);
  // The time is assigned, not added, here and in the other bonuses: a second multiplier ball
  // netted with 3 s left gives 8 s, not 11 s.
  multiplierTime = kBonusSeconds;
}

void GloopScene::turnOnIce() {
  show(iceIcon, true);
  iceTime = kBonusSeconds;
}

void GloopScene::turnOnFasten() {
  show(fastenIcon, true);
  fastenTime = kBonusSeconds;
}

void GloopScene::turnOnGolden() {
  show(goldenIcon, true);
  goldenTime = kBonusSeconds;
}

// While an extra ball is in play a further bonus just restarts its 8 s. `update` calls `dropBall`
// once for each expiry, so adding a ball each time would leave some behind.
void GloopScene::turnOnAddition() {
  if (additionTime == 0) addBall();
  additionTime = kBonusSeconds;
}

// After the pair pass the last entry is the ball whose left edge was furthest right, which need
// not be the one the bonus added. Moving the reference out of the vector keeps the ball alive to
// the end of this method, while the held pointer is cleared and the shadow, a node of its own, is
// removed.
void GloopScene::dropBall() {
  if (balls.empty()) return;
  stage::RefPtr<GloopBall> ball = std::move(balls.back());
  balls.pop_back();
  if (heldBall == ball.get()) letGoHeldBall();
  if (ball->shadow != nullptr) ball->shadow->removeFromParentAndCleanup(true);
  ball->removeFromParentAndCleanup(true);
}

void GloopScene::incrementGlooppop() { ++popCount; }

void GloopScene::incrementComboStack() {
  // The combo doubles as the points of a net, so the cap of 9 limits one net to 9 points, or 90
  // with golden.
  if (comboStack < kMaxCombo) ++comboStack;
}

void GloopScene::resetComboStack() { comboStack = 0; }

void GloopScene::moveNetMode1(GloopBall* ball) {
  // The push is sideways only and grows with the distance: a ball 4 points right of the basket's
  // middle has its x velocity lowered by 40.
  if (basket != nullptr) ball->velocity.x += (basket->getPositionX() - ball->getPositionX()) * 10;
  if (net == nullptr) return;
  stage::Animate* swing = GloopAnimation::animate("basketnet_%d.png", 6, 0.1f, true);
  if (swing == nullptr) return;
  // The callback follows the swing in one sequence, so the first frame returns after the animation
  // has finished and not during it.
  net->runAction(
      stage::Sequence::create({swing, stage::CallFuncN::create([this](stage::Node* n) { resetNet(n); })}));
}

void GloopScene::resetNet(stage::Node* node) {
  if (auto* sprite = dynamic_cast<stage::Sprite*>(node)) sprite->setSpriteFrame("basketnet_1.png");
}

// The radius matters as well as the centre: a ball at x = 100 with radius 20 starts at 80 and
// comes before one at x = 95 with radius 10, which starts at 85. The strict `<` is required by
// `std::sort`; with `<=` equal edges would break its ordering rule.
bool GloopScene::compare(const GloopBall* a, const GloopBall* b) {
  return a->getPositionX() - a->radius() < b->getPositionX() - b->radius();
}

// Each pair is tested once, with `a` the ball further left in the sorted list. Positions in
// `balls` can change on each frame, so code that must remember a ball keeps a pointer, as
// `heldBall` does, and not an index.
void GloopScene::checkCollisions() {
  if (balls.empty()) return;
  std::sort(balls.begin(), balls.end(),
            [](const stage::RefPtr<GloopBall>& a, const stage::RefPtr<GloopBall>& b) {
              return compare(a.get(), b.get());
            });
  // Scale 1.0 is not enough: a held ball, or one just thrown, may still have it, and the touch
  // state keeps these from being pushed.
  auto resting = [](const GloopBall* ball) {
    return ball->getScaleX() == 1.0f && ball->touchState == GloopBall::kFree;
  };
  for (std::size_t i = 0; i < balls.size(); ++i) {
    GloopBall* a = balls[i].get();
    if (!resting(a)) continue;
    for (std::size_t j = i + 1; j < balls.size(); ++j) {
      GloopBall* b = balls[j].get();
      if (resting(b) && a->checkCollisions(b)) a->resolveCollision(b);
    }
  }
}

// `finishing` is set when the summary is due, not when the game ends, so the button still works
// during the end delay; the countdown then stands still with `update`. A panel left from an
// earlier tap is removed first, so two never lie on top of each other.
void GloopScene::doMenu(stage::Ref* sender) {
  if (finishing) return;
  setPaused(true);
  if (pauseLayer) pauseLayer->removeFromParentAndCleanup(true);
  pauseLayer = GloopOption::create(kOptionTypePause, this);
  if (pauseLayer) addChild(pauseLayer.get(), GloopCommon::kOverlayZ);
  GloopCommon::playClick();
  showFullAds("gamepause");
}

// `finishing` is set before anything else, so the pause button is dead from here on. The summary
// starts one screen height up and slides down in half a second; its movement is an action and does
// not depend on the `update` that has just been stopped.
void GloopScene::showStatistics() {
  finishing = true;
  if (summaryLayer) return;
  summaryLayer = GloopSummary::create(gameMode, score, static_cast<int>(elapsed), popCount);
  setPaused(true);
  if (!summaryLayer) return;
  summaryLayer->setPosition(0, designSize().height);
  addChild(summaryLayer.get(), GloopCommon::kOverlayZ);
  summaryLayer->runAction(stage::MoveTo::create(0.5f, Vec2(0, 0)));
}

// ---- touches ----------------------------------------------------------------------------------

Vec2 GloopScene::touchPoint(stage::Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// The set passed to a handler may hold several fingers in any position, so the holding one is
// found by its id.
stage::Touch* GloopScene::heldTouch(const std::vector<stage::Touch*>& touches) const {
  for (stage::Touch* touch : touches) {
    if (touch->getId() == heldTouchId) return touch;
  }
  return nullptr;
}

void GloopScene::onTouchesBegan(const std::vector<stage::Touch*>& touches, stage::Event* event) {
  // A second finger grabs nothing: the held ball stays under its own finger until that lifts.
  if (paused || summaryLayer || heldBall != nullptr || touches.empty()) return;
  stage::Touch* touch = touches.front();
  // The touch point plays no part in the choice. The list was sorted by the last pair pass, so the
  // leftmost ball at full size is taken, and it jumps to the finger wherever that is.
  for (const auto& ball : balls) {
    if (ball->getScaleX() != 1.0f) continue;
    heldBall = ball.get();
    heldTouchId = touch->getId();
    heldBall->touchState = GloopBall::kHeld;
    heldBall->setPosition(touchPoint(touch));
    heldBall->velocity = Vec2(0, 0);
    return;
  }
}

void GloopScene::onTouchesMoved(const std::vector<stage::Touch*>& touches, stage::Event* event) {
  if (heldBall == nullptr) return;
  if (stage::Touch* touch = heldTouch(touches)) heldBall->setPosition(touchPoint(touch));
}

// The pause is not tested here: a finger lifted while the game is paused must still clear
// `heldBall`, or `onTouchesBegan` would refuse further grabs.
void GloopScene::onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* event) {
  if (heldBall == nullptr || heldTouch(touches) == nullptr) return;
  heldBall->shot();
  heldBall->touchState = GloopBall::kShot;
  heldBall = nullptr;
  heldTouchId = -1;
}

void GloopScene::onTouchesCancelled(const std::vector<stage::Touch*>& touches, stage::Event* event) {
  if (heldBall == nullptr || heldTouch(touches) == nullptr) return;
  letGoHeldBall();
}

// Unlike a lifted finger, this calls no `shot()`, so the ball is not thrown. The touch id is
// cleared along with the pointer, as the two are valid only together.
void GloopScene::letGoHeldBall() {
  if (heldBall == nullptr) return;
  heldBall->touchState = GloopBall::kFree;
  heldBall = nullptr;
  heldTouchId = -1;
}

// ---- numbers and indicators -------------------------------------------------------------------

void GloopScene::addScore(int32_t points) {
  const int32_t factor = goldenTime > 0 ? 10 : multiplierTime > 0 ? 2 : 1;
  // The sum is formed in 64 bits and then cut: 99 999 990 points plus 9 x 10 would be 100 000 080
  // and become 99 999 999.
  score = std::min<int64_t>(static_cast<int64_t>(score) + static_cast<int64_t>(points) * factor, kMaxValue);
  updateScore();
}

void GloopScene::addCoin(int32_t n) {
  GloopUser* user = GloopUser::sharedUser();
  // The balance may already be near the limit of its type, so the addition is done in 64 bits. A
  // balance above `kMaxValue` is brought down to it by the next coin.
  user->coin = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(user->coin) + n, kMaxValue));
  updateCoin();
}

// Digits are taken from the highest place down. For 1205, entries 0 to 3 are zero and hidden,
// entries 4 to 7 show 1, 2, 0 and 5, and the result is 4; the inner 0 shows because a digit came
// before it. For 0, entry 7 is still shown and the result is 1.
int GloopScene::showDigits(std::array<stage::Sprite*, 8>& digits,
                           const std::array<stage::SpriteFrame*, 10>& frames, int32_t value) {
  // A balance read from the profile is not bounded; show what eight digits can.
  int32_t rest = std::clamp<int32_t>(value, 0, kMaxValue);
  int32_t power = 10000000;
  int shown = 0;
  for (int entry = 0; entry < 8; ++entry, power /= 10) {
    const int32_t digit = rest / power;
    rest -= digit * power;
    const bool visible = shown > 0 || digit != 0 || entry == 7;
    if (visible) {
      ++shown;
      showFrame(digits[entry], frames[digit]);
    }
    show(digits[entry], visible);
  }
  return shown;
}

void GloopScene::updateScore() {
  const int shown = showDigits(scoreDigits, goldenFrames, score);
  for (int n = 0; n < shown; ++n) {
    // The visible digits fill the end of the array, so the first of them is entry 8 - shown. The
    // score 1205 uses entries 4 to 7 at x = 75, 93, 111 and 129, which keeps it left-aligned.
    if (stage::Sprite* digit = scoreDigits[8 - shown + n]) digit->setPosition(75.0f + 18.0f * n, 304.0f);
  }
}

void GloopScene::updateCoin() {
  const float right = static_cast<float>(static_cast<int>(designSize().width - 16));
  const float y = floorHeight() + 16;
  const int shown = showDigits(coinDigits, coinFrames, GloopUser::sharedUser()->coin);
  // Counting goes from the units leftwards: i = 1 puts entry 7 at `right`, i = 2 puts entry 6 at
  // 14 points less. With four digits the icon lands at right - 59.
  for (int i = 1; i <= shown; ++i) {
    if (stage::Sprite* digit = coinDigits[8 - i]) digit->setPosition(right - 14.0f * i + 14.0f, y);
  }
  if (coinIcon != nullptr) coinIcon->setPosition(right - 3 - 14.0f * shown, y);
}

void GloopScene::updateTime() {
  const int minutes = static_cast<int>(timeLeft / 60);
  const int seconds = static_cast<int>(timeLeft) % 60;
  // 99.0 s gives 1 minute and 39 seconds, drawn as 0, 1, 3, 9; 59.9 s is drawn as 00:59.
  const int digits[4] = {minutes / 10 % 10, minutes % 10, seconds / 10, seconds % 10};
  for (int k = 0; k < 4; ++k) showFrame(timeDigits[k], goldenFrames[digits[k]]);
}

// The end of the game is not handled here: the next `update` sees that no heart is on and starts
// the ending.
void GloopScene::loseHeart() {
  for (int k = 3; k >= 0; --k) {
    if (!heartOn[k]) continue;
    heartOn[k] = false;
    if (hearts[k] != nullptr) hearts[k]->setSpriteFrame("no_heart.png");
    return;
  }
}

void GloopScene::checkAvailableBall() {
  const auto ready = std::count_if(balls.begin(), balls.end(), [](const stage::RefPtr<GloopBall>& ball) {
    return ball->getScaleX() == 1.0f;
  });
  for (int i = 0; i < 4; ++i) show(readyMarkers[i].get(), i < ready);
}

void GloopScene::updateLights(float dt) {
  const int second = static_cast<int>(elapsed);
  int sum = 0;
  // The added 60 keeps the index in range near the start: in second 3, k = 14 gives -11 and so
  // slot 49, which is still 0 from the constructor.
  for (int k = 0; k < kLightWindowSeconds; ++k) sum += netsPerSecond[((second - k) % 60 + 60) % 60];
  // Six nets give 6 / 2.5 = 2.4, cut to 2 lights; ten or more light all four. The count also
  // scales the lights' time step below, so they drift faster as more are lit.
  const int lit = std::min(static_cast<int>(static_cast<float>(sum) / kNetsPerLight), 4);
  for (int i = 0; i < 4; ++i) {
    if (lights[i] == nullptr) continue;
    lights[i]->setVisible(i < lit);
    if (i < lit) lights[i]->step(static_cast<float>(lit) * dt);
  }
}

void GloopScene::showFlashLoop(int n) {
  // Callers share one key, so the latest call wins: a golden net at combo 4 asks for 3 and then 2
  // repeats, and three bursts are seen, not seven.
  unschedule(kFlashKey);
  schedule([this](float) { showFlash(); }, kFlashKey, 0.3f, static_cast<unsigned>(n), 0.3f);
}

void GloopScene::showFlash() {
  for (int i = 0; i < 5; ++i) {
    const uint32_t r1 = stage::random32();
    const uint32_t r2 = stage::random32();
    stage::Sprite* flash = stage::Sprite::create("game/game_flash.png");
    if (flash == nullptr) return;
    // The remainders put a flash at x = 50..479 and y = 240..319. Each removes itself after
    // growing to full size; otherwise every burst would leave five nodes on the layer.
    flash->setPosition(50.0f + static_cast<float>(r1 % 430), 240.0f + static_cast<float>(r2 % 80));
    flash->setScale(0.1f);
    addChild(flash, kFlashZ);
    flash->runAction(
        stage::Sequence::create({stage::ScaleTo::create(0.3f, 1.0f), stage::RemoveSelf::create()}));
  }
}

void GloopScene::describe(stage::FieldWriter& fields) const {
  GloopRankLayer::describe(fields);
  fields.add("gameMode", static_cast<int>(gameMode));
  fields.add("score", score);
  fields.add("comboStack", comboStack);
  fields.add("popCount", popCount);
  fields.add("timeLeft", timeLeft);
  fields.add("elapsed", elapsed);
  fields.add("endDelay", endDelay);
  fields.add("multiplierTime", multiplierTime);
  fields.add("iceTime", iceTime);
  fields.add("fastenTime", fastenTime);
  fields.add("goldenTime", goldenTime);
  fields.add("additionTime", additionTime);
  fields.add("paused", paused);
  fields.add("finishing", finishing);
  fields.add("specialRate", specialRate);
  fields.add("ballSpeed", ballSpeed);
  fields.add("ballCount", static_cast<int>(balls.size()));
  stage::FieldWriter& heartsField = fields.list("heartOn");
  for (bool on : heartOn) heartsField.add("", on);
  // -1 stands for no held ball. The number is the ball's place in the list right now, so the same
  // held ball may be reported under another index after a sort.
  int held = -1;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    if (balls[i].get() == heldBall) held = static_cast<int>(i);
  }
  fields.add("heldBall", held);
  fields.add("pauseOpen", pauseLayer && pauseLayer->getParent() != nullptr);
  fields.add("summaryShown", static_cast<bool>(summaryLayer));
  if (basket != nullptr) {
    fields.object("basket").add("x", basket->getPositionX());
    fields.object("basket").add("y", basket->getPositionY());
  }
}
