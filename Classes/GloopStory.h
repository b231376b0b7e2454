/// Story screen: comic-strip panels slide in from alternating sides and stack at the centre.
///
/// Pushed over the current scene; the first touch that ends closes it, records `watchedStory`
/// in the profile and pops back.
#pragma once

#include "GloopRankLayer.h"

namespace stage {
class Scene;
}  // namespace stage

/// Which story to show: type 1 has four panels, every other type three.
enum tagStoryType { kStoryType1 = 1, kStoryType2 = 2 };

/// The story panels; a screen layer, so the back key opens the quit confirmation.
class GloopStory : public GloopRankLayer {
 public:
  /// A new scene holding the story of `type` (layer at z-order 0, tag 0); the opener pushes it.
  static stage::Scene* scene(tagStoryType type);

  /// Enables touches and starts every panel's slide.
  explicit GloopStory(tagStoryType type);
  ~GloopStory() override;

  /// Any ended touch closes the story: click, `watchedStory` written, scene popped.
  void onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* event) override;
};
