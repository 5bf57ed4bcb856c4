// The configuration screen: value buttons and their held looks, the music
// slider by frame click, arrows and drag (clamped at both ends), defaults,
// undo-and-back restoring the values the screen opened with, and a click on
// a settings button never moving a slider.
#include <gtest/gtest.h>

#include "menu_scene_fixture.h"
#include "scenes/game/config_menu_scene.h"

namespace {

const int kMusic = 8;
const int kMusicSlider = 4;

class ConfigMenuTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    WritePlain("obj/c_000_096.bmp", 800, 600, 0x102030);
    auto sheet = [](uint32_t base) {
      return [base](int col, int row) { return base + uint32_t(col << 8 | row * 8); };
    };
    WriteSheet("obj/c_000_039.bmp", 9, 5, 120, 24, sheet(0x200000));
    WriteSheet("obj/c_000_097.bmp", 3, 5, 120, 24, sheet(0x300000));
    WriteSheet("obj/c_000_101.bmp", 13, 5, 70, 24, sheet(0x400000));
    WriteSheet("obj/c_000_102.bmp", 13, 5, 70, 18, sheet(0x500000));
    // Tall enough that the music sample's toggle covers the music slider's frame.
    WriteSheet("obj/c_000_103.bmp", 1, 5, 40, 40, sheet(0x600000));
    WriteSheet("obj/c_000_112.bmp", 2, 5, 12, 16, sheet(0x700000));
    WritePlain("obj/c_000_104.bmp", 200, 16, 0x808080);
    WritePlain("obj/c_000_107.bmp", 190, 12, 0x00C0FF);
    WritePlain("obj/c_000_108.bmp", 10, 16, 0xFFFFFF);
    WriteSheet("obj/c_000_109.bmp", 12, 1, 16, 20, sheet(0xF00000));
  }
  CConfigMenuScene* Open() {
    Enter(15);
    return CurrentAs<CConfigMenuScene>();
  }
  int& Config(int i) { return m_pGame->m_SystemData.ConfigData[i]; }
};

TEST_F(ConfigMenuTest, ValueButtonsSetTheirValueAtOnceAndTheHeldLooksFollow) {
  CConfigMenuScene* scene = Open();
  ASSERT_NE(scene, nullptr);
  CMenuItemGroup& menu = scene->GetSettingsMenu();
  EXPECT_TRUE(menu.IsPushItem(0));  // window
  EXPECT_TRUE(menu.IsPushItem(4));  // screen effects on
  // Full screen at 16 bits (set here: a click would switch the test's window).
  Config(0) = 16;
  scene->RefreshFromConfig();
  const bool held16[4] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.IsPushItem(i), held16[i]) << i;
  Config(0) = 0;
  scene->RefreshFromConfig();
  Click(256 + 5, 162 + 5);  // screen effects off
  EXPECT_EQ(Config(1), 0);
  EXPECT_FALSE(menu.IsPushItem(4));
  EXPECT_TRUE(menu.IsPushItem(5));
  struct Case {
    int x, y, value, item;
  };
  const Case rightButton[] = {{533, 134, 2, 15}, {379, 153, 3, 16}, {533, 153, 1, 18}, {456, 134, 0, 14}};
  for (const Case& c : rightButton) {
    Click(c.x + 5, c.y + 5);
    EXPECT_EQ(Config(11), c.value);
    for (int i = 14; i <= 18; ++i) EXPECT_EQ(menu.IsPushItem(i), i == c.item) << c.value << " " << i;
  }
  // The voice-type toggles, the voice sample and the seventh slider's arrows
  // are not offered.
  for (int i : {19, 25, 31, 34, 47, 48}) EXPECT_FALSE(scene->GetSettingsMenu().GetItem(i)->button->IsValid()) << i;
}

TEST_F(ConfigMenuTest, TheMusicSliderMovesByTenOnItsFrameByOneOnItsArrowsAndFollowsADrag) {
  CConfigMenuScene* scene = Open();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(Config(kMusic), 80);
  EXPECT_EQ(scene->KnobX(kMusicSlider), 190 * 80 / 100 - 5 + 387);
  for (int want : {90, 100, 100}) {
    Click(578, 280);  // the frame right of the knob
    EXPECT_EQ(Config(kMusic), want);
  }
  SavePng("config");
  Click(369 + 4, 272 + 4);  // -
  EXPECT_EQ(Config(kMusic), 99);
  Click(590 + 4, 272 + 4);  // +
  EXPECT_EQ(Config(kMusic), 100);
  Click(390, 280);  // left of the knob
  EXPECT_EQ(Config(kMusic), 90);
  Click(440, 276);  // the sample toggle over the frame: the slider stays
  EXPECT_TRUE(scene->GetSettingsMenu().IsPushItem(32));
  EXPECT_EQ(Config(kMusic), 90);
  Click(440, 276);
  EXPECT_FALSE(scene->GetSettingsMenu().IsPushItem(32));
  EXPECT_EQ(Config(kMusic), 90);

  const int knob = scene->KnobX(kMusicSlider);
  MoveMouse(knob + 4, 280);
  Frame();
  Button(true);
  Frame();
  EXPECT_TRUE(scene->IsDragging());
  MoveMouse(760, 500);  // beyond the right end, outside the frame
  Frame();
  EXPECT_EQ(Config(kMusic), 100);
  MoveMouse(387 + 95, 10);
  Frame();
  EXPECT_EQ(Config(kMusic), 50);
  MoveMouse(20, 280);
  Frame();
  EXPECT_EQ(Config(kMusic), 0);
  Button(false);
  Frame();
  EXPECT_FALSE(scene->IsDragging());
  MoveMouse(500, 280);
  Frame();
  EXPECT_EQ(Config(kMusic), 0);
}

TEST_F(ConfigMenuTest, DefaultsComeBackAtOnceAndUndoRestoresTheOpeningValues) {
  Config(kMusic) = 40;
  Config(11) = 3;
  CConfigMenuScene* scene = Open();
  ASSERT_NE(scene, nullptr);
  Click(256 + 5, 191 + 5);  // waits off
  Click(578, 280);
  EXPECT_EQ(Config(2), 0);
  EXPECT_EQ(Config(kMusic), 50);
  Click(648 + 10, 474 + 10);  // defaults
  EXPECT_EQ(Config(2), 1);
  EXPECT_EQ(Config(kMusic), 80);
  EXPECT_EQ(Config(11), 0);
  EXPECT_TRUE(scene->GetSettingsMenu().IsPushItem(14));
  Click(256 + 5, 302 + 5);  // confirmations off
  EXPECT_EQ(Config(14), 0);
  Click(648 + 10, 504 + 10);  // undo and back
  EXPECT_EQ(Config(kMusic), 40);
  EXPECT_EQ(Config(11), 3);
  EXPECT_EQ(Config(2), 1);
  EXPECT_EQ(Config(14), 1);
  EXPECT_TRUE(m_pGame->IsInTransition());
}

}  // namespace
