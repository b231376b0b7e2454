#include "stage/scene.h"

#include "stage/director.h"

namespace stage {

Scene* Scene::create() {
  Scene* scene = new Scene();
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace stage
