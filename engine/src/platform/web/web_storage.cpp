#include "stage/web/web_storage.h"

#include <emscripten.h>

#include <utility>

#include "stage/log.h"

namespace {

std::function<void()>& readyCallback() {
  static std::function<void()> ready;
  return ready;
}

}  // namespace

extern "C" {

// The store answered the first load: `error` is null, or why the folder stays in memory only.
EMSCRIPTEN_KEEPALIVE void stage_web_storage_loaded(const char* error) {
  if (error != nullptr) {
    stage::logTagged(stage::LogLevel::Warning, "", "stage: the writable folder is not kept (IndexedDB: %s)", error);
  }
  std::function<void()> ready = std::move(readyCallback());
  readyCallback() = nullptr;
  if (ready) ready();
}

}  // extern "C"

// The store's part in the page's script. FS.rename and FS.unlink are what the C library's
// rename(2) and unlink(2) reach; wrapped, they schedule a sync when they touch the folder.
// Module.stageStorage.synced counts the syncs that completed (the browser test waits on it).
EM_JS(void, stage_web_storage_mount, (const char* dirText), {
  var dir = UTF8ToString(dirText);
  while (dir.length > 1 && dir.charAt(dir.length - 1) === "/") dir = dir.slice(0, -1);
  var inside = function(path) { return typeof path === "string" && path.indexOf(dir + "/") === 0; };
  var storage = Module.stageStorage = { synced: 0, failed: 0, busy: false, again: false };
  storage.sync = function() {
    if (storage.off) return;
    if (storage.busy) { storage.again = true; return; }
    storage.busy = true;
    FS.syncfs(false, function(error) {
      storage.busy = false;
      if (error) {
        storage.failed++;
        console.error("stage: the writable folder could not be stored in IndexedDB: " + error);
      } else {
        storage.synced++;
      }
      if (storage.again) { storage.again = false; storage.sync(); }
    });
  };
  var rename = FS.rename, unlink = FS.unlink;
  FS.rename = function(from, to) {
    rename(from, to);
    if (inside(to) || inside(from)) storage.sync();
  };
  FS.unlink = function(path) {
    unlink(path);
    if (inside(path)) storage.sync();
  };
  var loaded = function(error) {
    if (!error) { _stage_web_storage_loaded(0); return; }
    storage.off = true;  // a store that could not load would fail every sync the same way
    var text = String(error && error.message || error);
    var size = lengthBytesUTF8(text) + 1, buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    _stage_web_storage_loaded(buffer);
    _free(buffer);
  };
  try {
    FS.mkdirTree(dir);
    if (typeof indexedDB === "undefined") throw new Error("no indexedDB in this browser");
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(true, loaded);
  } catch (e) {
    setTimeout(function() { loaded(e); }, 0);
  }
});

namespace stage {

void mountWebStorage(const std::string& dir, std::function<void()> ready) {
  readyCallback() = std::move(ready);
  stage_web_storage_mount(dir.c_str());
}

}  // namespace stage
