// The `gloop` program.
//
//   gloop [player flags]                 the desktop player (a window, real sound)
//   gloop --headless [--resources DIR] [--writable DIR] [--frame WxH] [--seed N] [--script FILE]
//                                        JSON lines from FILE or standard input; one JSON line
//                                        per dump on standard output, the rest on standard error
//         [--render]                     draw every frame for real (offscreen EGL), so that
//                                        {"cmd":"screenshot","file":"out.png"} has pixels
//
// `--resources` and `--writable` set GLOOP_RESOURCES and GLOOP_WRITABLE, which the file
// utilities honour on every platform. The exit code is 0 when every script line ran, 1 when
// some failed (the run still went to the end), 2 for bad flags.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "DesktopHost.h"
#include "GameApp.h"
#include "desktop_player.h"
#include "game_hooks.h"
#include "offscreen_render.h"
#include "stage/headless/automation.h"
#include "stage/director.h"
#include "stage/engine.h"
#include "stage/headless/headless.h"
#include "stage/net/curl/curl_transport.h"
#include "stage/net/http_client.h"
#include "stage/platform.h"

namespace {

// What every mode of the program starts with, once the flags have set the environment: the
// engine started with the game's names (its file roots are read from that environment), the
// desktop host, libcurl for HTTP, and the game's launch entry.
void installGame() {
  stage::startEngine(GameApp::identity());
  GloopHost::install(&DesktopHost::instance());
  stage::HttpClient::getInstance()->setTransport(std::make_unique<stage::CurlTransport>());
  stage::Platform::setLaunchEntry(&GameApp::launch);
}

void usage(std::FILE* out) {
  std::fputs(
      "usage: gloop [--frame WxH] [player flags]\n"
      "       gloop --headless [--render] [--resources DIR] [--writable DIR] [--frame WxH] [--seed N] "
      "[--script FILE]\n",
      out);
}

bool parseSeed(const std::string& text, uint32_t& seed) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
    return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > 0xffffffffULL) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

// Folders given on the command line are made absolute: full paths that the file utilities
// hand back must not be resolved against the resource root a second time.
std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

stage::RunnerOptions frame(int width, int height) {
  stage::RunnerOptions options;
  options.frameWidth = width;
  options.frameHeight = height;
  return options;
}

struct HeadlessArgs {
  stage::RunnerOptions runner = frame(960, 640);  // the frame unless --frame gives another
  std::string script;
  bool render = false;
};

// Reads the flags of the headless mode; false (with the reason written) on a bad one.
bool parseHeadless(int argc, char** argv, HeadlessArgs& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") continue;
    if (arg == "--render") {
      args.render = true;
      continue;
    }
    const bool hasValue = i + 1 < argc;
    const std::string value = hasValue ? argv[i + 1] : "";
    if (arg == "--resources" || arg == "--writable" || arg == "--frame" || arg == "--seed" ||
        arg == "--script") {
      if (!hasValue) {
        std::fprintf(stderr, "gloop: %s needs a value\n", arg.c_str());
        return false;
      }
      ++i;
    }
    if (arg == "--resources") {
      setenv("GLOOP_RESOURCES", absolute(value).c_str(), 1);
    } else if (arg == "--writable") {
      setenv("GLOOP_WRITABLE", absolute(value).c_str(), 1);
    } else if (arg == "--frame") {
      if (!gloop::parseFrameSize(value, args.runner.frameWidth, args.runner.frameHeight)) {
        std::fprintf(stderr, "gloop: --frame wants WIDTHxHEIGHT, got \"%s\"\n", value.c_str());
        return false;
      }
    } else if (arg == "--seed") {
      if (!parseSeed(value, args.runner.seed)) {
        std::fprintf(stderr, "gloop: --seed wants a number from 0 to 4294967295, got \"%s\"\n",
                     value.c_str());
        return false;
      }
      args.runner.seeded = true;
    } else if (arg == "--script") {
      args.script = value;
    } else {
      std::fprintf(stderr, "gloop: unknown flag %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

int runHeadless(int argc, char** argv) {
  HeadlessArgs args;
  if (!parseHeadless(argc, argv, args)) {
    usage(stderr);
    return 2;
  }
  std::unique_ptr<gloop::OffscreenRendering> rendering;
  if (args.render) {
    std::string error;
    rendering = gloop::OffscreenRendering::start(args.runner.frameWidth, args.runner.frameHeight, &error);
    if (!rendering) {
      std::fprintf(stderr, "gloop: --render: no offscreen GLES2 context: %s\n", error.c_str());
      return 1;
    }
    gloop::OffscreenRendering* drawing = rendering.get();
    args.runner.beforeSurface = [drawing](int width, int height) { drawing->prepareSurface(width, height); };
  }
  installGame();
  gloop::installRunnerHooks();
  gloop::installRenderHooks(rendering.get());
  int failed = 0;
  if (args.script.empty()) {
    failed = stage::runScript(std::cin, stdout, stderr, args.runner);
  } else {
    std::ifstream script(args.script);
    if (!script) {
      std::fprintf(stderr, "gloop: cannot open script %s: %s\n", args.script.c_str(), std::strerror(errno));
      return 2;
    }
    failed = stage::runScript(script, stdout, stderr, args.runner);
  }
  return failed == 0 ? 0 : 1;
}

int runPlayer(int argc, char** argv) {
  gloop::DesktopOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    std::string error;
    if (!gloop::parseDesktopOption(argc, argv, i, options, error)) {
      std::fprintf(stderr, "gloop: %s\n", error.c_str());
      usage(stderr);
      return 2;
    }
  }
  installGame();
  // Only the player lets links leave the game, and only here does `finish` close the program: it
  // ends the director, and the player's loop then runs the background handler (the profile is
  // written) and returns, the way the Android activity closes.
  DesktopHost::instance().setLinkMode(DesktopHost::LinkMode::Open);
  DesktopHost::instance().setFinishHandler([] { stage::Director::getInstance()->end(); });
  return gloop::runDesktopPlayer(options);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return runHeadless(argc, argv);
  }
  return runPlayer(argc, argv);
}
