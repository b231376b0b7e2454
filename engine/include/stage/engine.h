/// The one owner of the engine's state.
///
/// Every engine service (director, HTTP client, notification centre, audio engine, sprite-frame,
/// glyph, texture and font caches, file utilities, random source) registers with the engine when
/// it is first used; `resetEngine()` puts every registered service back to the state of a fresh
/// process. Tests, the headless platform and a relaunch in the same process start from it. The
/// services stay the singletons they are; this is only the list of what to put back, and in
/// which order. Game thread only.
#pragma once

#include <functional>

namespace stage {

/// When a service is put back, earliest first: whatever may still call into the game goes before
/// what it calls into, and holders go before the caches whose objects they hold.
enum class ResetStage {
  Workers,   ///< threads and queues that deliver into the game (the HTTP client)
  Scenes,    ///< the director: scenes, scheduler, actions, touches, view, renderer
  Services,  ///< the notification centre and the audio engine
  Caches,    ///< sprite frames, glyphs, textures and fonts, no longer held by any scene
  Files,     ///< the file utilities: resource root, search paths, writable directory
  Random,    ///< the random source
};

/// Adds `reset` to what `resetEngine` runs at `stage`. A service registers once, when it is
/// created: one that was never used has nothing to put back.
void registerEngineService(ResetStage stage, std::function<void()> reset);

/// Puts every registered service back to its first state, stage by stage (in order of
/// registration within a stage), then drains the autorelease pool. A service created by another's
/// reset starts fresh and is not reset again. The log sink, the assertion handler, the resource
/// source a platform installed in the file utilities and the hooks the game installs (surface
/// entry, runner commands, dump sections) belong to their installer and stay.
void resetEngine();

}  // namespace stage
