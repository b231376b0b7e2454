package android.view;

import android.content.Context;
import android.content.res.Resources;
import android.graphics.Rect;

import java.util.ArrayList;
import java.util.List;

import stubs.Api;
import stubs.MainLooper;

/**
 * A view with the platform's focus rules: key events reach the focused view only; a view takes
 * focus only through requestFocus, and in touch mode (where an activity starts) only when it is
 * focusable in touch mode; since targetSdk 28 nothing gives it initial focus. Its hierarchy
 * belongs to the UI thread.
 */
public class View {
    public static final int SYSTEM_UI_FLAG_LOW_PROFILE = 0x1;
    public static final int SYSTEM_UI_FLAG_HIDE_NAVIGATION = 0x2;
    public static final int SYSTEM_UI_FLAG_FULLSCREEN = 0x4;
    public static final int SYSTEM_UI_FLAG_LAYOUT_STABLE = 0x100;
    public static final int SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION = 0x200;
    public static final int SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN = 0x400;
    public static final int SYSTEM_UI_FLAG_IMMERSIVE = 0x800;
    public static final int SYSTEM_UI_FLAG_IMMERSIVE_STICKY = 0x1000;

    private final Context context;
    private boolean focusable;
    private boolean focusableInTouchMode;
    private boolean focused;
    private boolean attached;
    private int width;
    private int height;
    private int systemUiVisibility;
    private List<Rect> exclusion = new ArrayList<>();

    public View(Context context) { this.context = context; }

    public final Context getContext() { return context; }
    public Resources getResources() { return context.getResources(); }

    // Focus.

    public void setFocusable(boolean focusable) {
        this.focusable = focusable;
        if (!focusable) {
            focusableInTouchMode = false;
            focused = false;
        }
    }

    /** As on Android, true also makes the view focusable. */
    public void setFocusableInTouchMode(boolean focusableInTouchMode) {
        this.focusableInTouchMode = focusableInTouchMode;
        if (focusableInTouchMode) focusable = true;
        else if (isInTouchMode()) focused = false;
    }

    public final boolean isFocusable() { return focusable; }
    public final boolean isFocusableInTouchMode() { return focusableInTouchMode; }
    public boolean isFocused() { return focused; }
    public boolean hasFocus() { return focused; }

    /** The window starts in touch mode (a phone is touched, not navigated with keys). */
    public boolean isInTouchMode() { return true; }

    public final boolean requestFocus() {
        MainLooper.checkUiThread();
        if (!focusable || (isInTouchMode() && !focusableInTouchMode)) return false;
        focused = true;
        return true;
    }

    public boolean dispatchKeyEvent(KeyEvent event) {
        return event.getAction() == KeyEvent.ACTION_DOWN
                ? onKeyDown(event.getKeyCode(), event) : onKeyUp(event.getKeyCode(), event);
    }

    public boolean onKeyDown(int keyCode, KeyEvent event) { return false; }
    public boolean onKeyUp(int keyCode, KeyEvent event) { return false; }
    public boolean onTouchEvent(MotionEvent event) { return false; }

    // The UI thread's queue.

    public boolean post(Runnable action) {
        MainLooper.post(action, 0);
        return true;
    }

    public boolean postDelayed(Runnable action, long delayMillis) {
        MainLooper.post(action, delayMillis);
        return true;
    }

    public boolean removeCallbacks(Runnable action) {
        MainLooper.remove(action);
        return true;
    }

    // Layout and the system's bars and gestures.

    public final int getWidth() { return width; }
    public final int getHeight() { return height; }

    protected void onSizeChanged(int w, int h, int oldw, int oldh) {}

    public void setSystemUiVisibility(int visibility) {
        MainLooper.checkUiThread();
        systemUiVisibility = visibility;
    }

    public int getSystemUiVisibility() { return systemUiVisibility; }

    public void setSystemGestureExclusionRects(List<Rect> rects) {
        Api.require("android/view/View.setSystemGestureExclusionRects:(Ljava/util/List;)V");
        MainLooper.checkUiThread();
        exclusion = new ArrayList<>(rects);
    }

    public List<Rect> getSystemGestureExclusionRects() {
        Api.require("android/view/View.getSystemGestureExclusionRects:()Ljava/util/List;");
        return new ArrayList<>(exclusion);
    }

    // The test's side.

    /** The window lays the view out at {@code w} x {@code h} (on the UI thread). */
    public final void layoutTo(int w, int h) {
        MainLooper.checkUiThread();
        attached = true;
        if (w == width && h == height) return;
        int oldw = width;
        int oldh = height;
        width = w;
        height = h;
        onSizeChanged(w, h, oldw, oldh);
    }

    public final boolean attached() { return attached; }
    /** What setSystemGestureExclusionRects was given last (whatever the device's level). */
    public final List<Rect> exclusionRects() { return new ArrayList<>(exclusion); }
}
