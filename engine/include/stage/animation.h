/// A list of sprite frames shown one after another.
#pragma once

#include <vector>

#include "stage/ref.h"
#include "stage/sprite_frame.h"

namespace stage {

/// Frames with a delay per frame; played by `Animate`.
class Animation : public Ref {
 public:
  /// An animation of `frames` (null entries are skipped with a log line), `delayPerUnit`
  /// seconds each (autoreleased), or null.
  static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit);

  /// True: when the animation stops or finishes, the sprite shows the frame it had before.
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  /// True when the original frame comes back at the end.
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
  /// The frames, in order.
  const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
  /// Seconds each frame shows.
  float getDelayPerUnit() const { return delayPerUnit_; }
  /// Length of one play: frames x delay.
  float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

 private:
  friend struct Maker;
  Animation() = default;
  bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit);

  std::vector<RefPtr<SpriteFrame>> frames_;
  float delayPerUnit_ = 0;
  bool restoreOriginalFrame_ = false;
};

}  // namespace stage
