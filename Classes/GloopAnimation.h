/// Frame animations built from a frame-name pattern with a number in it ("ball_%d.png").
///
/// No instances and no state; game thread only. Frames come from the atlases loaded at launch;
/// frame numbers start at 1.
#pragma once

namespace stage {
class Animate;
class Animation;
}  // namespace stage

/// Builders of frame animations and the actions that play them.
class GloopAnimation {
 public:
  GloopAnimation() = delete;

  /// An animation of the frames `pattern` % 1 .. `pattern` % `count`, `delay` seconds each
  /// (autoreleased). A frame name that is not in the atlases is reported through the assertion
  /// hook ("Invalid spriteFrameName: %s") and left out.
  static stage::Animation* create(const char* pattern, int count, float delay);

  /// The same with the animation's restore flag set to `restore` (true: the sprite shows again
  /// the frame it showed before the animation started once it finishes).
  static stage::Animation* create(const char* pattern, int count, float delay, bool restore);

  /// The action that plays that animation once, `count` x `delay` seconds (autoreleased).
  static stage::Animate* animate(const char* pattern, int count, float delay, bool restore);
};
