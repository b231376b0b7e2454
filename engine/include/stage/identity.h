/// The names by which the engine speaks of the game it runs.
///
/// The engine knows no game: the environment variables it reads, the folder of the writable
/// directory, the tag of its JNI log lines, the window title, the runner's error prefix and the
/// notification posted when the surface comes back are the game's to choose. The game passes
/// its identity once, to `startEngine` (stage/engine.h), before it uses any engine service;
/// until then the neutral defaults below apply. Game thread only.
#pragma once

#include <string>

namespace stage {

/// The game's names for the engine's outward-facing texts and settings.
struct Identity {
  std::string resourcesVariable = "STAGE_RESOURCES";  ///< Environment variable naming the resource root.
  std::string writableVariable = "STAGE_WRITABLE";    ///< Environment variable naming the writable directory.
  std::string dataFolder = "stage";    ///< Folder of the writable directory under the user's data home.
  std::string jniLogTag = "StageJni";  ///< Tag of the JNI glue's own log lines.
  std::string windowTitle = "stage";   ///< Title of a desktop window.
  std::string runnerPrefix = "stage";  ///< First word of the headless runner's error lines.
  std::string foregroundNotification;  ///< Posted when a lost surface is back ("" posts none).
};

/// The identity in force: the one the engine was last started with.
const Identity& identity();

}  // namespace stage
