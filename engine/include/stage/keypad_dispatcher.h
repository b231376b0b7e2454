/// Delivers the device's back and menu keys.
#pragma once

namespace stage {

class Layer;

/// Owned by the director. A key goes to every keypad-enabled running layer of the running
/// scene, nested ones included, front to back, each exactly once. Layers added by a handler
/// wait for the next key; layers removed by a handler before their turn are skipped.
class KeypadDispatcher {
 public:
  /// The back key was pressed.
  void dispatchBackKey();
  /// The menu key was pressed.
  void dispatchMenuKey();

 private:
  template <class Fn>
  void dispatch(Fn&& fn);
};

}  // namespace stage
