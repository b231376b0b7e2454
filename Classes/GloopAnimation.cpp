/*
 * Turns a numbered frame-name pattern into an animation, or into an action that plays it. The
 * builders are layered: animate calls the four-argument create, which calls the three-argument
 * one, where the frames are looked up in the shared sprite frame cache.
 */
#include "GloopAnimation.h"

#include <cstdio>
#include <vector>

#include "stage/actions.h"
#include "stage/animation.h"
#include "stage/log.h"
#include "stage/sprite_frame.h"
#include "stage/sprite_frame_cache.h"

stage::Animation* GloopAnimation::create(const char* pattern, int count, float delay) {
  std::vector<stage::SpriteFrame*> frames;
  frames.reserve(10);
  stage::SpriteFrameCache* cache = stage::SpriteFrameCache::getInstance();
  for (int i = 1; i <= count; ++i) {
    char name[128];
    // Numbering starts at 1: "ball_ice_e%d.png" with a count of 2 asks for ball_ice_e1.png and
    // ball_ice_e2.png. The pattern must hold exactly one int conversion.
    std::snprintf(name, sizeof name, pattern, i);
    stage::SpriteFrame* frame = cache->getSpriteFrameByName(name);
    // A missing frame is an artwork fault worth a loud line; the animation plays the rest.
    STAGE_ASSERT(frame != nullptr, std::string("Invalid spriteFrameName: ") + name);
    if (frame != nullptr) frames.push_back(frame);
  }
  return stage::Animation::create(frames, delay);
}

stage::Animation* GloopAnimation::create(const char* pattern, int count, float delay, bool restore) {
  stage::Animation* animation = create(pattern, count, delay);
  animation->setRestoreOriginalFrame(restore);
  return animation;
}

stage::Animate* GloopAnimation::animate(const char* pattern, int count, float delay, bool restore) {
  return stage::Animate::create(create(pattern, count, delay, restore));
}
