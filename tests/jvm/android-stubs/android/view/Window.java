package android.view;

import android.content.Context;

import stubs.Api;

/** The activity's window: its decor view and, from API 30, its insets controller. */
public class Window {
    private final View decor;
    private final WindowInsetsController insets = new WindowInsetsController.Recorder();

    public Window(Context context) { decor = new View(context); }

    public View getDecorView() { return decor; }

    public WindowInsetsController getInsetsController() {
        Api.require("android/view/Window.getInsetsController:()Landroid/view/WindowInsetsController;");
        return insets;
    }

    /** The test's view of the controller, whatever the device's level. */
    public final WindowInsetsController.Recorder insets() { return (WindowInsetsController.Recorder) insets; }
}
