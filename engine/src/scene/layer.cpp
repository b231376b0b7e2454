/*
 * Keeps a layer's registration with the director's touch dispatcher in step with its running state
 * and its touch flag. Entering, leaving or changing the flag adds or removes the layer as needed.
 * A separate list of claimed touch ids, free of duplicates, is emptied on exit.
 */
#include "stage/layer.h"

#include <algorithm>

#include "stage/director.h"

namespace stage {

Layer* Layer::create() { return make<Layer>(); }

bool Layer::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

Layer::~Layer() {
  if (isRunning() && touchEnabled_) Director::getInstance()->getTouchDispatcher()->removeLayer(this);
}

void Layer::setTouchEnabled(bool enabled) {
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  // Outside a running scene only the flag changes; onEnter reads it later and does the
  // registering.
  if (!isRunning()) return;
  TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
  if (enabled) {
    dispatcher->addLayer(this);
  } else {
    dispatcher->removeLayer(this);
  }
}

void Layer::onEnter() {
  Node::onEnter();
  if (touchEnabled_) Director::getInstance()->getTouchDispatcher()->addLayer(this);
}

void Layer::onExit() {
  // A layer that leaves the scene loses its fingers: they will never end here.
  claimed_.clear();
  if (touchEnabled_) Director::getInstance()->getTouchDispatcher()->removeLayer(this);
  Node::onExit();
}

bool Layer::hasClaimed(int id) const {
  return std::find(claimed_.begin(), claimed_.end(), id) != claimed_.end();
}

void Layer::claim(int id) {
  if (!hasClaimed(id)) claimed_.push_back(id);
}

void Layer::unclaim(int id) {
  auto it = std::find(claimed_.begin(), claimed_.end(), id);
  if (it != claimed_.end()) claimed_.erase(it);
}

}  // namespace stage
