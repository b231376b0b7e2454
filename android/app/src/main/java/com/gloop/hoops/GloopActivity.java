package com.gloop.hoops;

import android.app.Activity;
import android.content.Intent;
import android.content.res.AssetManager;
import android.net.Uri;
import android.os.Bundle;
import android.provider.Settings;
import android.system.ErrnoException;
import android.system.Os;
import android.util.Log;

import com.gloop.stage.StageSurfaceView;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Locale;

/**
 * Sample host activity: owns the window and offers the platform services the native core calls
 * (advertisements, sign-in, leaderboards, device identity, locale, links). A shipping build wires
 * the advertisement and Play Games SDKs into the methods marked below; their names and signatures
 * are fixed by the native side and must not change.
 */
public class GloopActivity extends Activity {
    private static final String TAG = "GloopHost";
    private static GloopActivity current;
    private StageSurfaceView surface;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
        File resources = new File(getFilesDir(), "Resources");
        unpackResources(getAssets(), "", resources);
        try {
            // The native file layer reads plain files: point it at the unpacked copy and at the
            // app's private directory for the profile.
            Os.setenv("GLOOP_RESOURCES", resources.getAbsolutePath(), true);
            Os.setenv("GLOOP_WRITABLE", getFilesDir().getAbsolutePath() + "/", true);
        } catch (ErrnoException e) {
            Log.e(TAG, "setenv failed", e);
        }
        System.loadLibrary("gloop");
        initJNIBridge();
        surface = new StageSurfaceView(this);
        setContentView(surface);
    }

    @Override
    protected void onPause() {
        super.onPause();
        surface.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        surface.onResume();
    }

    /** Copies the packaged resources once per install so that the native side can open them as files. */
    private static void unpackResources(AssetManager assets, String path, File target) {
        try {
            String[] children = assets.list(path);
            if (children == null || children.length == 0) {
                if (target.exists()) return;
                target.getParentFile().mkdirs();
                try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(target)) {
                    byte[] buffer = new byte[16384];
                    for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
                }
                return;
            }
            target.mkdirs();
            for (String child : children) {
                unpackResources(assets, path.isEmpty() ? child : path + "/" + child, new File(target, child));
            }
        } catch (IOException e) {
            Log.e(TAG, "cannot unpack " + path, e);
        }
    }

    // Natives of the library.
    private native void initJNIBridge();
    public native boolean isRefuseGoogle();
    public native boolean isLoginGoogle();
    public native void updateRefuseGoogle(boolean refused);
    public native void updateLoginGoogle(boolean signedIn);

    // Instance methods the library calls (on the GL thread: UI work is posted to the UI thread).
    public boolean isSignedInGoogle() { return false; /* Play Games sign-in goes here */ }
    public void showFullAds(String placement) { Log.d(TAG, "full-screen ad: " + placement); }
    public void showLeaderboards(int board) { Log.d(TAG, "leaderboards " + board); }
    public void showAchievements() { Log.d(TAG, "achievements"); }
    public void updateLeaderboard(int mode, int score) { Log.d(TAG, "leaderboard " + mode + " " + score); }
    public void updateAchievement(int achievement) { Log.d(TAG, "achievement " + achievement); }
    public void updateAchievement(int achievement, int steps) { Log.d(TAG, "achievement " + achievement + " +" + steps); }
    public void showBanner() { Log.d(TAG, "banner"); }

    @Override
    public void finish() {
        runOnUiThread(GloopActivity.super::finish);
    }

    // Static methods the library calls.
    public static void openURL(String url) {
        final GloopActivity activity = current;
        if (activity == null || url == null) return;
        activity.runOnUiThread(() -> activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url))));
    }

    public static String getIMEI() {
        GloopActivity activity = current;
        if (activity == null) return "";
        String id = Settings.Secure.getString(activity.getContentResolver(), Settings.Secure.ANDROID_ID);
        return id == null ? "" : id;
    }

    public static String getLanguage() {
        Locale locale = Locale.getDefault();
        return locale.getLanguage() + "_" + locale.getCountry();
    }
}
