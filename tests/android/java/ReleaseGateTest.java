package gloopjvm;

import gloop.release.ReleaseGate;

import java.io.File;
import java.util.HashMap;
import java.util.Map;

/** The release build's gate (android/buildSrc, run by app/build.gradle) on a table of settings. */
public final class ReleaseGateTest {
  public static void main(String[] args) throws Exception {
    File keystore = File.createTempFile("release", ".jks");
    keystore.deleteOnExit();
    String key = keystore.getPath();
    String https = "https://ranking.gloop.example/postranking";
    // ranking address, keystore, then what the one line must say (null: the release builds).
    String[][] cases = {
        {null, key, "needs the ranking server"},
        {"http://ranking.gloop.example/postranking", key, "must be an https:// address"},
        {"http://127.0.0.1:8080/postranking", key, "must be an https:// address"},
        {"https:///postranking", key, "must be an https:// address"},
        {"ftp://ranking.gloop.example/", key, "must be an https:// address"},
        {https, null, "needs its signing key: set GLOOP_KEYSTORE, GLOOP_KEYSTORE_PASSWORD, GLOOP_KEY_ALIAS, "
            + "GLOOP_KEY_PASSWORD as Gradle properties (~/.gradle/gradle.properties) or environment variables (missing: GLOOP_KEYSTORE)"},
        {https, key + ".missing", "names no keystore file"},
        {"HTTPS://ranking.gloop.example/postranking", key, null},
        {https, key, null},
    };
    for (String[] c : cases) {
      Map<String, String> settings = new HashMap<>();
      if (c[0] != null) settings.put("GLOOP_RANKING_URL", c[0]);
      if (c[1] != null) settings.put("GLOOP_KEYSTORE", c[1]);
      settings.put("GLOOP_KEYSTORE_PASSWORD", "store-secret");
      settings.put("GLOOP_KEY_ALIAS", "gloop");
      settings.put("GLOOP_KEY_PASSWORD", "key-secret");
      String problem = ReleaseGate.problem(settings);
      String what = c[0] + " with keystore " + c[1];
      if (c[2] == null) {
        Check.equal(null, problem, what + ": builds");
      } else {
        Check.that(problem != null && problem.contains(c[2]) && !problem.contains("\n"), what + ": one line saying '" + c[2] + "': " + problem);
        Check.that(problem == null || !problem.contains("secret"), "no password in the message: " + problem);
      }
    }
    Map<String, String> blank = new HashMap<>();
    blank.put("GLOOP_RANKING_URL", https);
    blank.put("GLOOP_KEYSTORE", key);
    blank.put("GLOOP_KEYSTORE_PASSWORD", " ");
    String problem = ReleaseGate.problem(blank);
    Check.that(problem != null && problem.endsWith("(missing: GLOOP_KEYSTORE_PASSWORD, GLOOP_KEY_ALIAS, GLOOP_KEY_PASSWORD)"),
        "blank counts as missing, and every missing one is named: " + problem);
    Check.finish();
  }

  private ReleaseGateTest() {}
}
