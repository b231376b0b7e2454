package com.gloop.hoops;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.os.Build;
import android.os.Bundle;
import android.provider.Settings;
import android.util.Log;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowInsetsController;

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
 *
 * <p>Play is immersive: the system bars stay hidden and come back for a moment on a swipe from the
 * edge, so the first swipe over the bottom edge (where the throw starts) does not go home.
 */
public class GloopActivity extends Activity {
    private static final String TAG = "GloopHost";
    /** The first release with WindowInsetsController (the system UI flags before it). */
    private static final int INSETS_CONTROLLER_API = 30;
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
        // The back key reaches only the focused view, and in touch mode nothing gives it focus.
        surface.requestFocus();
        hideSystemBars();
    }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        // A dialog or the notification shade clears the bars' state (and may take the focus).
        if (hasFocus) {
            hideSystemBars();
            surface.requestFocus();
        }
    }

    private void hideSystemBars() {
        if (Build.VERSION.SDK_INT >= INSETS_CONTROLLER_API) {
            WindowInsetsController controller = getWindow().getInsetsController();
            if (controller == null) return;
            controller.hide(WindowInsets.Type.systemBars());
            controller.setSystemBarsBehavior(WindowInsetsController.BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE);
        } else {
            getWindow().getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
                    | View.SYSTEM_UI_FLAG_FULLSCREEN | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN
                    | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION);
        }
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
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (ActivityNotFoundException e) {
                // A mailto: link on a phone without a mail app, say: the button does nothing.
                Log.w(TAG, "no app opens " + url + ": " + e.getMessage());
            }
        });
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
