// The movie sound sink on its own device, mixed by hand: what comes out of the
// mixer, the clock it keeps, underruns and late sound, stop, restart, volume
// and the formats and devices it refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/com.h"
#include "sound/movie_audio_sink.h"
#include "sound_fixtures.h"
#include "support/log_capture.h"

using namespace sound_test;

namespace {

constexpr uint32_t kOutRate = 44100;

// COM for the test thread and devices that mix only when pulled.
class MovieSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
  }
  void TearDown() override {
    dsound::ResetTestHooks();
    CoUninitialize();
  }
};

// Mixed output frames of the sink's device, interleaved stereo, pulled in
// chunks of at most `chunk` frames, the clock read after each as the graph
// reads it while it waits (at least once a turn of the ring).
std::vector<int16_t> Pull(CMovieAudioSink& sink, uint32_t frames, uint32_t chunk = 441) {
  std::vector<int16_t> out(size_t(frames) * 2);
  for (uint32_t at = 0; at < frames; at += chunk) {
    uint32_t n = std::min(chunk, frames - at);
    EXPECT_TRUE(dsound::PullFrames(sink.GetDevice(), out.data() + size_t(at) * 2, n));
    sink.Clock();
  }
  return out;
}

REFERENCE_TIME Units(uint64_t frames, int rate) { return REFERENCE_TIME(frames * 10000000 / uint64_t(rate)); }

// A 440 Hz tone, the right channel at half the left's amplitude and inverted.
std::vector<int16_t> Tone(size_t frames, int rate, int channels, double amplitude = 8000.0) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate);
    s[i * channels] = int16_t(std::lround(v));
    if (channels == 2) s[i * channels + 1] = int16_t(std::lround(-v / 2));
  }
  return s;
}

// Runs fn on a thread; Wait answers whether it returned within `ms` of real
// time. A call still running when the object goes fails the test and ends the
// program rather than hanging it.
class Call {
 public:
  template <class Fn>
  explicit Call(Fn fn) : m_Thread([this, fn] {
      fn();
      m_Done = true;
    }) {}
  ~Call() {
    if (!Wait(10000)) {
      ADD_FAILURE() << "the call did not return";
      _exit(1);
    }
    m_Thread.join();
  }
  bool Wait(int ms) {
    for (int i = 0; i < ms && !m_Done.load(); ++i) usleep(1000);
    return m_Done.load();
  }
  bool Done() const { return m_Done.load(); }

 private:
  std::atomic<bool> m_Done{false};
  std::thread m_Thread;
};

TEST_F(MovieSinkTest, WrittenSoundComesOutOfTheMixerSampleForSampleAfterStart) {
  struct Case {
    const char* name;
    int rate;
    int channels;
  };
  const Case cases[] = {
      {"stereo at the output's rate", 44100, 2},
      {"mono at the output's rate", 44100, 1},
      {"stereo at half the output's rate", 22050, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMovieAudioSink sink;
    ASSERT_TRUE(sink.Open(c.rate, c.channels));
    ASSERT_NE(sink.GetDevice(), nullptr);
    EXPECT_EQ(sink.GetRingFrames(), DWORD(c.rate) * 2);
    EXPECT_EQ(dsound::GetBufferCount(sink.GetDevice()), 1);
    // Before Start nothing plays and nothing is taken.
    sink.Write(Tone(1000, c.rate, c.channels).data(), 1000);
    std::vector<int16_t> before = Pull(sink, 2000);
    EXPECT_EQ(std::count(before.begin(), before.end(), 0), ptrdiff_t(before.size()));
    EXPECT_EQ(sink.Clock(), 0);

    sink.Start();
    const size_t toneFrames = size_t(c.rate) / 2;
    const std::vector<int16_t> tone = Tone(toneFrames, c.rate, c.channels);
    sink.Write(tone.data(), toneFrames);
    const uint32_t pulled = kOutRate * 8 / 10;
    std::vector<int16_t> out = Pull(sink, pulled);
    EXPECT_EQ(sink.Clock(), 8000000);
    const uint32_t step = kOutRate / uint32_t(c.rate);  // output frames a source frame
    int wrong = 0;
    for (uint32_t t = 0; t < pulled && wrong < 5; ++t) {
      const size_t src = t / step;
      int16_t wantL = 0, wantR = 0;
      if (src < toneFrames) {
        wantL = tone[src * c.channels];
        wantR = tone[src * c.channels + (c.channels - 1)];
      }
      if (t % step == 0) {
        if (out[2 * t] != wantL || out[2 * t + 1] != wantR) {
          ADD_FAILURE() << "frame " << t << ": " << out[2 * t] << "," << out[2 * t + 1] << " wanted " << wantL
                        << "," << wantR;
          ++wrong;
        }
      } else {
        // Between two source frames the mix lies between them.
        const int16_t nextL = src + 1 < toneFrames ? tone[(src + 1) * c.channels] : 0;
        if (out[2 * t] < std::min(wantL, nextL) || out[2 * t] > std::max(wantL, nextL)) {
          ADD_FAILURE() << "frame " << t << " outside its neighbours";
          ++wrong;
        }
      }
    }
  }
}

TEST_F(MovieSinkTest, TheClockCountsExactlyTheFramesMixedAcrossTurnsOfTheRing) {
  // Nothing is written: the clock runs through silence as well.
  const uint32_t chunks[] = {1, 2, 441, 1000, 30000, 7, 40000, 20000, 44100, 5000, 60001, 33333, 8};
  for (int rate : {44100, 22050}) {
    SCOPED_TRACE(rate);
    CMovieAudioSink sink;
    ASSERT_TRUE(sink.Open(rate, 2));
    sink.Start();
    EXPECT_EQ(sink.Clock(), 0);
    uint64_t mixed = 0;
    for (uint32_t n : chunks) {
      std::vector<int16_t> out(size_t(n) * 2);
      ASSERT_TRUE(dsound::PullFrames(sink.GetDevice(), out.data(), n));
      mixed += n;
      // The buffer's frames heard so far: the mixed output frames at its rate.
      const uint64_t heard = mixed * uint64_t(rate) / kOutRate;
      ASSERT_EQ(sink.Clock(), Units(heard, rate)) << "after " << mixed << " frames";
      EXPECT_EQ(std::count(out.begin(), out.end(), 0), ptrdiff_t(out.size()));
    }
    EXPECT_GT(mixed, 3u * sink.GetRingFrames() * kOutRate / uint32_t(rate) / 2);
  }
}

TEST_F(MovieSinkTest, AnUnderrunPlaysSilenceAndLateSoundIsSkipped) {
  // Steps: write the stream's next frames (FramePattern names each frame by
  // its position), or mix output frames. The mix of frame t is frame t of the
  // stream or silence.
  struct Step {
    bool write;
    uint32_t frames;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<uint32_t, uint32_t>> heard;  // ranges of output frames that hold their stream frame
  };
  std::vector<Step> ahead = {{true, 44100}};
  for (int i = 0; i < 6; ++i) {
    ahead.push_back({false, 22050});
    ahead.push_back({true, 22050});
  }
  ahead.push_back({false, 66150});
  const Case cases[] = {
      {"the sound ends: silence through later turns of the ring", {{true, 22050}, {false, 3 * 44100}}, {{0, 22050}}},
      {"sound that comes after its time is skipped",
       {{true, 22050}, {false, 44100}, {true, 44100}, {false, 44100}},
       {{0, 22050}, {44100, 66150}}},
      {"written ahead, chunk by chunk, over several turns", ahead, {{0, 176400}}},
      {"written right up to the limit", {{true, 44100}, {false, 10000}, {true, 43075}, {false, 130000}},
       {{0, 87175}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMovieAudioSink sink;
    ASSERT_TRUE(sink.Open(44100, 2));
    sink.Start();
    const std::vector<int16_t> stream = FramePattern(190000);  // FrameOf names frames up to 196584
    uint32_t written = 0;
    std::vector<int16_t> mix;
    for (const Step& s : c.steps) {
      if (s.write) {
        Call write([&] { sink.Write(stream.data() + size_t(written) * 2, s.frames); });
        ASSERT_TRUE(write.Wait(10000));
        written += s.frames;
      } else {
        std::vector<int16_t> part = Pull(sink, s.frames, 20000);
        mix.insert(mix.end(), part.begin(), part.end());
        EXPECT_EQ(sink.Clock(), Units(mix.size() / 2, 44100));
      }
    }
    int wrong = 0;
    for (size_t t = 0; t < mix.size() / 2 && wrong < 5; ++t) {
      int64_t want = -1;
      for (auto [from, to] : c.heard)
        if (t >= from && t < to) want = int64_t(t);
      int64_t got = FrameOf(&mix[2 * t]);
      if (got != want) {
        ADD_FAILURE() << "output frame " << t << " holds " << got << ", wanted " << want;
        ++wrong;
      }
    }
  }
}

TEST_F(MovieSinkTest, AFullRingHoldsTheWriterUntilThereIsRoomOrStop) {
  CMovieAudioSink sink;
  ASSERT_TRUE(sink.Open(44100, 2));
  sink.Start();
  const std::vector<int16_t> stream = FramePattern(200000);
  // The ring takes 1.75 s ahead of the cursor.
  const uint32_t room = 44100 * 2 - 44100 / 4;
  {
    Call fill([&] { sink.Write(stream.data(), room); });
    ASSERT_TRUE(fill.Wait(10000));
  }
  uint32_t written = room;
  {
    // No room: the writer waits until the mixer has played enough.
    Call more([&] { sink.Write(stream.data() + size_t(written) * 2, 4410); });
    EXPECT_FALSE(more.Wait(100));
    Pull(sink, 4000);
    EXPECT_FALSE(more.Wait(50));
    Pull(sink, 410);
    EXPECT_TRUE(more.Wait(10000));
  }
  written += 4410;
  // Blocked again; Stop lets it go at once and freezes the clock.
  Call blocked([&] { sink.Write(stream.data() + size_t(written) * 2, 44100); });
  EXPECT_FALSE(blocked.Wait(50));
  Pull(sink, 1000);
  const REFERENCE_TIME atStop = Units(5410, 44100);
  EXPECT_EQ(sink.Clock(), atStop);
  sink.Stop();
  EXPECT_TRUE(blocked.Wait(10000));
  std::vector<int16_t> after = Pull(sink, 10000);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), ptrdiff_t(after.size()));
  EXPECT_EQ(sink.Clock(), atStop);
  {
    // A stopped sink takes nothing and does not block.
    Call late([&] { sink.Write(stream.data(), 1000); });
    EXPECT_TRUE(late.Wait(10000));
  }
  EXPECT_EQ(sink.Clock(), atStop);

  // Start plays from the start of an emptied ring: nothing of the first run
  // sounds again, and the stream's positions begin at 0.
  sink.Start();
  EXPECT_EQ(sink.Clock(), 0);
  std::vector<int16_t> restart = Pull(sink, 1000);
  EXPECT_EQ(std::count(restart.begin(), restart.end(), 0), ptrdiff_t(restart.size()));
  sink.Write(stream.data(), 3000);  // frames 0-999 are late now
  std::vector<int16_t> next = Pull(sink, 3000);
  for (size_t t = 0; t < 3000; ++t) {
    int64_t want = t < 2000 ? int64_t(t) + 1000 : -1;
    ASSERT_EQ(FrameOf(&next[2 * t]), want) << t;
  }
  EXPECT_EQ(sink.Clock(), Units(4000, 44100));
}

TEST_F(MovieSinkTest, VolumeScalesTheMixByItsDecibels) {
  // Hundredths of a decibel: amplitude x 10^(v / 2000); the floor is silence.
  // Besides plain values, those the movie player's curve gives for the game's
  // volumes 1000, 500, 100, 10 and 1 (-10000 + 10000 x ln(v + 1) / ln(1001),
  // truncated toward zero).
  std::vector<LONG> volumes = {0, -1, -600, -2000, -4500, -9999, -10000};
  for (int game : {1000, 500, 100, 10, 1})
    volumes.push_back(LONG(-10000.0 + 10000.0 * std::log(game + 1.0) / std::log(1001.0)));
  for (LONG v : volumes) {
    SCOPED_TRACE(v);
    CMovieAudioSink sink;
    ASSERT_TRUE(sink.Open(44100, 2));
    sink.Start();
    sink.SetVolume(v);
    const std::vector<int16_t> tone = Tone(4410, 44100, 2, 30000.0);
    sink.Write(tone.data(), 4410);
    std::vector<int16_t> out = Pull(sink, 4410);
    const double gain = v <= -10000 ? 0.0 : std::pow(10.0, v / 2000.0);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], tone[i] * gain, 1.01) << i;
  }
  // A change applies from the next frames mixed on.
  CMovieAudioSink sink;
  ASSERT_TRUE(sink.Open(44100, 2));
  sink.Start();
  const std::vector<int16_t> tone = Tone(8820, 44100, 2, 30000.0);
  sink.Write(tone.data(), 8820);
  std::vector<int16_t> loud = Pull(sink, 4410);
  sink.SetVolume(-2000);
  std::vector<int16_t> soft = Pull(sink, 4410);
  for (size_t i = 0; i < loud.size(); ++i) {
    ASSERT_EQ(loud[i], tone[i]) << i;
    ASSERT_NEAR(soft[i], tone[loud.size() + i] * 0.1, 1.01) << i;
  }
}

TEST_F(MovieSinkTest, ASoundThatCannotPlayIsRefusedWithALogLineAndTheSinkStaysInert) {
  struct Case {
    const char* name;
    int rate;
    int channels;
    void (*arrange)();
    bool withCom;
    std::string line;
  };
  char noDriver[96], noMemory[96];
  std::snprintf(noDriver, sizeof noDriver, "CMovieAudioSink::Open() DirectSoundの初期化に失敗しました[hr:%08X]",
                unsigned(DSERR_NODRIVER));
  std::snprintf(noMemory, sizeof noMemory, "CMovieAudioSink::Open() バッファ作成に失敗しました[hr:%08X]",
                unsigned(DSERR_OUTOFMEMORY));
  const Case cases[] = {
      {"three channels", 44100, 3, nullptr, true, "CMovieAudioSink::Open() 再生できない形式です[rate:44100][channels:3]"},
      {"no channel", 44100, 0, nullptr, true, "CMovieAudioSink::Open() 再生できない形式です[rate:44100][channels:0]"},
      {"a rate below the mixer's", 99, 2, nullptr, true, "CMovieAudioSink::Open() 再生できない形式です[rate:99][channels:2]"},
      {"a rate above the mixer's", 200001, 1, nullptr, true,
       "CMovieAudioSink::Open() 再生できない形式です[rate:200001][channels:1]"},
      {"no audio device", 44100, 2, [] { dsound::SetInitializeFails(true); }, true, noDriver},
      {"the buffer is refused", 44100, 2, [] { dsound::FailBufferCreationAfter(0); }, true, noMemory},
      {"a thread without COM", 44100, 2, nullptr, false, "CMovieAudioSink::Open() CoCreateInstanceに失敗しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    if (c.arrange) c.arrange();
    LogCapture log;
    CMovieAudioSink sink;
    bool opened = true;
    if (c.withCom) {
      opened = sink.Open(c.rate, c.channels);
    } else {
      std::thread t([&] { opened = sink.Open(c.rate, c.channels); });
      t.join();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(sink.GetDevice(), nullptr);
    sink.Start();
    sink.SetVolume(-100);
    const std::vector<int16_t> tone = Tone(100000, 44100, 2);
    Call write([&] { sink.Write(tone.data(), 100000); });
    EXPECT_TRUE(write.Wait(10000));
    EXPECT_EQ(sink.Clock(), 0);
    sink.Stop();
  }
  // A sink opened after a refusal works.
  dsound::ResetTestHooks();
  dsound::SetManualMixing(true);
  CMovieAudioSink sink;
  EXPECT_FALSE(sink.Open(44100, 5));
  ASSERT_TRUE(sink.Open(44100, 2));
  sink.Start();
  Pull(sink, 441);
  EXPECT_EQ(sink.Clock(), 100000);
}

}  // namespace
