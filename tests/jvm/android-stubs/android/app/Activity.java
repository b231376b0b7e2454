package android.app;

import android.content.ContentResolver;
import android.content.Context;
import android.content.Intent;
import android.content.res.AssetManager;
import android.os.Bundle;
import android.view.View;
import android.window.OnBackInvokedDispatcher;

import java.io.File;

import stubs.BackDispatcher;
import stubs.Device;

/** The activity's UI thread is the thread that made it (the test's main thread). */
public class Activity extends Context {
    private final AssetManager assets = new AssetManager(Device.apk());
    private final BackDispatcher back = new BackDispatcher();
    private final Thread uiThread = Thread.currentThread();
    private final java.util.List<Runnable> uiQueue = new java.util.ArrayList<>();
    private View content;
    private boolean finishing;

    protected void onCreate(Bundle savedInstanceState) {}
    protected void onPause() {}
    protected void onResume() {}

    @Override public AssetManager getAssets() { return assets; }
    @Override public File getFilesDir() { return new File(System.getProperty("stub.files")); }
    @Override public ContentResolver getContentResolver() { return new ContentResolver() {}; }
    @Override public void startActivity(Intent intent) { Device.log("startActivity " + intent.getData()); }

    public void setContentView(View view) { content = view; }
    public View contentView() { return content; }
    public OnBackInvokedDispatcher getOnBackInvokedDispatcher() { return back; }
    public void finish() { finishing = true; }
    public boolean isFinishing() { return finishing; }

    /** Runs {@code action} now on the UI thread, else when the UI thread next runs its queue. */
    public final void runOnUiThread(Runnable action) {
        if (Thread.currentThread() == uiThread) {
            action.run();
            return;
        }
        synchronized (uiQueue) {
            uiQueue.add(action);
        }
    }

    /** The test's UI loop: runs what other threads posted to the UI thread. */
    public final int runUiQueue() {
        java.util.List<Runnable> posted;
        synchronized (uiQueue) {
            posted = new java.util.ArrayList<>(uiQueue);
            uiQueue.clear();
        }
        for (Runnable r : posted) r.run();
        return posted.size();
    }

    /** The test's back gesture. */
    public final BackDispatcher backDispatcher() { return back; }

    // Lifecycle entries for the test, as the system calls them.
    public final void performCreate() { onCreate(null); }
    public final void performPause() { onPause(); }
    public final void performResume() { onResume(); }
}
