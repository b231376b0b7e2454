package com.gloop.stage;

import android.app.Activity;
import android.content.Context;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.view.KeyEvent;
import android.view.MotionEvent;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

/**
 * The game's GL surface. Android delivers input on the UI thread; every event is queued onto the
 * GL thread so that the native side sees one thread only.
 *
 * <p>The back gesture reaches the engine as one back key event: through an
 * {@link OnBackInvokedCallback} from Android 13 (API 33; the key event no longer arrives once the
 * app opts in to predictive back, and not at all from Android 16 at target 36), through the key
 * event before.
 */
public class StageSurfaceView extends GLSurfaceView {
    /** The first release that delivers back through OnBackInvokedDispatcher. */
    static final int BACK_CALLBACK_API = 33;

    private final StageRenderer renderer = new StageRenderer();

    public StageSurfaceView(Context context) {
        super(context);
        setEGLContextClientVersion(2);
        setPreserveEGLContextOnPause(true);
        setFocusableInTouchMode(true);
        setRenderer(renderer);
        if (Build.VERSION.SDK_INT >= BACK_CALLBACK_API && context instanceof Activity) {
            OnBackInvokedCallback back = () -> queueEvent(() -> StageRenderer.nativeKeyDown(KeyEvent.KEYCODE_BACK));
            ((Activity) context).getOnBackInvokedDispatcher()
                    .registerOnBackInvokedCallback(OnBackInvokedDispatcher.PRIORITY_DEFAULT, back);
        }
    }

    @Override
    public void onPause() {
        queueEvent(renderer::handlePause);
        super.onPause();
    }

    @Override
    public void onResume() {
        super.onResume();
        queueEvent(renderer::handleResume);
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
                return true;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                queueEvent(() -> StageRenderer.nativeTouchesEnd(id, x, y));
                return true;
            case MotionEvent.ACTION_MOVE:
                queueEvent(() -> StageRenderer.nativeTouchesMove(ids, xs, ys));
                return true;
            case MotionEvent.ACTION_CANCEL:
                queueEvent(() -> StageRenderer.nativeTouchesCancel(ids, xs, ys));
                return true;
            default:
                return super.onTouchEvent(event);
        }
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        final boolean backByKey = keyCode == KeyEvent.KEYCODE_BACK && Build.VERSION.SDK_INT < BACK_CALLBACK_API;
        if (backByKey || keyCode == KeyEvent.KEYCODE_MENU) {
            queueEvent(() -> StageRenderer.nativeKeyDown(keyCode));
            return true;
        }
        return super.onKeyDown(keyCode, event);
    }
}
