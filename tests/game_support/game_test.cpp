/*
 * Gives each game test a freshly started engine, drives it by fixed frames and finger events, and
 * collects what the game logs, plays and asks of the host. SetUp installs the log sink, the launch
 * entry and the host, starts and configures the engine, then empties the recordings so a test sees
 * only its own effects. A test either shows a scene on that engine or calls launch, which starts
 * another one and goes through the platform's start-up entry. Input goes to the view, while time
 * passes only through stepFrames. The profile, host and engine services are process-wide, so SetUp
 * has to reset them for every test.
 */
#include "game_support/game_test.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <json/reader.h>

#include "DesktopHost.h"
#include "GameApp.h"
#include "GloopUser.h"
#include "gloop/settings.h"
#include "stage/audio.h"
#include "stage/net/curl/curl_transport.h"
#include "stage/director.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/headless/headless.h"
#include "stage/net/http_client.h"
#include "stage/log.h"
#include "stage/node.h"
#include "stage/platform.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/view.h"

using stage::Director;

namespace {

// An empty GLOOP_RESOURCES counts as unset and falls back to the built-in folder.
std::string resourcesDir() {
  const char* fromEnvironment = std::getenv("GLOOP_RESOURCES");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                : gloop::settings::kResourcesDir;
}

}  // namespace

void GameTest::SetUp() {
  // The sink captures this fixture, so it must be replaced before the fixture is destroyed;
  // TearDown does that. A tag "net" with the line "ok" is stored as "net: ok".
  stage::setLogSink([this](stage::LogLevel, const std::string& tag, const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.push_back(tag.empty() ? line : tag + ": " + line);
  });

  setenv("GLOOP_WRITABLE", writable_.c_str(), 1);
  stage::HttpClient::getInstance()->setTransport(std::make_unique<stage::CurlTransport>());
  // launch depends on this entry: surfaceReady starts the game through it.
  stage::Platform::setLaunchEntry(&GameApp::launch);
  startFreshEngine();

  DesktopHost& host = DesktopHost::instance();
  GloopHost::install(&host);
  host.setLinkMode(DesktopHost::LinkMode::Record);
  host.setFinishHandler({});
  host.forgetDeviceID();
  host.takeCalls();

  configureEngine();
  resetProfile();
  clearLog();
  takeAudio();
}

void GameTest::TearDown() {
  // A failing test shows what the game logged on its way there.
  if (HasFailure()) {
    for (const std::string& line : logLines()) std::fprintf(stderr, "  log: %s\n", line.c_str());
  }
  // The engine goes first, while the sink can still take lines logged during its shutdown.
  stage::resetEngine();
  stage::setLogSink({});
}

void GameTest::startFreshEngine() {
  stage::startEngine(GameApp::identity());
  stage::FileUtils* files = stage::FileUtils::getInstance();
  files->setWritablePath(writable_);
  files->setResourceRoot(resourcesDir());
  // Seeding again on every start makes launch begin the same random sequence, whatever the test
  // drew before.
  stage::setRandomSeed(randomSeed());
}

void GameTest::configureEngine() {
  stage::View* view = stage::View::create();
  const stage::Size frame = frameSize();
  view->setFrameSize(frame.width, frame.height);
  GameApp::configureDisplay(view);
  GameApp::loadAtlases();
}

void GameTest::launch(int width, int height) {
  startFreshEngine();
  stage::Platform::surfaceReady(width, height);
  stepFrames(1);
}

void GameTest::launch() {
  const stage::Size frame = frameSize();
  launch(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void GameTest::runScene(stage::Scene* scene) {
  Director::getInstance()->runWithScene(scene);
  stepFrames(1);
}

void GameTest::step(float seconds) {
  if (seconds <= 0) return;
  // At 1/60 s a frame, 0.04 s is 2.4 frames and runs 2; 0.001 s rounds to 0 and is raised to 1.
  const long frames = std::max(1L, std::lround(seconds / kFrame));
  stepFrames(static_cast<int>(frames));
}

void GameTest::stepFrames(int count) {
  for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(kFrame);
}

void GameTest::touch(TouchPhase phase, float x, float y, int id) {
  stage::View* v = view();
  ASSERT_NE(v, nullptr) << "no view to touch";
  const stage::Vec2 pixel = v->designToPixels(stage::Vec2(x, y));
  switch (phase) {
    case TouchPhase::Began:
      v->handleTouchesBegin(1, &id, &pixel.x, &pixel.y);
      break;
    case TouchPhase::Moved:
      v->handleTouchesMove(1, &id, &pixel.x, &pixel.y);
      break;
    case TouchPhase::Ended:
      v->handleTouchesEnd(1, &id, &pixel.x, &pixel.y);
      break;
    case TouchPhase::Cancelled:
      v->handleTouchesCancel(1, &id, &pixel.x, &pixel.y);
      break;
  }
}

// No frame runs between or after the two events, so work the game does per frame needs a later
// step.
void GameTest::tap(float x, float y) {
  touch(TouchPhase::Began, x, y);
  touch(TouchPhase::Ended, x, y);
}

void GameTest::tapNode(const stage::Node* node) {
  ASSERT_NE(node, nullptr) << "nothing to tap";
  const stage::Rect box = node->getBoundingBox();
  const stage::Node* parent = node->getParent();
  // A bounding box is in the parent's coordinates, so the parent converts its centre; a node
  // without a parent is taken to be in world space already.
  const stage::Vec2 mid(box.midX(), box.midY());
  const stage::Vec2 world = parent != nullptr ? parent->convertToWorldSpace(mid) : mid;
  tap(world.x, world.y);
}

void GameTest::pressBack() {
  stage::View* v = view();
  ASSERT_NE(v, nullptr) << "no view for the back key";
  v->handleBackKey();
}

stage::Node* GameTest::runningLayer() const {
  stage::Scene* scene = Director::getInstance()->getRunningScene();
  return scene != nullptr ? scene->getChildByTag(0) : nullptr;
}

std::vector<std::string> GameTest::logLines() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  // Returns a copy made under the lock, so callers can walk it while new lines arrive.
  return log_;
}

bool GameTest::logContains(const std::string& text) const { return logCount(text) > 0; }

int GameTest::logCount(const std::string& text) const {
  std::lock_guard<std::mutex> lock(logMutex_);
  int count = 0;
  // Counts lines, not occurrences: a line holding the text twice adds 1. An empty text matches
  // every line.
  for (const std::string& line : log_) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

void GameTest::clearLog() {
  std::lock_guard<std::mutex> lock(logMutex_);
  log_.clear();
}

Json::Value GameTest::takeAudio() {
  auto* recording =
      dynamic_cast<stage::RecordingAudioBackend*>(stage::AudioEngine::getInstance()->getBackend());
  // With any other backend the cast gives null and the result describes an empty list of calls.
  return stage::describeAudioCalls(recording != nullptr ? recording->takeEntries()
                                                        : std::vector<stage::AudioCall>());
}

Json::Value GameTest::takeHostCalls() { return DesktopHost::instance().takeCalls(); }

void GameTest::resetProfile(const std::string& userJson) {
  // The profile is a process-wide singleton (its first use may already read or write the
  // file); a test starts from a profile as fresh as a new process would read it.
  GloopUser* user = GloopUser::sharedUser();
  const std::string path = writable_ + "user.json";
  std::error_code ignored;
  // A missing file is normal here, so the error is dropped.
  std::filesystem::remove(path, ignored);
  // The temporary stream closes at the end of this statement, so the text is on disk before init
  // reads it.
  if (!userJson.empty()) std::ofstream(path) << userJson;
  *user = GloopUser();
  user->init();
}

Json::Value GameTest::readProfileFile() const {
  std::ifstream in(writable_ + "user.json");
  if (!in) return Json::Value();
  Json::CharReaderBuilder builder;
  Json::Value document;
  std::string errors;
  // Malformed JSON also gives null, so null alone does not prove that the file is missing.
  if (!Json::parseFromStream(builder, in, &document, &errors)) return Json::Value();
  return document;
}

stage::View* GameTest::view() const { return Director::getInstance()->getView(); }
