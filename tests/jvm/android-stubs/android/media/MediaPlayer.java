package android.media;

import java.io.FileDescriptor;
import java.io.IOException;

import stubs.Device;
import stubs.MainLooper;
import stubs.Media;

/**
 * MediaPlayer's state machine (Idle, Initialized, Prepared, Started, Paused, Stopped,
 * PlaybackCompleted, Error, End). A call in a state that does not allow it throws
 * IllegalStateException (the documented contract); start, pause and stop out of place also send
 * the player to Error (the native player reports error -38), except on a new player; every call
 * after release throws. In Error only reset and release help. Its callbacks
 * arrive on the main looper (the thread that made it has none): an error goes to OnErrorListener,
 * and when there is none or it returns false, to OnCompletionListener, as on Android.
 */
public class MediaPlayer implements Media.Player {
    public static final int MEDIA_ERROR_UNKNOWN = 1;
    public static final int MEDIA_ERROR_SERVER_DIED = 100;

    public interface OnCompletionListener {
        void onCompletion(MediaPlayer mp);
    }

    public interface OnErrorListener {
        boolean onError(MediaPlayer mp, int what, int extra);
    }

    private enum State { IDLE, INITIALIZED, PREPARED, STARTED, PAUSED, STOPPED, COMPLETED, ERROR, END }

    private State state = State.IDLE;
    private boolean fresh = true;
    private boolean looping;
    private String source = "";
    private volatile OnCompletionListener onCompletion;
    private volatile OnErrorListener onError;

    public MediaPlayer() { Media.opened(this); }

    public synchronized void setDataSource(FileDescriptor fd, long offset, long length) throws IOException {
        refuseUnless("setDataSource", false, State.IDLE);
        if (fd == null || !fd.valid()) throw new IOException("not a valid file descriptor");
        source = Device.fdName(fd);
        state = State.INITIALIZED;
        Device.sound("MediaPlayer.setDataSource " + source);
    }

    public synchronized void prepare() throws IOException {
        refuseUnless("prepare", false, State.INITIALIZED, State.STOPPED);
        state = State.PREPARED;
        Device.sound("MediaPlayer.prepare");
    }

    public synchronized void start() {
        refuseUnless("start", true, State.PREPARED, State.STARTED, State.PAUSED, State.COMPLETED);
        state = State.STARTED;
        Device.sound("MediaPlayer.start");
    }

    public synchronized void pause() {
        refuseUnless("pause", true, State.STARTED, State.PAUSED, State.COMPLETED);
        if (state == State.STARTED) state = State.PAUSED;
        Device.sound("MediaPlayer.pause");
    }

    public synchronized void stop() {
        refuseUnless("stop", true, State.PREPARED, State.STARTED, State.PAUSED, State.STOPPED, State.COMPLETED);
        state = State.STOPPED;
        Device.sound("MediaPlayer.stop");
    }

    public synchronized boolean isPlaying() {
        alive();
        return state == State.STARTED;
    }

    public synchronized void setLooping(boolean looping) {
        alive();
        this.looping = looping;
        Device.sound("MediaPlayer.setLooping " + looping);
    }

    public synchronized void setVolume(float leftVolume, float rightVolume) {
        alive();
        Device.sound("MediaPlayer.setVolume " + leftVolume + "," + rightVolume);
    }

    public void setOnCompletionListener(OnCompletionListener listener) { onCompletion = listener; }
    public void setOnErrorListener(OnErrorListener listener) { onError = listener; }

    public synchronized void reset() {
        alive();
        state = State.IDLE;
        fresh = false;
        Device.sound("MediaPlayer.reset");
    }

    public synchronized void release() {
        if (state == State.END) return;
        state = State.END;
        Media.closed(this);
        Device.sound("MediaPlayer.release");
    }

    // The media server's side.

    @Override
    public void serverDied() {
        synchronized (this) {
            if (state == State.END || state == State.ERROR) return;
            state = State.ERROR;
            Device.sound("MediaPlayer error: server died (" + source + ")");
        }
        MainLooper.post(() -> reportError(MEDIA_ERROR_SERVER_DIED, 0), 0);
    }

    @Override
    public void reachEnd() {
        synchronized (this) {
            if (state != State.STARTED || looping) return;
            state = State.COMPLETED;
            Device.sound("MediaPlayer completed " + source);
        }
        MainLooper.post(() -> {
            OnCompletionListener listener = onCompletion;
            if (listener != null) listener.onCompletion(this);
        }, 0);
    }

    private void reportError(int what, int extra) {
        OnErrorListener errors = onError;
        if (errors != null && errors.onError(this, what, extra)) return;
        OnCompletionListener listener = onCompletion;
        if (listener != null) listener.onCompletion(this);
    }

    private void alive() {
        if (state == State.END) throw new IllegalStateException("the player has been released");
    }

    /** Throws when the state does not allow {@code call}; a playback call also sends the player to Error. */
    private void refuseUnless(String call, boolean playback, State... allowed) {
        alive();
        for (State s : allowed) {
            if (state == s) {
                fresh = false;
                return;
            }
        }
        State was = state;
        // A new player's state stays; afterwards a playback call out of place sends it to Error.
        if (playback && !fresh && state != State.ERROR) {
            state = State.ERROR;
            MainLooper.post(() -> reportError(MEDIA_ERROR_UNKNOWN, -38), 0);
        }
        Device.sound("MediaPlayer." + call + " refused in " + was);
        throw new IllegalStateException(call + " called in state " + was);
    }
}
