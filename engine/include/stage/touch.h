/// One finger on the screen, as handed to touch handlers.
#pragma once

#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

/// One finger. Locations are in design points (y up) unless said otherwise. The dispatcher
/// keeps one `Touch` per finger from began to ended/cancelled.
class Touch : public Ref {
 public:
  /// Starts a touch with id `id` at `location` (design points) and `inView` (frame pixels, y down).
  Touch(int id, Vec2 location, Vec2 inView);

  /// The platform's id of the finger.
  int getId() const { return id_; }
  /// Current location in design points, y up.
  Vec2 getLocation() const { return location_; }
  /// Location of the previous event in design points.
  Vec2 getPreviousLocation() const { return previous_; }
  /// Location where the touch began, in design points.
  Vec2 getStartLocation() const { return start_; }
  /// Current location in frame pixels, y down (as the device reports it).
  Vec2 getLocationInView() const { return inView_; }
  /// Moves the touch: the current location becomes the previous one.
  void moveTo(Vec2 location, Vec2 inView);

 private:
  int id_ = 0;
  Vec2 location_;
  Vec2 previous_;
  Vec2 start_;
  Vec2 inView_;
};

/// What the dispatcher is delivering; handlers may ignore it. Passed by pointer, never null
/// when it comes from the dispatcher.
class Event {
 public:
  /// Phase of a touch event.
  enum class Phase { Began, Moved, Ended, Cancelled };
  /// An event of `phase`.
  explicit Event(Phase phase) : phase_(phase) {}
  /// Phase being delivered.
  Phase getPhase() const { return phase_; }

 private:
  Phase phase_;
};

}  // namespace stage
