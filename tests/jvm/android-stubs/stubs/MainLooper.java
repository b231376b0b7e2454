package stubs;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

/**
 * The main (UI) thread's looper: what other threads post to the UI thread (runOnUiThread,
 * View.post/postDelayed, the media classes' callbacks, which Android delivers on the main looper
 * when the thread that made the object has none) waits here until the UI thread, the test's main
 * thread, runs its loop: at every vsync the test draws and whenever it waits.
 */
public final class MainLooper {
    private static final class Message {
        final Runnable what;
        final long due;

        Message(Runnable what, long due) {
            this.what = what;
            this.due = due;
        }
    }

    private static final List<Message> queue = new ArrayList<>();
    private static volatile Thread uiThread;

    /** The thread that made the first activity is the UI thread. */
    public static void adopt(Thread thread) {
        if (uiThread == null) uiThread = thread;
    }

    public static boolean onUiThread() { return Thread.currentThread() == uiThread; }

    /** Throws as ViewRootImpl does when another thread touches the view hierarchy. */
    public static void checkUiThread() {
        if (!onUiThread()) throw new CalledFromWrongThreadException();
    }

    public static synchronized void post(Runnable what, long delayMillis) {
        queue.add(new Message(what, now() + Math.max(0, delayMillis)));
    }

    public static synchronized void remove(Runnable what) {
        queue.removeIf(m -> m.what == what);
    }

    /** Runs every message that is due, in order; on the UI thread only. The number run. */
    public static int runDue() {
        checkUiThread();
        int ran = 0;
        while (true) {
            Runnable next = null;
            synchronized (MainLooper.class) {
                long now = now();
                for (Iterator<Message> it = queue.iterator(); it.hasNext(); ) {
                    Message m = it.next();
                    if (m.due <= now) {
                        next = m.what;
                        it.remove();
                        break;
                    }
                }
            }
            if (next == null) return ran;
            next.run();
            ran++;
        }
    }

    private static long now() { return System.nanoTime() / 1_000_000; }

    /** ViewRootImpl's exception (a RuntimeException) for a view touched off the UI thread. */
    public static final class CalledFromWrongThreadException extends RuntimeException {
        private static final long serialVersionUID = 1L;

        CalledFromWrongThreadException() {
            super("Only the original thread that created a view hierarchy can touch its views.");
        }
    }

    private MainLooper() {}
}
