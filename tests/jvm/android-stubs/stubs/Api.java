package stubs;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The device's API level and what it lacks: a stand-in member the product may call checks itself
 * here, and on a device older than the member's level it throws NoSuchMethodError, as ART does.
 * The levels come from the tree's reviewed table (android/api-levels.txt, -Dstub.apiTable), the
 * same one the API-level gate reads, so the two cannot disagree.
 */
public final class Api {
    private static volatile Map<String, Integer> levels;

    /** The device's release (-Dstub.sdk, 34 unless told). */
    public static int sdk() { return Integer.getInteger("stub.sdk", 34); }

    /** Throws NoSuchMethodError when {@code member} (as the table names it) is newer than the device. */
    public static void require(String member) {
        Integer level = table().get(member);
        if (level == null) throw new AssertionError("stand-in member missing from the API table: " + member);
        if (sdk() < level) throw new NoSuchMethodError("No method " + member + " on API " + sdk() + " (added in " + level + ")");
    }

    private static Map<String, Integer> table() {
        Map<String, Integer> known = levels;
        if (known != null) return known;
        String path = System.getProperty("stub.apiTable");
        if (path == null) throw new AssertionError("-Dstub.apiTable names the API table");
        Map<String, Integer> read = new HashMap<>();
        try {
            List<String> lines = Files.readAllLines(Path.of(path));
            for (String line : lines) {
                String text = line.replaceAll("#.*", "").trim();
                if (text.isEmpty()) continue;
                String[] words = text.split("\\s+");
                boolean isClass = words[0].equals("class");
                read.put(isClass ? words[1] : words[0], Integer.parseInt(isClass ? words[2] : words[1]));
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        levels = read;
        return read;
    }

    private Api() {}
}
