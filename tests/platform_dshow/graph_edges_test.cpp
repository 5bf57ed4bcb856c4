// The movie graph's edges: files it refuses, renderers that refuse it, Stop
// and Release joining the streaming thread, the sound seam and the volume,
// Shift-JIS paths, and pictures whose size changes inside the stream.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "graph_fixture.h"
#include "platform/dshow/dshow_audio_sink.h"
#include "platform/win32/last_error.h"
#include "support/temp_dir.h"

namespace {

std::string Sjis(const std::string& host) { return "Z:" + host; }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Delivery> Deliveries(RecordingRenderer::Journal& j) {
  std::lock_guard<std::mutex> lock(j.lock);
  return j.deliveries;
}

// Opens a movie as the engine does; answers AddSourceFilter's and Render's
// results through the graph.
struct Opened {
  RecordingRenderer::Journal journal;
  Graph graph;
  bool ok = false;
  explicit Opened(const std::string& hostPath, bool accept = true) {
    HRESULT hr = E_FAIL;
    ok = graph.Open(Sjis(hostPath), new RecordingRenderer(&journal, &hr, accept));
  }
};

TEST(GraphFilesTest, FilesThatAreNoMovieFailToOpenCleanly) {
  TempDir dir;
  MovieRecipe recipe;
  recipe.sound = false;
  recipe.frames = 6;
  recipe.format = "mpeg1video";
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("good.m1v"), recipe, &error)) << error;
  // The picture size of the first sequence header set to 0 x 0.
  std::string zeroSize = ReadBytes(dir.Path("good.m1v"));
  ASSERT_EQ(zeroSize.substr(0, 4), std::string("\x00\x00\x01\xB3", 4));
  zeroSize[4] = zeroSize[5] = zeroSize[6] = 0;
  // An MPEG-2 picture 3 x 4096 pixels wider than it was coded: the size
  // extension's two high bits of the width set.
  MovieRecipe wide = recipe;
  wide.format = "mpeg2video";
  ASSERT_TRUE(WriteMovie(dir.Path("wide.m2v"), wide, &error)) << error;
  std::string tooWide = ReadBytes(dir.Path("wide.m2v"));
  const size_t extension = tooWide.find(std::string("\x00\x00\x01\xB5", 4));
  ASSERT_NE(extension, std::string::npos);
  ASSERT_EQ(static_cast<unsigned char>(tooWide[extension + 4]) >> 4, 1);  // the sequence extension
  tooWide[extension + 5] = static_cast<char>(tooWide[extension + 5] | 0x01);
  tooWide[extension + 6] = static_cast<char>(tooWide[extension + 6] | 0x80);
  WriteBytes(dir.Path("too_wide.m2v"), tooWide);
  std::string random(4096, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteBytes(dir.Path("zero_size.m1v"), zeroSize);
  WriteBytes(dir.Path("empty.mpg"), "");
  WriteBytes(dir.Path("text.mpg"), "this is a text file, not a movie\n");
  WriteBytes(dir.Path("random.mpg"), random);
  std::filesystem::create_directory(dir.Path("folder.mpg"));

  struct Case {
    const char* name;
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"missing file", dir.Path("missing.mpg"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"missing folder", dir.Path("nowhere/missing.mpg"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"a folder", dir.Path("folder.mpg"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"empty file", dir.Path("empty.mpg"), VFW_E_UNKNOWN_FILE_TYPE},
      {"text file", dir.Path("text.mpg"), VFW_E_UNKNOWN_FILE_TYPE},
      {"random bytes", dir.Path("random.mpg"), VFW_E_UNKNOWN_FILE_TYPE},
      {"picture of size 0", dir.Path("zero_size.m1v"), VFW_E_UNKNOWN_FILE_TYPE},
      {"picture wider than the limit", dir.Path("too_wide.m2v"), VFW_E_UNKNOWN_FILE_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o(c.path);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.graph.addSource, c.expected);
    EXPECT_EQ(o.graph.source, nullptr);
    // The graph holds only the renderer, which goes with it.
    o.graph.Release();
    EXPECT_TRUE(o.journal.destroyed);
  }
  // The intact files of the same kinds open and render.
  for (const char* name : {"good.m1v", "wide.m2v"}) {
    SCOPED_TRACE(name);
    Opened good(dir.Path(name));
    EXPECT_TRUE(good.ok);
  }
}

TEST(GraphFilesTest, ShiftJisPathsAreResolvedLikeEveryOtherFile) {
  TempCurrentDir dir;
  MovieRecipe recipe;
  recipe.sound = false;
  recipe.frames = 3;
  std::string error;
  std::filesystem::create_directory(dir.Path() / U8(u8"ムービー"));
  ASSERT_TRUE(WriteMovie((dir.Path() / U8(u8"ムービー/オープニング.MPG")).string(), recipe, &error)) << error;
  // "ソ" ends in the byte of a backslash in Shift-JIS.
  ASSERT_TRUE(WriteMovie((dir.Path() / U8(u8"ムービー/ソース.mpg")).string(), recipe, &error)) << error;
  // The engine's Shift-JIS names, with backslashes and in another case.
  struct Case {
    const char* name;
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"full path", dir.WindowsPath() + "\\ムービー\\オープニング.mpg", S_OK},
      {"relative to the current folder", "ムービー\\オープニング.mpg", S_OK},
      {"a name with a backslash byte", "ムービー\\ソース.mpg", S_OK},
      {"another name", "ムービー\\エンディング.mpg", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRenderer::Journal journal;
    HRESULT hr = E_FAIL;
    Graph g;
    EXPECT_EQ(g.Open(c.path, new RecordingRenderer(&journal, &hr)), c.expected == S_OK);
    EXPECT_EQ(g.addSource, c.expected);
  }
}

TEST(GraphFilesTest, ARendererThatRefusesRgb24LeavesTheMovieUnrendered) {
  TempDir dir;
  MovieRecipe recipe;
  recipe.frames = 3;
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("m.mpg"), recipe, &error)) << error;
  Opened o(dir.Path("m.mpg"), /*accept=*/false);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.graph.addSource, S_OK);
  EXPECT_EQ(o.graph.render, VFW_E_CANNOT_RENDER);
  {
    std::lock_guard<std::mutex> lock(o.journal.lock);
    EXPECT_EQ(o.journal.checks, 1);
    EXPECT_EQ(o.journal.sets, 0);
  }
  IMediaControl* control = nullptr;
  ASSERT_EQ(o.graph.builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  EXPECT_EQ(control->Run(), VFW_E_NOT_CONNECTED);
  control->Release();
}

TEST(GraphFilesTest, RenderFileBuildsTheSameChain) {
  TempDir dir;
  MovieRecipe recipe;
  recipe.sound = false;
  recipe.frames = 3;
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("m.mpg"), recipe, &error)) << error;
  win32::ManualClock clock(0);
  RecordingRenderer::Journal journal;
  HRESULT hr = E_FAIL;
  IGraphBuilder* builder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&builder)), S_OK);
  ASSERT_EQ(builder->AddFilter(new RecordingRenderer(&journal, &hr), L"TEXTURERENDERER"), S_OK);
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, Sjis(dir.Path("m.mpg")).c_str(), -1, wide, MAX_PATH);
  ASSERT_EQ(builder->RenderFile(wide, nullptr), S_OK);
  IMediaControl* control = nullptr;
  ASSERT_EQ(builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  clock.AdvanceMs(1000);
  dshow::WaitForStreamingWait(control);
  std::vector<Delivery> got = Deliveries(journal);
  ASSERT_EQ(got.size(), 3u);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(got[f].frame, f);
  control->Release();
  builder->Release();
}

TEST(GraphFilesTest, WhateverFfmpegDecodesPlaysThroughToItsEnd) {
  struct Case {
    const char* name;
    const char* format;
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"MPEG program stream", "mpeg", "m.mpg", 166, 120},
      {"Windows Media", "asf", "m.wmv", 176, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MovieRecipe recipe;
    recipe.format = c.format;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.frames = 10;
    std::string error;
    ASSERT_TRUE(WriteMovie(dir.Path(c.file), recipe, &error)) << error;
    win32::ManualClock clock(0);
    Opened o(dir.Path(c.file));
    ASSERT_TRUE(o.ok);
    const double duration = o.graph.Duration();
    // Ten pictures, and a tone a little longer (whole encoder frames).
    EXPECT_GE(duration, 0.4 - 1e-6);
    EXPECT_LT(duration, 0.5);
    ASSERT_EQ(o.graph.control->Run(), S_OK);
    clock.AdvanceMs(static_cast<DWORD>(duration * 1000) + 1);
    dshow::WaitForStreamingWait(o.graph.control);
    EXPECT_EQ(o.graph.State(), State_Stopped);
    std::vector<Delivery> got = Deliveries(o.journal);
    ASSERT_EQ(got.size(), 10u);
    for (int f = 0; f < 10; ++f) {
      EXPECT_EQ(got[f].frame, f);
      EXPECT_EQ(got[f].length, ((c.width * 3 + 3) & ~3) * c.height);
    }
  }
}

// Stop and the last Release must not return while the streaming thread is
// inside the renderer, and nothing is delivered after them.
TEST(GraphThreadsTest, StopAndReleaseJoinTheStreamingThread) {
  TempDir dir;
  MovieRecipe recipe;
  recipe.frames = 10;
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("m.mpg"), recipe, &error)) << error;
  for (bool byRelease : {false, true}) {
    SCOPED_TRACE(byRelease ? "last Release" : "Stop");
    win32::ManualClock clock(0);
    Opened o(dir.Path("m.mpg"));
    ASSERT_TRUE(o.ok);
    {
      std::lock_guard<std::mutex> lock(o.journal.lock);
      o.journal.block = true;
    }
    ASSERT_EQ(o.graph.control->Run(), S_OK);
    clock.AdvanceMs(100);
    {
      // The streaming thread is now held inside DoRenderSample.
      std::unique_lock<std::mutex> lock(o.journal.lock);
      o.journal.changed.wait(lock, [&] { return o.journal.blocked; });
    }
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
      if (byRelease) {
        o.graph.Release();
      } else {
        o.graph.control->Stop();
      }
      returned = true;
    });
    usleep(50 * 1000);
    EXPECT_FALSE(returned);
    {
      std::lock_guard<std::mutex> lock(o.journal.lock);
      o.journal.block = false;
      o.journal.blocked = false;
    }
    o.journal.changed.notify_all();
    stopper.join();
    EXPECT_TRUE(returned);
    size_t delivered = Deliveries(o.journal).size();
    EXPECT_EQ(delivered, 1u);
    clock.AdvanceMs(1000);
    EXPECT_EQ(Deliveries(o.journal).size(), delivered);
    if (byRelease) {
      EXPECT_TRUE(o.journal.destroyed);
    } else {
      EXPECT_EQ(o.graph.State(), State_Stopped);
      // Stopped where it was: 100 ms in.
      EXPECT_NEAR(o.graph.Position(), 0.1, 1e-9);
    }
  }
}

// A sink standing for the sound output: records what it gets and answers a
// clock the test sets.
struct SinkRecord {
  std::mutex lock;
  int rate = 0;
  int channels = 0;
  int starts = 0;
  int stops = 0;
  std::vector<int16_t> pcm;
  std::vector<LONG> volumes;
  std::atomic<REFERENCE_TIME> clock{0};
  bool refuse = false;
};
SinkRecord* g_sink = nullptr;

class RecordingSink : public dshow::IMovieAudioSink {
 public:
  bool Open(int rate, int channels) override {
    std::lock_guard<std::mutex> lock(g_sink->lock);
    g_sink->rate = rate;
    g_sink->channels = channels;
    return !g_sink->refuse;
  }
  void Start() override {
    std::lock_guard<std::mutex> lock(g_sink->lock);
    g_sink->starts++;
  }
  void Write(const int16_t* samples, size_t frames) override {
    std::lock_guard<std::mutex> lock(g_sink->lock);
    g_sink->pcm.insert(g_sink->pcm.end(), samples, samples + frames * g_sink->channels);
  }
  REFERENCE_TIME Clock() override { return g_sink->clock; }
  void Stop() override {
    std::lock_guard<std::mutex> lock(g_sink->lock);
    g_sink->stops++;
  }
  void SetVolume(LONG volume) override {
    std::lock_guard<std::mutex> lock(g_sink->lock);
    g_sink->volumes.push_back(volume);
  }
};

class SoundSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sink = &m_record;
    dshow::SetAudioSinkFactory([]() -> std::unique_ptr<dshow::IMovieAudioSink> {
      return std::make_unique<RecordingSink>();
    });
    recipe.frames = 25;
    std::string error;
    ASSERT_TRUE(WriteMovie(m_dir.Path("tone.mpg"), recipe, &error)) << error;
    recipe.sound = false;
    ASSERT_TRUE(WriteMovie(m_dir.Path("silent.mpg"), recipe, &error)) << error;
    recipe.sound = true;
  }
  void TearDown() override {
    dshow::SetAudioSinkFactory(nullptr);
    g_sink = nullptr;
  }
  SinkRecord m_record;
  TempDir m_dir;
  MovieRecipe recipe;
};

TEST_F(SoundSeamTest, TheToneReachesTheSinkAndThePicturesKeepItsClock) {
  win32::ManualClock clock(0);
  Opened o(m_dir.Path("tone.mpg"));
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(m_record.rate, kToneRate);
  EXPECT_EQ(m_record.channels, 2);
  ASSERT_EQ(o.graph.control->Run(), S_OK);
  EXPECT_EQ(m_record.starts, 1);
  // The layer's clock runs on; only the sink's clock lets pictures through.
  clock.AdvanceMs(5000);
  dshow::WaitForStreamingWait(o.graph.control);
  EXPECT_TRUE(Deliveries(o.journal).empty());
  const REFERENCE_TIME frameTime = 10000000 / recipe.fps;
  for (REFERENCE_TIME t : {frameTime * 3, frameTime * 10, frameTime * 24}) {
    m_record.clock = t + 200000;  // the pictures start a little after the sound
    // The thread sleeps at most a frame time of the layer's clock before it
    // looks at the sink's clock again.
    clock.AdvanceMs(40);
    dshow::WaitForStreamingWait(o.graph.control);
    std::vector<Delivery> got = Deliveries(o.journal);
    ASSERT_FALSE(got.empty());
    EXPECT_LE(got.back().start, m_record.clock.load());
    EXPECT_EQ(got.size(), size_t(t / frameTime + 1));
    EXPECT_NEAR(o.graph.Position(), m_record.clock / 1e7, 1e-9);
  }
  // The end comes by the sink's clock too.
  EXPECT_EQ(o.graph.State(), State_Running);
  m_record.clock = 20000000;
  clock.AdvanceMs(40);
  dshow::WaitForStreamingWait(o.graph.control);
  EXPECT_EQ(o.graph.State(), State_Stopped);
  std::lock_guard<std::mutex> lock(m_record.lock);
  EXPECT_GE(m_record.stops, 1);
  // About a second of a 440 Hz sine, the same on both sides (the encoder's
  // joint stereo leaves them a step apart now and then).
  const size_t frames = m_record.pcm.size() / 2;
  EXPECT_NEAR(double(frames), kToneRate * recipe.frames / double(recipe.fps), 1200.0);
  int rising = 0;
  int16_t peak = 0;
  int apart = 0;
  bool low = false;  // below -2000 since the last rise: near-silence does not count
  for (size_t i = 1; i < frames; ++i) {
    if (m_record.pcm[2 * i] < -2000) low = true;
    if (low && m_record.pcm[2 * i] > 2000) {
      ++rising;
      low = false;
    }
    peak = std::max<int16_t>(peak, m_record.pcm[2 * i]);
    apart += std::abs(m_record.pcm[2 * i] - m_record.pcm[2 * i + 1]) > 64;
  }
  EXPECT_EQ(apart, 0);
  EXPECT_NEAR(rising, kToneHz * recipe.frames / double(recipe.fps), 4);
  EXPECT_NEAR(peak, 8000, 800);
}

TEST_F(SoundSeamTest, TheSinkGetsItsSoundHalfASecondAheadOfTheClockThoughTheFileCarriesItLater) {
  // The program stream carries each picture well ahead of the sound played
  // with it; the pictures read on the way are kept until their time.
  win32::ManualClock clock(0);
  Opened o(m_dir.Path("tone.mpg"));
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.graph.control->Run(), S_OK);
  auto soundSeconds = [&] {
    std::lock_guard<std::mutex> lock(m_record.lock);
    return double(m_record.pcm.size() / 2) / kToneRate;
  };
  const REFERENCE_TIME frameTime = 10000000 / recipe.fps;
  for (REFERENCE_TIME t : {REFERENCE_TIME(0), frameTime * 4, frameTime * 11}) {
    SCOPED_TRACE(t);
    m_record.clock = t;
    clock.AdvanceMs(40);
    dshow::WaitForStreamingWait(o.graph.control);
    const double ahead = soundSeconds() - t / 1e7;
    EXPECT_GE(ahead, 0.5);
    EXPECT_LT(ahead, 0.6);  // no more than an encoder frame past the half second
    std::vector<Delivery> got = Deliveries(o.journal);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].frame, int(i));
      EXPECT_LE(got[i].start, t);
    }
    // Every picture whose time has come, and no other.
    if (t == 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_FALSE(got.empty());
      EXPECT_GT(got.back().start + frameTime, t);
    }
  }
}

TEST_F(SoundSeamTest, VolumeGoesToTheSinkAndFailsWithoutSound) {
  struct Case {
    const char* name;
    const char* file;
    bool refuse;
    std::vector<std::pair<LONG, HRESULT>> calls;
  };
  const Case cases[] = {
      {"with sound", "tone.mpg", false,
       {{0, S_OK}, {-10000, S_OK}, {-2345, S_OK}, {1, E_INVALIDARG}, {-10001, E_INVALIDARG}}},
      {"without sound track", "silent.mpg", false, {{0, E_NOTIMPL}, {-5000, E_NOTIMPL}}},
      {"the sink refuses the sound", "tone.mpg", true, {{0, E_NOTIMPL}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_record.volumes.clear();
    m_record.refuse = c.refuse;
    Opened o(m_dir.Path(c.file));
    ASSERT_TRUE(o.ok);
    std::vector<LONG> accepted;
    for (auto [volume, result] : c.calls) {
      EXPECT_EQ(o.graph.audio->put_Volume(volume), result) << volume;
      if (result == S_OK) accepted.push_back(volume);
    }
    EXPECT_EQ(m_record.volumes, accepted);
  }
}

TEST(GraphSizeTest, PicturesOfAnotherSizeInsideTheStreamAreScaledToTheNegotiatedOne) {
  // Two bare video streams one after the other: the second sequence header
  // changes the picture size inside the file.
  TempDir dir;
  MovieRecipe first;
  first.sound = false;
  first.frames = 4;
  first.format = "mpeg1video";
  MovieRecipe second = first;
  second.width = 320;
  second.height = 240;
  std::string error;
  ASSERT_TRUE(WriteMovie(dir.Path("a.m1v"), first, &error)) << error;
  ASSERT_TRUE(WriteMovie(dir.Path("b.m1v"), second, &error)) << error;
  WriteBytes(dir.Path("ab.m1v"), ReadBytes(dir.Path("a.m1v")) + ReadBytes(dir.Path("b.m1v")));
  win32::ManualClock clock(0);
  Opened o(dir.Path("ab.m1v"));
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.graph.control->Run(), S_OK);
  clock.AdvanceMs(2000);
  dshow::WaitForStreamingWait(o.graph.control);
  // The decoder may drop the picture it held back when the sequence changes,
  // and a bare stream's length is an estimate: what matters is that every
  // sample has the negotiated size, before and after the change.
  std::vector<Delivery> got = Deliveries(o.journal);
  ASSERT_GE(got.size(), 5u);
  const int pitch = (first.width * 3 + 3) & ~3;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].length, pitch * first.height) << i;
    if (i < 3) {
      EXPECT_EQ(got[i].frame, int(i)) << i;
    }
  }
  // The last picture, halved: its four fields keep their places.
  std::lock_guard<std::mutex> lock(o.journal.lock);
  const std::vector<uint8_t>& dib = o.journal.last;
  ASSERT_EQ(dib.size(), size_t(pitch * first.height));
  struct Probe {
    const char* name;
    int x, y;         // in the negotiated picture
    int modelX, modelY;  // in the second stream's own
  };
  const Probe probes[] = {
      {"red", 30, 40, 60, 80}, {"yellow", 130, 40, 260, 80}, {"green", 30, 100, 60, 200}, {"blue", 130, 100, 260, 200}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    uint8_t want[3];
    ModelPixel(second, 3, p.modelX, p.modelY, want);
    const uint8_t* px = &dib[size_t(first.height - 1 - p.y) * pitch + p.x * 3];
    EXPECT_NEAR(px[2], want[0], 24);
    EXPECT_NEAR(px[1], want[1], 24);
    EXPECT_NEAR(px[0], want[2], 24);
  }
}

}  // namespace
