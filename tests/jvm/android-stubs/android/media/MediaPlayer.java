package android.media;

import java.io.FileDescriptor;
import java.io.IOException;

import stubs.Device;

/** Records what it is asked; holds the state machine's few states the runtime relies on. */
public class MediaPlayer {
    public interface OnCompletionListener {
        void onCompletion(MediaPlayer mp);
    }

    private boolean prepared;
    private boolean playing;
    private boolean released;
    private String source = "";

    public void setDataSource(FileDescriptor fd, long offset, long length) throws IOException {
        if (fd == null || !fd.valid()) throw new IOException("not a valid file descriptor");
        source = Device.fdName(fd);
        Device.sound("MediaPlayer.setDataSource " + source);
    }

    public void prepare() throws IOException {
        check();
        prepared = true;
        Device.sound("MediaPlayer.prepare");
    }

    public void start() {
        check();
        if (!prepared) throw new IllegalStateException("start before prepare");
        playing = true;
        Device.sound("MediaPlayer.start");
    }

    public void pause() {
        check();
        playing = false;
        Device.sound("MediaPlayer.pause");
    }

    public void stop() {
        check();
        playing = false;
        prepared = false;
        Device.sound("MediaPlayer.stop");
    }

    public boolean isPlaying() { return !released && playing; }
    public void setLooping(boolean looping) { Device.sound("MediaPlayer.setLooping " + looping); }
    public void setVolume(float leftVolume, float rightVolume) {
        Device.sound("MediaPlayer.setVolume " + leftVolume + "," + rightVolume);
    }
    public void setOnCompletionListener(OnCompletionListener listener) {}

    public void release() {
        released = true;
        playing = false;
        Device.sound("MediaPlayer.release");
    }

    private void check() {
        if (released) throw new IllegalStateException("used after release");
    }
}
