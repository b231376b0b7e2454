// Frame animations: the list of frames and the action that plays it on a sprite.
#include <algorithm>
#include <cmath>

#include "stage/actions.h"
#include "stage/animation.h"
#include "stage/log.h"
#include "stage/sprite.h"
#include "stage/sprite_frame.h"

namespace stage {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
  return make<Animation>(frames, delayPerUnit);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
  for (SpriteFrame* frame : frames) {
    if (!frame) {
      log("Animation: a missing frame is skipped");
      continue;
    }
    frames_.emplace_back(frame);
  }
  delayPerUnit_ = delayPerUnit > 0 ? delayPerUnit : 0;
  return true;
}

Animate* Animate::create(Animation* animation) {
  if (!animation) {
    STAGE_ASSERT(false, "Animate of a null animation");
    return nullptr;
  }
  return make<Animate>(animation);
}

Animate::Animate(Animation* animation) : ActionInterval(animation->getDuration()), animation_(animation) {}

// Out of line: the frame's type is complete only here.
Animate::~Animate() = default;

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  shown_ = -1;
  original_.reset();
  auto* sprite = dynamic_cast<Sprite*>(target);
  STAGE_ASSERT(sprite != nullptr, "Animate runs on sprites only");
  if (sprite && animation_->getRestoreOriginalFrame() && sprite->getDisplayFrame()) {
    original_ = sprite->getDisplayFrame();
  }
}

void Animate::stop() {
  auto* sprite = dynamic_cast<Sprite*>(getTarget());
  if (sprite && original_) sprite->setSpriteFrame(original_.get());
  original_.reset();
  ActionInterval::stop();
}

void Animate::update(float progress) {
  auto* sprite = dynamic_cast<Sprite*>(getTarget());
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  const int count = static_cast<int>(frames.size());
  // Frame i shows from i x delay on; the small bias keeps float progress on the right side of
  // a frame boundary.
  const int index =
      std::clamp(static_cast<int>(std::floor(progress * static_cast<float>(count) + 1e-4f)), 0, count - 1);
  if (index != shown_) {
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)].get());
    shown_ = index;
  }
}

Action* Animate::clone() const { return create(animation_.get()); }

}  // namespace stage
