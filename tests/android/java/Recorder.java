package gloopjvm;

/** The recording renderer natives (renderer_recorder.c), loaded in place of the game. */
final class Recorder {
  static {
    System.load(System.getProperty("stub.recorder"));
  }

  /** The native calls since the last take, one a line. */
  static native String take();
  /** What nativeFrameDelayMillis answers from now on. */
  static native void answer(int millis);

  private Recorder() {}
}
