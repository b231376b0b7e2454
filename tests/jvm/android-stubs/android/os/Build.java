package android.os;

public class Build {
    public static class VERSION {
        /** The test picks the release with -Dstub.sdk (34 unless told). */
        public static final int SDK_INT = Integer.getInteger("stub.sdk", 34);
    }
}
