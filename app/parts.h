/// The program's loadable parts: shared objects beside the `gloop` executable that hold what
/// only some runs need, so that a run does not pay at start-up for libraries it never calls.
///
///   gloop-player.so   the desktop player: SDL window and SDL_mixer sound (stage_sdl)
///   gloop-curl.so     the libcurl HTTP transport (stage_net_curl)
///
/// A part carries only its own code and its libraries: every engine and game symbol it uses is
/// bound to the program's own (the program exports them), so each singleton stays one.
#pragma once

#include <string>

#include "desktop_player.h"
#include "stage/net/http_client.h"

/// The parts' entry points. A part defines its own; the program only names their types.
extern "C" {
/// gloop-player.so: opens the window and runs the player until it closes; the exit code.
int gloop_player_run(const gloop::DesktopOptions* options);
/// gloop-curl.so: a new libcurl transport, owned by the caller.
stage::HttpTransport* gloop_curl_transport_create();
}

namespace gloop {

/// The player part's file name.
inline constexpr const char* kPlayerPart = "gloop-player.so";
/// The curl part's file name.
inline constexpr const char* kCurlPart = "gloop-curl.so";

/// Loads the part `file` from the executable's own folder (never from the library path or the
/// working directory), binding every symbol at once so that a missing one fails here and not
/// in the middle of a run, and returns its symbol `name`. The part stays loaded until the
/// process ends: its code may run on threads of its own and its libraries keep state until
/// exit. Null with `error` filled (the loader's reason) when the part or the symbol cannot be
/// had.
void* loadPartSymbol(const char* file, const char* name, std::string& error);

/// `loadPartSymbol` for an entry, typed as its declaration above:
/// `loadPartEntry<decltype(gloop_player_run)>(kPlayerPart, "gloop_player_run", error)`.
template <typename Entry>
Entry* loadPartEntry(const char* file, const char* name, std::string& error) {
  return reinterpret_cast<Entry*>(loadPartSymbol(file, name, error));
}

}  // namespace gloop
