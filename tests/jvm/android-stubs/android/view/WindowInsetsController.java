package android.view;

import stubs.Api;
import stubs.MainLooper;

public interface WindowInsetsController {
    int BEHAVIOR_DEFAULT = 1;
    int BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE = 2;

    void hide(int types);
    void show(int types);
    void setSystemBarsBehavior(int behavior);
    int getSystemBarsBehavior();

    /** The window's controller: remembers what is hidden and how bars come back. */
    final class Recorder implements WindowInsetsController {
        private int hidden;
        private int behavior = BEHAVIOR_DEFAULT;

        @Override
        public void hide(int types) {
            Api.require("android/view/WindowInsetsController.hide:(I)V");
            MainLooper.checkUiThread();
            hidden |= types;
        }

        @Override
        public void show(int types) {
            Api.require("android/view/WindowInsetsController.show:(I)V");
            MainLooper.checkUiThread();
            hidden &= ~types;
        }

        @Override
        public void setSystemBarsBehavior(int behavior) {
            Api.require("android/view/WindowInsetsController.setSystemBarsBehavior:(I)V");
            this.behavior = behavior;
        }

        @Override
        public int getSystemBarsBehavior() { return behavior; }

        public int hidden() { return hidden; }
    }
}
