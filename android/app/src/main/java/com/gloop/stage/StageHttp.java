package com.gloop.stage;

import android.util.Log;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.InetAddress;
import java.net.Proxy;
import java.net.URL;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;

/**
 * The engine's HTTP transport: each exchange runs on a worker thread through HttpURLConnection,
 * so Android needs neither libcurl nor a TLS library of the game's own. The native engine starts
 * exchanges from its game thread ({@link #start} returns at once) and receives each outcome
 * through {@link #finished}, from the worker, which hands it to the game thread. Redirects are
 * followed by hand (at most {@link #MAX_REDIRECTS}, http and https only, across the two),
 * loopback addresses never go through a proxy, and the whole exchange, not only each read, is
 * held to its time limit.
 */
public final class StageHttp {
    private static final String TAG = "StageHttp";
    static final int MAX_REDIRECTS = 5;

    private static final ExecutorService workers = Executors.newCachedThreadPool(task -> {
        Thread thread = new Thread(task, "stage-http");
        thread.setDaemon(true);
        return thread;
    });
    private static final ScheduledExecutorService deadlines = Executors.newSingleThreadScheduledExecutor(task -> {
        Thread thread = new Thread(task, "stage-http-deadline");
        thread.setDaemon(true);
        return thread;
    });

    /** What the exchange found out; the fields of the native side's outcome. */
    private static final class Outcome {
        int code;
        String error = "";
        boolean tooLarge;
        byte[] body = new byte[0];
    }

    /**
     * Starts one exchange and returns at once; false when it cannot even start. {@code headers}
     * holds "Name: value" lines; {@code transport} and {@code id} come back with the outcome.
     */
    static boolean start(long transport, long id, String url, boolean post, byte[] body, String[] headers,
                         int connectMillis, int totalMillis, int maxBytes) {
        try {
            workers.execute(() -> {
                Outcome outcome = exchange(url, post, body, headers, connectMillis, totalMillis, maxBytes);
                try {
                    finished(transport, id, outcome.code, outcome.error, outcome.tooLarge, outcome.body);
                } catch (Throwable t) {
                    // On Android a throwable out of any thread ends the process: log it and go on.
                    Log.e(TAG, "cannot hand the outcome of " + url + " to the engine", t);
                }
            });
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static Outcome exchange(String address, boolean post, byte[] body, String[] headers,
                                    int connectMillis, int totalMillis, int maxBytes) {
        Outcome outcome = new Outcome();
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(totalMillis);
        boolean[] timedOut = {false};
        try {
            URL url = new URL(address);
            for (int redirects = 0; ; redirects++) {
                String protocol = url.getProtocol();
                if (!protocol.equals("http") && !protocol.equals("https")) {
                    outcome.error = "unsupported protocol " + protocol;
                    return outcome;
                }
                long left = TimeUnit.NANOSECONDS.toMillis(deadline - System.nanoTime());
                if (left <= 0) throw new IOException("timed out");
                HttpURLConnection connection = (HttpURLConnection) (isLoopback(url.getHost())
                        ? url.openConnection(Proxy.NO_PROXY) : url.openConnection());
                ScheduledFuture<?> cut = deadlines.schedule(() -> {
                    timedOut[0] = true;
                    connection.disconnect();
                }, left, TimeUnit.MILLISECONDS);
                try {
                    connection.setInstanceFollowRedirects(false);
                    connection.setConnectTimeout((int) Math.min(connectMillis, left));
                    connection.setReadTimeout((int) left);
                    connection.setUseCaches(false);
                    for (String line : headers) {
                        int colon = line.indexOf(':');
                        if (colon > 0) connection.setRequestProperty(line.substring(0, colon).trim(), line.substring(colon + 1).trim());
                    }
                    if (post) {
                        connection.setRequestMethod("POST");
                        connection.setDoOutput(true);
                        connection.setFixedLengthStreamingMode(body.length);
                        try (OutputStream out = connection.getOutputStream()) {
                            out.write(body);
                        }
                    }
                    int code = connection.getResponseCode();
                    String location = connection.getHeaderField("Location");
                    if (code >= 300 && code < 400 && code != 304 && location != null) {
                        if (redirects >= MAX_REDIRECTS) {
                            outcome.code = code;
                            outcome.error = "more than " + MAX_REDIRECTS + " redirects";
                            return outcome;
                        }
                        url = new URL(url, location);
                        // As browsers and libcurl do: only 307 and 308 repeat a POST.
                        if (code != 307 && code != 308) post = false;
                        continue;
                    }
                    outcome.code = code;
                    InputStream in = code >= 400 ? connection.getErrorStream() : connection.getInputStream();
                    if (connection.getContentLengthLong() > maxBytes) {
                        outcome.tooLarge = true;
                    } else if (in != null) {
                        try (InputStream stream = in) {
                            outcome.body = readAtMost(stream, maxBytes);
                        }
                        if (outcome.body == null) {
                            outcome.tooLarge = true;
                            outcome.body = new byte[0];
                        }
                    }
                    return outcome;
                } finally {
                    cut.cancel(false);
                    connection.disconnect();
                }
            }
        } catch (IOException | RuntimeException e) {
            outcome.body = new byte[0];
            outcome.tooLarge = false;
            // The deadline's disconnect and a read timeout of the same length may race: both mean the limit.
            boolean late = timedOut[0] || System.nanoTime() - deadline >= 0;
            outcome.error = late ? "timed out after " + totalMillis + " ms" : e.toString();
            return outcome;
        } catch (Throwable t) {
            // An Error (a missing method on an old release, a failing handler) must not end the
            // process: the exchange fails with its cause and the worker goes on.
            Log.e(TAG, "the exchange with " + address + " failed", t);
            outcome.code = 0;
            outcome.body = new byte[0];
            outcome.tooLarge = false;
            outcome.error = t.toString();
            return outcome;
        }
    }

    /** The whole stream, or null when it holds more than {@code maxBytes}. */
    private static byte[] readAtMost(InputStream in, int maxBytes) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[16384];
        for (int n; (n = in.read(buffer)) > 0; ) {
            if (out.size() + n > maxBytes) return null;
            out.write(buffer, 0, n);
        }
        return out.toByteArray();
    }

    private static boolean isLoopback(String host) {
        if (host.equalsIgnoreCase("localhost")) return true;
        // Only literal addresses are checked: a name is never resolved here (that could block).
        if (!host.matches("[0-9.]+|\\[?[0-9a-fA-F:]+\\]?")) return false;
        try {
            return InetAddress.getByName(host.replace("[", "").replace("]", "")).isLoopbackAddress();
        } catch (IOException e) {
            return false;
        }
    }

    /** Hands one outcome to the native engine (registered by the native side at start-up). */
    private static native void finished(long transport, long id, int code, String error, boolean tooLarge, byte[] body);

    private StageHttp() {}
}
