package android.opengl;

import android.content.Context;
import android.view.View;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

import stubs.Device;
import stubs.GlThread;

public class GLSurfaceView extends View {
    public interface Renderer {
        void onSurfaceCreated(GL10 gl, EGLConfig config);
        void onSurfaceChanged(GL10 gl, int width, int height);
        void onDrawFrame(GL10 gl);
    }

    private GlThread thread;

    public GLSurfaceView(Context context) { super(context); }

    public void setEGLContextClientVersion(int version) {}
    public void setPreserveEGLContextOnPause(boolean preserveOnPause) {}

    public void setRenderer(Renderer renderer) {
        if (thread != null) throw new IllegalStateException("setRenderer has already been called for this instance.");
        thread = new GlThread(renderer);
        Device.attachGl(thread);
    }

    public void queueEvent(Runnable r) { thread.queue(r); }
    public void onPause() { thread.setPaused(true); }
    public void onResume() { thread.setPaused(false); }
}
