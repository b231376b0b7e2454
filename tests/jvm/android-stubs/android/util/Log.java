package android.util;

import stubs.Device;

public final class Log {
    public static final int VERBOSE = 2;
    public static final int DEBUG = 3;
    public static final int INFO = 4;
    public static final int WARN = 5;
    public static final int ERROR = 6;

    private static final String LETTERS = "??VDIWE";

    public static int println(int priority, String tag, String msg) {
        String letter = priority >= 0 && priority < LETTERS.length() ? LETTERS.substring(priority, priority + 1) : "?";
        Device.log(letter + "/" + tag + ": " + msg);
        return msg.length();
    }

    public static int d(String tag, String msg) { return println(DEBUG, tag, msg); }
    public static int i(String tag, String msg) { return println(INFO, tag, msg); }
    public static int w(String tag, String msg) { return println(WARN, tag, msg); }
    public static int w(String tag, String msg, Throwable tr) { return println(WARN, tag, msg + ": " + tr); }
    public static int e(String tag, String msg) { return println(ERROR, tag, msg); }
    public static int e(String tag, String msg, Throwable tr) { return println(ERROR, tag, msg + ": " + tr); }

    private Log() {}
}
