// The SDL_mixer backend on SDL's disk audio driver: the mixed output lands in a file, so the
// tests hear what would come out of the speakers.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "stage/log.h"
#include "stage/sdl/sdl_audio_backend.h"
#include "test_support/temp_dir.h"

namespace {

// The generated clips use this rate, and loudestOfNextChunk() sizes its 100 ms chunks by it, so
// the mixer's output has to run at the same rate for those chunks to last 100 ms.
constexpr int kRate = 44100;

// A mono 16-bit sine of `seconds`.
std::vector<int16_t> sine(double seconds, double hz = 440) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
  // The peak of 12000 lies well above the 3000 that becomes() takes as loud, and two such clips at
  // once still reach only 24000, below the 16-bit limit of 32767.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / kRate));
  return s;
}

void writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(size));
}

void writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  auto le32 = [](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
  };
  auto le16 = [](std::string& b, uint16_t v) {
    b += char(v & 0xff);
    b += char(v >> 8);
  };
  std::string b = "RIFF";
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36. For
  // blip.wav, 2205 samples give 4410 data bytes and a size of 4446.
  le32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  // The 16-byte format block describes plain PCM, one channel, 44100 frames and 88200 bytes a
  // second, 2 bytes a frame, 16 bits a sample.
  le32(b, 16);
  le16(b, 1);
  le16(b, 1);
  le32(b, kRate);
  le32(b, kRate * 2);
  le16(b, 2);
  le16(b, 16);
  b += "data";
  le32(b, dataBytes);
  b.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  writeFile(path, b.data(), b.size());
}

void writeMp3(const std::string& path, std::vector<int16_t> samples) {
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, kRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_init_params(lame);
  std::vector<unsigned char> mp3(samples.size() + 8192);
  int n = lame_encode_buffer(lame, samples.data(), samples.data(), int(samples.size()), mp3.data(),
                             int(mp3.size()));
  // LAME holds back samples until it can fill a frame. The flush appends those last frames behind
  // the first n bytes; without it the end of the clip would be missing.
  n += lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n);
  lame_close(lame);
  writeFile(path, mp3.data(), size_t(n));
}

void writeOgg(const std::string& path, const std::vector<int16_t>& samples) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 1, kRate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  ogg_page page;
  // Without flush, libogg hands out a page only once enough data has gathered; with it, a partly
  // filled page comes out too.
  auto writePages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
  };
  ogg_packet header, commentPacket, codebook;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebook);
  // The three header packets must come before any audio, and Vorbis audio has to start on a fresh
  // page, hence the forced flush here.
  writePages(true);
  auto drain = [&] {
    ogg_packet packet;
    // Analysis gets no packet of its own: the block goes through the bitrate manager, which then
    // hands out the finished packets.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        writePages(false);
      }
    }
  };
  float** buffer = vorbis_analysis_buffer(&dsp, int(samples.size()));
  // The encoder takes floats between -1 and 1, so the peak of 12000 becomes about 0.37.
  for (size_t i = 0; i < samples.size(); ++i) buffer[0][i] = samples[i] / 32768.0f;
  vorbis_analysis_wrote(&dsp, int(samples.size()));
  drain();
  vorbis_analysis_wrote(&dsp, 0);  // end of stream
  // Announcing zero samples lets the encoder release the blocks it was still holding back, so a
  // second drain is needed to collect them.
  drain();
  writePages(true);
  // The encoder state refers to info, so the block and the state are cleared before it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  writeFile(path, out.data(), out.size());
}

// Gives each test its own folder, sound files and backend. Sounds go in through backend_, the mix
// comes out in output_, and the tests read it forward from consumed_ while lines_ collects what
// was logged.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = dir_ + "/speaker.raw";
    // SDL reads these variables when the audio device opens, so they must be set before the
    // backend is created.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    writeWav(dir_ + "/click.wav", sine(0.3));
    writeWav(dir_ + "/long.wav", sine(4.0));  // outlasts every wait below
    writeWav(dir_ + "/blip.wav", sine(0.05));
    writeMp3(dir_ + "/music.mp3", sine(0.5, 220));
    writeMp3(dir_ + "/tone.mp3", sine(1.0, 330));
    writeOgg(dir_ + "/tone.ogg", sine(1.0, 330));
    writeFile(dir_ + "/broken.mp3", "not a sound at all", 18);
    // The sink goes in before the backend opens, so that messages from opening count in the tests
    // that expect no lines.
    previousSink_ = stage::setLogSink(
        [this](stage::LogLevel, const std::string&, const std::string& line) { lines_.push_back(line); });
    std::string error;
    backend_ = stage::SdlAudioBackend::open(&error);
    ASSERT_NE(backend_, nullptr) << error;
  }
  void TearDown() override {
    // The backend goes first, while the sink can still take its messages. The sink must then be
    // replaced, because it captures this fixture.
    backend_.reset();
    stage::setLogSink(previousSink_);
  }

  stage::AudioFile file(const std::string& name) const { return {name, dir_ + "/" + name}; }

  // The loudest sample in the next 100 ms of output, read in the order the mixer wrote it;
  // -1 when the mixer wrote nothing for 5 s. Reading by amount of sound rather than by wall
  // time keeps the tests right when a busy machine starves the mixer thread.
  int loudestOfNextChunk() {
    // 4410 frames of 4 bytes make 17640 bytes.
    constexpr size_t kChunk = kRate / 10 * 2 * 2;  // 100 ms of 16-bit stereo
    std::vector<char> bytes(kChunk);
    for (int waited = 0; waited < 5000; waited += 5) {
      std::ifstream in(output_, std::ios::binary);
      in.seekg(std::streamoff(consumed_));
      in.read(bytes.data(), std::streamsize(kChunk));
      // Only a complete chunk moves consumed_ on. After a short read the same offset is tried
      // again 5 ms later, so no output is skipped or judged twice.
      if (size_t(in.gcount()) == kChunk) {
        consumed_ += kChunk;
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
          // The bytes are joined low byte first, and the uint8_t casts keep a negative char from
          // spreading its sign into the high byte.
          const int16_t sample = int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
          loudest = std::max(loudest, std::abs(int(sample)));
        }
        return loudest;
      }
      SDL_Delay(5);
    }
    return -1;
  }

  // True once a 100 ms stretch of the output is loud (or silent) within the next
  // `withinChunks` stretches (1.5 s of sound by default).
  bool becomes(bool loud, int withinChunks = 15) {
    // Reading continues where the last call stopped, so sound mixed before the latest command is
    // heard first. That is why several chunks may pass before the change shows.
    for (int i = 0; i < withinChunks; ++i) {
      const int level = loudestOfNextChunk();
      if (level < 0) return false;
      // Peaks from 50 to 3000 count as neither loud nor silent, so the search goes on past them.
      if (loud ? level > 3000 : level < 50) return true;
    }
    return false;
  }

  // Declared before dir_, which is initialised from it, and destroyed after the members below.
  test_support::TempDir temp_{"sdl-audio-test"};
  const std::string dir_ = temp_.path();
  std::string output_;
  size_t consumed_ = 0;  // bytes of the output already looked at
  std::vector<std::string> lines_;
  stage::LogSink previousSink_;
  std::unique_ptr<stage::SdlAudioBackend> backend_;
};

TEST_F(SdlAudioTest, EffectsSoundAndFollowTheirVolume) {
  EXPECT_TRUE(becomes(false));
  EXPECT_GT(backend_->playEffect(file("long.wav")), 0u);
  EXPECT_TRUE(becomes(true));
  // Volume 0 silences the effect that is playing and the next one.
  backend_->setEffectsVolume(0);
  EXPECT_GT(backend_->playEffect(file("long.wav")), 0u);
  EXPECT_TRUE(becomes(false));
  backend_->setEffectsVolume(1);
  // No new effect starts here: sound returns because volume 0 muted the running clips without
  // ending them.
  EXPECT_TRUE(becomes(true));
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SdlAudioTest, WavMp3AndOggPlayAsEffectsAndAsMusic) {
  for (const char* name : {"long.wav", "tone.mp3", "tone.ogg"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(backend_->playEffect(file(name)), 0u);
    EXPECT_TRUE(becomes(true));
    backend_->stopAllEffects();
    // Waiting for silence makes sure that the next loud chunk comes from the next sound and not
    // from this one's remains.
    EXPECT_TRUE(becomes(false));
    backend_->playMusic(file(name), false);
    EXPECT_TRUE(backend_->isMusicPlaying());
    EXPECT_TRUE(becomes(true));
    backend_->stopMusic();
    EXPECT_TRUE(becomes(false));
  }
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SdlAudioTest, PauseAndResumeAllEffects) {
  backend_->playEffect(file("long.wav"));
  EXPECT_TRUE(becomes(true));
  backend_->pauseAllEffects();
  // The clip lasts 4 s and the two waits so far cover at most 3 s, so this silence comes from the
  // pause and not from the clip's end.
  EXPECT_TRUE(becomes(false));
  backend_->resumeAllEffects();
  EXPECT_TRUE(becomes(true));
}

TEST_F(SdlAudioTest, MusicPlaysLoopsPausesAndStops) {
  backend_->playMusic(file("music.mp3"), true);
  EXPECT_TRUE(backend_->isMusicPlaying());
  EXPECT_TRUE(becomes(true));
  backend_->pauseMusic();
  EXPECT_FALSE(backend_->isMusicPlaying());
  backend_->resumeMusic();
  EXPECT_TRUE(backend_->isMusicPlaying());
  for (int i = 0; i < 7; ++i) ASSERT_GE(loudestOfNextChunk(), 0);  // 0.7 s of sound: past the file's end
  EXPECT_TRUE(backend_->isMusicPlaying());
  backend_->stopMusic();
  EXPECT_FALSE(backend_->isMusicPlaying());

  backend_->playMusic(file("blip.wav"), false);  // once: it ends by itself
  // Reading chunks paces the loop by mixed sound: the 0.05 s clip gets up to 2 s of output in
  // which to end.
  for (int i = 0; i < 20 && backend_->isMusicPlaying(); ++i) ASSERT_GE(loudestOfNextChunk(), 0);
  EXPECT_FALSE(backend_->isMusicPlaying());
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesCostOneLogLineAndPlayNothing) {
  const stage::AudioFile missing{"sound/none.mp3", ""};
  const stage::AudioFile broken = file("broken.mp3");
  // Effects, music and preloading share the count: the missing file is asked for nine times in
  // three rounds and still logs once.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(backend_->playEffect(missing), 0u);
    EXPECT_EQ(backend_->playEffect(broken), 0u);
    backend_->playMusic(missing, true);
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->preloadEffect(missing);
  }
  ASSERT_EQ(lines_.size(), 2u);  // one per file, however often it is asked for
  EXPECT_NE(lines_[0].find("sound/none.mp3"), std::string::npos);
  EXPECT_NE(lines_[1].find("broken.mp3"), std::string::npos);
  // The backend goes on working.
  EXPECT_GT(backend_->playEffect(file("click.wav")), 0u);
}

TEST_F(SdlAudioTest, AFullChannelPoolDropsNewEffectsAndStopFreesOne) {
  std::vector<unsigned> ids;
  for (int i = 0; i < stage::SdlAudioBackend::kEffectChannels + 4; ++i)
    ids.push_back(backend_->playEffect(file("long.wav")));
  for (int i = 0; i < stage::SdlAudioBackend::kEffectChannels; ++i) EXPECT_GT(ids[i], 0u) << i;
  // The four extra requests get id 0; a full pool does not cut off a playing effect to make room.
  for (size_t i = stage::SdlAudioBackend::kEffectChannels; i < ids.size(); ++i) EXPECT_EQ(ids[i], 0u) << i;
  for (unsigned id : ids) backend_->stopEffect(id);
  EXPECT_TRUE(becomes(false));
  const unsigned next = backend_->playEffect(file("long.wav"));
  // Ids keep growing instead of being reused with the channel, which is what lets the backend tell
  // a stale id from the current one.
  EXPECT_GT(next, ids[stage::SdlAudioBackend::kEffectChannels - 1]);
  // Old ids whose channels were freed (one of them now plays `next`) stop nothing.
  for (unsigned id : ids) backend_->stopEffect(id);
  EXPECT_TRUE(becomes(true));
  backend_->stopEffect(next);
  EXPECT_TRUE(becomes(false));
}

}  // namespace
