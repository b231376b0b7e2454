package android.media;

import android.content.res.AssetFileDescriptor;

import java.util.HashMap;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

import stubs.Api;
import stubs.Device;
import stubs.MainLooper;

/**
 * Records what it is asked. A load decodes on the pool's own thread and reports on the main looper
 * (the thread that made the pool has none); until then the sample is not ready and play returns
 * 0, as it does after a failed load (Device.cannotDecode), for an unknown sample and after release.
 */
public class SoundPool {
    public interface OnLoadCompleteListener {
        void onLoadComplete(SoundPool soundPool, int sampleId, int status);
    }

    public static class Builder {
        private int maxStreams = 1;

        public Builder() { Api.require("android/media/SoundPool$Builder.<init>:()V"); }

        public Builder setMaxStreams(int maxStreams) {
            if (maxStreams <= 0) throw new IllegalArgumentException("Strictly positive value required for the maximum number of streams");
            this.maxStreams = maxStreams;
            return this;
        }

        public Builder setAudioAttributes(AudioAttributes attributes) {
            if (attributes == null) throw new IllegalArgumentException("Invalid null AudioAttributes");
            return this;
        }

        public SoundPool build() { return new SoundPool(maxStreams); }
    }

    /** Loads decode in order, on the pool's own thread. */
    private final ExecutorService decoder = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "SoundPoolThread");
        thread.setDaemon(true);
        return thread;
    });
    private final Map<Integer, String> samples = new HashMap<>();
    private final Map<Integer, Boolean> ready = new HashMap<>();
    private volatile OnLoadCompleteListener listener;
    private boolean released;
    private int nextSample = 1;
    private int nextStream = 1;

    private SoundPool(int maxStreams) { Device.sound("SoundPool maxStreams=" + maxStreams); }

    public void setOnLoadCompleteListener(OnLoadCompleteListener listener) { this.listener = listener; }

    public synchronized int load(AssetFileDescriptor afd, int priority) {
        if (released) return 0;
        int sample = nextSample++;
        String name = Device.fdName(afd.getFileDescriptor());
        samples.put(sample, name);
        Device.sound("SoundPool.load " + name);
        boolean decodes = Device.decodes(name);
        // The sample is ready when its completion is reported, not before: the latest a phone allows.
        decoder.execute(() -> {
            MainLooper.post(() -> {
                synchronized (this) {
                    if (decodes) ready.put(sample, true);
                }
                OnLoadCompleteListener l = listener;
                if (l != null) l.onLoadComplete(this, sample, decodes ? 0 : -1);
            }, 0);
        });
        return sample;
    }

    public final synchronized int play(int soundID, float leftVolume, float rightVolume, int priority, int loop, float rate) {
        if (released || !ready.containsKey(soundID)) {
            Device.sound("SoundPool.play refused: sample " + soundID + " not READY");
            return 0;
        }
        Device.sound("SoundPool.play " + samples.get(soundID) + " volume=" + leftVolume + "," + rightVolume);
        return nextStream++;
    }

    public final void stop(int streamID) { Device.sound("SoundPool.stop " + streamID); }
    public final void setVolume(int streamID, float leftVolume, float rightVolume) {
        Device.sound("SoundPool.setVolume " + streamID + " " + leftVolume);
    }
    public final void autoPause() { Device.sound("SoundPool.autoPause"); }
    public final void autoResume() { Device.sound("SoundPool.autoResume"); }
    public final synchronized void release() {
        released = true;
        decoder.shutdown();
        Device.sound("SoundPool.release");
    }
}
