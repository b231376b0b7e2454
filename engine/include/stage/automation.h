/// Hooks of the headless runner that other modules plug into: named sections of the dump,
/// extra script commands, and the game's surface-ready entry.
///
/// Modules register at start-up (before the runner reads its first line). Game thread only.
#pragma once

#include <functional>
#include <string>

#include <json/value.h>

namespace stage {

/// Named top-level sections of every `dump` line (e.g. "audio", "host", "render", "profile").
class DumpSections {
 public:
  /// Produces the section's value for one dump (what happened since the last one, or state).
  using Producer = std::function<Json::Value()>;
  /// Adds or replaces the section `name`.
  static void add(const std::string& name, Producer producer);
  /// Removes the section `name`.
  static void remove(const std::string& name);
  /// True when the section `name` is registered.
  static bool has(const std::string& name);
  /// Fills `dump[name]` for every registered section, in order of registration.
  static void collect(Json::Value& dump);
  /// Removes every section (tests).
  static void clear();
};

/// Extra commands of the runner's script language (e.g. "postScore", "screenshot").
class RunnerCommands {
 public:
  /// Runs the command `line` (the whole parsed object). Returns "" on success, else the error
  /// text that the runner reports on standard error.
  using Handler = std::function<std::string(const Json::Value& line)>;
  /// Adds or replaces the command `name`.
  static void add(const std::string& name, Handler handler);
  /// Removes the command `name`.
  static void remove(const std::string& name);
  /// The handler of `name`, or null when unknown.
  static const Handler* find(const std::string& name);
  /// Removes every command (tests).
  static void clear();
};

/// The game's surface-ready entry: the platform calls it with the surface size in pixels when
/// the surface is first ready (the game then creates and runs its application) and every time
/// it is recreated. Until the game installs one, the runner's own default runs.
class SurfaceEntry {
 public:
  /// The entry: width and height of the surface in pixels.
  using Handler = std::function<void(int width, int height)>;
  /// Installs the game's entry.
  static void set(Handler handler);
  /// True when the game installed an entry.
  static bool isSet();
  /// Calls the installed entry; false when none is installed.
  static bool call(int width, int height);
};

}  // namespace stage
