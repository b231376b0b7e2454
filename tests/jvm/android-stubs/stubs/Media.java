package stubs;

import java.util.ArrayList;
import java.util.List;

/**
 * The media server as the test plays it: it can die (every live player goes to its Error state and
 * reports MEDIA_ERROR_SERVER_DIED), and the music can reach its end.
 */
public final class Media {
    /** A player's side of the server. */
    public interface Player {
        void serverDied();
        void reachEnd();
    }

    private static final List<Player> live = new ArrayList<>();

    public static synchronized void opened(Player player) { live.add(player); }
    public static synchronized void closed(Player player) { live.remove(player); }

    /** The media server died: the players in use fail. */
    public static void serverDies() {
        for (Player p : players()) p.serverDied();
    }

    /** Every playing track reaches its end (a looping one starts again). */
    public static void tracksEnd() {
        for (Player p : players()) p.reachEnd();
    }

    public static synchronized int livePlayers() { return live.size(); }

    private static synchronized List<Player> players() { return new ArrayList<>(live); }

    private Media() {}
}
