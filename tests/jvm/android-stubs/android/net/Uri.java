package android.net;

public final class Uri {
    private final String text;

    private Uri(String text) { this.text = text; }

    public static Uri parse(String uriString) { return new Uri(uriString); }

    /** The part before the first ':', null when there is none (a relative reference). */
    public String getScheme() {
        int colon = text.indexOf(':');
        int slash = text.indexOf('/');
        return colon > 0 && (slash < 0 || colon < slash) ? text.substring(0, colon) : null;
    }

    @Override
    public String toString() { return text; }
}
