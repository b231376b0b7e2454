// The last step of the action factories, shared by the files that define them.
#pragma once

namespace stage {

// Hands a new action to the autorelease pool and returns it with its own type.
template <class T>
T* autoreleased(T* action) {
  action->autorelease();
  return action;
}

}  // namespace stage
