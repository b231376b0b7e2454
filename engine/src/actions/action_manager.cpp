#include "stage/action_manager.h"

#include <algorithm>
#include <memory>

#include "stage/action.h"
#include "stage/log.h"
#include "stage/node.h"

namespace stage {

ActionManager::~ActionManager() { removeAll(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    STAGE_ASSERT(false, "addAction needs an action and a target");
    return;
  }
  if (action->getTarget()) {
    STAGE_ASSERT(false, "addAction of an action that is already running (clone it for another node)");
    return;
  }
  Element* element = find(target);
  if (!element) {
    std::unique_ptr<Element> taken;
    if (spare_.empty()) {
      taken = std::make_unique<Element>();
    } else {
      taken = std::move(spare_.back());
      spare_.pop_back();
    }
    element = taken.get();
    element->target = target;
    element->paused = paused;
    element->dead = false;
    elements_.push_back(std::move(taken));
    byTarget_.emplace(target, element);
  }
  element->actions.emplace_back(action);
  action->startWithTarget(target);
}

void ActionManager::dropAt(Element& element, std::size_t index, bool stop) {
  // Clear the slot first: the stop handler may reach back into the manager.
  const RefPtr<Action> action = std::move(element.actions[index]);
  if (!action) return;
  needsCompact_ = true;
  if (stop && action->getTarget()) action->stop();
}

void ActionManager::compactUnlessUpdating() {
  if (!updating_ && needsCompact_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) dropAt(*element, i, true);
  compactUnlessUpdating();
}

void ActionManager::forgetTarget(Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) dropAt(*element, i, false);
  // A destroyed target may come back at the same address: never match the old element again.
  if (updating_) {
    element->dead = true;
    byTarget_.erase(target);
  }
  compactUnlessUpdating();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Element* element = find(action->getTarget());
  if (!element) return;
  auto& list = element->actions;
  auto it = std::find(list.begin(), list.end(), action);
  if (it != list.end()) dropAt(*element, static_cast<std::size_t>(it - list.begin()), true);
  compactUnlessUpdating();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* element = find(target);
  if (!element) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) {
    const RefPtr<Action>& action = element->actions[i];
    if (action && action->getTag() == tag) {
      dropAt(*element, i, true);
      break;
    }
  }
  compactUnlessUpdating();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (const RefPtr<Action>& action : element->actions) {
    if (action && action->getTag() == tag) return action.get();
  }
  return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  Element* element = find(target);
  if (!element) return 0;
  return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

void ActionManager::removeAll() {
  for (const std::unique_ptr<Element>& element : elements_) {
    // Each slot is emptied before its action goes: a destructor may reach back into the manager.
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
      const RefPtr<Action> gone = std::move(element->actions[i]);
    }
  }
  needsCompact_ = true;
  compactUnlessUpdating();
}

std::size_t ActionManager::totalActions() const {
  std::size_t n = 0;
  for (const std::unique_ptr<Element>& element : elements_)
    n += numberOfRunningActionsInTarget(element->target);
  return n;
}

bool ActionManager::hasRunningActions() const {
  return std::any_of(elements_.begin(), elements_.end(), [](const std::unique_ptr<Element>& element) {
    return !element->paused && !element->dead &&
           std::any_of(element->actions.begin(), element->actions.end(),
                       [](const RefPtr<Action>& a) { return bool(a); });
  });
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Elements and actions added during this update are appended; the bounds taken here keep
  // them for the next frame.
  const std::size_t elementCount = elements_.size();
  for (std::size_t e = 0; e < elementCount; ++e) {
    Element* element = elements_[e].get();
    if (element->paused || element->dead) continue;
    // A step may remove the node from the scene; it must live until the step returns.
    const RefPtr<Node> target(element->target);
    const std::size_t actionCount = element->actions.size();
    for (std::size_t i = 0; i < actionCount && !element->dead; ++i) {
      Action* action = element->actions[i].get();
      if (!action) continue;
      // A step may remove its own target with cleanup (a sequence that ends by removing its
      // node), which drops the action: it must live until its step returns.
      const RefPtr<Action> stepping(action);
      action->step(dt);
      // The step may have stopped or removed it (or every action of the target).
      if (element->actions[i] != action) continue;
      if (action->isDone()) dropAt(*element, i, true);
      if (element->paused) break;
    }
  }
  updating_ = false;
  if (needsCompact_) compact();
}

void ActionManager::compact() {
  needsCompact_ = false;
  auto keep = elements_.begin();
  for (std::unique_ptr<Element>& element : elements_) {
    auto& list = element->actions;
    list.erase(std::remove_if(list.begin(), list.end(), [](const RefPtr<Action>& a) { return !a; }),
               list.end());
    if (list.empty() || element->dead) {
      // Empty either way (a dead element had every slot dropped); addAction sets the other
      // fields again when it takes the element back.
      if (!element->dead) byTarget_.erase(element->target);
      spare_.push_back(std::move(element));
    } else {
      *keep++ = std::move(element);
    }
  }
  elements_.erase(keep, elements_.end());
}

}  // namespace stage
