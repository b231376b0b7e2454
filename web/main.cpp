// The game in a browser page (GLOOP_PLATFORM=web): the game's names for the engine, the web
// host, the game's launch entry, and the web platform, which starts the game once the stored
// files are loaded. main returns at once; the page's event loop runs the game.
#include "GameApp.h"
#include "WebHost.h"
#include "stage/identity.h"
#include "stage/platform.h"
#include "stage/web/web_platform.h"

int main() {
  stage::setIdentity(GameApp::identity());
  GloopHost::install(&WebHost::instance());
  stage::Platform::setLaunchEntry(&GameApp::launch);
  stage::startWebPlatform();
  return 0;
}
