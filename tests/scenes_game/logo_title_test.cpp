// The game's first scenes on the game's own loop: the logo's black wait
// skipped by a press and its two fades, the jump to the title, the title's
// logo zoom, prompt, menu and start choice, and a new game leaving for the
// story; the frames are looked at (SCENES_GAME_PNG writes them).
#include <gtest/gtest.h>

#include "menu_scene_fixture.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/logo_scene.h"
#include "scenes/game/title_scene.h"

namespace {

const int kSpace = 0x20, kEscape = 0x1B;
const uint32_t kLogo1 = 0x40A0E0, kLogo2 = 0xE0A040;
const uint32_t kSky = 0x2050A0, kTitleLogo = 0xF0F0F0, kPrompt = 0xF0C000;

// Menu cells: item i in column i, the five looks in rows 0-4 as (i, row)
// coded into the colour.
uint32_t ItemColour(int col, int row) { return 0x400000u | uint32_t(col) << 8 | uint32_t(row * 40); }

class LogoTitleTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    WritePlain("obj/a_000_000.bmp", 800, 600, kLogo1);
    WritePlain("obj/a_000_001.bmp", 800, 600, kLogo2);
    WritePlain("obj/b_000_000.bmp", 800, 600, kSky);
    WritePlain("obj/b_000_003.bmp", 520, 180, kTitleLogo);
    WritePlain("obj/b_000_005.bmp", 480, 40, kPrompt);
    WriteSheet("obj/b_000_006.bmp", 12, 5, 120, 20, ItemColour);
    WriteSheet("obj/k_000_001.bmp", 1, 5, 120, 20, [](int, int row) { return ItemColour(0, row); });
    WritePlain("parts/000_000_040.bmp", 8, 8, 0x202020);
  }
};

TEST_F(LogoTitleTest, APressSkipsTheBlackStartThenBothLogosFadeAndTheTitleFollows) {
  Enter(8);
  CLogoScene* logo = CurrentAs<CLogoScene>();
  ASSERT_NE(logo, nullptr);
  Frames(10);
  EXPECT_EQ(logo->GetStep(), -1);
  EXPECT_EQ(At(BackBuffer(), 400, 300), 0u);
  Press(kSpace);
  EXPECT_GE(logo->GetStep(), 0);
  // Fades cannot be skipped: a press during the first fade changes nothing.
  while (logo->GetStep() != 1) Frame();
  Press(kSpace);
  EXPECT_EQ(logo->GetStep(), 1);
  int frames = 0;
  while (logo->GetStep() == 1 && frames < 100) Frame(), ++frames;
  EXPECT_EQ(frames, 38);  // 40 frames in: two went by in the press
  EXPECT_EQ(At(BackBuffer(), 400, 300), kLogo1);
  SavePng("logo_1");
  frames = 0;
  while (logo->GetStep() < 5 && frames < 400) Frame(), ++frames;
  EXPECT_EQ(frames, 252);  // the wait set up, 250 held, the fade-out set up
  while (logo->GetStep() < 10) Frame();
  EXPECT_EQ(At(BackBuffer(), 400, 300), kLogo2);
  ASSERT_TRUE(FramesUntilScene(9, 700));
  EXPECT_NE(CurrentAs<CTitleScene>(), nullptr);
}

TEST_F(LogoTitleTest, TheTitleZoomsItsLogoPromptsAndOpensTheStartChoiceBeforeANewGame) {
  Enter(9);
  CTitleScene* title = CurrentAs<CTitleScene>();
  ASSERT_NE(title, nullptr);
  EXPECT_GT(title->CountActiveParticles(), 0);
  EXPECT_LE(title->CountActiveParticles(), CTitleScene::kParticleCount);
  while (title->GetStep() < 4) Frame();
  Frames(40);
  std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(At(px, 136 + 20, 48 + 20), kTitleLogo);
  // The sky behind the particles, which rise anywhere (seeded from the clock)
  // and add to what they cross: most of a row near the top is the sky.
  int sky = 0;
  for (int x = 0; x < 800; ++x) sky += At(px, x, 20) == kSky ? 1 : 0;
  EXPECT_GT(sky, 400);
  const uint32_t prompt = At(px, 160 + 5, 448 + 5);
  EXPECT_NE(prompt, kSky);
  SavePng("title_prompt");

  Press(kSpace);
  while (title->GetStep() < 7) Frame();
  Frames(25);  // the menu flies in over 20 updates
  ASSERT_EQ(title->GetMenu().GetState(), CMenuItemGroup::kShown);
  px = BackBuffer();
  SavePng("title_menu");
  EXPECT_EQ(At(px, 160 + 5, 442 + 5), ItemColour(1, 0));
  // Items 4-9 show their disabled look and never react.
  for (int i : {4, 7, 9}) EXPECT_TRUE(title->GetMenu().IsDisableItem(i)) << i;
  EXPECT_EQ(At(px, 310 + 5, 458 + 5), ItemColour(4, 4));
  Click(310 + 5, 458 + 5);
  EXPECT_EQ(m_pController->GetCurrentSceneId(), 9);

  Click(160 + 5, 416 + 5);  // start: the choice between 2 and 3 opens
  EXPECT_FALSE(title->GetMenu().IsDisableItem(2));
  EXPECT_FALSE(title->GetMenu().IsDisableItem(3));
  EXPECT_TRUE(title->GetMenu().IsDisableItem(1));
  Press(kEscape);  // the first cancel closes the choice
  EXPECT_TRUE(title->GetMenu().IsDisableItem(2));
  EXPECT_FALSE(title->GetMenu().IsDisableItem(1));
  EXPECT_EQ(title->GetStep(), 7);
  Press(kEscape);  // the second goes back to the prompt
  EXPECT_EQ(title->GetStep(), 4);
  Press(kSpace);
  while (title->GetStep() < 7) Frame();
  Frames(25);

  Click(160 + 5, 416 + 5);
  Click(310 + 5, 406 + 5);  // from the beginning: fade out, then the story
  ASSERT_TRUE(FramesUntilScene(22, 200));
}

TEST_F(LogoTitleTest, TheQuitQuestionKeepsTheMenuStillAndNoReleasesItsItem) {
  WritePlain("obj/c_010_001.bmp", 512, 330, 0x304080);
  WriteSheet("obj/s_000_001.bmp", 1, 5, 268, 50, [](int, int row) { return 0xC00000u + uint32_t(row); });
  WriteSheet("obj/s_000_003.bmp", 1, 5, 268, 50, [](int, int row) { return 0x00C000u + uint32_t(row); });
  Enter(9);
  CTitleScene* title = CurrentAs<CTitleScene>();
  ASSERT_NE(title, nullptr);
  while (title->GetStep() < 4) Frame();
  Press(kSpace);
  while (title->GetStep() < 7) Frame();
  Frames(25);
  Click(390 + 5, 510 + 5);  // quit
  ASSERT_TRUE(title->GetDialog()->IsOpen());
  Frames(15);
  EXPECT_TRUE(title->GetMenu().IsPushItem(11));
  SavePng("title_quit");
  Click(160 + 5, 442 + 5);  // load: behind the dialog, so nothing
  EXPECT_EQ(m_pController->GetCurrentSceneId(), 9);
  EXPECT_FALSE(m_pGame->IsInTransition());
  Click(266 + 5, 332 + 5);  // no
  Frames(16);
  EXPECT_FALSE(title->GetDialog()->IsOpen());
  EXPECT_FALSE(title->GetMenu().IsPushItem(11));
}

}  // namespace
