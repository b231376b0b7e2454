/// The engine as the game's launch leaves it, for the game benchmarks: a throwaway writable
/// directory, a quiet log, sound that goes nowhere, the design view, the atlases and the user.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DesktopHost.h"
#include "GameApp.h"
#include "GloopUser.h"
#include "gloop/settings.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/view.h"

namespace bench {

// Sound that goes nowhere: the benches measure the game, not a recorder.
class SilentAudio : public stage::AudioBackend {
 public:
  void playMusic(const stage::AudioFile&, bool) override {}
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setMusicVolume(float) override {}
  bool isMusicPlaying() const override { return false; }
  void preloadMusic(const stage::AudioFile&) override {}
  unsigned playEffect(const stage::AudioFile&) override { return 0; }
  void stopEffect(unsigned) override {}
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void stopAllEffects() override {}
  void setEffectsVolume(float) override {}
  void preloadEffect(const stage::AudioFile&) override {}
};

/// Sets the engine up as the game's launch leaves it, on a `width` x `height` frame: a throwaway
/// writable directory, log lines of `quietBelow` and up on standard error, silent sound, the design
/// view, the atlases and the user. GLOOP_RESOURCES picks the art.
inline void prepareEngine(int width, int height, stage::LogLevel quietBelow) {
  char pattern[] = "/tmp/gloop-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  const std::string writable = std::string(dir != nullptr ? dir : "/tmp") + "/";
  setenv("GLOOP_WRITABLE", writable.c_str(), 1);
  stage::startEngine(GameApp::identity());
  GloopHost::install(&DesktopHost::instance());
  const char* resources = std::getenv("GLOOP_RESOURCES");
  stage::FileUtils* files = stage::FileUtils::getInstance();
  files->setWritablePath(writable);
  files->setResourceRoot(resources != nullptr && *resources != '\0' ? resources
                                                                    : gloop::settings::kResourcesDir);
  stage::setLogSink([quietBelow](stage::LogLevel level, const std::string&, const std::string& line) {
    if (level >= quietBelow) std::fprintf(stderr, "%s\n", line.c_str());
  });
  stage::AudioEngine::getInstance()->setBackend(std::make_unique<SilentAudio>());
  stage::View* view = stage::View::create();
  view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
  GameApp::configureDisplay(view);
  GameApp::loadAtlases();
  GloopUser::sharedUser();
}

/// The benchmarks' engine, set up once per process on a 1280 x 720 frame, errors only in the log.
inline void setUpEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  prepareEngine(1280, 720, stage::LogLevel::Error);
}

}  // namespace bench
