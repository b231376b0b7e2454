package gloopjvm;

/**
 * Test-only natives that read the game's state; GL thread only. They are in the test's build of
 * libgloop.so itself, which the activity has loaded by the time the test calls them.
 */
final class GameProbe {
  static {
    System.loadLibrary("gloop");
  }

  /** The class of the running screen (the running scene's child with tag 0), "" when none. */
  static native String screen();
  /** Frame width, height, then the viewport's x, y, width, height (pixels). */
  static native float[] view();
  /** A design point (y up) as frame pixels (y down). */
  static native float[] designToPixels(float x, float y);
  /** The text table's text for {@code key}. */
  static native String text(String key);
  /** Posts a score to {@code url} through the game's ranking client. */
  static native void postScore(int mode, int score, String url);
  /** The stored rank of ranking type {@code type}. */
  static native int rank(int type);
  /** True while the engine's recording audio backend (which keeps calls) is installed. */
  static native boolean recordingAudio();

  /** Plays an effect through the engine's audio; its id. */
  static native int playEffect(String file);

  /** Where the engine's file lookup finds {@code name} ("" when nowhere). */
  static native String fullPath(String name);

  /** The HTTP client's limit on a whole exchange (0: back to its default). */
  static native void setTotalTimeout(double seconds);
  /** Raises the engine's assertion hook with {@code message}. */
  static native void reportAssertion(String message);

  private GameProbe() {}
}
