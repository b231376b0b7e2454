package com.gloop.stage;

import android.content.Context;
import android.util.Log;

import java.io.File;
import java.util.Locale;

/**
 * The engine's Java runtime: the Android services the native engine reaches over JNI (log,
 * locale, writable directory here; {@link StageAssets}, {@link StageAudio}, {@link StageHttp}
 * beside it). Start it before the native library is loaded: the library's load hook binds these
 * classes and asks them for the application's directories.
 */
public final class StageRuntime {
    private static volatile File filesDir;

    /** Gives the runtime the application's package and directories. Call on the UI thread. */
    public static void start(Context context) {
        filesDir = context.getFilesDir();
        StageAssets.attach(context.getAssets());
        StageAudio.attach(context.getAssets());
    }

    /** The directory the engine writes into (the profile), ending in "/"; "" before start. */
    static String writableDir() {
        File dir = filesDir;
        return dir == null ? "" : dir.getAbsolutePath() + "/";
    }

    /** The device locale as the engine and the game want it: "ll_RR", or "ll" without a region. */
    public static String locale() {
        Locale locale = Locale.getDefault();
        String country = locale.getCountry();
        return country.isEmpty() ? locale.getLanguage() : locale.getLanguage() + "_" + country;
    }

    /** One engine log line to the Android log. */
    static void log(int priority, String tag, String text) {
        Log.println(priority, tag, text);
    }

    private StageRuntime() {}
}
