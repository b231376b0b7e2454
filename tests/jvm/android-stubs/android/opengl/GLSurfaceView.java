package android.opengl;

import android.content.Context;
import android.view.View;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

import stubs.Device;
import stubs.GlThread;

/** Its GL thread and rules are stubs.GlThread's. (On Android it extends SurfaceView.) */
public class GLSurfaceView extends View {
    public static final int RENDERMODE_WHEN_DIRTY = 0;
    public static final int RENDERMODE_CONTINUOUSLY = 1;

    public interface Renderer {
        void onSurfaceCreated(GL10 gl, EGLConfig config);
        void onSurfaceChanged(GL10 gl, int width, int height);
        void onDrawFrame(GL10 gl);
    }

    private GlThread thread;
    private volatile boolean preserveOnPause;

    public GLSurfaceView(Context context) { super(context); }

    public void setEGLContextClientVersion(int version) { checkRenderThreadState(); }
    public void setPreserveEGLContextOnPause(boolean preserveOnPause) { this.preserveOnPause = preserveOnPause; }
    public boolean getPreserveEGLContextOnPause() { return preserveOnPause; }

    public void setRenderer(Renderer renderer) {
        checkRenderThreadState();
        thread = new GlThread(renderer, this);
        Device.attachGl(thread);
    }

    // Before setRenderer these reach a null GL thread, as on Android.
    public void setRenderMode(int renderMode) { thread.setRenderMode(renderMode); }
    public int getRenderMode() { return thread.renderMode(); }
    public void requestRender() { thread.requestRender(); }

    public void queueEvent(Runnable r) {
        if (r == null) throw new IllegalArgumentException("r must not be null");
        thread.queue(r);
    }

    public void onPause() { thread.onPause(); }
    public void onResume() { thread.onResume(); }

    private void checkRenderThreadState() {
        if (thread != null) throw new IllegalStateException("setRenderer has already been called for this instance.");
    }
}
