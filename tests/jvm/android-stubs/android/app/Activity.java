package android.app;

import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.Context;
import android.content.Intent;
import android.content.res.AssetManager;
import android.content.res.Resources;
import android.os.Bundle;
import android.view.KeyEvent;
import android.view.View;
import android.view.Window;
import android.window.OnBackInvokedDispatcher;

import java.io.File;

import stubs.Api;
import stubs.BackDispatcher;
import stubs.Device;
import stubs.MainLooper;

/**
 * The activity's UI thread is the thread that made it (the test's main thread). Keys go to the
 * focused view, else to the activity, whose back key finishes it (up to Android 11) or moves its
 * task to the back (Android 12 on). From Android 13 the back gesture never arrives as a key event
 * (the manifest opts in to OnBackInvokedCallback): it goes to the newest callback of the top
 * priority, else to the system. startActivity throws when no app handles the intent.
 */
public class Activity extends Context {
    private final AssetManager assets = new AssetManager(Device.apk());
    private final Resources resources = new Resources();
    private final BackDispatcher back = new BackDispatcher();
    private final Window window = new Window(this);
    private View content;
    private boolean finishing;
    private boolean movedToBack;
    private boolean trackingBack;

    public Activity() {
        Device.boot();
        MainLooper.adopt(Thread.currentThread());
    }

    protected void onCreate(Bundle savedInstanceState) {}
    protected void onPause() {}
    protected void onResume() {}
    public void onWindowFocusChanged(boolean hasFocus) {}

    @Override public AssetManager getAssets() { return assets; }
    @Override public Resources getResources() { return resources; }
    @Override public File getFilesDir() { return new File(System.getProperty("stub.files")); }
    @Override public ContentResolver getContentResolver() { return new ContentResolver() {}; }

    @Override
    public void startActivity(Intent intent) {
        String scheme = intent.getData() == null ? null : intent.getData().getScheme();
        if (scheme == null || !Device.handles(scheme)) {
            throw new ActivityNotFoundException("No Activity found to handle " + intent);
        }
        Device.log("startActivity " + intent.getData());
    }

    public Window getWindow() { return window; }

    public void setContentView(View view) {
        MainLooper.checkUiThread();
        content = view;
    }

    public OnBackInvokedDispatcher getOnBackInvokedDispatcher() {
        Api.require("android/app/Activity.getOnBackInvokedDispatcher:()Landroid/window/OnBackInvokedDispatcher;");
        return back;
    }

    public void finish() { finishing = true; }
    public boolean isFinishing() { return finishing; }

    public boolean moveTaskToBack(boolean nonRoot) {
        movedToBack = true;
        return true;
    }

    public boolean dispatchKeyEvent(KeyEvent event) {
        MainLooper.checkUiThread();
        if (content != null && content.isFocused() && content.dispatchKeyEvent(event)) return true;
        return event.getAction() == KeyEvent.ACTION_DOWN
                ? onKeyDown(event.getKeyCode(), event) : onKeyUp(event.getKeyCode(), event);
    }

    public boolean onKeyDown(int keyCode, KeyEvent event) {
        if (keyCode != KeyEvent.KEYCODE_BACK) return false;
        trackingBack = true;
        return true;
    }

    public boolean onKeyUp(int keyCode, KeyEvent event) {
        if (keyCode != KeyEvent.KEYCODE_BACK || !trackingBack) return false;
        trackingBack = false;
        onBackPressed();
        return true;
    }

    public void onBackPressed() {
        if (Api.sdk() <= 30) finish();
        else moveTaskToBack(false);
    }

    /** Runs {@code action} now on the UI thread, else when the UI thread next runs its loop. */
    public final void runOnUiThread(Runnable action) {
        if (MainLooper.onUiThread()) action.run();
        else MainLooper.post(action, 0);
    }

    // The test's side: the system and the user.

    /** The UI loop: runs what is due of what other threads posted to the UI thread. */
    public final int runUiQueue() { return MainLooper.runDue(); }

    public final View contentView() { return content; }
    public final BackDispatcher backDispatcher() { return back; }
    /** True when the system sent the task to the back (the back key left the game). */
    public final boolean movedToBack() { return movedToBack; }

    /** The user presses back (the key, or the gesture from Android 13 on). */
    public final void pressBack() {
        MainLooper.checkUiThread();
        if (Api.sdk() >= 33) {
            if (!back.back()) onBackPressed();
            return;
        }
        dispatchKeyEvent(new KeyEvent(KeyEvent.ACTION_DOWN, KeyEvent.KEYCODE_BACK));
        dispatchKeyEvent(new KeyEvent(KeyEvent.ACTION_UP, KeyEvent.KEYCODE_BACK));
    }

    /** A key of a keyboard or remote (down and up). */
    public final void pressKey(int keyCode) {
        dispatchKeyEvent(new KeyEvent(KeyEvent.ACTION_DOWN, keyCode));
        dispatchKeyEvent(new KeyEvent(KeyEvent.ACTION_UP, keyCode));
    }

    // Lifecycle entries for the test, as the system calls them.
    public final void performCreate() { onCreate(null); }
    public final void performPause() {
        onWindowFocusChanged(false);
        onPause();
    }
    public final void performResume() {
        onResume();
        onWindowFocusChanged(true);
    }
}
