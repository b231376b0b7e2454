// The game in a browser page (GLOOP_PLATFORM=web): the game's names for the engine, the web
// host, the game's launch entry, and the web platform, which starts the game once the stored
// files are loaded. main returns at once; the page's event loop runs the game.
#include <emscripten.h>

#include "GameApp.h"
#include "GloopHttp.h"
#include "WebHost.h"
#include "stage/engine.h"
#include "stage/platform.h"
#include "stage/web/web_platform.h"

// The page's counterpart of the headless runner's postScore command: `gloop._gloop_post_score(1,
// 250)` in the console (or the browser test) posts a score through the game's ranking client.
extern "C" EMSCRIPTEN_KEEPALIVE void gloop_post_score(int mode, int score) {
  if (mode < 0 || mode > 2) return;
  GloopHttp::sharedHttp()->callURL(mode, score);
}

int main() {
  stage::startEngine(GameApp::identity());
  GloopHost::install(&WebHost::instance());
  stage::Platform::setLaunchEntry(&GameApp::launch);
  stage::startWebPlatform();
  return 0;
}
