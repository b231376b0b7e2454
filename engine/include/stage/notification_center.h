/// Named notifications between parts of the game that do not know each other.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace stage {

class Ref;

/// The process's one notification centre. Observers are identified by an owner pointer and a
/// name; posting calls every observer of the name in order of registration. Observers added
/// while posting wait for the next post; observers removed while posting are not called.
class NotificationCenter {
 public:
  /// The one centre.
  static NotificationCenter& getInstance();

  /// Calls `fn(object)` for every post of `name` until removed. Another observer with the same
  /// owner and name replaces the first.
  void addObserver(const void* owner, const std::string& name, std::function<void(Ref*)> fn);
  /// Removes the observer (`owner`, `name`).
  void removeObserver(const void* owner, const std::string& name);
  /// Removes every observer of `owner`; returns how many went.
  int removeAllObservers(const void* owner);
  /// Calls the observers of `name` with `object`.
  void postNotification(const std::string& name, Ref* object = nullptr);
  /// Number of observers of `name`.
  int observerCount(const std::string& name) const;
  /// Removes every observer (tests).
  void clear();

 private:
  struct Observer {
    const void* owner = nullptr;
    std::string name;
    std::function<void(Ref*)> fn;
    bool removed = false;
  };
  std::vector<Observer> observers_;
  int posting_ = 0;
};

}  // namespace stage
