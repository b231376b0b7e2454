#include "stage/keypad_dispatcher.h"

#include <algorithm>

#include "stage/director.h"
#include "stage/layer.h"
#include "stage/scene.h"
#include "stage/touch_dispatcher.h"

namespace stage {

template <class Fn>
void KeypadDispatcher::dispatch(Fn&& fn) {
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return;
  // Taken before the first handler runs: layers a handler adds wait for the next key.
  std::vector<RefPtr<Layer>> layers;
  collectLayersFrontToBack(scene, layers);
  for (const RefPtr<Layer>& layer : layers) {
    if (layer->isRunning() && layer->isKeypadEnabled()) fn(*layer);
  }
}

void KeypadDispatcher::dispatchBackKey() {
  dispatch([](Layer& layer) { layer.onBackKey(); });
}

void KeypadDispatcher::dispatchMenuKey() {
  dispatch([](Layer& layer) { layer.onMenuKey(); });
}

}  // namespace stage
