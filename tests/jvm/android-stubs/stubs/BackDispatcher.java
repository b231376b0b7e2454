package stubs;

import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import java.util.ArrayList;
import java.util.List;

/** The window's back dispatcher: a back gesture goes to the newest callback of the top priority. */
public final class BackDispatcher implements OnBackInvokedDispatcher {
    private final List<int[]> priorities = new ArrayList<>();
    private final List<OnBackInvokedCallback> callbacks = new ArrayList<>();

    @Override
    public synchronized void registerOnBackInvokedCallback(int priority, OnBackInvokedCallback callback) {
        stubs.Api.require("android/window/OnBackInvokedDispatcher.registerOnBackInvokedCallback:(ILandroid/window/OnBackInvokedCallback;)V");
        unregisterOnBackInvokedCallback(callback);
        priorities.add(new int[] {priority});
        callbacks.add(callback);
    }

    @Override
    public synchronized void unregisterOnBackInvokedCallback(OnBackInvokedCallback callback) {
        stubs.Api.require("android/window/OnBackInvokedDispatcher.unregisterOnBackInvokedCallback:(Landroid/window/OnBackInvokedCallback;)V");
        int index = callbacks.indexOf(callback);
        if (index < 0) return;
        callbacks.remove(index);
        priorities.remove(index);
    }

    public synchronized int registered() { return callbacks.size(); }

    /** The user's back gesture; false when no callback took it (the system would finish the activity). */
    public boolean back() {
        OnBackInvokedCallback chosen = null;
        synchronized (this) {
            int best = Integer.MIN_VALUE;
            for (int i = 0; i < callbacks.size(); i++) {
                if (priorities.get(i)[0] >= best) {
                    best = priorities.get(i)[0];
                    chosen = callbacks.get(i);
                }
            }
        }
        if (chosen == null) return false;
        chosen.onBackInvoked();
        return true;
    }
}
