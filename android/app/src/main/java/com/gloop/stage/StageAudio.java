package com.gloop.stage;

import android.content.res.AssetFileDescriptor;
import android.content.res.AssetManager;
import android.media.AudioAttributes;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.util.Log;

import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The engine's sound: effects through SoundPool, background music through MediaPlayer. The native
 * engine calls the static methods on its game thread; each hands its work to one worker thread
 * and returns at once, because loading and preparing read and decode files. The worker keeps
 * the calls in order. Memory stays bounded however long a game runs: one sound per effect file,
 * at most {@link #TRACKED_EFFECTS} playing effects remembered, one music player.
 */
public final class StageAudio {
    private static final String TAG = "StageAudio";
    /** Effects that can sound together. */
    static final int MAX_STREAMS = 8;
    /** Effects remembered for stopEffect; older ones have long finished. */
    static final int TRACKED_EFFECTS = 32;

    private static final ExecutorService worker = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "stage-audio");
        thread.setDaemon(true);
        return thread;
    });

    private static volatile AssetManager assets;
    private static volatile int finishedTrack;

    // Worker thread only, below.
    private static SoundPool pool;
    private static final Map<String, Integer> sounds = new HashMap<>();
    private static final Set<Integer> loaded = new HashSet<>();
    /** Effects asked for before their sound finished loading: effect id to sound id. */
    private static final Map<Integer, Integer> waiting = new LinkedHashMap<>();
    /** Playing effects: effect id to SoundPool stream id, the newest last. */
    private static final Map<Integer, Integer> streams = new LinkedHashMap<Integer, Integer>(16, 0.75f, false) {
        private static final long serialVersionUID = 1L;

        @Override
        protected boolean removeEldestEntry(Map.Entry<Integer, Integer> eldest) {
            return size() > TRACKED_EFFECTS;
        }
    };
    private static float effectsVolume = 1f;
    // The music: one player for the newest track.
    private static MediaPlayer music;
    private static String musicPath;
    private static int musicTrack;
    private static boolean musicLooping;
    /** The engine asked for the track and it has not ended: it sounds unless paused. */
    private static boolean musicPlaying;
    /** The engine paused the music (the activity went to the background). */
    private static boolean musicPaused;
    /** Players made again for the current track after a failure; a few, then the track ends. */
    private static int musicRecoveries;
    private static float musicVolume = 1f;
    static final int MAX_MUSIC_RECOVERIES = 3;

    static void attach(AssetManager manager) {
        assets = manager;
    }

    /**
     * Runs {@code task} on the worker. On Android a throwable out of any thread ends the process:
     * one sound that fails is logged and the worker goes on with the next call.
     */
    private static void run(Runnable task) {
        worker.execute(() -> {
            try {
                task.run();
            } catch (Throwable t) {
                Log.e(TAG, "a sound call failed", t);
            }
        });
    }

    // Effects.

    static void preloadEffect(String path) {
        run(() -> soundFor(path));
    }

    static void playEffect(int id, String path) {
        run(() -> {
            int sound = soundFor(path);
            if (sound == 0) return;
            if (loaded.contains(sound)) {
                start(id, sound);
            } else if (waiting.size() < TRACKED_EFFECTS) {
                waiting.put(id, sound);
            }
        });
    }

    static void stopEffect(int id) {
        run(() -> {
            waiting.remove(id);
            Integer stream = streams.remove(id);
            if (stream != null) pool.stop(stream);
        });
    }

    static void pauseAllEffects() {
        run(() -> {
            if (pool != null) pool.autoPause();
        });
    }

    static void resumeAllEffects() {
        run(() -> {
            if (pool != null) pool.autoResume();
        });
    }

    static void stopAllEffects() {
        run(() -> {
            for (int stream : streams.values()) pool.stop(stream);
            streams.clear();
            waiting.clear();
        });
    }

    static void setEffectsVolume(float volume) {
        run(() -> {
            effectsVolume = volume;
            for (int stream : streams.values()) pool.setVolume(stream, volume, volume);
        });
    }

    /** The sound of {@code path}, loading it on first use; 0 when it cannot be loaded. */
    private static int soundFor(String path) {
        Integer known = sounds.get(path);
        if (known != null) return known;
        if (pool == null) {
            AudioAttributes attributes = new AudioAttributes.Builder()
                    .setUsage(AudioAttributes.USAGE_GAME)
                    .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION)
                    .build();
            pool = new SoundPool.Builder().setMaxStreams(MAX_STREAMS).setAudioAttributes(attributes).build();
            // Called on a looper thread: the answer goes back to the worker like every other step.
            pool.setOnLoadCompleteListener((p, sound, status) -> run(() -> loadFinished(sound, status)));
        }
        int sound = 0;
        try (AssetFileDescriptor fd = assets.openFd(path)) {
            sound = pool.load(fd, 1);
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "cannot load the effect " + path, e);
        }
        sounds.put(path, sound);
        return sound;
    }

    private static void loadFinished(int sound, int status) {
        if (status != 0) {
            Log.w(TAG, "an effect did not decode (status " + status + ")");
        } else {
            loaded.add(sound);
        }
        List<Integer> ready = new ArrayList<>();
        for (Iterator<Map.Entry<Integer, Integer>> it = waiting.entrySet().iterator(); it.hasNext(); ) {
            Map.Entry<Integer, Integer> entry = it.next();
            if (entry.getValue() != sound) continue;
            if (status == 0) ready.add(entry.getKey());
            it.remove();
        }
        for (int id : ready) start(id, sound);
    }

    private static void start(int id, int sound) {
        int stream = pool.play(sound, effectsVolume, effectsVolume, 1, 0, 1f);
        if (stream != 0) streams.put(id, stream);
    }

    // Music. The player's callbacks arrive on the main looper; each is handed to the worker. A
    // player that reports an error (the media server died, say) is in its Error state, where only
    // release helps: it is made again for the same track, and never started in that state.

    static void preloadMusic(String path) {
        run(() -> prepare(path));
    }

    static void playMusic(int track, String path, boolean loop) {
        run(() -> {
            musicTrack = track;
            musicLooping = loop;
            musicRecoveries = 0;
            MediaPlayer player = prepare(path);
            if (player == null) {
                endMusic();
                return;
            }
            musicPlaying = true;
            musicPaused = false;
            startMusic();
        });
    }

    static void stopMusic() {
        run(() -> {
            musicPlaying = false;
            releaseMusic();
        });
    }

    static void pauseMusic() {
        run(() -> {
            musicPaused = true;
            if (music == null || !musicPlaying) return;
            try {
                if (music.isPlaying()) music.pause();
            } catch (IllegalStateException e) {
                Log.w(TAG, "cannot pause the music " + musicPath, e);
            }
        });
    }

    static void resumeMusic() {
        run(() -> {
            musicPaused = false;
            startMusic();
        });
    }

    static void setMusicVolume(float volume) {
        run(() -> {
            musicVolume = volume;
            if (music != null) music.setVolume(volume, volume);
        });
    }

    /** The last music track (numbered by the engine) that ended or could not play. */
    static int finishedTrack() {
        return finishedTrack;
    }

    /** Starts the player when the engine wants the track and has not paused it. */
    private static void startMusic() {
        if (music == null || !musicPlaying || musicPaused) return;
        try {
            music.start();
        } catch (IllegalStateException e) {
            // The player failed before its error was reported: it is made again at once.
            Log.w(TAG, "cannot start the music " + musicPath, e);
            recoverMusic();
        }
    }

    private static void musicFailed(MediaPlayer player, int what, int extra) {
        if (player != music) return;  // an old player's late report
        Log.w(TAG, "the music player failed (" + what + ", " + extra + "): making it again for " + musicPath);
        recoverMusic();
    }

    /** Replaces the failed player with a new one for the same track, which plays on if it did. */
    private static void recoverMusic() {
        String path = musicPath;
        releaseMusic();
        if (path == null) return;
        if (++musicRecoveries > MAX_MUSIC_RECOVERIES) {
            Log.w(TAG, "the music " + path + " keeps failing: it ends");
            endMusic();
            return;
        }
        if (prepare(path) == null) {
            endMusic();
            return;
        }
        startMusic();
    }

    private static void musicCompleted(MediaPlayer player, int track) {
        if (player != music) return;
        musicPlaying = false;
        finishedTrack = track;
    }

    /** The current track is over (or cannot play): the engine sees it finished. */
    private static void endMusic() {
        musicPlaying = false;
        finishedTrack = musicTrack;
    }

    /** A prepared player for {@code path}: the one already prepared for it, or a new one. */
    private static MediaPlayer prepare(String path) {
        if (music != null && path.equals(musicPath) && !musicPlaying) {
            configure(music);
            return music;
        }
        releaseMusic();
        MediaPlayer player = new MediaPlayer();
        player.setOnErrorListener((failed, what, extra) -> {
            run(() -> musicFailed(failed, what, extra));
            return true;
        });
        try (AssetFileDescriptor fd = assets.openFd(path)) {
            player.setDataSource(fd.getFileDescriptor(), fd.getStartOffset(), fd.getLength());
            player.prepare();
        } catch (IOException | RuntimeException e) {
            Log.w(TAG, "cannot play the music " + path, e);
            player.release();
            return null;
        }
        music = player;
        musicPath = path;
        configure(player);
        return player;
    }

    /** Gives the player the current track's settings. */
    private static void configure(MediaPlayer player) {
        final int track = musicTrack;
        player.setLooping(musicLooping);
        player.setVolume(musicVolume, musicVolume);
        player.setOnCompletionListener(done -> run(() -> musicCompleted(done, track)));
    }

    private static void releaseMusic() {
        if (music == null) return;
        music.release();
        music = null;
        musicPath = null;
    }

    private StageAudio() {}
}
