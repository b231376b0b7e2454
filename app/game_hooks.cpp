#include "game_hooks.h"

#include "DesktopHost.h"
#include "GloopHttp.h"
#include "GloopUser.h"
#include "stage/application.h"
#include "stage/headless/automation.h"

namespace gloop {
namespace {

// A JSON integer literal that fits 32 bits: 2.0 or "2" is not a mode.
bool isInt32(const Json::Value& value) {
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

}  // namespace

std::string runPostScoreCommand(const Json::Value& line) {
  const Json::Value& mode = line["mode"];
  const Json::Value& score = line["score"];
  // Modes 0 and 1 are the game's; 2 reaches the third ranking type the server knows.
  if (!isInt32(mode) || mode.asInt() < 0 || mode.asInt() > 2) return "postScore: \"mode\" must be 0, 1 or 2";
  if (!isInt32(score)) return "postScore: \"score\" must be an integer";
  if (line.isMember("url")) {
    if (!line["url"].isString() || line["url"].asString().empty())
      return "postScore: \"url\" must be an address";
    GloopHttp::sharedHttp()->setServerUrl(line["url"].asString());
  }
  GloopHttp::sharedHttp()->callURL(mode.asInt(), score.asInt());
  return {};
}

void installRunnerHooks() {
  stage::RunnerCommands::add("postScore", &runPostScoreCommand);
  stage::DumpSections::add("host", [] { return DesktopHost::instance().takeCalls(); });
  // The profile as the game holds it (unsaved coins included); null until the game launched,
  // so that a dump never makes the profile before its time.
  stage::DumpSections::add("profile", [] {
    return stage::Application::getInstance() != nullptr ? GloopUser::sharedUser()->toJson() : Json::Value();
  });
}

}  // namespace gloop
