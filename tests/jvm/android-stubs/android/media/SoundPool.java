package android.media;

import android.content.res.AssetFileDescriptor;

import java.util.HashMap;
import java.util.Map;

import stubs.Device;

/** Records what it is asked; loads complete at once, reported on a thread of their own. */
public class SoundPool {
    public interface OnLoadCompleteListener {
        void onLoadComplete(SoundPool soundPool, int sampleId, int status);
    }

    public static class Builder {
        private int maxStreams = 1;

        public Builder setMaxStreams(int maxStreams) {
            this.maxStreams = maxStreams;
            return this;
        }

        public Builder setAudioAttributes(AudioAttributes attributes) { return this; }
        public SoundPool build() { return new SoundPool(maxStreams); }
    }

    private final Map<Integer, String> samples = new HashMap<>();
    private volatile OnLoadCompleteListener listener;
    private int nextSample = 1;
    private int nextStream = 1;

    private SoundPool(int maxStreams) { Device.sound("SoundPool maxStreams=" + maxStreams); }

    public void setOnLoadCompleteListener(OnLoadCompleteListener listener) { this.listener = listener; }

    public int load(AssetFileDescriptor afd, int priority) {
        int sample = nextSample++;
        String name = Device.fdName(afd.getFileDescriptor());
        samples.put(sample, name);
        Device.sound("SoundPool.load " + name);
        Thread done = new Thread(() -> {
            OnLoadCompleteListener l = listener;
            if (l != null) l.onLoadComplete(this, sample, 0);
        }, "SoundPool-loader");
        done.start();
        return sample;
    }

    public final int play(int soundID, float leftVolume, float rightVolume, int priority, int loop, float rate) {
        String sample = samples.get(soundID);
        if (sample == null) return 0;
        Device.sound("SoundPool.play " + sample + " volume=" + leftVolume + "," + rightVolume);
        return nextStream++;
    }

    public final void stop(int streamID) { Device.sound("SoundPool.stop " + streamID); }
    public final void setVolume(int streamID, float leftVolume, float rightVolume) {
        Device.sound("SoundPool.setVolume " + streamID + " " + leftVolume);
    }
    public final void autoPause() { Device.sound("SoundPool.autoPause"); }
    public final void autoResume() { Device.sound("SoundPool.autoResume"); }
    public final void release() { Device.sound("SoundPool.release"); }
}
