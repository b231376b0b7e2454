#include "stage/layer.h"

#include <algorithm>

#include "stage/director.h"

namespace stage {

Layer* Layer::create() {
  Layer* layer = new Layer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool Layer::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

void Layer::onExit() {
  // A layer that leaves the scene loses its fingers: they will never end here.
  claimed_.clear();
  Node::onExit();
}

bool Layer::hasClaimed(int id) const { return std::find(claimed_.begin(), claimed_.end(), id) != claimed_.end(); }

void Layer::claim(int id) {
  if (!hasClaimed(id)) claimed_.push_back(id);
}

void Layer::unclaim(int id) {
  auto it = std::find(claimed_.begin(), claimed_.end(), id);
  if (it != claimed_.end()) claimed_.erase(it);
}

}  // namespace stage
