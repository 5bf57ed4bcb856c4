// The movie graph: building it as the engine does, pacing on the manual clock,
// the pictures handed over, the end and the stop time, the sound seam, and the
// files it refuses.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "graph_fixture.h"
#include "platform/dshow/dshow_audio_sink.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/file_api.h"
#include "support/temp_dir.h"

namespace {

// The movies of the suite, written once.
class Movies {
 public:
  static Movies& Get() {
    static Movies movies;
    return movies;
  }
  const TempDir& Dir() const { return m_dir; }
  // Host paths of the fixtures.
  std::string withSound;
  std::string silent;
  MovieRecipe withSoundRecipe;
  MovieRecipe silentRecipe;

 private:
  Movies() {
    std::string error;
    withSound = m_dir.Path("tone.mpg");
    EXPECT_TRUE(WriteMovie(withSound, withSoundRecipe, &error)) << error;
    silentRecipe.sound = false;
    silentRecipe.frames = 20;
    silent = m_dir.Path("silent.mpg");
    EXPECT_TRUE(WriteMovie(silent, silentRecipe, &error)) << error;
  }
  TempDir m_dir;
};

// The Windows form of a host path, as the engine would pass it.
std::string Sjis(const std::string& host) { return "Z:" + host; }

std::vector<Delivery> Deliveries(RecordingRenderer::Journal& j) {
  std::lock_guard<std::mutex> lock(j.lock);
  return j.deliveries;
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override { Movies::Get(); }
};

TEST_F(GraphTest, TheClassRegistryMakesTheGraphAndRefusesWhatItCannotMake) {
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  const CLSID unknown = {0xdeadbeef, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&object)), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, reinterpret_cast<IUnknown*>(&object), CLSCTX_INPROC_SERVER,
                             IID_IGraphBuilder, reinterpret_cast<void**>(&object)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IPin,
                             reinterpret_cast<void**>(&object)), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  IGraphBuilder* builder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&builder)), S_OK);
  // Every interface of the graph is one object with one count.
  IMediaControl* control = nullptr;
  IMediaPosition* position = nullptr;
  IBasicAudio* audio = nullptr;
  ASSERT_EQ(builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
  ASSERT_EQ(position->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  EXPECT_EQ(audio->Release(), 3u);
  EXPECT_EQ(position->Release(), 2u);
  // An empty graph cannot run and has no duration.
  EXPECT_EQ(control->Run(), VFW_E_NOT_CONNECTED);
  REFTIME d = 0;
  EXPECT_EQ(position->get_Duration(&d), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(control->Release(), 1u);
  EXPECT_EQ(builder->Release(), 0u);
}

TEST_F(GraphTest, TheRendererGetsRgb24OnTheRenderThreadAndItsPinsKeepItAlive) {
  RecordingRenderer::Journal journal;
  HRESULT hr = E_FAIL;
  auto* renderer = new RecordingRenderer(&journal, &hr);
  ASSERT_EQ(hr, S_OK);
  {
    // Nothing runs, so the journal is read without its lock.
    Graph g;
    ASSERT_TRUE(g.Open(Sjis(Movies::Get().withSound), renderer));
    const MovieRecipe& recipe = Movies::Get().withSoundRecipe;
    EXPECT_EQ(journal.checkThread, GetCurrentThreadId());
    EXPECT_EQ(journal.setThread, GetCurrentThreadId());
    EXPECT_EQ(journal.sets, 1);
    EXPECT_EQ(journal.info.bmiHeader.biWidth, recipe.width);
    EXPECT_EQ(journal.info.bmiHeader.biHeight, recipe.height);  // positive: bottom-up
    EXPECT_EQ(journal.info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(journal.info.bmiHeader.biCompression, BI_RGB);
    const ULONG pitch = (recipe.width * 3 + 3) & ~3;
    EXPECT_EQ(pitch, 500u);
    EXPECT_EQ(journal.info.bmiHeader.biSizeImage, pitch * recipe.height);
    EXPECT_EQ(journal.sampleSize, pitch * recipe.height);
    EXPECT_EQ(journal.info.AvgTimePerFrame, 10000000 / recipe.fps);
    // A pin that is not there, and a second Render.
    IPin* none = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(renderer->FindPin(L"Out", &none), VFW_E_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(g.builder->Render(g.sourcePin), VFW_E_ALREADY_CONNECTED);
    // The graph goes; the renderer lives on while its pin is held.
    IPin* pin = g.rendererPin;
    g.rendererPin = nullptr;
    g.Release();
    EXPECT_FALSE(journal.destroyed);
    pin->Release();
    EXPECT_TRUE(journal.destroyed);
  }
}

TEST_F(GraphTest, FramesArriveInOrderAtTheirTimesAndTheGraphStopsAtTheEnd) {
  win32::ManualClock clock(5000);
  RecordingRenderer::Journal journal;
  HRESULT hr = E_FAIL;
  Graph g;
  ASSERT_TRUE(g.Open(Sjis(Movies::Get().withSound), new RecordingRenderer(&journal, &hr)));
  const MovieRecipe& recipe = Movies::Get().withSoundRecipe;
  const REFERENCE_TIME frameTime = 10000000 / recipe.fps;
  // The tone starts a little before the pictures (the encoder's delay) and
  // runs a little past them (whole encoder frames): the movie begins with the
  // sound and ends with whichever ends last.
  double duration = g.Duration();
  EXPECT_GE(duration, recipe.frames / double(recipe.fps));
  EXPECT_LT(duration, recipe.frames / double(recipe.fps) + 0.05);
  EXPECT_EQ(g.State(), State_Stopped);
  EXPECT_EQ(g.Position(), 0.0);

  ASSERT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.State(), State_Running);
  REFERENCE_TIME first = -1;
  DWORD nowMs = 0;  // since Run
  for (int f = 0; f < recipe.frames; ++f) {
    dshow::WaitForStreamingWait(g.control);
    std::vector<Delivery> got = Deliveries(journal);
    if (f == 0) {
      // The first picture waits for its time like every other.
      ASSERT_TRUE(got.empty());
      ASSERT_EQ(g.Position(), 0.0);
      clock.AdvanceMs(20);
      nowMs = 20;
      dshow::WaitForStreamingWait(g.control);
      got = Deliveries(journal);
      ASSERT_EQ(got.size(), 1u);
      first = got[0].start;
      EXPECT_GT(first, 0);
      EXPECT_LT(first, 200000);
    }
    ASSERT_EQ(got.size(), size_t(f + 1)) << "at frame " << f;
    const Delivery& d = got.back();
    EXPECT_EQ(d.frame, f);
    EXPECT_EQ(d.start, first + f * frameTime);
    EXPECT_EQ(d.end, d.start + frameTime);
    EXPECT_EQ(d.clockMs, 5000 + nowMs);
    EXPECT_NE(d.thread, GetCurrentThreadId());
    EXPECT_EQ(d.length, 500 * recipe.height);
    EXPECT_EQ(d.size, d.length);
    EXPECT_NEAR(g.Position(), nowMs / 1000.0, 1e-9);
    if (f + 1 == recipe.frames) break;
    // One millisecond before the next frame's time nothing comes; at it, it does.
    const DWORD dueMs = static_cast<DWORD>((first + (f + 1) * frameTime + 9999) / 10000);
    clock.AdvanceMs(dueMs - 1 - nowMs);
    dshow::WaitForStreamingWait(g.control);
    EXPECT_EQ(Deliveries(journal).size(), size_t(f + 1));
    clock.AdvanceMs(1);
    nowMs = dueMs;
  }
  // After the last picture the graph runs until the duration, then stops.
  const DWORD endMs = static_cast<DWORD>(duration * 1000 + 0.999);
  clock.AdvanceMs(endMs - 1 - nowMs);
  dshow::WaitForStreamingWait(g.control);
  EXPECT_EQ(g.State(), State_Running);
  clock.AdvanceMs(1);
  dshow::WaitForStreamingWait(g.control);
  EXPECT_EQ(g.State(), State_Stopped);
  EXPECT_NEAR(g.Position(), duration, 1e-6);
  EXPECT_EQ(Deliveries(journal).size(), size_t(recipe.frames));

  // Running a stopped graph plays from the start again.
  ASSERT_EQ(g.control->Run(), S_OK);
  clock.AdvanceMs(20);
  dshow::WaitForStreamingWait(g.control);
  std::vector<Delivery> again = Deliveries(journal);
  ASSERT_EQ(again.size(), size_t(recipe.frames + 1));
  EXPECT_EQ(again.back().frame, 0);
  EXPECT_EQ(again.back().start, first);
}

TEST_F(GraphTest, TheStopTimeEndsTheMovieEarly) {
  struct Case {
    const char* name;
    double stop;
    int frames;      // frames delivered
    double endsAt;   // seconds
  };
  const Case cases[] = {
      {"on a frame's start", 0.4, 10, 0.4},
      {"inside a frame", 0.41, 11, 0.41},
      {"at zero", 0.0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::ManualClock clock(0);
    RecordingRenderer::Journal journal;
    HRESULT hr = E_FAIL;
    Graph g;
    ASSERT_TRUE(g.Open(Sjis(Movies::Get().silent), new RecordingRenderer(&journal, &hr)));
    ASSERT_EQ(g.position->put_StopTime(c.stop), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Step through in 10 ms until it stops; it stops exactly at the stop time.
    DWORD stoppedAt = 0;
    for (DWORD ms = 0; ms <= 2000; ms += 10) {
      dshow::WaitForStreamingWait(g.control);
      if (g.State() == State_Stopped) {
        stoppedAt = ms;
        break;
      }
      clock.AdvanceMs(10);
    }
    EXPECT_EQ(stoppedAt, static_cast<DWORD>(c.endsAt * 1000 + 9) / 10 * 10);
    EXPECT_NEAR(g.Position(), c.endsAt, 1e-6);
    std::vector<Delivery> got = Deliveries(journal);
    EXPECT_EQ(got.size(), size_t(c.frames));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].frame, int(i));
  }
  // A negative stop time is refused.
  RecordingRenderer::Journal journal;
  HRESULT hr = E_FAIL;
  Graph g;
  ASSERT_TRUE(g.Open(Sjis(Movies::Get().silent), new RecordingRenderer(&journal, &hr)));
  EXPECT_EQ(g.position->put_StopTime(-0.5), E_INVALIDARG);
}

TEST_F(GraphTest, AFrameIsABottomUpDibWithPaddedRows) {
  win32::ManualClock clock(0);
  RecordingRenderer::Journal journal;
  const int chosen = 13;  // a P or B frame: not the first of its group
  journal.keepFrame = chosen;
  HRESULT hr = E_FAIL;
  Graph g;
  ASSERT_TRUE(g.Open(Sjis(Movies::Get().withSound), new RecordingRenderer(&journal, &hr)));
  const MovieRecipe& recipe = Movies::Get().withSoundRecipe;
  ASSERT_EQ(g.control->Run(), S_OK);
  clock.AdvanceMs(FrameMs(chosen, recipe.fps) + 20);  // the pictures start a little after the sound
  dshow::WaitForStreamingWait(g.control);
  g.control->Stop();
  std::vector<uint8_t> dib;
  {
    std::lock_guard<std::mutex> lock(journal.lock);
    dib = journal.kept;
  }
  const int pitch = 500;
  ASSERT_EQ(dib.size(), size_t(pitch * recipe.height));
  // Probes in the middle of each field and counter cell; row 0 of the sample
  // is the picture's bottom row.
  struct Probe {
    const char* name;
    int x, y;
  };
  const Probe probes[] = {
      {"bit 0 (set)", 8, 8},      {"bit 1 (clear)", 24, 8},   {"bit 2 (set)", 40, 8},
      {"bit 3 (set)", 56, 8},     {"bit 4 (clear)", 72, 8},   {"red, upper left", 30, 40},
      {"yellow, upper right", 130, 40}, {"green, lower left", 30, 100}, {"blue, lower right", 130, 100},
      // 166 is no multiple of 16: the last columns come out of the converter's
      // tail, not its wide loop.
      {"yellow, last column", 165, 40},   {"blue, last column", 165, 100},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    uint8_t want[3];
    ModelPixel(recipe, chosen, p.x, p.y, want);
    const uint8_t* got = &dib[size_t(recipe.height - 1 - p.y) * pitch + p.x * 3];
    EXPECT_NEAR(got[2], want[0], 24);  // R
    EXPECT_NEAR(got[1], want[1], 24);  // G
    EXPECT_NEAR(got[0], want[2], 24);  // B
  }
  // The two bytes after each row's 498 are zero.
  for (int r = 0; r < recipe.height; ++r) {
    EXPECT_EQ(dib[size_t(r) * pitch + 498], 0) << "row " << r;
    EXPECT_EQ(dib[size_t(r) * pitch + 499], 0) << "row " << r;
  }
  // The picture, top row first, for a developer to look at.
  std::vector<uint32_t> argb(size_t(recipe.width) * recipe.height);
  for (int y = 0; y < recipe.height; ++y) {
    for (int x = 0; x < recipe.width; ++x) {
      const uint8_t* s = &dib[size_t(recipe.height - 1 - y) * pitch + x * 3];
      argb[size_t(y) * recipe.width + x] = 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
  }
  std::string png = ::testing::TempDir() + "movie_frame.png";
  if (const char* want = std::getenv("DSHOW_FRAME_PNG")) png = want;
  EXPECT_TRUE(raster::WritePng(png, argb.data(), recipe.width, recipe.height, recipe.width * 4, false));
}

}  // namespace
