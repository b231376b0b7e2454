package android.view;

import android.content.Context;

public class View {
    private final Context context;

    public View(Context context) { this.context = context; }

    public final Context getContext() { return context; }
    public void setFocusableInTouchMode(boolean focusableInTouchMode) {}
    public boolean onTouchEvent(MotionEvent event) { return false; }
    public boolean onKeyDown(int keyCode, KeyEvent event) { return false; }
}
