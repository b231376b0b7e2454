/// Delivers touches to the layers of the running scene.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "stage/ref.h"
#include "stage/touch.h"

namespace stage {

class Layer;
class Node;
class Scene;

/// Owned by the director. It keeps the layers that run with touches enabled (they register
/// themselves) and, for each event, orders those under the running scene front to back
/// (topmost drawn first). One-by-one layers are asked first, by
/// priority (menus above ordinary layers) and then front to back; a touch claimed by a
/// swallowing layer goes nowhere else. All-at-once layers then get the remaining touches,
/// front to back. Handlers may add or remove layers while an event is delivered.
class TouchDispatcher {
 public:
  TouchDispatcher();
  ~TouchDispatcher();
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  /// Fingers went down at design points `locations` (with `inView` frame pixels, y down).
  void touchesBegan(std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView);
  /// Fingers moved.
  void touchesMoved(std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView);
  /// Fingers went up.
  void touchesEnded(std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView);
  /// The system took the fingers away.
  void touchesCancelled(std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView);
  /// Fingers currently down.
  std::size_t activeTouches() const { return active_.size(); }
  /// Forgets every finger (the scene went away); the registered layers stay.
  void reset();

  /// `layer` runs with touches enabled: it is asked from the next event on. The dispatcher
  /// does not own it; the layer removes itself when it stops running or disables touches.
  void addLayer(Layer* layer);
  /// `layer` stopped running, disabled touches or is being destroyed.
  void removeLayer(Layer* layer);
  /// Layers registered, under any scene.
  std::size_t layerCount() const { return layers_.size(); }

 private:
  // Lists one event needs, kept for reuse.
  struct Scratch {
    std::vector<RefPtr<Touch>> touches;
    std::vector<RefPtr<Layer>> layers;
    std::vector<RefPtr<Layer>> targeted;
    std::vector<Touch*> remaining;
    // A layer and its drawing position, slots[begin, end).
    struct Placed {
      Layer* layer;
      std::size_t begin, end;
    };
    std::vector<int> slots;
    std::vector<Placed> placed;
  };
  void collectFrontToBack(Scene* scene, Scratch& scratch) const;
  void dispatch(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations,
                const Vec2* inView);
  void deliver(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations,
               const Vec2* inView, Scratch& scratch);
  Scratch& acquireScratch();
  void releaseScratch();
  Touch* touchFor(int id) const;

  std::vector<RefPtr<Touch>> active_;
  std::vector<Layer*> layers_;                     // running and touch-enabled, in no particular order
  std::vector<std::unique_ptr<Scratch>> scratch_;  // one per nesting depth of dispatch
  std::size_t depth_ = 0;
};

/// Collects the running layers under `root` front to back (the reverse of drawing order).
void collectLayersFrontToBack(Node* root, std::vector<RefPtr<Layer>>& out);

}  // namespace stage
