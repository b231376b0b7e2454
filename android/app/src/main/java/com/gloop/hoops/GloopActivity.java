package com.gloop.hoops;

import android.app.Activity;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.provider.Settings;
import android.util.Log;

import com.gloop.stage.StageRuntime;
import com.gloop.stage.StageSurfaceView;

/**
 * Sample host activity: owns the window and offers the platform services the native core calls
 * (advertisements, sign-in, leaderboards, device identity, locale, links). A shipping build wires
 * the advertisement and Play Games SDKs into the methods marked below; their names and signatures
 * are fixed by the native side and must not change.
 *
 * <p>The resources stay in the APK: the engine reads them through the AssetManager, so nothing is
 * unpacked at launch and an update never leaves a stale copy behind.
 */
public class GloopActivity extends Activity {
    private static final String TAG = "GloopHost";
    private static volatile GloopActivity current;
    private StageSurfaceView surface;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
        // The runtime first: the library's load hook binds its classes and asks for the directories.
        StageRuntime.start(this);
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

    /** Answers the two sign-in flags of the player profile. */
    public interface SignInFlags {
        void onFlags(boolean refusedGoogle, boolean loginGoogle);
    }

    // The profile belongs to the game thread: the sign-in flow (on the UI thread) reaches its flags
    // only through these, which queue the natives onto the GL thread.

    /** Stores whether the player declined the Google sign-in (written to the profile at once). */
    public void recordRefuseGoogle(boolean refused) {
        surface.queueEvent(() -> updateRefuseGoogle(refused));
    }

    /** Stores whether the player is signed in to Google (written to the profile at once). */
    public void recordLoginGoogle(boolean signedIn) {
        surface.queueEvent(() -> updateLoginGoogle(signedIn));
    }

    /** Reads both flags on the game thread and hands them to {@code then} on the UI thread. */
    public void readSignInFlags(SignInFlags then) {
        surface.queueEvent(() -> {
            final boolean refused = isRefuseGoogle();
            final boolean login = isLoginGoogle();
            runOnUiThread(() -> then.onFlags(refused, login));
        });
    }

    // Natives of the library.
    private native void initJNIBridge();
    private native boolean isRefuseGoogle();
    private native boolean isLoginGoogle();
    private native void updateRefuseGoogle(boolean refused);
    private native void updateLoginGoogle(boolean signedIn);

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
        return StageRuntime.locale();
    }
}
