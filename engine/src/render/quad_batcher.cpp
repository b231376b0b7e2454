#include "stage/quad_batcher.h"

namespace stage {

void QuadBatcher::beginFrame() {
  abandon();
  stats_ = DrawStats{};
}

void QuadBatcher::startBatch(const Texture& texture, BlendMode blend) {
  closeBatch();
  // A batch of the texture the one before it drew from needs no bind (`held_` still holds that
  // one, so its address cannot have gone to another texture).
  openNeedsBind_ = &texture != held_.get();
  // The batcher only keeps it alive: nothing of the texture changes.
  held_ = const_cast<Texture*>(&texture);
  open_.texture = &texture;
  open_.blend = blend;
  open_.quads = 1;
}

void QuadBatcher::closeBatch() {
  if (open_.quads == 0) return;
  ++stats_.drawCalls;
  stats_.quads += open_.quads;
  if (openNeedsBind_) ++stats_.textureSwitches;
  if (sink_) sink_->drawBatch(open_);
  open_ = Batch{};
}

void QuadBatcher::endFrame() {
  closeBatch();
  held_ = nullptr;
}

void QuadBatcher::abandon() {
  open_ = Batch{};
  held_ = nullptr;
}

}  // namespace stage
