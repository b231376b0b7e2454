/// The web platform: the engine in a browser page, built with emscripten.
///
/// - surface: a canvas filling its box, at the box's CSS size times the device pixel ratio; a
///   resize or an orientation change resizes the view (the letterbox is laid out again); a lost
///   WebGL context that comes back is a recreated surface (`Platform::surfaceReady`);
/// - drawing: the GLES2 renderer on WebGL 1 through emscripten's GLES2 layer, one frame per
///   animation frame of the browser;
/// - input: touches and the left mouse button are fingers (the mouse is finger 0, touches
///   1..), in canvas pixels; Escape and the browser's back navigation are the back key;
/// - lifecycle: the page hidden (another tab, the phone's home screen, a closing tab) is the
///   background, shown again the foreground; both are handled at once, not at the next frame,
///   which a hidden page never gets;
/// - services: log to the browser console (errors as console errors), locale from
///   navigator.language, Web Audio (web_audio_backend.h), fetch (web_http_transport.h), and a
///   writable folder kept in IndexedDB (web_storage.h); resources are files the page's loader
///   put in the in-memory file system before the program started.
///
/// Game thread only (the page's one thread).
#pragma once

#include <string>

namespace stage {

/// Where the page keeps what the platform uses.
struct WebOptions {
  std::string canvas = "#canvas";           ///< CSS selector of the canvas to draw on.
  std::string resourceRoot = "/resources";  ///< Folder the page's loader unpacked the resources into.
  std::string writableDir = "/writable";    ///< The writable folder, kept in IndexedDB.
};

/// Installs the web services, loads the writable folder from IndexedDB and then makes the WebGL
/// context, makes the first surface-ready call (the game's launch entry runs) and runs the frame
/// loop. Returns at once: the browser's event loop runs everything after. A page without WebGL
/// gets an error line and no game.
void startWebPlatform(const WebOptions& options = {});

}  // namespace stage
