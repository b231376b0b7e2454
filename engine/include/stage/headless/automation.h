/// Hooks of the headless runner that other modules plug into: named sections of the dump and
/// extra script commands. (The game's start is the platform contract's: stage/platform.h.)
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

}  // namespace stage
