// A movie played by the movie graph through the sound sink: the installed
// factory, the pictures paced by the mix, the tone in the mix and the volume.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/com.h"
#include "platform_dshow/graph_fixture.h"
#include "sound/movie_audio_sink.h"
#include "support/temp_dir.h"

namespace {

std::vector<Delivery> Deliveries(RecordingRenderer::Journal& j) {
  std::lock_guard<std::mutex> lock(j.lock);
  return j.deliveries;
}

struct Opened {
  RecordingRenderer::Journal journal;
  Graph graph;
  bool ok = false;
  explicit Opened(const std::string& hostPath) {
    HRESULT hr = E_FAIL;
    ok = graph.Open("Z:" + hostPath, new RecordingRenderer(&journal, &hr));
  }
};

// The sink the graph made last, for the test to mix its device.
std::atomic<CMovieAudioSink*> g_made{nullptr};

std::unique_ptr<dshow::IMovieAudioSink> RecordMade() {
  std::unique_ptr<dshow::IMovieAudioSink> sink = CreateMovieAudioSink();
  g_made = dynamic_cast<CMovieAudioSink*>(sink.get());
  return sink;
}

class MovieAudioGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    recipe.frames = 25;
    std::string error;
    ASSERT_TRUE(WriteMovie(m_dir.Path("tone.mpg"), recipe, &error)) << error;
  }
  void TearDown() override {
    dshow::SetAudioSinkFactory(nullptr);
    g_made = nullptr;
    dsound::ResetTestHooks();
    CoUninitialize();
  }
  TempDir m_dir;
  MovieRecipe recipe;
};

TEST_F(MovieAudioGraphTest, TheInstalledSinkKeepsTheMovieClockByTheMixNotByTheLayersClock) {
  // With the sink installed, pictures wait for sound to be mixed, however far
  // the layer's clock runs; with the default sink they come by that clock.
  struct Case {
    const char* name;
    bool install;
    bool picturesCome;
  };
  const Case cases[] = {{"installed", true, false}, {"default", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dshow::SetAudioSinkFactory(nullptr);
    if (c.install) InstallMovieAudioSink();
    win32::ManualClock clock(0);
    Opened o(m_dir.Path("tone.mpg"));
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.graph.control->Run(), S_OK);
    dshow::WaitForStreamingWait(o.graph.control);
    clock.AdvanceMs(500);
    dshow::WaitForStreamingWait(o.graph.control);
    EXPECT_EQ(Deliveries(o.journal).empty(), !c.picturesCome);
    EXPECT_EQ(o.graph.Position() > 0.4, c.picturesCome);
    EXPECT_EQ(o.graph.audio->put_Volume(-100), S_OK);
  }
}

TEST_F(MovieAudioGraphTest, AMoviePlaysItsPicturesInStepWithTheMixedTone) {
  dshow::SetAudioSinkFactory(&RecordMade);
  Opened o(m_dir.Path("tone.mpg"));
  ASSERT_TRUE(o.ok);
  CMovieAudioSink* sink = g_made.load();
  ASSERT_NE(sink, nullptr);
  IDirectSound* device = sink->GetDevice();
  ASSERT_NE(device, nullptr);
  const double duration = o.graph.Duration();
  ASSERT_EQ(o.graph.control->Run(), S_OK);

  // Mix 10 ms at a time, each time once the streaming thread has done what
  // the mix so far allows; halfway through the volume drops by 20 dB.
  const uint32_t chunk = 441;
  const size_t half = kToneRate / 2;
  std::vector<int16_t> mix;
  for (int step = 0; step < 1000 && o.graph.State() == State_Running; ++step) {
    dshow::WaitForStreamingWait(o.graph.control);
    if (o.graph.State() != State_Running) break;
    std::vector<int16_t> part(chunk * 2);
    ASSERT_TRUE(dsound::PullFrames(device, part.data(), chunk));
    mix.insert(mix.end(), part.begin(), part.end());
    const REFERENCE_TIME heard = REFERENCE_TIME(mix.size() / 2) * 10000000 / kToneRate;
    std::vector<Delivery> got = Deliveries(o.journal);
    if (!got.empty()) {
      ASSERT_LE(got.back().start, heard) << "a picture came before its time";
    }
    if (mix.size() / 2 == half) {
      ASSERT_EQ(o.graph.audio->put_Volume(-2000), S_OK);
    }
  }
  ASSERT_EQ(o.graph.State(), State_Stopped);
  // Every picture, in order; the end came when the mix reached the duration.
  std::vector<Delivery> got = Deliveries(o.journal);
  ASSERT_EQ(got.size(), size_t(recipe.frames));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].frame, int(i));
  const double mixedSeconds = double(mix.size() / 2) / kToneRate;
  EXPECT_GE(mixedSeconds, duration);
  EXPECT_LT(mixedSeconds, duration + 0.03);
  EXPECT_NEAR(o.graph.Position(), duration, 1e-6);

  // The tone: 440 Hz at 8000 on both sides, a tenth of that after the volume
  // drop, no gap anywhere inside it.
  const size_t frames = mix.size() / 2;
  const size_t from = kToneRate / 20;  // past the encoder's first frame
  const size_t to = std::min(frames, size_t(recipe.frames) * kToneRate / recipe.fps) - kToneRate / 20;
  int risingLoud = 0, risingSoft = 0;
  int peakLoud = 0, peakSoft = 0;
  int apart = 0;
  size_t quiet = 0, longestQuiet = 0;
  bool low = false;
  for (size_t i = from; i < to; ++i) {
    const int l = mix[2 * i], r = mix[2 * i + 1];
    const bool loud = i < half;
    const int threshold = loud ? 2000 : 200;
    if (l < -threshold) low = true;
    if (low && l > threshold) {
      (loud ? risingLoud : risingSoft)++;
      low = false;
    }
    int& peak = loud ? peakLoud : peakSoft;
    peak = std::max(peak, l);
    apart += std::abs(l - r) > (loud ? 64 : 8);
    quiet = std::abs(l) < 20 ? quiet + 1 : 0;
    longestQuiet = std::max(longestQuiet, quiet);
  }
  EXPECT_EQ(apart, 0);
  EXPECT_LT(longestQuiet, 10u);  // a sine passes zero for a sample or two only
  EXPECT_NEAR(risingLoud, 440.0 * (half - from) / kToneRate, 3);
  EXPECT_NEAR(risingSoft, 440.0 * (to - half) / kToneRate, 3);
  EXPECT_NEAR(peakLoud, 8000, 800);
  EXPECT_NEAR(peakSoft, 800, 80);
  // After the end nothing more is heard and the clock stands.
  const REFERENCE_TIME atEnd = sink->Clock();
  std::vector<int16_t> after(4410 * 2);
  ASSERT_TRUE(dsound::PullFrames(device, after.data(), 4410));
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), ptrdiff_t(after.size()));
  EXPECT_EQ(sink->Clock(), atEnd);
}

}  // namespace
