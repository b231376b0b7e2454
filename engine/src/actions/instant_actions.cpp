// Actions that happen at one moment: calls, show and hide, removal.
#include "autoreleased.h"
#include "stage/actions.h"
#include "stage/node.h"

namespace stage {

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }

void CallFunc::execute() {
  if (fn_) fn_();
}

Action* CallFunc::clone() const { return create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return autoreleased(new CallFuncN(std::move(fn))); }

void CallFuncN::execute() {
  if (fn_) fn_(getTarget());
}

Action* CallFuncN::clone() const { return create(fn_); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::execute() {
  if (Node* target = getTarget()) target->setVisible(false);
}

Action* Hide::clone() const { return create(); }

Show* Show::create() { return autoreleased(new Show()); }

void Show::execute() {
  if (Node* target = getTarget()) target->setVisible(true);
}

Action* Show::clone() const { return create(); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::execute() {
  if (Node* target = getTarget()) target->removeFromParentAndCleanup(true);
}

Action* RemoveSelf::clone() const { return create(); }

}  // namespace stage
