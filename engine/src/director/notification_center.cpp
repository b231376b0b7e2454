/*
 * Delivers named notifications to callbacks registered under an owner pointer and a name. Removal
 * first marks an entry; marked entries are erased at once when nothing is being posted, or else
 * when the outermost post finishes. Posting works on a copy of the matching callbacks, so they may
 * change the list or post again.
 */
#include "stage/notification_center.h"

#include <algorithm>

#include "stage/ref.h"

namespace stage {

NotificationCenter& NotificationCenter::getInstance() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name,
                                     std::function<void(Ref*)> fn) {
  // An owner has at most one live callback per name: adding again replaces the old one and moves
  // it to the end of the calling order.
  removeObserver(owner, name);
  observers_.push_back(Observer{owner, name, std::move(fn), false});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  for (Observer& o : observers_) {
    if (!o.removed && o.owner == owner && o.name == name) o.removed = true;
  }
  if (posting_ == 0) {
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
        observers_.end());
  }
}

// Returns how many live registrations were marked; those removed earlier during a running post are
// not counted twice.
int NotificationCenter::removeAllObservers(const void* owner) {
  int n = 0;
  for (Observer& o : observers_) {
    if (!o.removed && o.owner == owner) {
      o.removed = true;
      ++n;
    }
  }
  if (posting_ == 0) {
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
        observers_.end());
  }
  return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  // Observers may add or remove observers (or post again) from inside their callback: the
  // matching ones are copied first, and each is skipped if it was removed meanwhile.
  struct Pending {
    const void* owner;
    std::function<void(Ref*)> fn;
  };
  std::vector<Pending> pending;
  // Copied in registration order. An observer under a new owner or name added by a callback is
  // first called at the next post.
  for (const Observer& o : observers_) {
    if (!o.removed && o.name == name) pending.push_back(Pending{o.owner, o.fn});
  }
  // Holds a reference, so a callback that releases the object cannot destroy it before the later
  // callbacks get it.
  RefPtr<Ref> keep(object);
  // A depth, not a flag: a post inside a callback raises it to 2, and returning to 1 must not
  // erase anything yet.
  ++posting_;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const bool stillThere = std::any_of(observers_.begin(), observers_.end(), [&](const Observer& o) {
      return !o.removed && o.owner == pending[i].owner && o.name == name;
    });
    if (stillThere) pending[i].fn(object);
  }
  --posting_;
  if (posting_ == 0) {
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
        observers_.end());
  }
}

int NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<int>(std::count_if(observers_.begin(), observers_.end(),
                                        [&](const Observer& o) { return !o.removed && o.name == name; }));
}

void NotificationCenter::clear() {
  // The marks make a post in progress skip its remaining callbacks; the entries themselves go when
  // it ends.
  for (Observer& o : observers_) o.removed = true;
  if (posting_ == 0) observers_.clear();
}

}  // namespace stage
