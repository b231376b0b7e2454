package stubs;

import java.util.ArrayList;
import java.util.List;

/**
 * The test's side of the stand-ins: what the "device" recorded (log lines, sound calls, assets
 * read) and the GL thread that runs the renderer. Product code never uses this class.
 */
public final class Device {
    private static final List<String> log = new ArrayList<>();
    private static final List<String> sound = new ArrayList<>();
    private static final List<String> assetsRead = new ArrayList<>();
    private static volatile GlThread gl;
    private static volatile String apk;

    /** The zip (laid out like an APK: assets/...) that AssetManager reads. */
    public static void useApk(String path) { apk = path; }
    public static String apk() { return apk; }

    public static synchronized void log(String line) { log.add(line); }
    public static synchronized void sound(String call) { sound.add(call); }
    public static synchronized void assetRead(String path) { assetsRead.add(path); }

    /** Everything recorded so far of one kind, and forgets it. */
    public static synchronized List<String> takeLog() { return take(log); }
    public static synchronized List<String> takeSound() { return take(sound); }
    public static synchronized List<String> takeAssetsRead() { return take(assetsRead); }

    private static List<String> take(List<String> from) {
        List<String> copy = new ArrayList<>(from);
        from.clear();
        return copy;
    }

    private static final java.util.Map<java.io.FileDescriptor, String> fdNames =
            java.util.Collections.synchronizedMap(new java.util.WeakHashMap<>());

    /** Remembers which asset a file descriptor opened, so the sound stand-ins can name it. */
    public static void nameFd(java.io.FileDescriptor fd, String asset) { fdNames.put(fd, asset); }
    public static String fdName(java.io.FileDescriptor fd) { return fdNames.getOrDefault(fd, "?"); }

    public static void attachGl(GlThread thread) { gl = thread; }
    /** The GL thread of the one GLSurfaceView (null before setRenderer). */
    public static GlThread gl() { return gl; }

    private Device() {}
}
