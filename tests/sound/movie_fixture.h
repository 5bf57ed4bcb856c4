// Shared by the movie tests: the fixture movies (written once into a folder
// of the program's directory, with one copy outside it), reading a texture
// back through its lock and the frame number drawn in it, and the fixture
// with the window's device.
#pragma once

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

namespace movie_test {

namespace fs = std::filesystem;

// The Windows form of a host path, as the engine passes it.
inline std::string Windows(const std::string& host) {
  std::string s = "Z:" + host;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

inline std::string ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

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

inline TexturePixels ReadTexture(CD3DTexture* t) {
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
inline int FrameInTexture(CD3DTexture* t) {
  const TexturePixels p = ReadTexture(t);
  if (p.px.empty() || (p.At(8, 8) >> 24) != 0xFF) return -1;
  int frame = 0;
  for (int bit = 0; bit < kCounterBits; ++bit)
    if (((p.At(16 * bit + 8, kCounterRows / 2) >> 16) & 0xFF) > 128) frame |= 1 << bit;
  return frame;
}

inline int CurrentFrame(CMoviePlayer& player) {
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

}  // namespace movie_test
