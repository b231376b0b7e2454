#include "GloopStory.h"

#include <string>

#include "GloopCommon.h"
#include "GloopUser.h"
#include "stage/actions.h"
#include "stage/director.h"
#include "stage/sprite.h"

namespace {

/// One panel's slide: where it starts (as multiples of W and offsets from H/2), when it starts
/// and which way it goes. Every panel travels exactly one screen width and stops at x = W/2.
struct PanelSlide {
  float startXInWidths = 0;
  float offsetFromMiddle = 0;
  float delay = 0;
};

constexpr PanelSlide kFourPanels[] = {
    {1.5f, 170.0f, 0.0f},
    {-0.5f, 75.0f, 1.5f},
    {1.5f, -58.0f, 3.0f},
    {-0.5f, -171.5f, 4.5f},
};

constexpr PanelSlide kThreePanels[] = {
    {-0.5f, 152.5f, 0.0f},
    {1.5f, 8.0f, 1.5f},
    {-0.5f, -140.0f, 3.0f},
};

constexpr float kSlideSeconds = 1.0f;

}  // namespace

stage::Scene* GloopStory::scene(tagStoryType type) {
  return GloopCommon::sceneWithLayer(stage::make<GloopStory>(type));
}

GloopStory::GloopStory(tagStoryType type) {
  setTouchEnabled(true);

  const stage::Size win = stage::Director::getInstance()->getWinSize();
  const bool four = type == kStoryType1;
  const PanelSlide* panels = four ? kFourPanels : kThreePanels;
  const int count = four ? 4 : 3;

  for (int n = 1; n <= count; ++n) {
    const PanelSlide& panel = panels[n - 1];
    const std::string file =
        "story/story" + std::to_string(static_cast<int>(type)) + "_" + std::to_string(n) + ".png";
    const stage::Vec2 start{panel.startXInWidths * win.width, win.height / 2 + panel.offsetFromMiddle};
    stage::Sprite* sprite = GloopCommon::addSprite(file, start, this, 0);
    if (sprite == nullptr) continue;

    // Panels that start left of the screen move right, and the other way round.
    const float dx = panel.startXInWidths < 0 ? win.width : -win.width;
    stage::FiniteTimeAction* move = stage::MoveBy::create(kSlideSeconds, {dx, 0});
    if (panel.delay > 0) {
      sprite->runAction(stage::Sequence::create({stage::DelayTime::create(panel.delay), move}));
    } else {
      sprite->runAction(move);
    }
  }
}

GloopStory::~GloopStory() = default;

void GloopStory::onTouchesEnded(const std::vector<stage::Touch*>& /*touches*/, stage::Event* /*event*/) {
  // The pop lands at the next frame; a second touch ending before then must not pop the opener too.
  setTouchEnabled(false);

  GloopCommon::playClick();
  GloopUser* user = GloopUser::sharedUser();
  user->watchedStory = true;
  user->writeFile();
  stage::Director::getInstance()->popScene();
}
