/// What the gameplay suites share: a game scene on stage and ways to put its balls into the
/// states the rules care about.
#pragma once

#include <initializer_list>
#include <string>

#include "GloopScene.h"
#include "game_support/game_test.h"
#include "stage/geometry.h"

class GloopBall;
namespace stage {
class Sprite;
class SpriteFrame;
}  // namespace stage

/// A game test that builds game scenes.
class GameplayTest : public GameTest {
 protected:
  /// Floor height of the default 1024-pixel-wide test frame.
  static constexpr float kFloor = 90.0f;
  /// Seconds of the ready popup.
  static constexpr float kReady = 1.5f;

  /// Gives the profile `count` charges of each of `items` (1..5) for `mode`.
  void giveItems(tagGameMode mode, std::initializer_list<int> items, int count = 3);
  /// Builds a game of `mode` and puts it on stage (replacing the running scene, if any); the
  /// ready popup still holds it. The audio and log of the construction are kept (not taken).
  /// nullptr (and a failure showing the log) when the game lacks its balls, basket or net.
  GloopScene* startGame(tagGameMode mode);
  /// `startGame`, then waits out the ready popup: the game is playing.
  GloopScene* playGame(tagGameMode mode);

  /// Puts `ball` in the back of the playfield right in the basket's window, falling from rest,
  /// not netted, of plain type 1 unless `type` says otherwise: the next frame nets it.
  void putInBasket(GloopScene* scene, GloopBall* ball, int type = 1);
  /// Puts `ball` in the back at offset (`o`, `v`) from the basket's centre, at rest.
  void putNearBasket(GloopScene* scene, GloopBall* ball, float o, float v);
  /// Nets `ball` in the next frame and returns the points it earned.
  int netOnce(GloopScene* scene, GloopBall* ball, int type = 1);
};

/// The atlas frame `name`, or nullptr.
stage::SpriteFrame* frame(const std::string& name);
/// True when `sprite` shows the atlas frame `name`.
bool shows(const stage::Sprite* sprite, const std::string& name);
/// How many entries of `audio` (from `takeAudio`) play the effect `file`.
int effectCount(const Json::Value& audio, const std::string& file);
