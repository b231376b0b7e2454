package gloopjvm;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/** Failures are counted and printed; the run ends with exit code 1 when there was any. */
final class Check {
  private static int failures = 0;

  static void that(boolean condition, String what) {
    if (!condition) {
      failures++;
      System.out.println("FAILED: " + what);
    }
  }

  static void equal(Object expected, Object actual, String what) {
    boolean same = expected == null ? actual == null : expected.equals(actual);
    that(same, what + ": expected <" + expected + "> but got <" + actual + ">");
  }

  /** The number of log lines containing {@code needle}. */
  static int logged(List<String> log, String needle) {
    int n = 0;
    for (String line : log) if (line.contains(needle)) n++;
    return n;
  }

  static String profileText() throws Exception {
    return Files.readString(Path.of(System.getenv("GLOOP_WRITABLE"), "user.json"));
  }

  static void finish() {
    System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
    System.exit(failures == 0 ? 0 : 1);
  }

  private Check() {}
}
