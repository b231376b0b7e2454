package com.gloop.stage;

import android.app.Activity;
import android.content.Context;
import android.graphics.Rect;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.view.KeyEvent;
import android.view.MotionEvent;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import java.util.Collections;

/**
 * The game's GL surface. Android delivers input on the UI thread; every event is queued onto the
 * GL thread so that the native side sees one thread only, and asks for a frame, since the view
 * draws only when something changes (RENDERMODE_WHEN_DIRTY, see {@link StageRenderer}).
 *
 * <p>The back gesture reaches the engine as one back key event: through an
 * {@link OnBackInvokedCallback} from Android 13 (API 33; the key event no longer arrives once the
 * app opts in to predictive back, and not at all from Android 16 at target 36), through the key
 * event before. Key events reach only the focused view, and since targetSdk 28 nothing gives a
 * view focus in touch mode: the view is focusable in touch mode and the activity asks for focus.
 *
 * <p>The throw starts at the bottom of the screen, where the edges also start the system's back
 * gesture: from Android 10 the bottom of both edges is kept for the game (as much as the system
 * allows, {@link #MAX_EXCLUSION_DP}).
 */
public class StageSurfaceView extends GLSurfaceView {
    /** The first release that delivers back through OnBackInvokedDispatcher. */
    static final int BACK_CALLBACK_API = 33;
    /** The first release that lets an app keep parts of the edges from the back gesture. */
    static final int GESTURE_EXCLUSION_API = 29;
    /** The height of each edge the system keeps for the game at most (Android 10's limit). */
    static final int MAX_EXCLUSION_DP = 200;

    private final StageRenderer renderer = new StageRenderer(this);
    private final Runnable timedFrame = this::requestRender;

    public StageSurfaceView(Context context) {
        super(context);
        setEGLContextClientVersion(2);
        setPreserveEGLContextOnPause(true);
        setFocusable(true);
        setFocusableInTouchMode(true);
        setRenderer(renderer);
        setRenderMode(RENDERMODE_WHEN_DIRTY);
        if (Build.VERSION.SDK_INT >= BACK_CALLBACK_API && context instanceof Activity) {
            OnBackInvokedCallback back = () -> sendKey(KeyEvent.KEYCODE_BACK);
            ((Activity) context).getOnBackInvokedDispatcher()
                    .registerOnBackInvokedCallback(OnBackInvokedDispatcher.PRIORITY_DEFAULT, back);
        }
    }

    @Override
    public void onPause() {
        removeCallbacks(timedFrame);
        queueEvent(renderer::handlePause);
        super.onPause();
    }

    @Override
    public void onResume() {
        super.onResume();
        queueEvent(renderer::handleResume);
    }

    /**
     * Runs {@code r} on the GL thread (the game thread) and draws a frame after it. Whatever the
     * host hands the game there (a touch, a key, a sign-in flag, the lifecycle) may change what it
     * shows or start something that runs on (a ranking post whose reply a frame delivers), and a
     * view that renders only when dirty would otherwise sleep through it.
     */
    @Override
    public void queueEvent(Runnable r) {
        super.queueEvent(r);
        requestRender();
    }

    /**
     * The engine's answer after a frame (GL thread): 0 draws the next one, n > 0 draws one in n
     * ms, -1 waits for input or the lifecycle. The newest answer replaces an older timer.
     */
    void scheduleFrame(int delayMillis) {
        removeCallbacks(timedFrame);
        if (delayMillis == 0) {
            requestRender();
        } else if (delayMillis > 0) {
            postDelayed(timedFrame, delayMillis);
        }
    }

    @Override
    protected void onSizeChanged(int w, int h, int oldw, int oldh) {
        super.onSizeChanged(w, h, oldw, oldh);
        if (Build.VERSION.SDK_INT >= GESTURE_EXCLUSION_API) {
            int band = Math.min(h / 2, Math.round(MAX_EXCLUSION_DP * getResources().getDisplayMetrics().density));
            setSystemGestureExclusionRects(Collections.singletonList(new Rect(0, h - band, w, h)));
        }
    }

    @Override
    public boolean onTouchEvent(MotionEvent event) {
        final int count = event.getPointerCount();
        final int[] ids = new int[count];
        final float[] xs = new float[count];
        final float[] ys = new float[count];
        for (int i = 0; i < count; i++) {
            ids[i] = event.getPointerId(i);
            xs[i] = event.getX(i);
            ys[i] = event.getY(i);
        }
        final int index = event.getActionIndex();
        final int id = event.getPointerId(index);
        final float x = event.getX(index);
        final float y = event.getY(index);
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                queueEvent(() -> StageRenderer.nativeTouchesBegin(id, x, y));
                break;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                queueEvent(() -> StageRenderer.nativeTouchesEnd(id, x, y));
                break;
            case MotionEvent.ACTION_MOVE:
                queueEvent(() -> StageRenderer.nativeTouchesMove(ids, xs, ys));
                break;
            case MotionEvent.ACTION_CANCEL:
                queueEvent(() -> StageRenderer.nativeTouchesCancel(ids, xs, ys));
                break;
            default:
                return super.onTouchEvent(event);
        }
        return true;
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        final boolean backByKey = keyCode == KeyEvent.KEYCODE_BACK && Build.VERSION.SDK_INT < BACK_CALLBACK_API;
        if (backByKey || keyCode == KeyEvent.KEYCODE_MENU) {
            sendKey(keyCode);
            return true;
        }
        return super.onKeyDown(keyCode, event);
    }

    /** The release of a key the view took (so the activity never sees half a press). */
    @Override
    public boolean onKeyUp(int keyCode, KeyEvent event) {
        final boolean backByKey = keyCode == KeyEvent.KEYCODE_BACK && Build.VERSION.SDK_INT < BACK_CALLBACK_API;
        return backByKey || keyCode == KeyEvent.KEYCODE_MENU || super.onKeyUp(keyCode, event);
    }

    private void sendKey(int keyCode) {
        queueEvent(() -> StageRenderer.nativeKeyDown(keyCode));
    }
}
