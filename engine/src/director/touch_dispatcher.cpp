#include "stage/touch_dispatcher.h"

#include <algorithm>
#include <memory>

#include "stage/director.h"
#include "stage/layer.h"
#include "stage/scene.h"

namespace stage {

void collectLayersFrontToBack(Node* root, std::vector<RefPtr<Layer>>& out) {
  // Drawing order is: children of negative z, the node, the other children. Front to back is
  // the reverse of that.
  const NodeList children = root->getChildren();
  std::size_t firstFront = 0;
  while (firstFront < children.size() && children[firstFront]->getZOrder() < 0) ++firstFront;
  for (std::size_t i = children.size(); i > firstFront; --i) collectLayersFrontToBack(children[i - 1], out);
  if (auto* layer = dynamic_cast<Layer*>(root); layer && layer->isRunning()) out.emplace_back(layer);
  for (std::size_t i = firstFront; i > 0; --i) collectLayersFrontToBack(children[i - 1], out);
}

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addLayer(Layer* layer) {
  if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
}

void TouchDispatcher::removeLayer(Layer* layer) {
  layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
}

void TouchDispatcher::collectFrontToBack(Scene* scene, Scratch& scratch) const {
  // Each layer's drawing position as a list of slots from the scene down: among a parent's
  // children, the negative-z ones draw first, then the parent itself, then the rest. The last
  // slot is the layer's own place among its children, so that a layer drawn over its parent
  // comes before it. Drawing order is the lexicographic order of the lists; front to back is
  // the reverse.
  std::vector<int>& slots = scratch.slots;
  std::vector<Scratch::Placed>& placed = scratch.placed;
  const auto ownSlot = [](const Node* node) {
    int negative = 0;
    for (const Node* child : node->getChildren()) {
      if (child->getZOrder() >= 0) break;
      ++negative;
    }
    return negative;
  };
  for (Layer* layer : layers_) {
    const std::size_t begin = slots.size();
    slots.push_back(ownSlot(layer));
    const Node* node = layer;
    for (const Node* parent = node->getParent(); parent; node = parent, parent = parent->getParent()) {
      const NodeList siblings = parent->getChildren();
      const int index =
          static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
      slots.push_back(node->getZOrder() < 0 ? index : index + 1);
    }
    if (node != scene) {  // running, but not under the running scene
      slots.resize(begin);
      continue;
    }
    std::reverse(slots.begin() + static_cast<std::ptrdiff_t>(begin), slots.end());
    placed.push_back({layer, begin, slots.size()});
  }
  std::sort(placed.begin(), placed.end(), [&slots](const Scratch::Placed& a, const Scratch::Placed& b) {
    return std::lexicographical_compare(slots.begin() + static_cast<std::ptrdiff_t>(b.begin),
                                        slots.begin() + static_cast<std::ptrdiff_t>(b.end),
                                        slots.begin() + static_cast<std::ptrdiff_t>(a.begin),
                                        slots.begin() + static_cast<std::ptrdiff_t>(a.end));
  });
  for (const Scratch::Placed& p : placed) scratch.layers.emplace_back(p.layer);
}

Touch* TouchDispatcher::touchFor(int id) const {
  for (const RefPtr<Touch>& touch : active_) {
    if (touch->getId() == id) return touch.get();
  }
  return nullptr;
}

void TouchDispatcher::reset() { active_.clear(); }

void TouchDispatcher::touchesBegan(std::size_t count, const int* ids, const Vec2* locations,
                                   const Vec2* inView) {
  dispatch(Event::Phase::Began, count, ids, locations, inView);
}

void TouchDispatcher::touchesMoved(std::size_t count, const int* ids, const Vec2* locations,
                                   const Vec2* inView) {
  dispatch(Event::Phase::Moved, count, ids, locations, inView);
}

void TouchDispatcher::touchesEnded(std::size_t count, const int* ids, const Vec2* locations,
                                   const Vec2* inView) {
  dispatch(Event::Phase::Ended, count, ids, locations, inView);
}

void TouchDispatcher::touchesCancelled(std::size_t count, const int* ids, const Vec2* locations,
                                       const Vec2* inView) {
  dispatch(Event::Phase::Cancelled, count, ids, locations, inView);
}

TouchDispatcher::Scratch& TouchDispatcher::acquireScratch() {
  // One set of lists per nesting depth: a handler may feed the dispatcher another event while
  // this one runs, and steady play allocates nothing per event.
  // Every set is handed back empty, so a new user finds it empty too.
  if (depth_ == scratch_.size()) scratch_.push_back(std::make_unique<Scratch>());
  return *scratch_[depth_++];
}

void TouchDispatcher::releaseScratch() {
  Scratch& s = *scratch_[--depth_];
  // Drop the references now; the capacity stays.
  s.touches.clear();
  s.layers.clear();
  s.targeted.clear();
  s.remaining.clear();
  s.slots.clear();
  s.placed.clear();
}

void TouchDispatcher::dispatch(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations,
                               const Vec2* inView) {
  Scratch& scratch = acquireScratch();
  deliver(phase, count, ids, locations, inView, scratch);
  releaseScratch();
}

void TouchDispatcher::deliver(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations,
                              const Vec2* inView, Scratch& scratch) {
  // The fingers of this event, as Touch objects kept from began to ended.
  std::vector<RefPtr<Touch>>& touches = scratch.touches;
  for (std::size_t i = 0; i < count; ++i) {
    Touch* touch = touchFor(ids[i]);
    if (phase == Event::Phase::Began) {
      if (touch) {  // a finger that went down again without an end: start it afresh
        active_.erase(
            std::find_if(active_.begin(), active_.end(), [&](const RefPtr<Touch>& t) { return t == touch; }));
      }
      touch = make<Touch>(ids[i], locations[i], inView[i]);
      active_.emplace_back(touch);
    } else if (!touch) {
      continue;  // a finger we never saw go down
    } else {
      touch->moveTo(locations[i], inView[i]);
    }
    touches.emplace_back(touch);
  }
  const bool ending = phase == Event::Phase::Ended || phase == Event::Phase::Cancelled;
  if (ending) {
    for (const RefPtr<Touch>& touch : touches) {
      active_.erase(std::remove(active_.begin(), active_.end(), touch), active_.end());
    }
  }
  Director* director = Director::getInstance();
  Scene* scene = director->getRunningScene();
  if (touches.empty() || !scene || director->isSceneChangePending()) return;

  std::vector<RefPtr<Layer>>& layers = scratch.layers;
  collectFrontToBack(scene, scratch);
  // One-by-one layers by priority, front to back among equals (an insertion keeps that order
  // and needs no buffer).
  std::vector<RefPtr<Layer>>& targeted = scratch.targeted;
  for (const RefPtr<Layer>& layer : layers) {
    if (layer->getTouchMode() != TouchMode::OneByOne) continue;
    auto at = std::upper_bound(targeted.begin(), targeted.end(), layer->getTouchPriority(),
                               [](int p, const RefPtr<Layer>& l) { return p < l->getTouchPriority(); });
    targeted.insert(at, layer);
  }

  Event event(phase);
  std::vector<Touch*>& remaining = scratch.remaining;
  for (const RefPtr<Touch>& touch : touches) {
    bool swallowed = false;
    for (const RefPtr<Layer>& layer : targeted) {
      // A handler earlier in this event may have left the scene, or removed or switched off
      // this layer.
      if (director->isSceneChangePending()) return;
      if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
      const int id = touch->getId();
      bool mine = false;
      if (phase == Event::Phase::Began) {
        mine = layer->onTouchBegan(touch.get(), &event);
        if (mine) layer->claim(id);
      } else if (layer->hasClaimed(id)) {
        mine = true;
        if (ending) layer->unclaim(id);
        if (phase == Event::Phase::Moved) layer->onTouchMoved(touch.get(), &event);
        if (phase == Event::Phase::Ended) layer->onTouchEnded(touch.get(), &event);
        if (phase == Event::Phase::Cancelled) layer->onTouchCancelled(touch.get(), &event);
      }
      if (mine && layer->isSwallowsTouches()) {
        swallowed = true;
        break;
      }
    }
    if (!swallowed) remaining.push_back(touch.get());
  }
  if (remaining.empty()) return;
  for (const RefPtr<Layer>& layer : layers) {
    if (layer->getTouchMode() != TouchMode::AllAtOnce) continue;
    if (director->isSceneChangePending()) return;
    if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
    switch (phase) {
      case Event::Phase::Began:
        layer->onTouchesBegan(remaining, &event);
        break;
      case Event::Phase::Moved:
        layer->onTouchesMoved(remaining, &event);
        break;
      case Event::Phase::Ended:
        layer->onTouchesEnded(remaining, &event);
        break;
      case Event::Phase::Cancelled:
        layer->onTouchesCancelled(remaining, &event);
        break;
    }
  }
}

}  // namespace stage
