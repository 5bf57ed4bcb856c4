// The developer overlay in the running game: with "DebugMode" set in the
// settings beside the program, the loop's frames show nothing of it until F8
// is pressed, then its rows over the scene's cleared frame (the frame written
// as PNG, DEBUG_OVERLAY_LOOP_PNG says where).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "d3d/direct3d8.h"
#include "d3d/d3d_device.h"
#include "game_fixture.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/file_api.h"
#include "platform/win32/input.h"
#include "platform/win32/user_test.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const uint32_t kSceneColour = 0x204080;  // the recording scene's clear

// Pixels of the label column (x 10 to 180, the fourteen rows) that are not
// the scene's colour, in the frame last presented; -1 without a frame.
int OverlayPixels(const std::string& png) {
  CD3DDevice* device = GetD3DDevice();
  if (!device) return -1;
  IDirect3DSurface8* back = device->GetBackBuffer();
  if (!back) return -1;
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  if (w < 200 || h < 300) return -1;
  int n = 0;
  for (UINT y = 10; y < 10 + 20 * 14; ++y)
    for (UINT x = 10; x < 180; ++x)
      if ((px[y * w + x] & 0xFFFFFF) != kSceneColour) ++n;
  if (!png.empty()) raster::WritePng(png, px.data(), int(w), int(h), int(w) * 4, false);
  return n;
}

// A loaded machine may take many frames to deliver the injected key: give it
// about ten seconds of updates before giving up.
constexpr int kLastUpdate = 600;
// The overlay's rows cover far more of the label column than this.
constexpr int kShownPixels = 1000;

CHILD_ROLE(overlay_run) {
  SetGameSceneMaker(&game_test::MakeRecordingScene);
  game_test::Script().onUpdate = [](CGameMain* game, int n) {
    // Each update follows the previous frame's Present; after the report the
    // loop may still run until it sees the quit.
    static bool reported = false;
    if (reported) return;
    if (n == 3) {
      child_process::WriteToParent("hidden " + std::to_string(OverlayPixels("")));
      win32::test::InjectKey(game->GetHWnd(), 0x77, true);  // F8
    }
    if (n > 3 && (GetAsyncKeyState(0x77) & 0x8000) != 0 && n < kLastUpdate) {
      // The key is down. A loaded machine may skip the draw of a late frame,
      // so look at each presented frame until one shows the overlay.
      const int pixels = OverlayPixels("");
      if (pixels > kShownPixels) {
        const char* want = getenv("DEBUG_OVERLAY_LOOP_PNG");
        if (want) OverlayPixels(want);
        child_process::WriteToParent("shown " + std::to_string(pixels));
        reported = true;
        game->Quit();
        return;
      }
    }
    if (n == kLastUpdate) {
      child_process::WriteToParent("shown " + std::to_string(OverlayPixels("")));
      game->Quit();
    }
  };
  const char* argv[] = {"game"};
  win32::SetCommandLineFromArgs(1, argv);
  return GameWinMain(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr, GetCommandLineA(), 1);
}

TEST(DebugOverlayLoop, TheGameShowsTheOverlayOnlyOnceF8IsPressed) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  std::string pattern = (exe.parent_path() / "overlay_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::error_code linked;
  fs::create_hard_link(exe, dir / exe.filename(), linked);
  if (linked) fs::copy_file(exe, dir / exe.filename());
  fs::create_directories(dir / "cfg");
  // An application name of its own, so runs of other tests never meet as a
  // second instance.
  std::ofstream(dir / "cfg" / "init.ini", std::ios::binary)
      << "AppName " << dir.filename().string() << "\r\nWindowWidth 640\r\nWindowHeight 480\r\nFPS 60\r\n"
      << "UserDataDirectory OverlayTest\r\nDebugMode 1\r\n";
  fs::create_directories(dir / "data");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);

  ChildProcess child("overlay_run", {}, (dir / exe.filename()).string());
  ASSERT_TRUE(child.Started());
  Lines lines = game_test::ReadAll(child);
  EXPECT_EQ(child.Wait(), 0);
  unsetenv("XDG_DATA_HOME");
  std::error_code ec;
  fs::remove_all(dir, ec);

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "hidden 0");
  ASSERT_EQ(lines[1].rfind("shown ", 0), 0u) << lines[1];
  EXPECT_GT(std::stoi(lines[1].substr(6)), kShownPixels) << lines[1];
}

}  // namespace
