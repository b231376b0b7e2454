package android.content.res;

import java.io.Closeable;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.IOException;

public class AssetFileDescriptor implements Closeable {
    private final FileInputStream file;
    private final String name;
    private final long length;

    AssetFileDescriptor(String apk, String name, long length) throws IOException {
        this.file = new FileInputStream(apk);
        this.name = name;
        this.length = length;
        stubs.Device.nameFd(file.getFD(), name);
    }

    public FileDescriptor getFileDescriptor() {
        try {
            return file.getFD();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    public long getStartOffset() { return 0; }
    public long getLength() { return length; }

    @Override
    public void close() throws IOException { file.close(); }

    /** The asset it opens (what the sound stand-ins record). */
    @Override
    public String toString() { return name; }
}
