#include "stage/engine.h"

#include "base/identity_install.h"
#include "stage/audio.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/font.h"
#include "stage/glyph_atlas.h"
#include "stage/notification_center.h"
#include "stage/random.h"
#include "stage/sprite_frame_cache.h"
#include "stage/texture_cache.h"

namespace stage {
namespace {

void (*workersReset)() = nullptr;

}  // namespace

void installWorkersReset(void (*reset)()) { workersReset = reset; }

void startEngine(const Identity& identity) {
  installIdentity(identity);
  resetEngine();
}

void resetEngine() {
  // The order of engine.h, and the reason for it: whatever may still call into the game goes
  // before what it calls into, and holders go before the caches whose objects they hold. A
  // service not used yet is made here, as a fresh process would make it.
  if (workersReset) workersReset();
  Director::getInstance()->reset();
  NotificationCenter::getInstance().clear();
  AudioEngine::getInstance()->reset();
  SpriteFrameCache::getInstance()->removeAll();
  GlyphAtlas::getInstance()->clear();
  TextureCache::getInstance()->reset();
  FontCache::getInstance()->clear();
  FileUtils::getInstance()->reset();
  resetRandomSource();
  AutoreleasePool::current().drain();
}

}  // namespace stage
