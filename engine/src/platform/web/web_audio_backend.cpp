/*
 * Plays music and effects in the browser through Web Audio. The C++ methods read a sound file and
 * hand its bytes over once per path; the JavaScript functions decode them asynchronously and keep
 * buffers and live sounds in Module.stageAudio. A play request that comes during decoding waits in
 * the path's pending list and starts from there. A Web Audio source can be started only once, so
 * pausing stops the source and stores its offset, and resuming builds a new source at that offset.
 */
#include "stage/web/web_audio_backend.h"

#include <emscripten.h>

#include <vector>

#include "stage/file_utils.h"
#include "stage/log.h"

// The page's side: one AudioContext, two gains, decoded buffers by path, the music's and the
// effects' sources. Times are the context's clock; a paused sound keeps its offset.
EM_JS(void, stage_web_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  var audio = Module.stageAudio = { buffers: {}, pending: {}, effects: {}, music: null };
  if (!Context) { console.warn("stage: no Web Audio in this browser: sound off"); return; }
  var ctx = audio.ctx = new Context();
  audio.musicGain = ctx.createGain();
  audio.effectsGain = ctx.createGain();
  audio.musicGain.connect(ctx.destination);
  audio.effectsGain.connect(ctx.destination);
  // Browsers let a context start only from a user gesture: the first one resumes it.
  audio.unlock = function() {
    if (ctx.state !== "suspended") return;
    // The listeners go only once the resume has succeeded, so a gesture the browser does not
    // accept leaves them in place for the next.
    ctx.resume().then(function() {
      ["pointerdown", "touchend", "keydown"].forEach(function(type) {
        window.removeEventListener(type, audio.unlock, true);
      });
    });
  };
  ["pointerdown", "touchend", "keydown"].forEach(function(type) {
    // Listening in the capture phase on the window sees the gesture even if an element's handler
    // stops its propagation.
    window.addEventListener(type, audio.unlock, true);
  });
  audio.when = function(path, use) {
    // A decoded buffer is used at once and one still decoding queues the callback. For a path that
    // is neither, the callback is dropped and nothing sounds.
    var buffer = audio.buffers[path];
    if (buffer) { use(buffer); return; }
    if (audio.pending[path]) audio.pending[path].push(use);
  };
  audio.start = function(buffer, gain, loop, offset, ended) {
    var source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(gain);
    source.onended = ended;
    // The time played in a loop can exceed the buffer's length, so it wraps: 25 seconds into a 10
    // second loop starts at 5.
    source.start(0, offset % buffer.duration);
    // began is moved back by the offset so that halt can subtract it from the clock. Started at
    // offset 5 with the clock at 100, began is 95; halted at 103, the new offset is 8.
    return { source: source, buffer: buffer, loop: loop, began: ctx.currentTime - offset, offset: 0,
             paused: false, done: false };
  };
  audio.halt = function(sound) {
    // A sound that is already halted or still decoding has no source, and its stored offset must
    // stay as it is.
    if (!sound.source) return;
    sound.offset = ctx.currentTime - sound.began;
    // Stopping a source also fires its ended event, which would make a pause look like the natural
    // end of the sound.
    sound.source.onended = null;
    try { sound.source.stop(); } catch (e) {}
    sound.source = null;
  };
});

EM_JS(void, stage_web_audio_close, (), {
  var audio = Module.stageAudio;
  if (audio && audio.ctx) audio.ctx.close();
  Module.stageAudio = null;
});

// Decodes the file's bytes (copied out of the heap) into a buffer kept under `path`.
EM_JS(void, stage_web_audio_load, (const char* pathText, const unsigned char* data, int size), {
  var audio = Module.stageAudio, path = UTF8ToString(pathText);
  if (!audio.ctx || audio.buffers[path] || audio.pending[path]) return;
  audio.pending[path] = [];
  var bytes = HEAPU8.slice(data, data + size).buffer;
  audio.ctx.decodeAudioData(bytes, function(buffer) {
    audio.buffers[path] = buffer;
    var waiting = audio.pending[path];
    delete audio.pending[path];
    waiting.forEach(function(use) { use(buffer); });
  }, function(error) {
    // The callbacks waiting for this path go with the list, so their sounds do not start.
    delete audio.pending[path];
    console.warn("stage: cannot decode " + path + ": " + (error && error.message || error));
  });
});

EM_JS(void, stage_web_audio_music, (const char* pathText, int loop), {
  var audio = Module.stageAudio, path = UTF8ToString(pathText);
  if (!audio.ctx) return;
  if (audio.music) audio.halt(audio.music);
  var music = audio.music = { wanted: true, paused: false, done: false, offset: 0, source: null };
  audio.when(path, function(buffer) {
    // Another track may have started, or the music been stopped, while this one was decoding; only
    // the current object may start.
    if (audio.music !== music || !music.wanted) return;
    var started = audio.start(buffer, audio.musicGain, !!loop, 0, function() { music.done = true; });
    // The object is filled in place because the ended callback and this identity check refer to
    // it. start returns paused as false, so a pause requested during decoding is put back.
    Object.assign(music, started, { wanted: true, paused: music.paused });
    // Starting and halting at once leaves a buffer and an offset for the later resume to work
    // with.
    if (music.paused) audio.halt(music);
  });
});

EM_JS(void, stage_web_audio_stop_music, (), {
  var audio = Module.stageAudio;
  if (!audio.music) return;
  audio.halt(audio.music);
  audio.music = null;
});

EM_JS(void, stage_web_audio_pause_music, (), {
  var audio = Module.stageAudio, music = audio.music;
  if (!music || music.paused || music.done) return;
  music.paused = true;
  audio.halt(music);
});

EM_JS(void, stage_web_audio_resume_music, (), {
  var audio = Module.stageAudio, music = audio.music;
  if (!music || !music.paused) return;
  music.paused = false;
  if (!music.buffer) return;  // still decoding: it starts when decoded
  var resumed = audio.start(music.buffer, audio.musicGain, music.loop, music.offset,
                            function() { music.done = true; });
  Object.assign(music, resumed);
});

// Music that is still decoding counts as playing. Without a backend or any music the answer is 0.
EM_JS(int, stage_web_audio_music_playing, (), {
  var music = Module.stageAudio && Module.stageAudio.music;
  return music && music.wanted && !music.paused && !music.done ? 1 : 0;
});

EM_JS(void, stage_web_audio_effect, (const char* pathText, unsigned id), {
  var audio = Module.stageAudio, path = UTF8ToString(pathText);
  // An effect is of its moment: one played before the first gesture let the context run would
  // only sound late, with every other one at once.
  if (!audio.ctx || audio.ctx.state !== "running") return;
  var effect = audio.effects[id] = { paused: false, offset: 0, source: null };
  audio.when(path, function(buffer) {
    // Stopping an effect deletes its entry, so one stopped while decoding fails this test and
    // stays silent.
    if (audio.effects[id] !== effect) return;
    // An effect that reaches its end removes its own entry, so the table does not grow with every
    // play.
    Object.assign(effect, audio.start(buffer, audio.effectsGain, false, 0,
                                      function() { delete audio.effects[id]; }));
  });
});

EM_JS(void, stage_web_audio_stop_effect, (unsigned id), {
  var audio = Module.stageAudio, effect = audio.effects[id];
  if (!effect) return;
  audio.halt(effect);
  delete audio.effects[id];
});

// Object.keys takes the ids before the walk, so entries can be deleted during it.
EM_JS(void, stage_web_audio_effects, (int what), {
  // 0 pause, 1 resume, 2 stop
  var audio = Module.stageAudio;
  Object.keys(audio.effects).forEach(function(id) {
    var effect = audio.effects[id];
    if (what === 2) {
      audio.halt(effect);
      delete audio.effects[id];
    } else if (what === 0 && !effect.paused) {
      effect.paused = true;
      audio.halt(effect);
    } else if (what === 1 && effect.paused) {
      effect.paused = false;
      // Paused and resumed before decoding finished: the waiting callback will start it. The
      // return leaves only this effect's turn.
      if (!effect.buffer) return;
      // start would wrap an offset past the end: 1.2 seconds into a 1 second effect would replay
      // from 0.2. Such an effect counts as finished.
      if (effect.offset >= effect.buffer.duration) { delete audio.effects[id]; return; }
      Object.assign(effect, audio.start(effect.buffer, audio.effectsGain, false, effect.offset,
                                        function() { delete audio.effects[id]; }));
    }
  });
});

// Sources connect to one of two lasting gain nodes, so a volume also holds for sounds started
// later.
EM_JS(void, stage_web_audio_volume, (int music, float volume), {
  var audio = Module.stageAudio;
  if (!audio.ctx) return;
  (music ? audio.musicGain : audio.effectsGain).gain.value = volume;
});

namespace stage {

WebAudioBackend::WebAudioBackend() { stage_web_audio_open(); }

WebAudioBackend::~WebAudioBackend() { stage_web_audio_close(); }

// True means the bytes were handed over, not that they can be decoded, which is known only later.
// A path that failed is tried again on the next call, but the warning appears once per name.
bool WebAudioBackend::load(const AudioFile& file) {
  if (handed_.count(file.path) != 0) return true;
  if (file.path.empty()) {
    if (failed_.insert(file.name).second) {
      logTagged(LogLevel::Warning, "", "stage: no sound file %s in any search path", file.name.c_str());
    }
    return false;
  }
  const FileContents contents = FileUtils::readFile(file.path);
  if (!contents.ok) {
    if (failed_.insert(file.name).second) {
      logTagged(LogLevel::Warning, "", "stage: cannot read sound %s: %s", file.path.c_str(), contents.cause.c_str());
    }
    return false;
  }
  // The bytes are copied before this call returns, so contents may be destroyed while decoding
  // goes on.
  stage_web_audio_load(file.path.c_str(), contents.bytes.data(), static_cast<int>(contents.bytes.size()));
  handed_.insert(file.path);
  return true;
}

void WebAudioBackend::playMusic(const AudioFile& file, bool loop) {
  if (!load(file)) {
    // Starting a track replaces the current one, so a track that cannot be loaded still ends it.
    stage_web_audio_stop_music();
    return;
  }
  stage_web_audio_music(file.path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::stopMusic() { stage_web_audio_stop_music(); }
void WebAudioBackend::pauseMusic() { stage_web_audio_pause_music(); }
void WebAudioBackend::resumeMusic() { stage_web_audio_resume_music(); }
void WebAudioBackend::setMusicVolume(float volume) { stage_web_audio_volume(1, volume); }
bool WebAudioBackend::isMusicPlaying() const { return stage_web_audio_music_playing() != 0; }
void WebAudioBackend::preloadMusic(const AudioFile& file) { load(file); }

unsigned WebAudioBackend::playEffect(const AudioFile& file) {
  if (!load(file)) return 0;
  // The id is returned even if the page declines to play, as before the first gesture; stopping it
  // then finds no entry and does nothing.
  const unsigned id = ++lastEffectId_;
  stage_web_audio_effect(file.path.c_str(), id);
  return id;
}

void WebAudioBackend::stopEffect(unsigned id) { stage_web_audio_stop_effect(id); }
void WebAudioBackend::pauseAllEffects() { stage_web_audio_effects(0); }
void WebAudioBackend::resumeAllEffects() { stage_web_audio_effects(1); }
void WebAudioBackend::stopAllEffects() { stage_web_audio_effects(2); }
void WebAudioBackend::setEffectsVolume(float volume) { stage_web_audio_volume(0, volume); }
void WebAudioBackend::preloadEffect(const AudioFile& file) { load(file); }

}  // namespace stage
