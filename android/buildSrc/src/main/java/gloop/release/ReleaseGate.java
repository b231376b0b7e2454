package gloop.release;

import java.io.File;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;

/**
 * What a release APK needs before Gradle builds it, as plain Java (no Gradle API), so that the test
 * run checks the rule itself (tests/android/java/ReleaseGateTest.java). app/build.gradle hands it
 * the settings, each a Gradle property or else an environment variable of the same name.
 */
public final class ReleaseGate {
    /** The ranking server's address the native side posts scores to. */
    public static final String RANKING_URL = "GLOOP_RANKING_URL";
    /** The release signing settings: the keystore file, its password, the key's alias and password. */
    public static final List<String> SIGNING = Arrays.asList(
            "GLOOP_KEYSTORE", "GLOOP_KEYSTORE_PASSWORD", "GLOOP_KEY_ALIAS", "GLOOP_KEY_PASSWORD");

    /** One line that says why a release cannot be built from {@code settings}, or null when it can. */
    public static String problem(Map<String, String> settings) {
        String url = value(settings, RANKING_URL);
        if (url == null) {
            return "A release build needs the ranking server: -P" + RANKING_URL + "=https://.../postranking";
        }
        if (!isHttps(url)) {
            return RANKING_URL + " must be an https:// address (Android blocks cleartext from API 28 on, "
                    + "and a release permits none): " + url;
        }
        List<String> missing = new ArrayList<>();
        for (String name : SIGNING) {
            if (value(settings, name) == null) missing.add(name);
        }
        if (!missing.isEmpty()) {
            return "A release build needs its signing key: set " + String.join(", ", SIGNING)
                    + " as Gradle properties (~/.gradle/gradle.properties) or environment variables (missing: "
                    + String.join(", ", missing) + ")";
        }
        File keystore = new File(value(settings, "GLOOP_KEYSTORE"));
        if (!keystore.isFile()) return "GLOOP_KEYSTORE names no keystore file: " + keystore;
        return null;
    }

    private static boolean isHttps(String url) {
        try {
            URI uri = new URI(url);
            return "https".equalsIgnoreCase(uri.getScheme()) && uri.getHost() != null && !uri.getHost().isEmpty();
        } catch (URISyntaxException e) {
            return false;
        }
    }

    private static String value(Map<String, String> settings, String name) {
        String v = settings.get(name);
        return v == null || v.trim().isEmpty() ? null : v;
    }

    private ReleaseGate() {}
}
