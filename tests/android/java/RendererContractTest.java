package gloopjvm;

import android.app.Activity;
import android.opengl.GLSurfaceView;
import android.view.KeyEvent;
import android.view.MotionEvent;

import com.gloop.stage.StageSurfaceView;

import stubs.Device;
import stubs.GlThread;

/**
 * The Java side of the renderer's natives against the strict GLSurfaceView: a new context is
 * nativeInit, the same context at another size nativeResize, an unchanged size no native call; frames are
 * drawn when dirty as nativeFrameDelayMillis asks (0: the next vsync, n: after n ms, -1: at the
 * next input or lifecycle event); every native runs on the GL thread. The natives are a recorder,
 * so this needs no game. Phases: "current" (Android 14) and "minimum" (API 24).
 */
public final class RendererContractTest {
  private static GlThread gl;

  public static void main(String[] args) throws Exception {
    Device.boot();
    Activity activity = new Activity();
    StageSurfaceView view = new StageSurfaceView(activity);
    activity.setContentView(view);
    Check.that(view.requestFocus(), "the view takes the focus in touch mode");
    gl = Device.gl();
    Check.equal(GLSurfaceView.RENDERMODE_WHEN_DIRTY, view.getRenderMode(), "drawn when dirty");

    Recorder.answer(0);
    gl.surfaceCreated(2400, 1080);
    expect("init 2400 1080", "the first surface: a new context");
    frames(3, "render render render", "delay 0: every vsync draws");

    Recorder.answer(-1);
    frames(1, "render", "the frame already asked for");
    frames(10, "", "delay -1: a still screen draws nothing");
    view.onTouchEvent(MotionEvent.obtain(0, 0, MotionEvent.ACTION_DOWN, 10, 10, 0));
    frames(3, "touch begin 0 render", "a touch: one frame");
    activity.pressKey(KeyEvent.KEYCODE_MENU);
    frames(3, "key 82 render", "a key: one frame");

    Recorder.answer(1000);
    view.requestRender();
    frames(1, "render", "a frame that answers 1000 ms");
    Recorder.answer(-1);
    frames(5, "", "nothing before the timer");
    long start = System.nanoTime();
    int drawn = gl.drawn();
    while (gl.drawn() == drawn && System.nanoTime() - start < 3_000_000_000L) gl.frames(1, 20);
    long waited = (System.nanoTime() - start) / 1_000_000;
    Check.that(gl.drawn() == drawn + 1 && waited >= 800, "the timer's frame, about 1000 ms on (" + waited + " ms)");
    expect("render", "one frame for the timer");

    gl.surfaceChanged(1080, 2400);
    frames(2, "resize 1080 2400 render", "a rotation: the same context resized, then drawn");
    gl.surfaceChanged(1080, 2400);
    frames(2, "render", "the same size again: no native call, one frame");

    view.onPause();
    frames(3, "pause", "paused: the pause reaches the engine, no frame");
    view.onResume();
    frames(2, "resume render", "resumed with the context kept: no init, one frame");

    gl.surfaceDestroyed();
    gl.surfaceCreated(1080, 2400);
    frames(2, "render", "a new window surface on the kept context: drawn, nothing remade");

    gl.loseContext();
    frames(2, "init 1080 2400 render", "a lost context: a new one, everything remade");
    Check.equal(2, gl.contexts(), "two contexts in all");

    gl.surfaceChanged(2400, 1080);
    frames(1, "resize 2400 1080 render", "after the new context, a size change is a resize again");

    activity.pressBack();
    frames(2, "key 4 render", "back reaches the engine (callback from Android 13, the focused view's key before)");
    Check.that(!activity.isFinishing() && !activity.movedToBack(), "and not the system");
    Check.finish();
  }

  static void frames(int count, String calls, String what) {
    gl.frames(count, 16);
    expect(calls, what);
  }

  static void expect(String calls, String what) {
    gl.sync();
    Check.equal(calls, Recorder.take().trim().replace('\n', ' '), what);
  }

  private RendererContractTest() {}
}
