#include "GameApp.h"

#include <algorithm>
#include <string>
#include <vector>

#include "GloopCommon.h"
#include "GloopHost.h"
#include "GloopLanguage.h"
#include "GloopMenu.h"
#include "GloopUser.h"
#include "stage/audio.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/font.h"
#include "stage/glyph_atlas.h"
#include "stage/log.h"
#include "stage/sprite_frame_cache.h"
#include "stage/view.h"

using stage::AudioEngine;
using stage::Director;

namespace {

// The two sizes of artwork the package carries, and the folder of each.
struct ResourceRecord {
  stage::Size size;
  const char* folder;
};
constexpr ResourceRecord kSmallArtwork{{480, 320}, "image"};
constexpr ResourceRecord kLargeArtwork{{960, 640}, "imagehd"};

// Posted by the platform when the surface comes back after a lost context.
constexpr const char* kForegroundNotification = "event_come_to_foreground";

constexpr const char* kAtlases[] = {"game/images.plist", "item/item.plist", "game/number.plist"};
// The index of the pages the picture files are packed into, in each artwork folder.
constexpr const char* kImagePages = "pages.plist";

// What the screens show at each label size, in points: texts of the table by key prefix, and
// numbers where a counter, price or score is shown at that size. A text missing here is not
// wrong, only rasterised on the first frame that shows it.
struct GlyphSet {
  int size;
  std::vector<const char*> keyPrefixes;
  bool numbers;
};
const GlyphSet kGlyphSets[] = {
    {13, {"common.useall."}, false},                               // item screen popup
    {14, {"common.cannotuse3.", "item.item"}, false},              // popup; item descriptions
    {15, {"common.notenough.", "item.item", "item.cost."}, true},  // popup; item names, prices, counts
    {16, {"common.quit.", "common.confirm."}, false},              // quit and leave-game panels
    {18, {"item.remaining."}, true},                               // coins left
    {20, {"menu.", "summary.", "tutorial."}, true},                // captions, summary rows, tutorial
    {28, {"common.ready."}, false},                                // the ready signal
    {32, {"game."}, false},                                        // game over, time's up
};
// Counters, prices, scores, the summary's seconds ("42s") and the "X" of the item rows.
constexpr const char* kNumberCharacters = "0123456789sX:+-%/.";

}  // namespace

GameApp::~GameApp() = default;

stage::Identity GameApp::identity() {
  stage::Identity names;
  names.resourcesVariable = "GLOOP_RESOURCES";
  names.writableVariable = "GLOOP_WRITABLE";
  names.dataFolder = "gloop";
  names.jniLogTag = "GloopJni";
  names.windowTitle = "Gloop";
  names.runnerPrefix = "gloop";
  names.foregroundNotification = kForegroundNotification;
  return names;
}

void GameApp::launch() {
  // The one application of the process, kept to its end. A launch after the first (the quit
  // button ended the director, or a test or the runner reset the engine) runs the same
  // application's launch handler again.
  static GameApp* const app = new GameApp();
  if (app->hasLaunched()) {
    app->applicationDidFinishLaunching();
  } else {
    app->run();
  }
}

void GameApp::configureDisplay(stage::View* view) {
  Director* director = Director::getInstance();
  const stage::Size frame = view->getFrameSize();
  const float longerLen = std::max(frame.width, frame.height);

  director->setView(view);
  director->setDepthTest(false);
  director->setProjection(stage::Projection::TwoD);

  const stage::Size design(kDesignWidth, kDesignHeight);
  stage::log("longerLen %f", longerLen);
  stage::log("designResolutionSize %f %f", design.width, design.height);
  stage::log("Screen Size %f %f", frame.width, frame.height);
  view->setDesignResolutionSize(design.width, design.height, stage::ResolutionPolicy::ShowAll);

  std::vector<std::string> searchPaths;
  float scaleFactor = 1;
  const stage::Size small = kSmallArtwork.size;
  if (std::max(small.width, small.height) < longerLen) {
    const stage::Size large = kLargeArtwork.size;
    searchPaths = {kLargeArtwork.folder, kSmallArtwork.folder};
    scaleFactor = std::max(large.width / design.width, large.height / design.height);
  } else {
    searchPaths = {kSmallArtwork.folder};
    scaleFactor = std::max(small.width / design.width, small.height / design.height);
  }
  searchPaths.push_back("config");
  director->setContentScaleFactor(scaleFactor);
  stage::FileUtils::getInstance()->setSearchPaths(searchPaths);

  director->setAnimationInterval(1.0 / 60);
}

void GameApp::loadAtlases() {
  stage::FileUtils::getInstance()->addImagePages(kImagePages);
  for (const char* atlas : kAtlases) stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas);
}

void GameApp::prewarmGlyphs() {
  const GloopLanguage* language = GloopLanguage::sharedLanguage();
  const float scale = Director::getInstance()->getContentScaleFactor();
  for (const GlyphSet& set : kGlyphSets) {
    std::string texts = set.numbers ? kNumberCharacters : "";
    for (const char* prefix : set.keyPrefixes) texts += language->textsUnder(prefix);
    std::shared_ptr<stage::Font> font =
        stage::FontCache::getInstance()->get(GloopCommon::kFont, float(set.size) * scale);
    if (font) stage::GlyphAtlas::getInstance()->prewarm(*font, texts);
  }
}

bool GameApp::applicationDidFinishLaunching() {
  Director* director = Director::getInstance();
  configureDisplay(director->getView());

  GloopUser* user = GloopUser::sharedUser();
  AudioEngine::getInstance()->setBackgroundMusicVolume(user->volume);
  AudioEngine::getInstance()->setEffectsVolume(user->sfx);

  loadAtlases();
  prewarmGlyphs();

  director->runWithScene(GloopMenu::scene());
  showFullAds("gamestart");

  stage::log("Content Scale Factor %f", director->getContentScaleFactor());
  return true;
}

void GameApp::applicationDidEnterBackground() {
  stage::log("Exiting Application");
  GloopUser::sharedUser()->writeFile();
  Director::getInstance()->stopAnimation();
  AudioEngine::getInstance()->pauseBackgroundMusic();
  AudioEngine::getInstance()->pauseAllEffects();
}

void GameApp::applicationWillEnterForeground() {
  stage::log("Entering Application");
  Director::getInstance()->startAnimation();
  AudioEngine::getInstance()->resumeBackgroundMusic();
  AudioEngine::getInstance()->resumeAllEffects();
}
