package stubs;

import android.opengl.GLSurfaceView;

import java.util.ArrayDeque;
import java.util.Deque;

/**
 * The GL thread of a GLSurfaceView, with the platform's rules: queued events run on it in order
 * whenever it is alive, even while the view is paused and even when no frame is requested; a
 * frame is drawn only at a vsync, only while resumed with a surface (onPause returns once the GL
 * thread has paused), and in RENDERMODE_WHEN_DIRTY
 * only after requestRender (resume and a new or resized surface request one themselves). Pausing
 * drops the EGL surface, and the context too unless it is preserved; a lost context is made
 * again. Whenever a surface is made, onSurfaceChanged follows, after onSurfaceCreated when the
 * context is new.
 *
 * <p>The test plays the window and the display: {@link #surfaceCreated}, {@link #surfaceChanged},
 * {@link #surfaceDestroyed}, {@link #loseContext} and {@link #frames} (vsyncs). A throwable out of
 * the renderer or an event ends the process (Device's handler), as on a phone.
 */
public final class GlThread {
    private final GLSurfaceView.Renderer renderer;
    private final GLSurfaceView view;
    private final Thread thread;
    private final Deque<Runnable> events = new ArrayDeque<>();

    // Guarded by this.
    private boolean paused;
    private boolean pauseSeen = true;
    private boolean windowSurface;
    private int width;
    private int height;
    private boolean haveContext;
    private boolean haveEglSurface;
    private boolean contextLost;
    private boolean sizeChanged;
    private boolean requestRender = true;
    private int renderMode = GLSurfaceView.RENDERMODE_CONTINUOUSLY;
    private int vsyncs;
    private long syncRequested;
    private long syncReached;
    private int drawn;
    private int contexts;

    public GlThread(GLSurfaceView.Renderer renderer, GLSurfaceView view) {
        this.renderer = renderer;
        this.view = view;
        thread = new Thread(this::run, "GLThread " + System.identityHashCode(this) % 1000);
        thread.setDaemon(true);
        thread.start();
    }

    private void run() {
        while (true) {
            Runnable work;
            synchronized (this) {
                work = next();
            }
            work.run();
        }
    }

    /** The next thing to do on the GL thread; waits while there is nothing. Holds the lock. */
    private Runnable next() {
        while (true) {
            if (!events.isEmpty()) return events.removeFirst();
            if (contextLost) {
                contextLost = false;
                haveContext = false;
                haveEglSurface = false;
            }
            if (haveEglSurface && (paused || !windowSurface)) haveEglSurface = false;
            if (haveContext && paused && !view.getPreserveEGLContextOnPause()) haveContext = false;
            if (paused && !pauseSeen) {
                pauseSeen = true;
                notifyAll();
            }
            boolean ready = !paused && windowSurface && width > 0 && height > 0;
            if (ready) {
                boolean created = false;
                if (!haveContext) {
                    haveContext = true;
                    created = true;
                    contexts++;
                }
                if (!haveEglSurface) {
                    haveEglSurface = true;
                    sizeChanged = true;
                    requestRender = true;
                }
                if (created || sizeChanged) {
                    final boolean newContext = created;
                    final int w = width;
                    final int h = height;
                    sizeChanged = false;
                    return () -> {
                        if (newContext) renderer.onSurfaceCreated(null, null);
                        renderer.onSurfaceChanged(null, w, h);
                    };
                }
                while (vsyncs > 0) {
                    vsyncs--;
                    if (requestRender || renderMode == GLSurfaceView.RENDERMODE_CONTINUOUSLY) {
                        requestRender = false;
                        drawn++;
                        return () -> renderer.onDrawFrame(null);
                    }
                }
            } else {
                vsyncs = 0;
            }
            syncReached = syncRequested;
            notifyAll();
            try {
                wait();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return () -> {};
            }
        }
    }

    public Thread thread() { return thread; }

    // GLSurfaceView's side (any thread).

    public synchronized void queue(Runnable event) {
        events.addLast(event);
        notifyAll();
    }

    public synchronized void requestRender() {
        requestRender = true;
        notifyAll();
    }

    public synchronized void setRenderMode(int mode) {
        if (mode != GLSurfaceView.RENDERMODE_WHEN_DIRTY && mode != GLSurfaceView.RENDERMODE_CONTINUOUSLY) {
            throw new IllegalArgumentException("renderMode");
        }
        renderMode = mode;
        notifyAll();
    }

    public synchronized int renderMode() { return renderMode; }

    /** As on Android, returns once the GL thread has paused (its surface dropped). */
    public synchronized void onPause() {
        paused = true;
        pauseSeen = false;
        notifyAll();
        while (!pauseSeen) {
            try {
                wait();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return;
            }
        }
    }

    public synchronized void onResume() {
        paused = false;
        requestRender = true;
        notifyAll();
    }

    // The window and the display (the test, on the UI thread).

    /** The window's surface appeared at {@code width} x {@code height}; the view is laid out. */
    public void surfaceCreated(int width, int height) {
        synchronized (this) {
            windowSurface = true;
            resize(width, height);
        }
        view.layoutTo(width, height);
        sync();
    }

    /** The surface changed size (rotation, split screen, a freeform window). */
    public void surfaceChanged(int width, int height) {
        synchronized (this) {
            resize(width, height);
        }
        view.layoutTo(width, height);
        sync();
    }

    /** As GLThread.onWindowResize: onSurfaceChanged follows even at the same size. */
    private void resize(int w, int h) {
        sizeChanged = true;
        width = w;
        height = h;
        requestRender = true;
        notifyAll();
    }

    /** The window's surface went (the activity stopped): the EGL surface goes with it. */
    public void surfaceDestroyed() {
        synchronized (this) {
            windowSurface = false;
            notifyAll();
        }
        sync();
    }

    /** The driver lost the context (EGL_CONTEXT_LOST at the next swap): a new one is made. */
    public void loseContext() {
        synchronized (this) {
            contextLost = true;
            notifyAll();
        }
        sync();
    }

    /** {@code count} vsyncs about {@code frameMillis} apart; the UI thread runs its loop at each. */
    public void frames(int count, long frameMillis) {
        for (int i = 0; i < count; i++) {
            MainLooper.runDue();
            synchronized (this) {
                vsyncs++;
                notifyAll();
            }
            sync();
            if (frameMillis > 0) {
                try {
                    Thread.sleep(frameMillis);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return;
                }
            }
        }
        MainLooper.runDue();
    }

    /** Frames drawn so far. */
    public synchronized int drawn() { return drawn; }

    /** GL contexts made so far. */
    public synchronized int contexts() { return contexts; }

    /** Waits until the GL thread has nothing left to do (events, surface callbacks, due frames). */
    public void sync() {
        long deadline = System.nanoTime() + 30_000_000_000L;
        synchronized (this) {
            long ticket = ++syncRequested;
            notifyAll();
            while (syncReached < ticket) {
                long left = (deadline - System.nanoTime()) / 1_000_000;
                if (left <= 0) throw new AssertionError("the GL thread is stuck");
                try {
                    wait(left);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return;
                }
            }
        }
    }
}
