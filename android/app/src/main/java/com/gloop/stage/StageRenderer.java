package com.gloop.stage;

import android.opengl.GLSurfaceView;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * Drives the native engine from the GL thread, which is the game thread: every native call of the
 * library happens here or is queued onto this thread by {@link StageSurfaceView}.
 */
public class StageRenderer implements GLSurfaceView.Renderer {
    private int width;
    private int height;
    private boolean surfaceReady;

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        // The size arrives with onSurfaceChanged; a recreated context is reported there too.
        surfaceReady = false;
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int w, int h) {
        if (!surfaceReady || w != width || h != height) {
            width = w;
            height = h;
            surfaceReady = true;
            nativeInit(w, h);
        }
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        nativeRender();
    }

    /** Called on the GL thread when the activity pauses. */
    public void handlePause() {
        nativeOnPause();
    }

    /** Called on the GL thread when the activity resumes. */
    public void handleResume() {
        nativeOnResume();
    }

    static native void nativeInit(int width, int height);
    static native void nativeRender();
    static native void nativeOnPause();
    static native void nativeOnResume();
    static native void nativeTouchesBegin(int id, float x, float y);
    static native void nativeTouchesEnd(int id, float x, float y);
    static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    static native boolean nativeKeyDown(int keyCode);
}
