// The save thumbnail on a real device: opening a menu scene from a script
// scene draws the whole scene stack and reduces it into the thumbnail;
// moving between menu scenes keeps it. The thumbnail is written as PNG into
// the folder GAME_SYSTEM_PNG names, for a developer to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/scene_controller.h"
#include "d3d/renderer_facade.h"
#include "image/image_d3d_fixture.h"
#include "image/texture_draw.h"
#include "platform/raster/png_writer.h"
#include "scripting/game_system.h"
#include "scripting/game_system_test_hooks.h"
#include "scripting/system_scene_factory.h"
#include "support/log_capture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kWhite = 0xFFFFFFFFu;

// Kind 0 draws four quadrants; every other kind draws nothing.
class CQuadrantScene : public CSystemSceneBase {
 public:
  explicit CQuadrantScene(int kind) : m_Kind(kind) {}
  void Start() override {}
  void Update() override {}
  void Draw() override {
    if (m_Kind != kSceneNormal) return;
    CD3DDevice* device = m_pGameSystem->GetRenderer()->GetDevice();
    UINT w = 0, h = 0;
    device->GetBackBufferSize(&w, &h);
    const float cx = float(w) / 2, cy = float(h) / 2;
    DrawColouredRect(device, 0, 0, cx, cy, kRed);
    DrawColouredRect(device, cx, 0, float(w), cy, kBlue);
    DrawColouredRect(device, 0, cy, cx, float(h), kGreen);
    DrawColouredRect(device, cx, cy, float(w), float(h), kWhite);
  }
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

 private:
  int m_Kind;
};

CSystemSceneBase* MakeQuadrants(CGameSystem*, int kind) { return new CQuadrantScene(kind); }

class SaveThumbnailTest : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    SetSystemSceneMaker(&MakeQuadrants);
    std::filesystem::create_directories("cfg");
    FILE* f = std::fopen("cfg/init.ini", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("SaveSmallImageSizeW\t100\nSaveSmallImageSizeH\t75\n", f);
    std::fclose(f);
  }
  void TearDown() override {
    SetSystemSceneMaker(nullptr);
    ImageOnDevice::TearDown();
  }
  // The thumbnail's pixel as 0xRRGGBB (X8R8G8B8 or R8G8B8 rows).
  static uint32_t Pixel(CSoftImage& image, int x, int y) {
    const BYTE* p = image.GetBits() + ptrdiff_t(y) * image.GetPitch();
    if (image.GetFormat() == D3DFMT_R8G8B8) {
      p += x * 3;
      return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return reinterpret_cast<const uint32_t*>(p)[x] & 0xFFFFFFu;
  }
};

TEST_F(SaveThumbnailTest, AMenuOpenedFromTheGameShowsTheWholeFrameReduced) {
  CRendererFacade renderer;
  ASSERT_NE(renderer.GetDevice(), nullptr);
  CGameSystem system;
  ASSERT_TRUE(system.IsReady());
  system.SetRenderer(&renderer);
  system.JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  system.Update();
  EXPECT_FALSE(system.GetSaveThumbnail().IsValid());

  system.JumpSystemScene(kSceneConfig, 1, 20);
  CSoftImage& thumbnail = system.GetSaveThumbnail();
  ASSERT_TRUE(thumbnail.IsValid());
  ASSERT_EQ(thumbnail.GetSize().cx, 100);
  ASSERT_EQ(thumbnail.GetSize().cy, 75);
  ASSERT_TRUE(thumbnail.GetFormat() == D3DFMT_X8R8G8B8 || thumbnail.GetFormat() == D3DFMT_R8G8B8);
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  for (const Probe& p : {Probe{20, 15, kRed}, Probe{80, 15, kBlue}, Probe{20, 60, kGreen}, Probe{80, 60, kWhite},
                         Probe{0, 0, kRed}, Probe{99, 74, kWhite}})
    EXPECT_EQ(Pixel(thumbnail, p.x, p.y), p.colour & 0xFFFFFFu) << p.x << "," << p.y;

  if (const char* dir = std::getenv("GAME_SYSTEM_PNG")) {
    std::vector<uint32_t> argb;
    for (int y = 0; y < 75; ++y)
      for (int x = 0; x < 100; ++x) argb.push_back(0xFF000000u | Pixel(thumbnail, x, y));
    EXPECT_TRUE(raster::WritePng(std::string(dir) + "/save_thumbnail.png", argb.data(), 100, 75, 400, false));
  }
  EXPECT_TRUE(system.SaveThumbnail("thumb.bmp"));
  EXPECT_EQ(std::filesystem::file_size("thumb.bmp"), 54u + 300u * 75u);

  // From one menu scene to another the picture of the game stays (the
  // configuration scene draws nothing: a second capture would be black).
  system.Update();
  ASSERT_EQ(system.GetSceneController()->GetCurrentSceneId(), kSceneConfig);
  system.JumpSystemScene(kSceneSave, 1, 20);
  EXPECT_EQ(Pixel(thumbnail, 20, 15), kRed & 0xFFFFFFu);
  // A user scene of a menu's kind captures like the menu scene.
  system.Update();
  system.JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  system.Update();
  system.GetSaveThumbnail().Release();
  system.JumpUserScene(-4, 1, 20);
  EXPECT_TRUE(system.GetSaveThumbnail().IsValid());
}

// A thumbnail size larger than the screen gives the whole screen at its own
// size (the copy used to fail: no slot had a picture and nothing said why),
// logged once a run.
TEST_F(SaveThumbnailTest, AThumbnailLargerThanTheScreenIsTheScreenLoggedOnce) {
  FILE* f = std::fopen("cfg/init.ini", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("SaveSmallImageSizeW\t5000\nSaveSmallImageSizeH\t300\n", f);
  std::fclose(f);
  CRendererFacade renderer;
  ASSERT_NE(renderer.GetDevice(), nullptr);
  UINT w = 0, h = 0;
  renderer.GetDevice()->GetBackBufferSize(&w, &h);
  ASSERT_LT(h, 5000u);
  CGameSystem system;
  ASSERT_TRUE(system.IsReady());
  system.SetRenderer(&renderer);
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    system.JumpScriptScene("pg\\main.txt", "scene", 0, 0);
    system.Update();
    system.GetSaveThumbnail().Release();
    system.JumpSystemScene(kSceneConfig, 1, 20);
    CSoftImage& thumbnail = system.GetSaveThumbnail();
    ASSERT_TRUE(thumbnail.IsValid());
    EXPECT_EQ(thumbnail.GetSize().cx, LONG(w));
    EXPECT_EQ(thumbnail.GetSize().cy, LONG(std::min(h, 300u)));
    EXPECT_EQ(Pixel(thumbnail, 0, 0), kRed & 0xFFFFFFu);
    EXPECT_EQ(Pixel(thumbnail, int(w) - 1, 0), kBlue & 0xFFFFFFu);
    system.Update();
  }
  size_t clamps = 0;
  for (const std::string& l : log.Lines()) clamps += l.find("CGameSystem::CaptureSaveThumbnail()") != std::string::npos;
  EXPECT_EQ(clamps, 1u);
}

}  // namespace
