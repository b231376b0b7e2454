#include "stage/quad_batcher.h"

#include <algorithm>

namespace stage {

QuadBatcher::QuadBatcher(Sink* sink, int units) : sink_(sink), units_(kMaxUnits) { setUnits(units); }

void QuadBatcher::setUnits(int units) { units_ = std::clamp(units, 1, kMaxUnits); }

void QuadBatcher::beginFrame() {
  abandon();
  stats_ = DrawStats{};
}

int QuadBatcher::addNewRun(const Texture& texture, BlendMode blend) {
  if (open_.quads > 0 && (blend != open_.blend || open_.quads >= kMaxQuadsPerBatch)) closeBatch();
  int slot = 0;
  while (slot < open_.slots && open_.textures[slot] != &texture) ++slot;
  if (slot == open_.slots) {
    // One texture more than the units: this quad starts the next batch, where every unit is free.
    int unit = 0;
    while ((unit = unitFor(texture)) < 0) closeBatch();
    slot = open_.slots;
    open_.textures[slot] = &texture;
    open_.units[slot] = unit;
    ++open_.slots;
    openUnits_ |= 1u << unit;
  }
  if (open_.quads == 0) open_.blend = blend;
  unitUsed_[open_.units[slot]] = ++uses_;
  ++open_.quads;
  lastTexture_ = &texture;
  lastSlot_ = slot;
  return slot;
}

int QuadBatcher::unitFor(const Texture& texture) {
  // Not in the open batch (its slots were searched first), so a unit holding it is free to use.
  for (int unit = 0; unit < held_; ++unit) {
    if (unitTexture_[unit].get() == &texture) return unit;
  }
  int chosen = -1;
  if (held_ < units_) {
    chosen = held_++;
  } else {
    for (int unit = 0; unit < held_; ++unit) {
      if (!(openUnits_ & (1u << unit)) && (chosen < 0 || unitUsed_[unit] < unitUsed_[chosen])) chosen = unit;
    }
    if (chosen < 0) return -1;
  }
  // The batcher only keeps it alive: nothing of the texture changes.
  unitTexture_[chosen] = const_cast<Texture*>(&texture);
  ++stats_.textureSwitches;
  return chosen;
}

void QuadBatcher::closeBatch() {
  if (open_.quads == 0) return;
  ++stats_.drawCalls;
  stats_.quads += open_.quads;
  if (sink_) sink_->drawBatch(open_);
  open_.quads = 0;
  open_.slots = 0;
  openUnits_ = 0;
  lastTexture_ = nullptr;
}

void QuadBatcher::endFrame() {
  closeBatch();
  emptyUnits();
}

void QuadBatcher::abandon() {
  open_.quads = 0;
  open_.slots = 0;
  openUnits_ = 0;
  lastTexture_ = nullptr;
  emptyUnits();
}

void QuadBatcher::emptyUnits() {
  for (int unit = 0; unit < held_; ++unit) unitTexture_[unit] = nullptr;
  held_ = 0;
}

}  // namespace stage
