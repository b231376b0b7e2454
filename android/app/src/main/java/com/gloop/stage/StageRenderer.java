package com.gloop.stage;

import android.opengl.GLSurfaceView;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * Drives the native engine from the GL thread, which is the game thread: every native call of the
 * library happens here or is queued onto this thread by {@link StageSurfaceView}.
 *
 * <p>A new GL context (the first surface, or one made again after the old one was lost) is
 * reported as {@link #nativeInit}, which remakes every device object; the same context at another
 * size (a rotation, split screen, a freeform window) only as {@link #nativeResize}. After each
 * frame the engine says when it needs the next one, so a still screen draws nothing.
 */
public class StageRenderer implements GLSurfaceView.Renderer {
    private final StageSurfaceView view;
    // GL thread only.
    private boolean newContext = true;
    private int width;
    private int height;

    StageRenderer(StageSurfaceView view) {
        this.view = view;
    }

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        // The size arrives with onSurfaceChanged, which always follows.
        newContext = true;
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int w, int h) {
        if (newContext) {
            newContext = false;
            width = w;
            height = h;
            nativeInit(w, h);
        } else if (w != width || h != height) {
            width = w;
            height = h;
            nativeResize(w, h);
        }
        view.requestRender();
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        nativeRender();
        view.scheduleFrame(nativeFrameDelayMillis());
    }

    /** Called on the GL thread when the activity pauses. */
    void handlePause() {
        nativeOnPause();
    }

    /** Called on the GL thread when the activity resumes. */
    void handleResume() {
        nativeOnResume();
    }

    static native void nativeInit(int width, int height);
    static native void nativeResize(int width, int height);
    static native void nativeRender();
    /** 0: draw the next frame; n > 0: nothing changes for n ms; -1: nothing changes until input. */
    static native int nativeFrameDelayMillis();
    static native void nativeOnPause();
    static native void nativeOnResume();
    static native void nativeTouchesBegin(int id, float x, float y);
    static native void nativeTouchesEnd(int id, float x, float y);
    static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    static native boolean nativeKeyDown(int keyCode);
}
