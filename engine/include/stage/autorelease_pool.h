/// The pool that holds autoreleased references until the end of the frame.
#pragma once

#include <cstddef>
#include <vector>

namespace stage {

class Ref;

/// Holds one reference per `autorelease()` call and gives them all back in `drain()`.
/// The director drains the current pool at the end of every main-loop step.
class AutoreleasePool {
 public:
  /// The pool that `Ref::autorelease()` fills (there is one per process; game thread only).
  static AutoreleasePool& current();

  /// Takes over one reference of `object`.
  void add(Ref* object);
  /// Releases every held reference. Objects autoreleased while draining (by destructors)
  /// are released in the same call.
  void drain();
  /// Number of references waiting for the next drain.
  std::size_t pendingCount() const { return pending_.size(); }
  /// True when `object` has at least one reference waiting in the pool.
  bool contains(const Ref* object) const;

 private:
  std::vector<Ref*> pending_;
  std::vector<Ref*> draining_;
};

}  // namespace stage
