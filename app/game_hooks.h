/// What the `gloop` program adds to the engine's headless runner for this game: the "postScore"
/// command, and the "host" and "profile" sections of every dump.
#pragma once

#include <string>

#include <json/value.h>

namespace gloop {

/// `{"cmd":"postScore","mode":1,"score":250}` (optional "url": another server address): checks
/// the line and posts the score through the game's ranking client. Returns "" or what is wrong.
std::string runPostScoreCommand(const Json::Value& line);

/// Registers the command and the dump sections with the runner.
void installRunnerHooks();

}  // namespace gloop
