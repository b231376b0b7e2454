package gloopjvm;

import android.opengl.GLSurfaceView;
import android.graphics.Rect;
import android.view.KeyEvent;
import android.view.MotionEvent;
import android.view.View;
import android.view.WindowInsetsController;

import com.gloop.hoops.GloopActivity;
import com.sun.net.httpserver.HttpServer;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.net.CookieHandler;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.BooleanSupplier;
import java.util.function.Supplier;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

import stubs.Device;
import stubs.GlThread;
import stubs.Media;

/**
 * The Android-flavoured libgloop.so in a real JVM, under the engine's Java runtime and the sample
 * activity, against the android.* stand-ins: everything the game reaches of the platform goes
 * through Java (assets from an APK-like zip, SoundPool and MediaPlayer, the Android log, the
 * locale, HttpURLConnection), and the activity's UI thread (this one) and the GL thread are apart.
 * The stand-ins are as strict as a phone (focus, the media state machines, intents nobody
 * handles, the GL thread's rules, API levels) and an uncaught throwable on any thread ends the run.
 * Phases, one JVM each: "session" (Android 14), "legacy" (Android 7.0, API 24, the minSdk: the
 * back key event, the old immersive flags), "chinese" (a zh_CN device).
 */
public final class AndroidSessionTest {
  private static GloopActivity activity;
  private static GlThread gl;
  private static final List<String> log = new ArrayList<>();
  private static final List<String> sound = new ArrayList<>();
  private static final List<String> assets = new ArrayList<>();

  // Design points of the buttons (512 x 320, y up).
  private static final float[] TIMED = {176, 200};
  private static final float[] SURVIVAL = {336, 200};
  private static final float[] ITEM_BACK = {58, 54};
  private static final float[] ITEM_START = {454, 54};
  private static final float[] QUIT_NO = {221, 140};

  public static void main(String[] args) throws Exception {
    Device.boot();
    Device.useApk(apk().toString());
    switch (args[0]) {
      case "session": session(); break;
      case "legacy": legacy(); break;
      case "chinese": chinese(); break;
      default: throw new IllegalArgumentException(args[0]);
    }
    Check.that(count(log, "Assert failed") == 0, "no engine assertion: " + matching(log, "Assert failed"));
    Check.that(count(log, "no such file") == 0, "every file found in the APK: " + matching(log, "no such file"));
    Check.finish();
  }

  static void session() throws Exception {
    launch(2400, 1080);

    // Start-up reached the platform through Java only.
    Check.that(log.contains("D/GloopJni: Java_com_gloop_hoops_GloopActivity_initJNIBridge()"), "bridge line in the log");
    Check.that(log.contains("D/Gloop: longerLen 2400.000000"), "engine line with its tag in the log: " + head(log));
    Check.that(log.contains("D/GloopHost: full-screen ad: gamestart"), "gamestart ad");
    Check.that(assets.contains("imagehd/game/images.plist") && assets.contains("FrLt DFGirl.ttf"),
        "atlas and font read from the APK: " + head(assets));
    Check.equal("imagehd/game/images.plist", onGl(() -> GameProbe.fullPath("game/images.plist")),
        "names resolve to the APK's assets, not to files");
    Check.equal(false, onGl(GameProbe::recordingAudio), "the recording audio backend is replaced");
    Check.equal("GloopMenu", onGl(GameProbe::screen), "first screen");
    onGl(() -> {
      GameProbe.reportAssertion("a report for the Android log");
      return null;
    });
    collect();
    Check.that(log.contains("E/Gloop: Assert failed: a report for the Android log (probe.cpp, function reportAssertion, line 1)"),
        "an assertion report at error priority: " + matching(log, "E/"));
    log.removeIf(l -> l.contains("a report for the Android log"));
    waitFor("the menu music starts", () -> sound.contains("MediaPlayer.start"));
    Check.that(inOrder(sound, "MediaPlayer.setDataSource sound/opening.mp3", "MediaPlayer.prepare",
        "MediaPlayer.setLooping true", "MediaPlayer.setVolume 0.5,0.5", "MediaPlayer.start"), "menu music: " + sound);
    pauseAndResume("MediaPlayer.pause", "MediaPlayer.start");
    immersive(2400, 1080);
    musicAfterTheMediaServerDied();

    // A touch on the timed-mode button: its click, then the item screen.
    tap(TIMED);
    waitFor("the item screen", () -> onGl(GameProbe::screen).equals("GloopItem"));
    waitFor("the click sounds", () -> sound.contains("SoundPool.play sound/click.mp3 volume=0.5,0.5"));
    Check.that(inOrder(sound, "SoundPool.load sound/click.mp3", "SoundPool.play sound/click.mp3 volume=0.5,0.5"),
        "click loaded before it plays: " + sound);
    // The item screen stopped the music; the effects pause and resume with the activity.
    pauseAndResume("SoundPool.autoPause", "SoundPool.autoResume");

    // A rotation: the same surface at the other orientation re-lays the show-all letterbox.
    gl.surfaceChanged(1080, 2400);
    gl.frames(2, 16);
    float[] view = onGl(GameProbe::view);
    Check.equal("[1080.0, 2400.0, 0.0, 862.5, 1080.0, 675.0]", Arrays.toString(view), "frame and viewport after the rotation");
    gl.surfaceChanged(2400, 1080);
    gl.frames(2, 16);
    Check.equal("[2400.0, 1080.0, 336.0, 0.0, 1728.0, 1080.0]", Arrays.toString(onGl(GameProbe::view)), "and back");

    backByCallback();
    links();
    ranking();
    signInFlags();
    effectThatCannotDecode();
    wholeGame();
    musicToItsEnd();
  }

  /** The bars are hidden (they come back for a moment on a swipe); the bottom of both edges is the game's. */
  static void immersive(int width, int height) {
    Check.that(view().isFocused(), "the game's view has the focus (keys reach it)");
    if (stubs.Api.sdk() >= 30) {
      WindowInsetsController.Recorder bars = activity.getWindow().insets();
      Check.equal(7, bars.hidden(), "the system bars hidden");
      Check.equal(WindowInsetsController.BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE, bars.getSystemBarsBehavior(), "bars come back by swipe, for a moment");
    } else {
      int flags = activity.getWindow().getDecorView().getSystemUiVisibility();
      Check.that((flags & View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY) != 0 && (flags & View.SYSTEM_UI_FLAG_HIDE_NAVIGATION) != 0
          && (flags & View.SYSTEM_UI_FLAG_FULLSCREEN) != 0, "sticky immersive flags before Android 11: " + flags);
    }
    List<Rect> kept = view().exclusionRects();
    if (stubs.Api.sdk() >= 29) {
      int band = Math.min(height / 2, Math.round(200 * Device.density()));
      Check.equal("[" + new Rect(0, height - band, width, height) + "]", kept.toString(), "the throw area kept from the back gesture");
    } else {
      Check.equal(0, kept.size(), "no gesture exclusion before Android 10");
    }
  }

  /** The media server dies while the menu music plays: the player is made again, never started in Error. */
  static void musicAfterTheMediaServerDied() throws Exception {
    collect();
    int starts = count(sound, "MediaPlayer.start");
    Media.serverDies();
    waitFor("the music made again", () -> count(sound, "MediaPlayer.start") == starts + 1);
    Check.that(inOrder(sound, "MediaPlayer error: server died (sound/opening.mp3)", "MediaPlayer.release",
        "MediaPlayer.setDataSource sound/opening.mp3", "MediaPlayer.prepare", "MediaPlayer.start"), "a new player for the track: " + tail(sound));
    Check.equal(0, count(sound, "refused in"), "no call in a state that refuses it: " + matching(sound, "refused in"));
    Check.equal(1, Media.livePlayers(), "one music player");
    // The server dies again while the activity is away: nothing starts until it is back.
    int pauses = count(sound, "MediaPlayer.pause");
    int prepares = count(sound, "MediaPlayer.prepare");
    activity.performPause();
    gl.sync();
    waitForWorker("the music paused", () -> count(sound, "MediaPlayer.pause") == pauses + 1);
    Media.serverDies();
    waitForWorker("the paused music made again", () -> count(sound, "MediaPlayer.prepare") == prepares + 1);
    Check.equal(starts + 1, count(sound, "MediaPlayer.start"), "not started while the activity is paused");
    activity.performResume();
    waitFor("the music again on resume", () -> count(sound, "MediaPlayer.start") == starts + 2);
    Check.equal(0, count(sound, "refused in"), "still no refused call: " + matching(sound, "refused in"));
  }

  /** A link that no installed app opens (mail on a phone without a mail app) is logged, not fatal. */
  static void links() throws Exception {
    onGl(() -> {
      GloopActivity.openURL("mailto:support@gloop.example?subject=Gloop%20support");
      GloopActivity.openURL("https://gloop.example/android?language=en");
      return null;
    });
    activity.runUiQueue();
    collect();
    Check.that(log.stream().anyMatch(l -> l.startsWith("W/GloopHost: no app opens mailto:support@gloop.example")),
        "the unhandled link logged: " + tail(log));
    Check.that(log.contains("startActivity https://gloop.example/android?language=en"), "a web link opens: " + tail(log));
  }

  /** An effect whose file SoundPool cannot decode stays silent; the others play on. */
  static void effectThatCannotDecode() throws Exception {
    Device.cannotDecode("sound/statistics.mp3");
    collect();
    onGl(() -> GameProbe.playEffect("sound/statistics.mp3"));
    waitFor("the failed load reported", () -> count(log, "an effect did not decode") == 1);
    int clicks = count(sound, "SoundPool.play sound/click.mp3");
    onGl(() -> GameProbe.playEffect("sound/click.mp3"));
    waitFor("another effect plays", () -> count(sound, "SoundPool.play sound/click.mp3") == clicks + 1);
    Check.equal(0, count(sound, "SoundPool.play sound/statistics.mp3"), "the undecodable effect never plays");
    Check.equal(0, count(sound, "not READY"), "no effect played before its load completed: " + matching(sound, "not READY"));
  }

  /** A track that does not loop reaches its end: the engine sees it finished, and a resume does not start it again. */
  static void musicToItsEnd() throws Exception {
    Class<?> audio = Class.forName("com.gloop.stage.StageAudio");
    Method play = audio.getDeclaredMethod("playMusic", int.class, String.class, boolean.class);
    Method finished = audio.getDeclaredMethod("finishedTrack");
    play.setAccessible(true);
    finished.setAccessible(true);
    collect();
    int starts = count(sound, "MediaPlayer.start");
    play.invoke(null, 77, "sound/finish.mp3", false);
    waitForWorker("the track starts", () -> count(sound, "MediaPlayer.start") == starts + 1);
    Media.tracksEnd();
    waitForWorker("the end reported", () -> {
      try {
        return (int) finished.invoke(null) == 77;
      } catch (ReflectiveOperationException e) {
        throw new IllegalStateException(e);
      }
    });
    activity.performPause();
    activity.performResume();
    gl.frames(5, 16);
    collect();
    Check.equal(starts + 1, count(sound, "MediaPlayer.start"), "a finished track is not started again by a resume");
  }

  /** The activity pauses and resumes; {@code paused} and {@code resumed} reach the sound stand-ins. */
  static void pauseAndResume(String paused, String resumed) throws Exception {
    collect();
    int pausedBefore = count(sound, paused);
    int resumedBefore = count(sound, resumed);
    activity.performPause();
    gl.sync();
    collect();
    Check.that(log.contains("D/Gloop: Exiting Application"), "background handler ran");
    Check.that(Files.exists(filesDir().resolve("user.json")), "the profile was written into the files directory");
    waitForWorker(paused, () -> count(sound, paused) == pausedBefore + 1);
    activity.performResume();
    gl.frames(2, 16);
    waitFor(resumed, () -> log.contains("D/Gloop: Entering Application") && count(sound, resumed) == resumedBefore + 1);
  }

  static void backByCallback() throws Exception {
    Check.equal(1, activity.backDispatcher().registered(), "one back callback on Android 14");
    activity.pressBack();
    waitFor("the quit confirmation", () -> count(log, "full-screen ad: gameexit") == 1);
    // The key event of the same press (a host that did not opt in) must not count twice.
    Check.equal(false, view().onKeyDown(KeyEvent.KEYCODE_BACK, new KeyEvent(KeyEvent.ACTION_DOWN, KeyEvent.KEYCODE_BACK)),
        "the back key event is left to the system");
    gl.frames(5, 16);
    collect();
    Check.equal(1, count(log, "full-screen ad: gameexit"), "one back press, one quit confirmation");
    Check.that(!activity.isFinishing() && !activity.movedToBack(), "the game stays");
    tap(QUIT_NO);
    gl.frames(40, 16);
  }

  /** A ranking post through the Java transport, then the client's reply cap and time limit on that path. */
  static void ranking() throws Exception {
    List<String> forms = new ArrayList<>();
    String reply = "{\"status\":\"success\",\"type\":2,\"rank\":17}";
    final int cap = 1 << 20;
    HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
    server.setExecutor(Executors.newCachedThreadPool());
    server.createContext("/postranking", exchange -> {
      try (InputStream in = exchange.getRequestBody()) {
        synchronized (forms) {
          // HttpURLConnection names itself (on a device: "Dalvik/..."); libcurl would not say "Java".
          String agent = String.valueOf(exchange.getRequestHeaders().getFirst("User-Agent"));
          forms.add(exchange.getRequestMethod() + " " + new String(in.readAllBytes(), StandardCharsets.UTF_8)
              + (agent.startsWith("Java/") ? "" : " (agent " + agent + ")"));
        }
      }
      String query = String.valueOf(exchange.getRequestURI().getQuery());
      // ?pad=N: the reply padded with spaces to N bytes; ?chunked: without a length; ?silent: no answer.
      if (query.startsWith("silent")) {
        try {
          Thread.sleep(8000);
        } catch (InterruptedException e) {
          Thread.currentThread().interrupt();
        }
        exchange.close();
        return;
      }
      byte[] body = reply.getBytes(StandardCharsets.UTF_8);
      for (String part : query.split("&")) {
        if (part.startsWith("pad=")) {
          byte[] padded = new byte[Integer.parseInt(part.substring(4))];
          Arrays.fill(padded, (byte) ' ');
          System.arraycopy(body, 0, padded, 0, body.length);
          body = padded;
        }
      }
      exchange.sendResponseHeaders(200, query.contains("chunked") ? 0 : body.length);
      try (OutputStream out = exchange.getResponseBody()) {
        out.write(body);
      }
    });
    // /hop?n=K: K more 307 redirects (which keep the POST and its form), then the ranking reply.
    server.createContext("/hop", exchange -> {
      int left = Integer.parseInt(exchange.getRequestURI().getQuery().substring(2));
      String form;
      try (InputStream in = exchange.getRequestBody()) {
        form = new String(in.readAllBytes(), StandardCharsets.UTF_8);
      }
      if (left > 0) {
        exchange.getResponseHeaders().add("Location", "/hop?n=" + (left - 1));
        exchange.sendResponseHeaders(307, -1);
        exchange.close();
        return;
      }
      synchronized (forms) {
        forms.add("hops " + exchange.getRequestMethod() + " " + form);
      }
      byte[] body = "{\"status\":\"success\",\"type\":2,\"rank\":23}".getBytes(StandardCharsets.UTF_8);
      exchange.sendResponseHeaders(200, body.length);
      try (OutputStream out = exchange.getResponseBody()) {
        out.write(body);
      }
    });
    server.start();
    try {
      String url = "http://127.0.0.1:" + server.getAddress().getPort() + "/postranking";
      post(url);
      waitFor("the rank is stored", () -> onGl(() -> GameProbe.rank(2)) == 17);
      synchronized (forms) {
        Check.equal(1, forms.size(), "one post: " + forms);
        Check.that(!forms.isEmpty() && forms.get(0).startsWith("POST did=a1b2c3d4e5f60718%2C1%2C2&")
            && forms.get(0).endsWith("score=250"), "the form, sent by HttpURLConnection: " + forms);
      }
      Check.that(Files.readString(filesDir().resolve("user.json")).contains("\"mode2_rank\" : 17"), "rank in user.json");

      // The desktop client's 1 MiB cap holds on this path, with and without a length.
      String[][] cases = {
          {"?pad=" + cap, "exactly the cap"}, {"?pad=" + cap + "&chunked", "exactly the cap, chunked"},
          {"?pad=" + (cap + 1), "one byte over"}, {"?pad=" + (cap + 1) + "&chunked", "one byte over, chunked"}};
      for (String[] c : cases) {
        collect();
        int before = count(log, "POST SCORE completed");
        int refusedBefore = count(log, "error buffer: reply larger than 1048576 bytes");
        post(url + c[0]);
        waitFor(c[1], () -> count(log, "POST SCORE completed") == before + 1);
        int refused = count(log, "error buffer: reply larger than 1048576 bytes") - refusedBefore;
        Check.equal(c[1].startsWith("one byte over") ? 1 : 0, refused, c[1] + ": refused as too large");
      }

      // Redirects: five are followed, the form still posted; a sixth is refused.
      String hop = "http://127.0.0.1:" + server.getAddress().getPort() + "/hop?n=";
      post(hop + 5);
      waitFor("five redirects", () -> onGl(() -> GameProbe.rank(2)) == 23);
      synchronized (forms) {
        Check.that(forms.get(forms.size() - 1).startsWith("hops POST did="), "the form kept through 307s: " + forms);
      }
      collect();
      int beforeHops = count(log, "POST SCORE completed");
      post(hop + 6);
      waitFor("six redirects", () -> count(log, "POST SCORE completed") == beforeHops + 1);
      Check.that(log.contains("D/Gloop: error buffer: more than 5 redirects"), "a sixth redirect refused: " + tail(log));

      // An Error inside the exchange (here from the cookie handler HttpURLConnection consults; on
      // an old release a missing method) fails that post with its cause; the worker goes on.
      CookieHandler.setDefault(new CookieHandler() {
        @Override
        public Map<String, List<String>> get(URI uri, Map<String, List<String>> headers) {
          throw new NoSuchMethodError("a member this release lacks");
        }

        @Override
        public void put(URI uri, Map<String, List<String>> headers) {}
      });
      collect();
      int beforeError = count(log, "POST SCORE completed");
      post(url);
      waitFor("the failed post", () -> count(log, "POST SCORE completed") == beforeError + 1);
      CookieHandler.setDefault(null);
      Check.that(log.contains("D/Gloop: error buffer: java.lang.NoSuchMethodError: a member this release lacks"),
          "the post failed with its cause: " + tail(log));
      Check.that(log.stream().anyMatch(l -> l.startsWith("E/StageHttp: the exchange with " + url + " failed")), "and was logged");
      post(url + "?pad=100");
      waitFor("the worker goes on", () -> count(log, "POST SCORE completed") == beforeError + 2);

      // The whole exchange is held to the client's limit, not only each read.
      onGl(() -> {
        GameProbe.setTotalTimeout(1.0);
        return null;
      });
      collect();
      int before = count(log, "POST SCORE completed");
      post(url + "?silent");
      waitFor("the silent server", () -> count(log, "POST SCORE completed") == before + 1);
      Check.that(log.contains("D/Gloop: error buffer: timed out after 1000 ms"), "the time limit: " + tail(log));
      onGl(() -> {
        GameProbe.setTotalTimeout(0);
        return null;
      });
    } finally {
      server.stop(0);
    }
  }

  static void post(String url) {
    onGl(() -> {
      GameProbe.postScore(1, 250, url);
      return null;
    });
  }

  static void signInFlags() throws Exception {
    activity.recordRefuseGoogle(true);
    activity.recordLoginGoogle(false);
    gl.sync();
    Check.that(Files.readString(filesDir().resolve("user.json")).contains("\"isRefuseGoogle\" : true"),
        "the flag reached the profile on the game thread");
    AtomicReference<String> flags = new AtomicReference<>("none");
    activity.readSignInFlags((refused, login) -> flags.set(refused + "," + login + " on " + Thread.currentThread().getName()));
    gl.sync();
    Check.equal("none", flags.get(), "the answer waits for the UI thread");
    activity.runUiQueue();
    Check.equal("true,false on main", flags.get(), "the flags, answered on the UI thread");
  }

  /** A survival game from the menu to the result summary, then the audio bookkeeping. */
  static void wholeGame() throws Exception {
    tap(ITEM_BACK);
    waitFor("the menu", () -> onGl(GameProbe::screen).equals("GloopMenu"));
    tap(SURVIVAL);
    waitFor("the survival item screen", () -> onGl(GameProbe::screen).equals("GloopItem"));
    tap(ITEM_START);
    waitFor("the game", () -> onGl(GameProbe::screen).equals("GloopScene"));
    gl.frames(40, 50);
    // Throw at the edges until three misses end it (a lucky net only prolongs the game).
    for (int throwNo = 0; throwNo < 60 && count(log, "D/GloopHost: leaderboard 1 ") == 0; throwNo++) {
      float[] at = {throwNo % 2 == 0 ? 30 : 482, 100};
      tap(at);
      gl.frames(25, 50);
      collect();
    }
    Check.equal(1, count(log, "D/GloopHost: leaderboard 1 "), "the game ended with its result summary");

    int plays = count(sound, "SoundPool.play ");
    Check.that(plays > 10, "a game's worth of effects played: " + plays);
    Map<String, Integer> kept = audioBookkeeping();
    System.out.println("whole game: " + plays + " effects played, " + count(sound, "MediaPlayer.start")
        + " music starts; StageAudio keeps " + kept);
    Check.that(kept.get("streams") <= 32 && kept.get("waiting") <= 32 && kept.get("sounds") <= 9,
        "audio memory bounded after " + plays + " effects: " + kept);
    Check.equal(false, onGl(GameProbe::recordingAudio), "no call log on this build");

    // Far more effects than a game plays: the bookkeeping stays at its bound.
    // (Loaded first: plays asked for before the sound finished loading wait only up to the bound.)
    String net = "SoundPool.play sound/ball_net.mp3";
    int first = count(sound, net);
    onGl(() -> GameProbe.playEffect("sound/ball_net.mp3"));
    waitForWorker("the effect loads", () -> count(sound, net) == first + 1);
    for (int i = 0; i < 500; i++) onGl(() -> GameProbe.playEffect("sound/ball_net.mp3"));
    waitForWorker("500 more effects", () -> count(sound, net) == first + 501);
    Map<String, Integer> after = audioBookkeeping();
    Check.equal(32, after.get("streams"), "only the newest effects are remembered: " + after);
    Check.that(after.get("sounds") <= 9, "one sound per file: " + after);
  }

  static void legacy() throws Exception {
    Check.equal(0, activity == null ? 0 : -1, "fresh process");
    launch(1280, 720);
    Check.equal(0, activity.backDispatcher().registered(), "no back callback before Android 13");
    immersive(1280, 720);
    // The key goes to the focused view, else to the activity, which would finish.
    activity.pressBack();
    waitFor("the quit confirmation", () -> count(log, "full-screen ad: gameexit") == 1);
    Check.that(!activity.isFinishing(), "the back key stayed in the game");
    waitFor("the menu music starts", () -> sound.contains("MediaPlayer.start"));
    pauseAndResume("MediaPlayer.pause", "MediaPlayer.start");
  }

  static void chinese() throws Exception {
    launch(1280, 720);
    Check.equal("zh_CN", GloopActivity.getLanguage(), "the host's locale");
    Check.that(log.contains("D/Gloop: android lang zh_CN"), "the game asked the host: " + head(log));
    String caption = onGl(() -> GameProbe.text("menu.time.text"));
    Check.that(caption.codePoints().anyMatch(c -> Character.UnicodeScript.of(c) == Character.UnicodeScript.HAN),
        "a Chinese caption from lang_zh.json: " + caption);
    Check.equal(false, caption.equals(onGl(() -> GameProbe.text("menu.survival.text"))), "two different texts");
  }

  // ---- the device -------------------------------------------------------------------------------

  static void launch(int width, int height) throws Exception {
    activity = new GloopActivity();
    activity.performCreate();
    activity.performResume();
    gl = Device.gl();
    gl.surfaceCreated(width, height);
    gl.frames(3, 16);
    collect();
  }

  static View view() {
    return activity.contentView();
  }

  static void tap(float[] design) {
    float[] p = onGl(() -> GameProbe.designToPixels(design[0], design[1]));
    view().onTouchEvent(MotionEvent.obtain(0, 0, MotionEvent.ACTION_DOWN, p[0], p[1], 0));
    gl.frames(1, 16);
    view().onTouchEvent(MotionEvent.obtain(0, 0, MotionEvent.ACTION_UP, p[0], p[1], 0));
    gl.frames(1, 16);
  }

  /** Runs {@code work} on the game thread as the host does, through the view's event queue. */
  static <T> T onGl(Supplier<T> work) {
    AtomicReference<T> result = new AtomicReference<>();
    ((GLSurfaceView) view()).queueEvent(() -> result.set(work.get()));
    gl.sync();
    return result.get();
  }

  static void collect() {
    log.addAll(Device.takeLog());
    sound.addAll(Device.takeSound());
    assets.addAll(Device.takeAssetsRead());
  }

  /** Draws frames until {@code condition} holds (at most about 10 s). */
  static void waitFor(String what, BooleanSupplier condition) throws InterruptedException {
    for (int i = 0; i < 500; i++) {
      collect();
      if (condition.getAsBoolean()) return;
      gl.frames(1, 20);
    }
    Check.that(false, "timed out waiting for " + what + "; log " + tail(log) + "; sound " + tail(sound));
  }

  /** Waits without drawing (the view is paused) for the audio worker; the UI thread runs its loop. */
  static void waitForWorker(String what, BooleanSupplier condition) throws InterruptedException {
    for (int i = 0; i < 500; i++) {
      activity.runUiQueue();
      collect();
      if (condition.getAsBoolean()) return;
      Thread.sleep(20);
    }
    Check.that(false, "timed out waiting for " + what + "; sound " + tail(sound));
  }

  /** The sizes of StageAudio's maps, read on its worker. */
  static Map<String, Integer> audioBookkeeping() throws Exception {
    Class<?> audio = Class.forName("com.gloop.stage.StageAudio");
    ExecutorService worker = (ExecutorService) field(audio, "worker");
    return worker.submit(() -> Map.of(
        "streams", ((Map<?, ?>) field(audio, "streams")).size(),
        "waiting", ((Map<?, ?>) field(audio, "waiting")).size(),
        "sounds", ((Map<?, ?>) field(audio, "sounds")).size())).get();
  }

  static Object field(Class<?> cls, String name) throws ReflectiveOperationException {
    Field f = cls.getDeclaredField(name);
    f.setAccessible(true);
    return f.get(null);
  }

  static Path filesDir() {
    return Path.of(System.getProperty("stub.files"));
  }

  /** The build's resources as an APK lays them out: assets/..., sounds stored, the rest deflated. */
  static Path apk() throws IOException {
    Path apk = Path.of(System.getProperty("stub.apk"));
    if (Files.exists(apk)) return apk;
    Path resources = Path.of(System.getProperty("stub.resources"));
    Path partial = Path.of(apk + ".part");
    try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(partial));
         Stream<Path> files = Files.walk(resources)) {
      for (Path file : (Iterable<Path>) files.filter(Files::isRegularFile).sorted()::iterator) {
        byte[] bytes = Files.readAllBytes(file);
        ZipEntry entry = new ZipEntry("assets/" + resources.relativize(file).toString().replace(File.separatorChar, '/'));
        if (file.toString().endsWith(".mp3")) {
          CRC32 crc = new CRC32();
          crc.update(bytes);
          entry.setMethod(ZipEntry.STORED);
          entry.setSize(bytes.length);
          entry.setCrc(crc.getValue());
        }
        zip.putNextEntry(entry);
        zip.write(bytes);
        zip.closeEntry();
      }
    }
    Files.move(partial, apk);
    return apk;
  }

  // ---- lists ------------------------------------------------------------------------------------

  static int count(List<String> lines, String needle) {
    return (int) lines.stream().filter(l -> l.contains(needle)).count();
  }

  static List<String> matching(List<String> lines, String needle) {
    return lines.stream().filter(l -> l.contains(needle)).toList();
  }

  /** True when {@code steps} appear in {@code lines} in this order (others may lie between). */
  static boolean inOrder(List<String> lines, String... steps) {
    int next = 0;
    for (String line : lines) {
      if (next < steps.length && line.equals(steps[next])) next++;
    }
    return next == steps.length;
  }

  static List<String> head(List<String> lines) {
    return lines.subList(0, Math.min(lines.size(), 40));
  }

  static List<String> tail(List<String> lines) {
    return lines.subList(Math.max(0, lines.size() - 30), lines.size());
  }

  private AndroidSessionTest() {}
}
