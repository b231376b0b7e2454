/// A list of sprite frames shown one after another.
#pragma once

#include <vector>

#include "stage/ref.h"

namespace stage {

class SpriteFrame;

/// Frames with a delay per frame; played by `Animate`.
class Animation : public Ref {
 public:
  /// An animation of `frames` (null entries are skipped with a log line), `delayPerUnit`
  /// seconds each (autoreleased), or null.
  static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit);
  ~Animation() override;

  /// True: when the animation stops or finishes, the sprite shows the frame it had before.
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  /// True when the original frame comes back at the end.
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
  /// The frames, in order.
  const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
  /// Seconds each frame shows.
  float getDelayPerUnit() const { return delayPerUnit_; }
  /// Length of one play: frames x delay.
  float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

 private:
  Animation() = default;
  std::vector<SpriteFrame*> frames_;  // retained
  float delayPerUnit_ = 0;
  bool restoreOriginalFrame_ = false;
};

}  // namespace stage
