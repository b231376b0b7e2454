/*
 * Keeps two process-wide tables of named callbacks: producers that add sections to a dump, and
 * handlers for commands the script runner has no branch of its own for. Both tables are changed
 * through the same two helpers, so a name appears at most once in each. Entries stay until removed
 * or cleared, and nothing here takes a lock.
 */
#include "stage/headless/automation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace stage {
namespace {

template <class Handler>
using Registry = std::vector<std::pair<std::string, Handler>>;

Registry<DumpSections::Producer>& sections() {
  static Registry<DumpSections::Producer> r;
  return r;
}

Registry<RunnerCommands::Handler>& commands() {
  static Registry<RunnerCommands::Handler> r;
  return r;
}

template <class Handler>
void put(Registry<Handler>& r, const std::string& name, Handler handler) {
  for (auto& entry : r) {
    if (entry.first == name) {
      // Replacing in place keeps the entry's position, so the order of collection doesn't change.
      entry.second = std::move(handler);
      return;
    }
  }
  r.emplace_back(name, std::move(handler));
}

template <class Handler>
void drop(Registry<Handler>& r, const std::string& name) {
  r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& e) { return e.first == name; }), r.end());
}

}  // namespace

void DumpSections::add(const std::string& name, Producer producer) {
  put(sections(), name, std::move(producer));
}

void DumpSections::remove(const std::string& name) { drop(sections(), name); }

bool DumpSections::has(const std::string& name) {
  const auto& r = sections();
  return std::any_of(r.begin(), r.end(), [&](const auto& e) { return e.first == name; });
}

void DumpSections::collect(Json::Value& dump) {
  // A section whose name is already in the dump replaces that value. A producer must not add or
  // remove sections, which could invalidate this loop's iterators.
  for (const auto& [name, producer] : sections()) dump[name] = producer();
}

void DumpSections::clear() { sections().clear(); }

void RunnerCommands::add(const std::string& name, Handler handler) {
  put(commands(), name, std::move(handler));
}

void RunnerCommands::remove(const std::string& name) { drop(commands(), name); }

const RunnerCommands::Handler* RunnerCommands::find(const std::string& name) {
  for (const auto& entry : commands()) {
    // The pointer leads into the vector, so adding, removing or clearing commands can invalidate
    // it.
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

void RunnerCommands::clear() { commands().clear(); }

}  // namespace stage
