/// Runs the actions of every node, once a frame.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/action.h"
#include "stage/ref.h"

namespace stage {

class Node;

/// Holds the running actions by target, in order of arrival. Owned by the director.
/// Actions are retained while they run; targets are not (a node removes its actions when it is
/// cleaned up or destroyed). Adding or removing actions from inside an action's step is safe;
/// an action added during an update first runs in the next update.
class ActionManager {
 public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;
  ~ActionManager();

  /// Starts `action` on `target` (paused when `paused`). An action already running is refused.
  void addAction(Action* action, Node* target, bool paused);
  /// Stops and drops every action of `target`.
  void removeAllActionsFromTarget(Node* target);
  /// Drops every action of `target` without stopping them (the target is being destroyed).
  void forgetTarget(Node* target);
  /// Stops and drops `action`.
  void removeAction(Action* action);
  /// Stops and drops the first action of `target` with `tag`.
  void removeActionByTag(int tag, Node* target);
  /// The first action of `target` with `tag`, or null.
  Action* getActionByTag(int tag, const Node* target) const;
  /// Number of actions of `target` (running or paused).
  std::size_t numberOfRunningActionsInTarget(const Node* target) const;
  /// Freezes the actions of `target`.
  void pauseTarget(Node* target);
  /// Resumes the actions of `target`.
  void resumeTarget(Node* target);
  /// Drops every action of every target (without stopping them).
  void removeAll();
  /// Steps every unpaused action by `dt`; finished actions are stopped and dropped.
  void update(float dt);
  /// Number of actions held for all targets.
  std::size_t totalActions() const;
  /// True while an action of a target that is not paused is held: the next update steps it.
  bool hasRunningActions() const;

 private:
  struct Element {
    Node* target = nullptr;
    std::vector<RefPtr<Action>> actions;  // null slots are removed after the update
    bool paused = false;
    bool dead = false;  // all actions dropped during an update; recycled afterwards
  };
  Element* find(const Node* target) const;
  void dropAt(Element& element, std::size_t index, bool stop);
  void compact();
  void compactUnlessUpdating();

  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<const Node*, Element*> byTarget_;  // views into elements_
  std::vector<std::unique_ptr<Element>> spare_;         // emptied elements kept for reuse
  bool updating_ = false;
  bool needsCompact_ = false;
};

}  // namespace stage
