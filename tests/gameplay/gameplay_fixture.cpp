/*
 * Builds game scenes for the tests and forces their balls into chosen states. Charges must be in
 * the profile before a game is started, since the scene is built from it. Starting leaves the game
 * held by the ready popup, and playing steps past that. The ball helpers build on one another:
 * placing near the basket, placing in its window, then one frame that nets the ball and yields the
 * change in score.
 */
#include "gameplay_fixture.h"

#include "GloopBall.h"
#include "GloopBasket.h"
#include "GloopUser.h"
#include "stage/director.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_frame_cache.h"

void GameplayTest::giveItems(tagGameMode mode, std::initializer_list<int> items, int count) {
  GloopUser* user = GloopUser::sharedUser();
  int* timed[5] = {&user->mode1_item1, &user->mode1_item2, &user->mode1_item3, &user->mode1_item4,
                   &user->mode1_item5};
  int* survival[5] = {&user->mode2_item1, &user->mode2_item2, &user->mode2_item3, &user->mode2_item4,
                      &user->mode2_item5};
  // The number indexes the table directly, so it must lie in 1..5. The count replaces what the
  // profile had.
  for (int item : items) *(mode == kGameModeSurvival ? survival : timed)[item - 1] = count;
}

GloopScene* GameplayTest::startGame(tagGameMode mode) {
  stage::Scene* scene = GloopScene::sceneWithGameMode(mode);
  if (stage::Director::getInstance()->getRunningScene() == nullptr) {
    runScene(scene);
  } else {
    stage::Director::getInstance()->replaceScene(scene);
    // A replaced scene comes on stage with the next frame.
    stepFrames(1);
  }
  auto* game = runningLayerAs<GloopScene>();
  if (game == nullptr || game->balls.empty() || game->basket == nullptr || game->net == nullptr) {
    std::string lines;
    for (const std::string& line : logLines()) lines += line + "\n";
    ADD_FAILURE() << "the game was not built whole; log:\n" << lines;
    return nullptr;
  }
  return game;
}

GloopScene* GameplayTest::playGame(tagGameMode mode) {
  GloopScene* scene = startGame(mode);
  step(kReady);
  return scene;
}

void GameplayTest::putNearBasket(GloopScene* scene, GloopBall* ball, float o, float v) {
  // An action still running would go on changing the ball after it has been placed.
  ball->stopAllActions();
  ball->touchState = GloopBall::kShot;
  ball->lift = 60;
  ball->depthTimer = 0;
  ball->scored = false;
  ball->setScale(GloopBall::kBackScale);
  ball->velocity = stage::Vec2(0, 0);
  ball->setPosition(scene->basket->getPositionX() + o, scene->basket->getPositionY() + v);
}

void GameplayTest::putInBasket(GloopScene* scene, GloopBall* ball, int type) {
  putNearBasket(scene, ball, 0, 0);
  ball->type = type;
}

int GameplayTest::netOnce(GloopScene* scene, GloopBall* ball, int type) {
  const int before = scene->score;
  putInBasket(scene, ball, type);
  stepFrames(1);
  return scene->score - before;
}

stage::SpriteFrame* frame(const std::string& name) {
  return stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

bool shows(const stage::Sprite* sprite, const std::string& name) {
  // An unknown frame name gives false, so a misspelt name fails the check.
  stage::SpriteFrame* wanted = frame(name);
  return sprite != nullptr && wanted != nullptr && sprite->isFrameDisplayed(wanted);
}

int effectCount(const Json::Value& audio, const std::string& file) {
  int count = 0;
  for (const Json::Value& entry : audio) {
    if (entry["op"].asString() == "playEffect" && entry["file"].asString() == file) ++count;
  }
  return count;
}
