package gloopjvm;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.content.res.AssetFileDescriptor;
import android.graphics.Rect;
import android.media.AudioAttributes;
import android.media.MediaPlayer;
import android.media.SoundPool;
import android.net.Uri;
import android.opengl.GLSurfaceView;
import android.view.KeyEvent;
import android.view.View;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

import stubs.Api;
import stubs.Device;
import stubs.GlThread;
import stubs.MainLooper;
import stubs.Media;

/**
 * The stand-ins hold the platform's rules where a bug could hide: each case states one rule, and
 * a stand-in kinder than the phone fails it. Phases: "rules" (Android 14 and, with -Dstub.sdk=24,
 * the minSdk device) and "crash" (a throwable nobody catches on a worker ends the process with 70).
 */
public final class StandInTest {
  private static Activity activity;
  private static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

  public static void main(String[] args) throws Exception {
    Device.boot();
    if (args[0].equals("crash")) {
      Thread worker = new Thread(() -> {
        throw new NoSuchMethodError("nobody catches this");
      }, "worker");
      worker.start();
      worker.join();
      Thread.sleep(2000);
      System.out.println("FAILED: the process outlived an uncaught throwable");
      System.exit(1);
    }
    Device.useApk(AndroidSessionTest.apk().toString());
    activity = new Activity();
    focus();
    mediaPlayer();
    soundPool();
    intents();
    glThread();
    apiLevels();
    Check.finish();
  }

  static void focus() {
    View view = new View(activity) {
      @Override
      public boolean onKeyDown(int keyCode, KeyEvent event) {
        calls.add("key " + keyCode);
        return true;
      }
    };
    activity.setContentView(view);
    activity.pressKey(KeyEvent.KEYCODE_MENU);
    Check.equal("[]", calls.toString(), "a key reaches no view that lacks the focus (none is given in touch mode)");
    view.setFocusable(true);
    Check.equal(false, view.requestFocus(), "in touch mode, focusable is not enough");
    view.setFocusableInTouchMode(true);
    Check.equal(true, view.requestFocus(), "focusable in touch mode takes it");
    activity.pressKey(KeyEvent.KEYCODE_MENU);
    Check.equal("[key 82]", calls.toString(), "then keys reach it");
    calls.clear();
    AtomicReference<Throwable> offThread = new AtomicReference<>();
    runOn("worker", () -> view.requestFocus(), offThread);
    Check.that(offThread.get() instanceof MainLooper.CalledFromWrongThreadException, "the view hierarchy is the UI thread's: " + offThread.get());
  }

  static void mediaPlayer() throws Exception {
    MediaPlayer player = new MediaPlayer();
    refused("pause before start", player::pause);
    refused("start before prepare", player::start);
    try (AssetFileDescriptor fd = activity.getAssets().openFd("sound/opening.mp3")) {
      player.setDataSource(fd.getFileDescriptor(), fd.getStartOffset(), fd.getLength());
      refused("a second data source", () -> {
        try {
          player.setDataSource(fd.getFileDescriptor(), 0, 1);
        } catch (java.io.IOException e) {
          throw new IllegalArgumentException(e);
        }
      });
    }
    player.prepare();
    player.start();
    player.setOnCompletionListener(mp -> calls.add("completion on " + Thread.currentThread().getName()));
    player.setOnErrorListener((mp, what, extra) -> {
      calls.add("error " + what + " on " + Thread.currentThread().getName());
      return true;
    });
    Media.tracksEnd();
    Check.equal("[]", calls.toString(), "callbacks wait for the main looper");
    activity.runUiQueue();
    Check.equal("[completion on main]", calls.toString(), "completion fires, on the main thread");
    calls.clear();
    player.start();
    Media.serverDies();
    Check.equal(false, player.isPlaying(), "a dead server's player plays nothing");
    refused("start in the Error state", player::start);
    activity.runUiQueue();
    Check.equal("[error 100 on main]", calls.toString(), "the error is reported: MEDIA_ERROR_SERVER_DIED");
    calls.clear();
    player.setOnErrorListener(null);
    player.reset();
    Check.equal(false, player.isPlaying(), "reset leaves Error for Idle");
    refused("start after reset, before a source", player::start);
    activity.runUiQueue();
    Check.equal("[completion on main]", calls.toString(), "an error nobody handles goes to the completion listener");
    calls.clear();
    player.release();
    refused("isPlaying after release", player::isPlaying);
  }

  static void soundPool() throws Exception {
    SoundPool pool = new SoundPool.Builder().setMaxStreams(2)
        .setAudioAttributes(new AudioAttributes.Builder().build()).build();
    List<String> loads = new ArrayList<>();
    pool.setOnLoadCompleteListener((p, sample, status) -> loads.add(sample + ":" + status));
    int click;
    int bad;
    Device.cannotDecode("sound/critical.mp3");
    try (AssetFileDescriptor good = activity.getAssets().openFd("sound/click.mp3");
         AssetFileDescriptor broken = activity.getAssets().openFd("sound/critical.mp3")) {
      click = pool.load(good, 1);
      bad = pool.load(broken, 1);
    }
    Check.equal(0, pool.play(click, 1, 1, 1, 0, 1), "play before the load completes: 0");
    for (int i = 0; i < 100 && loads.size() < 2; i++) {
      Thread.sleep(10);
      activity.runUiQueue();
    }
    Check.equal("[" + click + ":0, " + bad + ":-1]", loads.toString(), "both loads report, a failed one with a status");
    Check.that(pool.play(click, 1, 1, 1, 0, 1) != 0, "a loaded sample plays");
    Check.equal(0, pool.play(bad, 1, 1, 1, 0, 1), "a sample that failed to load: 0");
  }

  static void intents() {
    try {
      activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse("mailto:someone@gloop.example")));
      Check.that(false, "a mailto: link with no mail app throws");
    } catch (ActivityNotFoundException e) {
      Check.that(e.getMessage().startsWith("No Activity found to handle Intent"), e.getMessage());
    }
    activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse("https://gloop.example/")));
  }

  static void glThread() throws Exception {
    GLSurfaceView view = new GLSurfaceView(activity);
    try {
      view.setRenderMode(GLSurfaceView.RENDERMODE_WHEN_DIRTY);
      Check.that(false, "setRenderMode before setRenderer fails");
    } catch (NullPointerException expected) {
      // As on Android: there is no GL thread yet.
    }
    view.setRenderer(new GLSurfaceView.Renderer() {
      @Override
      public void onSurfaceCreated(GL10 gl, EGLConfig config) { calls.add("created"); }

      @Override
      public void onSurfaceChanged(GL10 gl, int width, int height) { calls.add("changed " + width); }

      @Override
      public void onDrawFrame(GL10 gl) { calls.add("frame on " + (MainLooper.onUiThread() ? "the UI thread" : "the GL thread")); }
    });
    refused("a second EGL version after setRenderer", () -> view.setEGLContextClientVersion(2));
    view.setRenderMode(GLSurfaceView.RENDERMODE_WHEN_DIRTY);
    GlThread gl = Device.gl();
    gl.surfaceCreated(100, 50);
    gl.frames(3, 0);
    Check.equal("[created, changed 100, frame on the GL thread]", calls.toString(), "when dirty: the surface's own frame only");
    calls.clear();
    view.onPause();
    view.queueEvent(() -> calls.add("event"));
    gl.frames(2, 0);
    Check.equal("[event]", calls.toString(), "events run while paused, with no frame asked for");
    calls.clear();
    view.onResume();
    gl.frames(2, 0);
    Check.equal("[created, changed 100, frame on the GL thread]", calls.toString(),
        "resume without a preserved context: a new context, a new surface, a frame");
    calls.clear();
    view.setPreserveEGLContextOnPause(true);
    view.onPause();
    view.onResume();
    gl.frames(2, 0);
    Check.equal("[changed 100, frame on the GL thread]", calls.toString(), "with the context preserved: the surface only");
  }

  static void apiLevels() {
    View view = new View(activity);
    List<Rect> rects = Collections.singletonList(new Rect(0, 0, 1, 1));
    boolean old = Api.sdk() < 29;
    try {
      view.setSystemGestureExclusionRects(rects);
      Check.that(!old, "an API 29 member on API " + Api.sdk() + " throws NoSuchMethodError");
    } catch (NoSuchMethodError e) {
      Check.that(old, "an API 29 member on API " + Api.sdk() + " exists: " + e);
    }
    try {
      activity.getOnBackInvokedDispatcher();
      Check.that(Api.sdk() >= 33, "an API 33 member on API " + Api.sdk() + " throws NoSuchMethodError");
    } catch (NoSuchMethodError e) {
      Check.that(Api.sdk() < 33, "an API 33 member on API " + Api.sdk() + " exists: " + e);
    }
  }

  static void refused(String what, Runnable call) {
    try {
      call.run();
      Check.that(false, what + ": throws IllegalStateException");
    } catch (IllegalStateException expected) {
      // As the platform documents.
    }
  }

  static void runOn(String name, Runnable work, AtomicReference<Throwable> failure) {
    Thread thread = new Thread(() -> {
      try {
        work.run();
      } catch (Throwable t) {
        failure.set(t);
      }
    }, name);
    thread.start();
    try {
      thread.join();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }

  private StandInTest() {}
}
