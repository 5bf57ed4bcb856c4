// The developer scenes: the frame dumper's numbered BMP files, its frame at
// other back-buffer sizes and its end with the script, the movie samples' arrow keys, the animation viewer's
// playback and its guards against bad frames, and the star emitter's path.
#include <gtest/gtest.h>

#include <filesystem>

#include "adv/script_player.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/thread_registry.h"
#include "menu_scene_fixture.h"
#include "platform/win32/window.h"
#include "scenes/game/developer_scenes.h"
#include "support/byte_writer.h"
#include "support/script_fixtures.h"

namespace {

const int kLeft = 0x25, kRight = 0x27;

// A 24-bit bottom-up BMP's pixel (x, y) as 0xRRGGBB.
uint32_t BmpPixel(const std::vector<uint8_t>& b, int width, int height, int x, int y) {
  const size_t offset = size_t(b[10]) | size_t(b[11]) << 8 | size_t(b[12]) << 16 | size_t(b[13]) << 24;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t at = offset + size_t(height - 1 - y) * stride + size_t(x) * 3;
  return uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | uint32_t(b[at]);
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class DeveloperScenesTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    m_pGameFolder.reset(new GameFolder);
  }
  void TearDown() override {
    MenuSceneTest::TearDown();
    m_pGameFolder.reset();
  }
  std::unique_ptr<GameFolder> m_pGameFolder;
};

TEST_F(DeveloperScenesTest, TheFrameDumperWritesTenDigitNumberedFramesAndTheScriptsEndEndsIt) {
  ASSERT_EQ(WriteScriptFile(*m_pGameFolder, "script.txt", "1 nop\n2 nop\n"), "");
  WritePlain("unused.bmp", 4, 4, 0);
  Enter(2);
  CScriptTestScene* dumper = CurrentAs<CScriptTestScene>();
  ASSERT_NE(dumper, nullptr);
  Frames(2);
  EXPECT_TRUE(m_pGame->m_pScriptPlayer[0]->IsScriptEnded());
  EXPECT_EQ(dumper->GetFrameCount(), 3);
  for (const char* name : {"BMP/0000000000.bmp", "BMP/0000000001.bmp", "BMP/0000000002.bmp"}) {
    const std::vector<uint8_t> file = ReadFileBytes(name);
    ASSERT_GT(file.size(), 54u) << name;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 18), 800u);
    EXPECT_EQ(U32At(file, 22), 600u);
    EXPECT_EQ(file[28], 24);
  }
}

TEST_F(DeveloperScenesTest, AMissingScriptStillWritesOneFrame) {
  Enter(2);
  EXPECT_FALSE(ReadFileBytes("BMP/0000000000.bmp").empty());
}

TEST_F(DeveloperScenesTest, TheArrowKeysStepThroughTheFourMovieSamplesAndWrapAround) {
  Enter(5);
  CMovieSampleScene* samples = CurrentAs<CMovieSampleScene>();
  ASSERT_NE(samples, nullptr);
  EXPECT_EQ(samples->GetSample(), 0);
  Press(kLeft);
  EXPECT_EQ(samples->GetSample(), 3);
  EXPECT_STREQ(CMovieSampleScene::SampleFile(3), "low.wmv");
  EXPECT_FALSE(samples->GetPlayer().IsOpen());  // no movie here: a black screen with captions
  Press(kRight);
  EXPECT_EQ(samples->GetSample(), 0);
  std::vector<uint32_t> px = BackBuffer();
  int lit = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 300; ++x) lit += (At(px, x, y) & 0xFF) > 128 ? 1 : 0;
  EXPECT_GT(lit, 20);  // the caption's strokes
}

TEST_F(DeveloperScenesTest, TheViewerPlaysFramesForTheirDurationsAndDrawsNothingForABadPicture) {
  WriteSheet("cells.bmp", 2, 1, 20, 20, [](int col, int) { return col ? 0x00FF00u : 0xFF0000u; });
  WritePlain("bg.bmp", 800, 600, 0x101010);
  m_pGameFolder->WriteFile("anime.txt",
                           "#anime_text\n#init cells.bmp 2 1\n#frame 0 0 0 100 100 255 1\n"
                           "#frame 0 1 0 100 100 255 2\n#frame 7 0 0 100 100 255 1\n#frame -1 0 0 100 100 255 1\n");
  Enter(6);
  CAnimeViewerScene* viewer = CurrentAs<CAnimeViewerScene>();
  ASSERT_NE(viewer, nullptr);
  viewer->StartPlaying(false);
  EXPECT_FALSE(viewer->IsPlaying());  // nothing loaded: nothing to play
  ASSERT_TRUE(viewer->LoadAnime("anime.txt"));
  EXPECT_EQ(viewer->GetPictureCount(), 1);
  EXPECT_EQ(viewer->GetFrameCountLoaded(), 4);
  viewer->StartPlaying(false);
  const int indexes[] = {1, 1, 2, 3, 3, 3};
  for (int want : indexes) {
    Frame();  // the viewer's update steps the playback once
    EXPECT_EQ(viewer->GetFrameIndex(), want);
  }
  EXPECT_FALSE(viewer->IsPlaying());  // the last frame stays
  EXPECT_EQ(At(BackBuffer(), 110, 110), 0x101010u);  // frame 3 names no picture
  viewer->StartPlaying(true);
  Frame();
  EXPECT_EQ(At(BackBuffer(), 110, 110), 0x00FF00u);
  Press('L');  // the file dialog answers cancelled here: nothing is opened or cleared
  EXPECT_EQ(viewer->GetFrameCountLoaded(), 4);
  m_pGameFolder->WriteFile("plain.txt", "#init cells.bmp 2 1\n#frame 0 0 0 0 0 255 1\n");
  EXPECT_FALSE(viewer->LoadAnime("plain.txt"));
  EXPECT_EQ(viewer->GetFrameCountLoaded(), 0);
}

TEST_F(DeveloperScenesTest, AStarFromAngleZeroFliesFromTheCircleToTheCentreIn64Steps) {
  CStarEmitter emitter;
  emitter.SpawnAt(0);
  emitter.Move();
  ASSERT_EQ(emitter.GetStars().size(), 1u);
  EXPECT_FLOAT_EQ(emitter.GetStars()[0].x, 504.0f);
  EXPECT_FLOAT_EQ(emitter.GetStars()[0].y, 0.0f);
  EXPECT_EQ(emitter.GetStars()[0].bright, 251);
  for (int i = 2; i < 64; ++i) emitter.Move();
  ASSERT_EQ(emitter.GetStars().size(), 1u);
  EXPECT_FLOAT_EQ(emitter.GetStars()[0].x, 8.0f);
  emitter.Move();
  EXPECT_TRUE(emitter.GetStars().empty());
}

// At back buffers larger than 800 x 600 the written 800 x 600 frame is the
// whole back buffer scaled, not its top-left corner.
TEST_F(DeveloperScenesTest, TheFrameDumperWritesALargerBackBufferWholeAndScaled) {
  const struct {
    UINT width, height;
  } sizes[] = {{1024, 768}, {1000, 750}};
  const uint32_t kQuarter[2][2] = {{0xC00000u, 0x0000C0u}, {0x00C000u, 0xC0C000u}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // A background of four quarters filling the back buffer.
    WriteSheet("bg.bmp", 2, 2, int(size.width / 2), int(size.height / 2),
               [&](int col, int row) { return kQuarter[row][col]; });
    ASSERT_EQ(WriteScriptFile(*m_pGameFolder, "script.txt",
                              "1 nop\n10 bg_image s0=\"bg.bmp\"\n11 transition a0=0\n12 wait a0=100000\n"),
              "");
    // The window's client area at the size, and the device reset to it (its
    // resources told, as a mode change does).
    const HWND window = GetCurrentThreadHWnd();
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    MoveWindow(window, 0, 0, int(size.width) + (outer.right - outer.left) - inner.right,
               int(size.height) + (outer.bottom - outer.top) - inner.bottom, FALSE);
    Pump();
    CD3DDevice* device = m_pGame->m_Renderer.GetDevice();
    NotifyDeviceLost(window);
    ASSERT_TRUE(device->ResetDevice(0, 0, 0));
    NotifyDeviceReset(window);
    UINT w = 0, h = 0;
    device->GetBackBufferSize(&w, &h);
    ASSERT_EQ(w, size.width);
    ASSERT_EQ(h, size.height);
    Enter(2);
    CScriptTestScene* dumper = CurrentAs<CScriptTestScene>();
    ASSERT_NE(dumper, nullptr);
    Frames(4);
    char name[32];
    std::snprintf(name, sizeof name, "BMP/%010d.bmp", dumper->GetFrameCount() - 1);
    const std::vector<uint8_t> file = ReadFileBytes(name);
    std::filesystem::remove_all("BMP");
    ASSERT_GE(file.size(), 54u + 800u * 600u * 3u);
    // Each quarter of the written frame is a quarter of the back buffer.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col)
        for (int dx : {20, 380})
          for (int dy : {20, 280})
            EXPECT_EQ(BmpPixel(file, 800, 600, col * 400 + dx, row * 300 + dy), kQuarter[row][col])
                << col << "," << row << " at " << dx << "," << dy;
    m_pController->Clear();
    m_pController->Update();
  }
}

}  // namespace
