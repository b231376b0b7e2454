/// The one owner of the engine's state: its start-up and its reset.
///
/// The game starts the engine once, with one description of itself (`startEngine`); nothing
/// else changes what the engine calls the game. `resetEngine` puts every engine service back to
/// the state of a fresh process, always in this order, earliest first:
///
///   1. workers:  the HTTP client, whose replies would otherwise reach a game being torn down
///   2. scenes:   the director (scenes, scheduler, actions, touches, view, renderer); a scene's
///                exit still finds every service below as the game left it
///   3. services: the notification centre, the audio engine
///   4. caches:   sprite frames, glyphs, textures, fonts, which no scene holds any more
///   5. files:    the file utilities (resource root, search paths, writable directory)
///   6. random:   the random source
///
/// The order is one list in one place (engine.cpp), not the order the services were first used.
/// Tests, the headless platform and a relaunch in the same process start from `resetEngine`.
/// Game thread only.
#pragma once

#include "stage/identity.h"

namespace stage {

/// Starts a fresh engine for the game `identity` describes: installs it, then `resetEngine`, so
/// that every service takes its names and its roots (the variables naming them, the data
/// folder) from it. The game's start-up calls it once, before any other engine call; a test may
/// start the engine again with other names.
void startEngine(const Identity& identity);

/// Puts every service back to its first state in the order above, then drains the autorelease
/// pool. The identity, the log sink, the assertion handler, the resource source a platform
/// installed in the file utilities, the HTTP client's transport and the hooks the game installs
/// (launch entry, runner commands, dump sections) belong to their installer and stay.
void resetEngine();

/// How the HTTP client, which lives in a library above the core, is put back at the workers'
/// turn; the client installs it when it is made. Without one (no client made, or none linked)
/// the workers' turn does nothing.
void installWorkersReset(void (*reset)());

}  // namespace stage
