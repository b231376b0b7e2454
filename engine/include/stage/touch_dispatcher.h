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

/// Owned by the director. For each event it collects the touch-enabled running layers of the
/// running scene front to back (topmost drawn first). One-by-one layers are asked first, by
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
  /// Forgets every finger (the scene went away).
  void reset();

 private:
  // Lists one event needs, kept for reuse.
  struct Scratch {
    std::vector<RefPtr<Touch>> touches;
    std::vector<RefPtr<Layer>> layers;
    std::vector<RefPtr<Layer>> targeted;
    std::vector<Touch*> remaining;
  };
  void dispatch(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView);
  void deliver(Event::Phase phase, std::size_t count, const int* ids, const Vec2* locations, const Vec2* inView,
               Scratch& scratch);
  Scratch& acquireScratch();
  void releaseScratch();
  Touch* touchFor(int id) const;

  std::vector<RefPtr<Touch>> active_;
  std::vector<std::unique_ptr<Scratch>> scratch_;  // one per nesting depth of dispatch
  std::size_t depth_ = 0;
};

/// Collects the running layers under `root` front to back (the reverse of drawing order).
void collectLayersFrontToBack(Node* root, std::vector<RefPtr<Layer>>& out);

}  // namespace stage
