package com.gloop.stage;

import android.content.res.AssetManager;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The APK's assets as the engine's resource files: read where they lie in the package, never
 * unpacked. Called by the native engine on its game thread.
 */
public final class StageAssets {
    private static volatile AssetManager assets;
    /**
     * Answers already given: an APK's assets never change while the process runs, and the
     * engine asks about each name in every search path (most answers are "no").
     */
    private static final Map<String, Boolean> known = new ConcurrentHashMap<>();

    static void attach(AssetManager manager) {
        assets = manager;
        known.clear();
    }

    /** True when the package holds a file (not a folder) at {@code path}. */
    static boolean isFile(String path) {
        AssetManager manager = assets;
        if (manager == null) return false;
        Boolean answer = known.get(path);
        if (answer != null) return answer;
        // Two threads asking at once both look: the answer is the same, and no lock is held over I/O.
        boolean found;
        try {
            manager.open(path).close();
            found = true;
        } catch (IOException e) {
            found = false;
        }
        known.put(path, found);
        return found;
    }

    /** The whole file at {@code path}. */
    static byte[] read(String path) throws IOException {
        AssetManager manager = assets;
        if (manager == null) throw new IOException("the runtime has not been started");
        try (InputStream in = manager.open(path)) {
            ByteArrayOutputStream out = new ByteArrayOutputStream(Math.max(in.available(), 4096));
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
            return out.toByteArray();
        }
    }

    private StageAssets() {}
}
