// The demo game's configuration, music room and replay layouts over the
// pictures its generator makes: each screen reads its layout into parts
// that load and is drawn (PNG into MENU_SCENE_PNG). Skipped when the
// generated pictures are not there (the demo_assets target).
#include <filesystem>

#include "menu_device_fixtures.h"
#include "scenes/system/config_scene.h"
#include "scenes/system/play_view_scene.h"
#include "scenes/system/sound_view_scene.h"
#include "ui/button_sprite.h"

namespace menu_device_test {
namespace {

class DemoMenusBTest : public MenuOnDevice {
 protected:
  void SetUp() override {
    MenuOnDevice::SetUp();
    namespace fs = std::filesystem;
    if (!fs::exists(fs::path(DEMO_ASSETS_DIR) / "sys" / "music_btn.bmp")) GTEST_SKIP() << "no generated demo pictures";
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(DEMO_CFG_DIR, "cfg", options);
    fs::copy(fs::path(DEMO_ASSETS_DIR) / "sys", "sys", options);
  }
  template <class T>
  T* Open(int kind) {
    system->JumpSystemScene(kind, 0, 0);
    Update();
    return dynamic_cast<T*>(play_scene_test::Made()[kind]);
  }
  size_t Shot(const std::string& name) {
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = DrawFrame(&w, &h);
    SavePng(name, px, w, h);
    size_t lit = 0;
    for (uint32_t p : px) lit += (p & 0xFFFFFFu) != 0;
    return lit;
  }
};

TEST_F(DemoMenusBTest, TheConfigurationScreenReadsTheDemoLayout) {
  Make();
  CConfigScene* config = Open<CConfigScene>(kSceneConfig);
  ASSERT_NE(config, nullptr);
  ASSERT_TRUE(config->IsLayoutLoaded());
  EXPECT_EQ(config->GetDecorations().size(), 15u);
  // Every goto button but save and load, exit, defaults, cancel, OK and every
  // choice; all seven gauges.
  for (int i = 2; i <= 30; ++i) EXPECT_NE(config->GetButton(i)->GetButton(), nullptr) << i;
  for (int g = 0; g < 7; ++g) EXPECT_TRUE(config->GetGauge(g)->HasFill()) << g;
  EXPECT_TRUE(config->GetButton(CMenuSceneBase::kButtonGotoConfig)->IsPush());
  EXPECT_GT(Shot("demo_config"), 100000u);
}

TEST_F(DemoMenusBTest, TheMusicRoomAndTheReplayListReadTheDemoLayouts) {
  Make();
  std::fill(system->GetSystemData().m_SoundFlags.begin(), system->GetSystemData().m_SoundFlags.end(), 1);
  std::fill(system->GetSystemData().m_SpareFlags.begin(), system->GetSystemData().m_SpareFlags.end(), 0);
  system->GetSystemData().m_SpareFlags[0] = 1;
  CSoundViewScene* room = Open<CSoundViewScene>(kSceneSoundView);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(room->IsLayoutLoaded());
  EXPECT_EQ(room->GetSlotsPerPage(), 4);
  EXPECT_NE(room->GetTrackButton(1)->GetButton(), nullptr);
  room->Select(1);
  EXPECT_NE(room->GetTitle(), nullptr);
  EXPECT_GT(Shot("demo_music_room"), 100000u);
  CPlayViewScene* replay = Open<CPlayViewScene>(kScenePlayView);
  ASSERT_NE(replay, nullptr);
  ASSERT_TRUE(replay->IsLayoutLoaded());
  EXPECT_TRUE(replay->GetThumbnail(0)->IsCreated());
  EXPECT_FALSE(replay->GetThumbnail(1)->IsCreated());
  EXPECT_TRUE(replay->GetFrame1(1)->IsDisable());
  EXPECT_GT(Shot("demo_replay"), 100000u);
}

}  // namespace
}  // namespace menu_device_test
