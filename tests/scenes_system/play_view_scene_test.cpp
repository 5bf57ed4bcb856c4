// The scene replay list from a layout fixture and a replay list on the
// software device: slots filled row by row per category and page, each part
// at its own origin and step, locked entries with disabled frames and no
// thumbnail, the slot tips on hover, and a press that starts nothing.
#include "menu_device_fixtures.h"
#include "scenes/system/play_view_scene.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"

namespace menu_device_test {
namespace {

constexpr uint32_t kFrame[5] = {0x505050, 0x909090, 0x30A030, 0x50E050, 0x500000};

std::string Button(const char* section, int x, int y) {
  return std::string(section) + "\nbtn.bmp\n" + std::to_string(x) + " " + std::to_string(y) +
         "\n5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n##\n";
}

class PlayViewSceneTest : public MenuOnDevice {
 protected:
  void SetUp() override {
    MenuOnDevice::SetUp();
    Picture("btn.bmp", 5, 1, 40, 20, [](int c, int) { return kFrame[c]; });
    Picture("frame1.bmp", 5, 1, 120, 90, [](int c, int) { return kFrame[c]; });
    Picture("frame2.bmp", 5, 1, 120, 10, [](int c, int) { return kFrame[c] | 0x0000C0; });
    Picture("thumb.bmp", 1, 1, 100, 60, [](int, int) { return 0xD08020u; });
    Picture("tip.bmp", 1, 1, 200, 30, [](int, int) { return 0xF0F0F0u; });
    // Category 0: eight entries with flags 0..7; category 1: one (flag 8).
    std::string list;
    for (int k = 0; k < 8; ++k) list += "#p 0 thumb.bmp tip.bmp\n" + std::to_string(k) + "\n0\n1 2 3\n##\n";
    list += "#p 1 thumb.bmp tip.bmp\n8\n0\n##\n";
    Write("cfg/play_view.ini", list);
    std::string t = "#page_frame_num\n3 2\n##\n#frame\nframe1.bmp\nframe2.bmp\n5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n"
                    "5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n"
                    "50 50\n200 150\n50 130\n200 150\n60 60\n200 150\n400 500\n0 0\n1\n##\n";
    t += Button("#button_gotoplayview", 700, 10);
    for (int k = 0; k < 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "#button_sub_page%02d", k + 1);
      t += Button(name, 100 + 50 * k, 560);
    }
    for (int k = 0; k < 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "#button_category_page%02d", k + 1);
      t += Button(name, 500 + 50 * k, 560);
    }
    Write("cfg/PlayViewScene.ini", t);
  }
  void Open() {
    Make();
    std::vector<int32_t>& flags = system->GetSystemData().m_SpareFlags;
    std::fill(flags.begin(), flags.end(), 0);
    for (int k = 0; k < 9; ++k) flags[size_t(k)] = k != 2;
    system->JumpSystemScene(kScenePlayView, 0, 0);
    Update();
    scene = dynamic_cast<CPlayViewScene*>(play_scene_test::Made()[kScenePlayView]);
    ASSERT_NE(scene, nullptr);
  }
  CPlayViewScene* scene = nullptr;
};

TEST_F(PlayViewSceneTest, SlotsFillRowByRowWithEachPartAtItsOwnOriginAndStep) {
  Open();
  EXPECT_TRUE(scene->GetButton(CMenuSceneBase::kButtonGotoPlayView)->IsPush());
  // Slot 4: column 1, row 1.
  EXPECT_EQ(scene->GetFrame1(4)->GetPos().x, 250);
  EXPECT_EQ(scene->GetFrame1(4)->GetPos().y, 200);
  EXPECT_EQ(scene->GetFrame2(4)->GetPos().y, 280);
  EXPECT_EQ(scene->GetThumbnail(4)->GetPos().x, 260);
  EXPECT_EQ(scene->GetThumbnail(4)->GetPos().y, 210);
  ASSERT_NE(scene->GetSlotTip(4), nullptr);
  EXPECT_EQ(scene->GetSlotTip(4)->GetPosition().x, 400);
  // Eight entries at six a page: two sub pages.
  EXPECT_FALSE(scene->GetButton(21)->IsDisable());
  EXPECT_TRUE(scene->GetButton(22)->IsDisable());
  // The locked entry 2: frames disabled, no thumbnail, no tip.
  EXPECT_TRUE(scene->GetFrame1(2)->IsDisable());
  EXPECT_TRUE(scene->GetFrame2(2)->IsDisable());
  EXPECT_FALSE(scene->GetThumbnail(2)->IsCreated());
  EXPECT_EQ(scene->GetSlotTip(2), nullptr);
  // Page 1 begins with the seventh entry of the category.
  scene->ShowSubPage(1);
  EXPECT_TRUE(scene->GetThumbnail(0)->IsCreated());
  EXPECT_TRUE(scene->GetThumbnail(1)->IsCreated());
  EXPECT_EQ(scene->GetFrame1(2)->GetSize().cx, 0) << "no third entry";
  // A category without entries still has one page, with empty slots.
  scene->ShowCategoryPage(2);
  EXPECT_FALSE(scene->GetButton(20)->IsDisable());
  EXPECT_TRUE(scene->GetButton(21)->IsDisable());
  EXPECT_EQ(scene->GetFrame1(0)->GetSize().cx, 0);
}

TEST_F(PlayViewSceneTest, HoveringASlotShowsItsTipAndAPressStartsNothing) {
  Open();
  // The tip follows the front frame (frame image 2) of the slot.
  Update(60, 135);
  Update(60, 135);
  EXPECT_TRUE(scene->GetSlotTip(0)->IsVisible());
  EXPECT_FALSE(scene->GetSlotTip(1)->IsVisible());
  std::vector<std::string> lines = Update(60, 135, true);
  lines.push_back("");
  Update(60, 135);
  EXPECT_TRUE(scene->GetFrame2(0)->IsPush()) << "only the button's own state";
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("ctl", 0), std::string::npos) << l;
  EXPECT_EQ(system->GetSceneController()->GetCurrentSceneId(), kScenePlayView);
  // Away from the slots the tip goes.
  Update(790, 10);
  EXPECT_TRUE(scene->GetSlotTip(0)->IsDisappearing() || !scene->GetSlotTip(0)->IsVisible());
  // The frame: frame 1, the thumbnail over it, frame 2 over the thumbnail.
  system->GetSystemData().ConfigData[13] = 1;
  Update(260, 210);
  Update(260, 210);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = DrawFrame(&w, &h);
  auto at = [&](int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFF; };
  EXPECT_EQ(at(252, 52), kFrame[0]);
  EXPECT_EQ(at(270, 70), 0xD08020u);
  EXPECT_EQ(at(270, 135), kFrame[0] | 0xC0);
  EXPECT_EQ(at(70, 135), kFrame[2] | 0xC0) << "held since the press";
  EXPECT_EQ(at(452, 52), kFrame[4]) << "the locked entry's frame";
  SavePng("play_view_scene", px, w, h);
}

}  // namespace
}  // namespace menu_device_test
