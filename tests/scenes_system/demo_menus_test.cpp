// The demo game's own menu layouts over the pictures its generator makes:
// every section reads into parts that load, and the gallery, the viewer and
// the save and load screens are drawn (PNG into MENU_SCENE_PNG). Skipped
// when the generated pictures are not there (the demo_assets target).
#include <gtest/gtest.h>

#include <filesystem>

#include "menu_fixture.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/data_scene.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace menu_test {
namespace {

class DemoMenusTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    namespace fs = std::filesystem;
    if (!fs::exists(fs::path(DEMO_ASSETS_DIR) / "sys" / "menu_btn.bmp")) GTEST_SKIP() << "no generated demo pictures";
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(DEMO_CFG_DIR, "cfg", options);
    for (const char* dir : {"sys", "obj"}) fs::copy(fs::path(DEMO_ASSETS_DIR) / dir, dir, options);
  }
  // Counts the lit pixels of a frame and writes it.
  size_t Shot(const std::string& name) {
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Render(&w, &h);
    WritePng(name, px, w, h);
    size_t lit = 0;
    for (uint32_t p : px) lit += (p & 0xFFFFFFu) != 0;
    return lit;
  }
};

TEST_F(DemoMenusTest, TheGalleryAndItsViewerReadTheDemoLayouts) {
  Make();
  CCgViewScene* gallery = Open<CCgViewScene>(kSceneCgView);
  ASSERT_NE(gallery, nullptr);
  ASSERT_TRUE(gallery->IsLayoutLoaded());
  EXPECT_EQ(gallery->GetDecorations().size(), 1u);
  EXPECT_EQ(gallery->GetFrameCount(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gallery->GetThumbnail(i)->IsCreated()) << i;
  EXPECT_NE(gallery->GetButton(CMenuSceneBase::kButtonGotoSave)->GetButton(), nullptr);
  EXPECT_TRUE(gallery->GetButton(CMenuSceneBase::kButtonGotoCgView)->IsPush());
  MoveTo(190, 150);
  EXPECT_GT(Shot("demo_gallery.png"), 100000u);
  Click(190, 150);
  Frames(25);
  CCgViewSceneInner* viewer = dynamic_cast<CCgViewSceneInner*>(LastScene());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->GetFirstPicture().IsValid());
  EXPECT_NE(viewer->GetPlate(), nullptr);
  EXPECT_GT(Shot("demo_viewer.png"), 400000u);
}

TEST_F(DemoMenusTest, TheSaveAndLoadScreensReadTheDemoLayout) {
  Make();
  system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  Frame();
  system->CallFastSystemScene(kSceneSave, 0, 0);
  Frames(3);
  CDataScene* save = dynamic_cast<CDataScene*>(LastScene());
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->IsLayoutLoaded());
  EXPECT_EQ(save->GetFrameCount(), 6);
  EXPECT_NE(save->GetFront(0)->GetButton(), nullptr);
  ASSERT_NE(save->GetBox(), nullptr);
  Click(190, 150);
  Frame();
  MoveTo(190, 150);
  EXPECT_FALSE(save->GetSlotInformation().empty());
  EXPECT_GT(Shot("demo_save.png"), 100000u);
  // The overwrite question over the used slot.
  Data().ConfigData[14] = 1;
  Frames(10);
  Click(190, 150);
  Frames(20);
  EXPECT_TRUE(save->GetBox()->IsOpen());
  Shot("demo_save_question.png");
  Click(500, 500, 2);
  Frames(20);
  system->JumpSystemScene(kSceneLoad, 0, 0);
  Frames(3);
  CDataScene* load = dynamic_cast<CDataScene*>(LastScene());
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->GetFront(0)->IsDisable());
  EXPECT_TRUE(load->GetFront(1)->IsDisable());
  Shot("demo_load.png");
}

}  // namespace
}  // namespace menu_test
