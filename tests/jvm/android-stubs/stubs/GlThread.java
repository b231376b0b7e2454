package stubs;

import android.opengl.GLSurfaceView;

import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The GL thread of a GLSurfaceView: runs queued events and the renderer's callbacks in order on
 * one thread, as Android does. The test decides when the surface appears and how many frames are
 * drawn; queued events run whether or not the view is paused, frames only while it is resumed.
 */
public final class GlThread {
    private final GLSurfaceView.Renderer renderer;
    private final BlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
    private final Thread thread;
    private volatile boolean paused;
    private volatile Throwable failure;

    public GlThread(GLSurfaceView.Renderer renderer) {
        this.renderer = renderer;
        thread = new Thread(this::run, "GLThread");
        thread.setDaemon(true);
        thread.start();
    }

    private void run() {
        try {
            while (true) queue.take().run();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (Throwable t) {
            failure = t;
        }
    }

    public Thread thread() { return thread; }
    public void queue(Runnable event) { queue.add(event); }
    public void setPaused(boolean paused) { this.paused = paused; }

    /** A surface of {@code width} x {@code height} was created (or recreated). */
    public void surfaceCreated(int width, int height) {
        queue(() -> {
            renderer.onSurfaceCreated(null, null);
            renderer.onSurfaceChanged(null, width, height);
        });
        sync();
    }

    /** The surface changed size (rotation, split screen). */
    public void surfaceChanged(int width, int height) {
        queue(() -> renderer.onSurfaceChanged(null, width, height));
        sync();
    }

    /** Draws {@code count} frames about {@code frameMillis} apart (skipped while paused). */
    public void frames(int count, long frameMillis) {
        for (int i = 0; i < count; i++) {
            queue(() -> {
                if (!paused) renderer.onDrawFrame(null);
            });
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
    }

    /** Waits until everything queued so far has run on the GL thread. */
    public void sync() {
        CountDownLatch done = new CountDownLatch(1);
        queue(done::countDown);
        try {
            if (!done.await(30, TimeUnit.SECONDS)) throw new AssertionError("the GL thread is stuck");
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        if (failure != null) throw new AssertionError("the GL thread failed", failure);
    }
}
