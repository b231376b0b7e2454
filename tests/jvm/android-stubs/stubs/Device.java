package stubs;

import java.io.FileDescriptor;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.WeakHashMap;

/**
 * The test's side of the stand-ins: what the "device" recorded (log lines, sound calls, assets
 * read), what it has installed, and the GL thread that runs the renderer. Product code never
 * uses this class.
 *
 * <p>As on Android, a throwable that no code catches kills the process, on any thread (the UI
 * thread, the GL thread, a worker): the default handler prints it and ends the JVM with status
 * 70, so the test run fails however the test itself goes on.
 */
public final class Device {
    private static final List<String> log = new ArrayList<>();
    private static final List<String> sound = new ArrayList<>();
    private static final List<String> assetsRead = new ArrayList<>();
    private static final Set<String> handledSchemes = new HashSet<>(List.of("http", "https", "market"));
    private static final Set<String> undecodable = Collections.synchronizedSet(new HashSet<>());
    private static volatile GlThread gl;
    private static volatile String apk;

    static {
        Thread.setDefaultUncaughtExceptionHandler((thread, failure) -> {
            System.out.println("FATAL EXCEPTION: " + thread.getName() + " (the process dies, as on a phone)");
            failure.printStackTrace(System.out);
            System.out.flush();
            Runtime.getRuntime().halt(70);
        });
    }

    /** Installs the process's uncaught-throwable rule (loading this class does it). */
    public static void boot() {}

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

    /** Whether an installed app handles ACTION_VIEW of {@code scheme} (a browser and a store: yes; mail: no). */
    public static synchronized boolean handles(String scheme) { return handledSchemes.contains(scheme); }
    public static synchronized void install(String scheme) { handledSchemes.add(scheme); }

    /** SoundPool will fail to decode {@code asset} (a damaged or unsupported file). */
    public static void cannotDecode(String asset) { undecodable.add(asset); }
    public static boolean decodes(String asset) { return !undecodable.contains(asset); }

    /** The display's density (dp to pixels), -Dstub.density or 2.75. */
    public static float density() { return Float.parseFloat(System.getProperty("stub.density", "2.75")); }

    private static final Map<FileDescriptor, String> fdNames = Collections.synchronizedMap(new WeakHashMap<>());

    /** Remembers which asset a file descriptor opened, so the sound stand-ins can name it. */
    public static void nameFd(FileDescriptor fd, String asset) { fdNames.put(fd, asset); }
    public static String fdName(FileDescriptor fd) { return fdNames.getOrDefault(fd, "?"); }

    public static void attachGl(GlThread thread) { gl = thread; }
    /** The GL thread of the newest GLSurfaceView (null before setRenderer). */
    public static GlThread gl() { return gl; }

    private Device() {}
}
