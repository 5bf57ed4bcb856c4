// The movie player on the window's device: frames reaching the two textures in
// order at their times on the manual clock, the pixels of a frame, the end and
// the stop time, volume, the files it refuses, the texture held against the
// next frame, the renderer's checks of what the stream declares, and one frame
// drawn through the device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "d3d/d3d_fixture.h"
#include "foundation/com_init.h"
#include "image/d3d_texture.h"
#include "platform/dshow/dshow_test_hooks.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/clock.h"
#include "sound/direct_show_user.h"
#include "sound/movie_player.h"
#include "sound/movie_player_test_hooks.h"
#include "sound/texture_renderer.h"
#include "support/log_capture.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The Windows form of a host path, as the engine passes it.
std::string Windows(const std::string& host) {
  std::string s = "Z:" + host;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

// The movies of the suite, written once into a folder of the program's
// directory (the game's data), and one copy outside it.
class Movies {
 public:
  static Movies& Get() {
    static Movies movies;
    return movies;
  }
  std::string dir;     // host folder inside the program directory
  std::string tone;    // Windows paths
  std::string silent;
  std::string broken;
  std::string outside;
  MovieRecipe toneRecipe;
  MovieRecipe silentRecipe;

  ~Movies() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

 private:
  Movies() {
    std::string pattern = ProgramDir() + "/movies_XXXXXX";
    if (char* made = mkdtemp(pattern.data())) dir = made;
    std::string error;
    EXPECT_TRUE(WriteMovie(dir + "/tone.mpg", toneRecipe, &error)) << error;
    silentRecipe.sound = false;
    silentRecipe.frames = 20;
    EXPECT_TRUE(WriteMovie(dir + "/silent.mpg", silentRecipe, &error)) << error;
    std::ofstream(dir + "/broken.mpg") << "this is no movie, only a few words of text";
    EXPECT_TRUE(WriteMovie(m_outside.Path("tone.mpg"), toneRecipe, &error)) << error;
    tone = Windows(dir + "/tone.mpg");
    silent = Windows(dir + "/silent.mpg");
    broken = Windows(dir + "/broken.mpg");
    outside = Windows(m_outside.Path("tone.mpg"));
  }
  TempDir m_outside;
};

// The allocated texture's pixels, read through its lock.
struct TexturePixels {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * width + x]; }
};

TexturePixels ReadTexture(CD3DTexture* t) {
  TexturePixels out;
  if (!t || !t->Lock()) return out;
  const SIZE size = t->GetTextureSize();
  out.width = size.cx;
  out.height = size.cy;
  for (int y = 0; y < size.cy; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(t->GetBits() + size_t(y) * t->GetPitch());
    out.px.insert(out.px.end(), row, row + size.cx);
  }
  t->Unlock();
  return out;
}

// The frame number drawn in the counter cells; -1 while the texture holds no
// frame (alpha 0 where every frame is opaque).
int FrameInTexture(CD3DTexture* t) {
  const TexturePixels p = ReadTexture(t);
  if (p.px.empty() || (p.At(8, 8) >> 24) != 0xFF) return -1;
  int frame = 0;
  for (int bit = 0; bit < kCounterBits; ++bit)
    if (((p.At(16 * bit + 8, kCounterRows / 2) >> 16) & 0xFF) > 128) frame |= 1 << bit;
  return frame;
}

int CurrentFrame(CMoviePlayer& player) {
  CMovieTextureLock lock(&player);
  return FrameInTexture(lock.Get());
}

class MoviePlayerTest : public D3DWindowTest {
 protected:
  void SetUp() override {
    D3DWindowTest::SetUp();
    InstallD3DTextureFactory();
    m_Device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    Movies::Get();
  }
  static void WaitForFrames(CMoviePlayer& player) { dshow::WaitForStreamingWait(GetMoviePlayerMediaControl(&player)); }

  CD3DDevice* m_Device = nullptr;
};

TEST_F(MoviePlayerTest, FramesReachTheTexturesInOrderAtTheirTimesAndTheMovieStopsAtItsEnd) {
  win32::ManualClock clock(1000);
  CMoviePlayer player;
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  EXPECT_TRUE(player.IsOpen());
  EXPECT_TRUE(player.IsStopped());
  const MovieRecipe& recipe = Movies::Get().silentRecipe;
  const double duration = player.GetDuration();
  EXPECT_NEAR(duration, recipe.frames / double(recipe.fps), 0.001);
  EXPECT_EQ(player.GetCurrentPosition(), 0.0);
  const DWORD frameMs = 1000 / recipe.fps;

  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_FALSE(player.IsPaused());
  EXPECT_FALSE(player.IsStopped());
  // Frame f arrives at f x 40 ms; the texture then shows frame f - 1 (the
  // one the previous sample completed), and nothing before the second frame.
  for (int f = 0; f < recipe.frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    WaitForFrames(player);
    EXPECT_EQ(CurrentFrame(player), f - 1);
    EXPECT_NEAR(player.GetCurrentPosition(), f * frameMs / 1000.0, 1e-9);
    clock.AdvanceMs(frameMs - 1);
    WaitForFrames(player);
    EXPECT_EQ(CurrentFrame(player), f - 1) << "the next frame came early";
    EXPECT_TRUE(player.IsPlaying());
    clock.AdvanceMs(1);
  }
  // 20 x 40 ms: the end; the stop time Open set ends the movie there.
  WaitForFrames(player);
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_NEAR(player.GetCurrentPosition(), duration, 1e-6);
  EXPECT_EQ(CurrentFrame(player), recipe.frames - 2);
  EXPECT_TRUE(player.IsOpen());

  // Play again starts from the beginning.
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs(frameMs);
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 0);
  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_TRUE(player.IsStopped());
  EXPECT_EQ(player.GetTexture(), nullptr);
}

TEST_F(MoviePlayerTest, TheTextureHoldsTheFrameTopRowFirstOpaqueAndNothingOutsideIt) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
  const MovieRecipe& recipe = Movies::Get().toneRecipe;
  const int chosen = 13;  // a P or B frame, not the first of its group
  ASSERT_TRUE(player.Play());
  // The pictures start a little after the sound: 20 ms past frame chosen + 1.
  clock.AdvanceMs((chosen + 1) * 1000 / recipe.fps + 20);
  WaitForFrames(player);
  CMovieTextureLock lock(&player);
  CD3DTexture* t = lock.Get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetSize().cx, recipe.width);
  EXPECT_EQ(t->GetSize().cy, recipe.height);
  EXPECT_EQ(t->GetFormat(), int(D3DFMT_A8R8G8B8));
  const TexturePixels p = ReadTexture(t);
  ASSERT_EQ(p.width, 256);
  ASSERT_EQ(p.height, 128);
  EXPECT_EQ(FrameInTexture(t), chosen);
  struct Probe {
    const char* name;
    int x, y;
  };
  const Probe probes[] = {
      {"bit 0 (set)", 8, 8},          {"bit 1 (clear)", 24, 8},       {"bit 2 (set)", 40, 8},
      {"bit 3 (set)", 56, 8},         {"bit 4 (clear)", 72, 8},       {"red, upper left", 30, 40},
      {"yellow, upper right", 130, 40}, {"green, lower left", 30, 100}, {"blue, lower right", 130, 100},
      {"near the right edge, lower right", 150, 100}, {"last row, lower left", 30, recipe.height - 1},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.name);
    uint8_t want[3];
    ModelPixel(recipe, chosen, probe.x, probe.y, want);
    const uint32_t got = p.At(probe.x, probe.y);
    EXPECT_EQ(got >> 24, 0xFFu);
    EXPECT_NEAR(int((got >> 16) & 0xFF), want[0], 24);
    EXPECT_NEAR(int((got >> 8) & 0xFF), want[1], 24);
    EXPECT_NEAR(int(got & 0xFF), want[2], 24);
  }
  // Every pixel of the picture is opaque; the rest of the texture is untouched.
  int opaque = 0, untouched = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool inside = x < recipe.width && y < recipe.height;
      if (inside && (p.At(x, y) >> 24) == 0xFF) ++opaque;
      if (!inside && p.At(x, y) == 0) ++untouched;
    }
  EXPECT_EQ(opaque, recipe.width * recipe.height);
  EXPECT_EQ(untouched, p.width * p.height - recipe.width * recipe.height);
}

TEST_F(MoviePlayerTest, VolumeNeedsASoundTrack) {
  struct Case {
    const char* name;
    bool sound;
    int volume;
  };
  const Case cases[] = {
      {"silence", true, 0}, {"half", true, 500}, {"full", true, 1000}, {"negative", true, -700}, {"above", true, 5000},
      {"no sound track", false, 1000}, {"no sound track, silence", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMoviePlayer player;
    ASSERT_TRUE(player.Open((c.sound ? Movies::Get().tone : Movies::Get().silent).c_str()));
    EXPECT_EQ(player.SetVolume(c.volume), c.sound);
  }
  // The silent movie still plays its pictures.
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs(40);
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 0);
}

TEST_F(MoviePlayerTest, FilesThatCannotOrMayNotBePlayedLeaveThePlayerClosed) {
  const std::string program = ProgramDir();
  // A sibling folder whose name starts with the program folder's.
  const std::string sibling = program + "x";
  fs::create_directories(sibling);
  fs::copy_file(Movies::Get().dir + "/tone.mpg", sibling + "/tone.mpg", fs::copy_options::overwrite_existing);
  // Up from the movies' folder to the root, then down to the copy outside.
  std::string escape = Windows(Movies::Get().dir);
  for (const auto& part : fs::path(Movies::Get().dir).relative_path()) {
    (void)part;
    escape += "\\..";
  }
  escape += Movies::Get().outside.substr(2);
  struct Case {
    const char* name;
    std::string path;
    bool refused;  // outside the game's data: logged
  };
  const Case cases[] = {
      {"missing file", Windows(Movies::Get().dir + "/missing.mpg"), false},
      {"no movie", Movies::Get().broken, false},
      {"outside the program folder", Movies::Get().outside, true},
      {"up out of the program folder", escape, true},
      {"a sibling folder with the same start", Windows(sibling + "/tone.mpg"), true},
      {"the program folder itself", Windows(program), true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMoviePlayer player;
    ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
    LogCapture log;
    EXPECT_FALSE(player.Open(c.path.c_str()));
    // The movie that was open went with the failed open.
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.GetDuration(), 0.0);
    EXPECT_EQ(player.GetCurrentPosition(), 0.0);
    EXPECT_FALSE(player.SetVolume(1000));
    EXPECT_EQ(player.GetTexture(), nullptr);
    CMovieTextureLock lock(&player);
    EXPECT_EQ(lock.Get(), nullptr);
    const std::vector<std::string> lines = log.Lines();
    if (c.refused) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "CMoviePlayer::Open() ゲームのフォルダの外にあるファイルは開けません。[path:" + c.path + "]");
    } else {
      for (const std::string& l : lines) EXPECT_EQ(l.find("CMoviePlayer"), std::string::npos) << l;
    }
  }
  std::error_code ec;
  fs::remove_all(sibling, ec);
}

TEST_F(MoviePlayerTest, TheGameDataIsThePathsBelowTheProgramFolder) {
  const std::string program = Windows(ProgramDir());
  struct Case {
    const char* name;
    std::string path;
    bool inside;
  };
  const Case cases[] = {
      {"a file below it", program + "\\movie\\op.mpg", true},
      {"another case", program + "\\MOVIE\\OP.MPG", true},
      {"forward slashes", Windows(ProgramDir()) + "/movie/op.mpg", true},
      {"dot folders inside", program + "\\a\\.\\..\\op.mpg", true},
      {"up and out", program + "\\..\\op.mpg", false},
      {"the folder itself", program, false},
      {"the folder with a separator", program + "\\", false},
      {"elsewhere", "Z:\\tmp\\op.mpg", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideGameData(c.path), c.inside) << c.name << ": " << c.path;
  // A relative path is taken from the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(Movies::Get().dir);
  EXPECT_TRUE(IsInsideGameData("tone.mpg"));
  CMoviePlayer player;
  EXPECT_TRUE(player.Open("tone.mpg"));
  player.Close();
  fs::current_path(m_Data.Path());
  EXPECT_FALSE(IsInsideGameData("tone.mpg"));
  fs::current_path(before);
}

TEST_F(MoviePlayerTest, ADrawnTextureIsNotWrittenUntilTheDrawLetsGo) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().silent.c_str()));
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs(40);
  WaitForFrames(player);
  CD3DTexture* drawn = nullptr;
  {
    CMovieTextureLock lock(&player);
    drawn = lock.Get();
    ASSERT_EQ(FrameInTexture(drawn), 0);
    // Frame 2 is due; its copy goes into the texture being drawn, so it must
    // wait. A little real time gives a copy that did not wait the chance to land.
    clock.AdvanceMs(40);
    usleep(300 * 1000);
    EXPECT_EQ(FrameInTexture(drawn), 0);
    EXPECT_EQ(lock.Get(), drawn);
  }
  WaitForFrames(player);
  EXPECT_EQ(CurrentFrame(player), 1);
  EXPECT_NE(player.GetTexture(), drawn);
  EXPECT_EQ(FrameInTexture(drawn), 2);
}

// A sample of the given bytes; GetPointer fails when told to.
class FakeSample : public IMediaSample {
 public:
  // An empty sample still has a buffer (of one byte), as a real one would.
  explicit FakeSample(std::vector<BYTE> bytes, bool pointerFails = false)
      : m_Length(LONG(bytes.size())), m_Bytes(std::move(bytes)), m_PointerFails(pointerFails) {
    if (m_Bytes.empty()) m_Bytes.push_back(0);
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** buffer) override {
    *buffer = m_PointerFails ? nullptr : m_Bytes.data();
    return m_PointerFails ? E_FAIL : S_OK;
  }
  LONG GetSize() override { return m_Length; }
  LONG GetActualDataLength() override { return m_Length; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override {
    *start = *end = 0;
    return S_OK;
  }

 private:
  LONG m_Length;
  std::vector<BYTE> m_Bytes;
  bool m_PointerFails;
};

CMediaType VideoType(LONG width, LONG height, ULONG formatLength = sizeof(VIDEOINFOHEADER)) {
  CMediaType type;
  type.majortype = MEDIATYPE_Video;
  type.subtype = MEDIASUBTYPE_RGB24;
  type.formattype = FORMAT_VideoInfo;
  VIDEOINFOHEADER info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = 24;
  std::vector<BYTE> block(formatLength, 0);
  std::memcpy(block.data(), &info, std::min<size_t>(formatLength, sizeof(info)));
  type.SetFormat(block.data(), formatLength);
  return type;
}

std::unique_ptr<CTextureRenderer> MakeRenderer() {
  HRESULT hr = E_FAIL;
  auto renderer = std::make_unique<CTextureRenderer>(&hr);
  EXPECT_EQ(hr, S_OK);
  return renderer;
}

TEST_F(MoviePlayerTest, TheRendererTakesRgb24VideoOnly) {
  const GUID other = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  struct Case {
    const char* name;
    GUID major, sub, format;
    HRESULT want;
  };
  const Case cases[] = {
      {"RGB24 video", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, S_OK},
      {"another format block", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, other, E_INVALIDARG},
      {"not video", other, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, E_FAIL},
      {"another subtype", MEDIATYPE_Video, other, FORMAT_VideoInfo, E_FAIL},
  };
  auto renderer = MakeRenderer();
  for (const Case& c : cases) {
    CMediaType type = VideoType(16, 16);
    type.majortype = c.major;
    type.subtype = c.sub;
    type.formattype = c.format;
    EXPECT_EQ(renderer->CheckMediaType(&type), c.want) << c.name;
  }
}

TEST_F(MoviePlayerTest, TheRendererRefusesSizesOutOfBoundsBeforeReadingAnyPicture) {
  struct Case {
    const char* name;
    LONG width, height;
    ULONG formatLength;
    bool accepted;
  };
  const Case cases[] = {
      {"small, bottom-up", 5, 7, sizeof(VIDEOINFOHEADER), true},
      {"small, top-down", 5, -7, sizeof(VIDEOINFOHEADER), true},
      {"at the limit", CTextureRenderer::kMaxMovieSide, 2, sizeof(VIDEOINFOHEADER), true},
      {"zero width", 0, 7, sizeof(VIDEOINFOHEADER), false},
      {"zero height", 5, 0, sizeof(VIDEOINFOHEADER), false},
      {"negative width", -5, 7, sizeof(VIDEOINFOHEADER), false},
      {"too wide", CTextureRenderer::kMaxMovieSide + 1, 7, sizeof(VIDEOINFOHEADER), false},
      {"too high", 5, CTextureRenderer::kMaxMovieSide + 1, sizeof(VIDEOINFOHEADER), false},
      {"the most negative height", 5, LONG(INT_MIN), sizeof(VIDEOINFOHEADER), false},
      {"the widest", LONG(INT_MAX), 7, sizeof(VIDEOINFOHEADER), false},
      {"a short format block", 5, 7, sizeof(VIDEOINFOHEADER) - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto renderer = MakeRenderer();
    CMediaType type = VideoType(c.width, c.height, c.formatLength);
    LogCapture log;
    const HRESULT hr = renderer->SetMediaType(&type);
    EXPECT_EQ(SUCCEEDED(hr), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(renderer->GetVideoWidth(), c.width);
      EXPECT_EQ(renderer->GetVideoHeight(), std::abs(c.height));
      EXPECT_EQ(renderer->GetSourcePitch(), (c.width * 3 + 3) / 4 * 4);
    } else {
      EXPECT_EQ(log.Count(), 1u);
      EXPECT_EQ(renderer->GetVideoWidth(), 0);
      // Without a size no sample is read.
      FakeSample sample(std::vector<BYTE>(16, 0x55));
      EXPECT_EQ(renderer->DoRenderSample(&sample), E_FAIL);
      EXPECT_FALSE(renderer->GetTexture()->IsValid());
    }
  }
}

TEST_F(MoviePlayerTest, TheRendererCopiesWholeSamplesAndSkipsShortOnes) {
  const int w = 5, h = 7, pitch = 16;
  auto renderer = MakeRenderer();
  CMediaType type = VideoType(w, h);
  ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
  // Sample n: pixel (x, r) of sample row r holds B = n, G = x * 40, R = r * 30;
  // the row padding holds 0xEE, which must not show.
  auto sampleBytes = [&](int n, size_t length) {
    std::vector<BYTE> b(size_t(pitch) * h, 0xEE);
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) {
        BYTE* p = &b[size_t(r) * pitch + x * 3];
        p[0] = BYTE(n), p[1] = BYTE(x * 40), p[2] = BYTE(r * 30);
      }
    // A buffer of exactly `length` bytes, so a read past it is caught.
    b.resize(std::max(length, b.size()), 0xEE);
    return std::vector<BYTE>(b.begin(), b.begin() + length);
  };
  auto expectSample = [&](CD3DTexture* t, int n) {
    const TexturePixels p = ReadTexture(t);
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 8);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int r = h - 1 - y;  // the sample's first row is the bottom one
        const uint32_t want = x < w && y < h ? 0xFF000000u | uint32_t(r * 30) << 16 | uint32_t(x * 40) << 8 | n : 0;
        ASSERT_EQ(p.At(x, y), want) << "at " << x << ", " << y;
      }
  };
  CD3DTexture* first = renderer->GetTexture();
  EXPECT_EQ(ReadTexture(first).px, std::vector<uint32_t>(64, 0));
  FakeSample one(sampleBytes(1, pitch * h));
  ASSERT_EQ(renderer->DoRenderSample(&one), S_OK);
  CD3DTexture* second = renderer->GetTexture();
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadTexture(second).px, std::vector<uint32_t>(64, 0));  // written next
  FakeSample two(sampleBytes(2, pitch * h));
  ASSERT_EQ(renderer->DoRenderSample(&two), S_OK);
  ASSERT_EQ(renderer->GetTexture(), first);
  expectSample(first, 1);

  // Samples that cannot be read whole change nothing: no texture flips, no
  // byte past the end is read (the buffers end where the sample does).
  struct Bad {
    const char* name;
    size_t length;
    bool pointerFails;
  };
  const Bad bad[] = {
      {"one byte short", size_t(pitch * h - 1), false},
      {"half a picture", size_t(pitch * h / 2), false},
      {"empty", 0, false},
      {"no pointer", size_t(pitch * h), true},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    FakeSample sample(sampleBytes(9, b.length), b.pointerFails);
    LogCapture log;
    EXPECT_EQ(renderer->DoRenderSample(&sample), E_FAIL);
    EXPECT_EQ(renderer->GetTexture(), first);
    expectSample(first, 1);
    expectSample(second, 2);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.size(), b.pointerFails ? 0u : 1u);
    if (!b.pointerFails && !lines.empty()) {
      EXPECT_EQ(lines[0], "CTextureRenderer::DoRenderSample() サンプルが短すぎます[length:" + std::to_string(b.length) +
                              "][need:112]");
    }
  }
  // A longer sample is read up to the picture.
  FakeSample longer(sampleBytes(3, pitch * h + 100));
  ASSERT_EQ(renderer->DoRenderSample(&longer), S_OK);
  expectSample(renderer->GetTexture(), 2);
  expectSample(first, 3);
}

TEST_F(MoviePlayerTest, TheFirstPlayerOfAWindowCountsOneComUseOnItsThread) {
  // A thread of its own: no window, no COM yet.
  std::thread worker([] {
    EXPECT_EQ(GetCoInitializeCount(), 0);
    EXPECT_EQ(CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd()), nullptr);
    {
      CMoviePlayer a;
      EXPECT_EQ(GetCoInitializeCount(), 1);
      CMoviePlayer b;
      EXPECT_EQ(GetCoInitializeCount(), 1);
    }
    // The window's user stays, and with it the thread's COM.
    CDirectShowUser* user = CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(GetCoInitializeCount(), 1);
    IGraphBuilder* graph = user->CreateFilterGraph();
    EXPECT_NE(graph, nullptr);
    user->ReleaseFilterGraph(graph);
  });
  worker.join();
  // The test thread's window has its own user.
  CMoviePlayer player;
  EXPECT_NE(CDirectShowUserRegistry::GetInstance()->Find(Hwnd()), nullptr);
  EXPECT_GE(GetCoInitializeCount(), 1);
}

TEST_F(MoviePlayerTest, AFrameDrawnThroughTheDeviceShowsThePicture) {
  win32::ManualClock clock(0);
  CMoviePlayer player;
  ASSERT_TRUE(player.Open(Movies::Get().tone.c_str()));
  const MovieRecipe& recipe = Movies::Get().toneRecipe;
  const int chosen = 21;
  ASSERT_TRUE(player.Play());
  clock.AdvanceMs((chosen + 1) * 1000 / recipe.fps + 20);
  WaitForFrames(player);
  const uint32_t background = 0x203040;
  const float left = 150, top = 120, scale = 3;
  ASSERT_TRUE(m_Device->BeginScene());
  ASSERT_TRUE(m_Device->ClearTarget(0xFF000000 | background));
  {
    CMovieTextureLock lock(&player);
    ASSERT_NE(lock.Get(), nullptr);
    EXPECT_EQ(FrameInTexture(lock.Get()), chosen);
    const CFloatRect dst{left, top, left + recipe.width * scale, top + recipe.height * scale};
    const CFloatRect src{0, 0, float(recipe.width), float(recipe.height)};
    ASSERT_TRUE(lock.Get()->DrawRect(dst, src, 0xFFFFFFFF));
  }
  ASSERT_TRUE(m_Device->EndScene());
  ASSERT_TRUE(m_Device->Present());
  IDirect3DSurface8* back = m_Device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at(20, 20), background);
  EXPECT_EQ(at(int(left) - 2, 300), background);
  EXPECT_EQ(at(int(left + recipe.width * scale) + 2, 300), background);
  EXPECT_EQ(at(400, int(top + recipe.height * scale) + 2), background);
  struct Probe {
    int x, y;
  } probes[] = {{8, 8}, {24, 8}, {40, 8}, {72, 8}, {30, 40}, {130, 40}, {30, 100}, {130, 100}};
  for (const Probe& p : probes) {
    uint8_t want[3];
    ModelPixel(recipe, chosen, p.x, p.y, want);
    const uint32_t got = at(int(left + (p.x + 0.5f) * scale), int(top + (p.y + 0.5f) * scale));
    EXPECT_NEAR(int((got >> 16) & 0xFF), want[0], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int((got >> 8) & 0xFF), want[1], 24) << p.x << "," << p.y;
    EXPECT_NEAR(int(got & 0xFF), want[2], 24) << p.x << "," << p.y;
  }
  std::string path = ::testing::TempDir() + "movie_player_frame.png";
  if (const char* want = std::getenv("MOVIE_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

}  // namespace
