/*
 * Creates scenes sized to the director's window as it is at initialisation.
 */
#include "stage/scene.h"

#include "stage/director.h"

namespace stage {

Scene* Scene::create() { return make<Scene>(); }

bool Scene::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace stage
