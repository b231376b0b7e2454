#include "stage/autorelease_pool.h"

#include <algorithm>

#include "stage/ref.h"

namespace stage {

AutoreleasePool& AutoreleasePool::current() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::add(Ref* object) {
  if (object) pending_.push_back(object);
}

void AutoreleasePool::drain() {
  // Destructors may autorelease more objects; they land in pending_ and go in the next round.
  // Swapping keeps both buffers' capacity, so a steady frame allocates nothing here.
  while (!pending_.empty()) {
    draining_.swap(pending_);
    for (Ref* object : draining_) object->release();
    draining_.clear();
  }
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(pending_.begin(), pending_.end(), object) != pending_.end();
}

}  // namespace stage
