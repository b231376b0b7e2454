// Actions that happen at one moment: calls, show and hide, removal.
#include "stage/actions.h"
#include "stage/node.h"

namespace stage {

CallFunc* CallFunc::create(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }

void CallFunc::execute() {
  // Calling an empty std::function would throw, so an action without a function does nothing.
  if (fn_) fn_();
}

// The clone gets its own copy of the function; whatever that captured by pointer or reference is
// shared by both.
Action* CallFunc::clone() const { return create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return make<CallFuncN>(std::move(fn)); }

void CallFuncN::execute() {
  if (fn_) fn_(getTarget());
}

Action* CallFuncN::clone() const { return create(fn_); }

Hide* Hide::create() { return make<Hide>(); }

void Hide::execute() {
  if (Node* target = getTarget()) target->setVisible(false);
}

Action* Hide::clone() const { return create(); }

Show* Show::create() { return make<Show>(); }

void Show::execute() {
  if (Node* target = getTarget()) target->setVisible(true);
}

Action* Show::clone() const { return create(); }

RemoveSelf* RemoveSelf::create() { return make<RemoveSelf>(); }

void RemoveSelf::execute() {
  // Removal with cleanup can stop the very composite that is running this action, which is why
  // composites look at their target again after each part.
  if (Node* target = getTarget()) target->removeFromParentAndCleanup(true);
}

Action* RemoveSelf::clone() const { return create(); }

}  // namespace stage
