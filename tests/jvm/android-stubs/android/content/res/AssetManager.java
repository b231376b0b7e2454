package android.content.res;

import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

import stubs.Device;

/** The assets of an APK: the entries under assets/ of a zip. */
public final class AssetManager {
    private final String apk;

    public AssetManager(String apk) { this.apk = apk; }

    public InputStream open(String fileName) throws IOException {
        ZipFile zip = new ZipFile(apk);
        ZipEntry entry = zip.getEntry("assets/" + fileName);
        if (entry == null || entry.isDirectory()) {
            zip.close();
            throw new FileNotFoundException(fileName);
        }
        Device.assetRead(fileName);
        InputStream in = zip.getInputStream(entry);
        return new java.io.FilterInputStream(in) {
            @Override
            public void close() throws IOException {
                super.close();
                zip.close();
            }
        };
    }

    /** Like Android, only for entries stored uncompressed (sounds are, by aapt's default). */
    public AssetFileDescriptor openFd(String fileName) throws IOException {
        try (ZipFile zip = new ZipFile(apk)) {
            ZipEntry entry = zip.getEntry("assets/" + fileName);
            if (entry == null || entry.isDirectory()) throw new FileNotFoundException(fileName);
            if (entry.getMethod() != ZipEntry.STORED) {
                throw new FileNotFoundException(
                        "This file can not be opened as a file descriptor; it is probably compressed");
            }
            Device.assetRead(fileName);
            return new AssetFileDescriptor(apk, fileName, entry.getSize());
        }
    }
}
