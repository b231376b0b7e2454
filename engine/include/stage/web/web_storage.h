/// The writable folder of a page, kept in the browser's IndexedDB.
///
/// The folder is a mount of emscripten's IDBFS: the program works on plain files in memory, and
/// the store is brought up to date after each file replaced by a rename inside the folder (the
/// last step of `FileSystem::replaceFile`) or removed from it. One sync writes every change in
/// one IndexedDB transaction, and a file is stored whole with its content, so a reload or a
/// closed tab finds either the old file or the new one, never part of one; a temporary file of a
/// replacement never reaches the store, since the rename that ends it runs before any sync
/// looks. Syncs never overlap: a change during one starts another after it. Game thread only.
#pragma once

#include <functional>
#include <string>

namespace stage {

/// Mounts `dir` (created when missing) on IndexedDB and loads what it holds, then calls `ready`
/// (on a later turn of the event loop). Without IndexedDB (storage blocked, say) the folder
/// stays in memory only: one warning line, and `ready` still runs.
void mountWebStorage(const std::string& dir, std::function<void()> ready);

}  // namespace stage
