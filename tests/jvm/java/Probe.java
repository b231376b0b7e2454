package gloopjvm;

/**
 * Test-only natives that make the game library call its host, the way the game's screens do, and
 * show what the library logged. They are in the test's build of libgloop.so itself, which the
 * first of this class and the host class to start loads (the second finds it loaded).
 */
final class Probe {
  static {
    System.loadLibrary("gloop");
  }

  static native void startLogCapture();
  /** The director's view: frame width and height, then the viewport x, y, width, height (pixels). */
  static native float[] viewFrame();
  /** Lines logged since the last call, each as "tag|text". */
  static native String[] takeLog();
  /** From now on the messages of the engine's assertions are kept for {@link #takeAssertions}. */
  static native void watchAssertions();
  /** The messages of the engine assertions since the last call. */
  static native String[] takeAssertions();

  static native boolean isSignedInGoogle();
  static native void showFullAds(String placement);
  static native void showLeaderboards(int board);
  static native void showAchievements();
  static native void updateLeaderboard(int mode, int score);
  static native void updateAchievement(int achievement);
  static native void updateAchievementIncremental(int achievement, int steps);
  static native void finish();
  static native void showBanner();
  static native void openURL(String url);
  static native String getDeviceID();
  static native String getLanguage();

  /** Calls the library's updateLoginGoogle native directly with a raw boolean byte. */
  static native void updateLoginGoogleRaw(Object activity, int rawByte);
  /** showFullAds from a thread the VM has never seen; returns after that thread ended. */
  static native void showFullAdsFromNativeThread(String placement);
  /** getLanguage from a thread the VM has never seen (it sees only the system class loader). */
  static native String getLanguageFromNativeThread();
  /** The table file that the language decision picks now. */
  static native String tableFileName();
  /** Sets LANG (and clears LC_ALL, LC_MESSAGES) for the engine's own language query. */
  static native void setLocaleEnv(String lang);

  private Probe() {}
}
