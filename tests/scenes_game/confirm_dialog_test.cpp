// The yes/no dialog of the menu scenes: its three kinds and their pictures,
// the 15-frame zoom, one answer per question, the immediate yes when
// confirmations are off, and what it draws over the screen.
#include <gtest/gtest.h>

#include "menu_scene_fixture.h"
#include "scenes/game/confirm_dialog.h"

namespace {

const uint32_t kPlate[3] = {0x304080, 0x208040, 0x802040};
const uint32_t kYes[3] = {0xC00000, 0x00C000, 0x0000C0};
const uint32_t kNo = 0x808000;
const uint32_t kBackground = 0xFFFFFF;

// Cell rows of a button: normal, over, held, held-over, disabled.
uint32_t Look(uint32_t base, int row) { return base + uint32_t(row) * 0x000008; }

class ConfirmDialogTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    const char* plates[3] = {"obj/c_010_001.bmp", "obj/c_010_000.bmp", "obj/c_010_002.bmp"};
    const char* yes[3] = {"obj/s_000_001.bmp", "obj/s_000_000.bmp", "obj/s_000_002.bmp"};
    for (int k = 0; k < 3; ++k) {
      WritePlain(plates[k], 512, 330, kPlate[k]);
      const uint32_t base = kYes[k];
      WriteSheet(yes[k], 1, 5, 268, 50, [base](int, int row) { return Look(base, row); });
    }
    WriteSheet("obj/s_000_003.bmp", 1, 5, 268, 50, [](int, int row) { return Look(kNo, row); });
  }
  // Feeds the dialog a frame: the point and press, then its Update.
  void Tick(CConfirmDialog& d, int x, int y, bool press) {
    d.UpdateInput(x, y, press);
    d.Update();
  }
  std::vector<uint32_t> DrawOver(CConfirmDialog& d) {
    CRendererFacade& r = m_pGame->m_Renderer;
    EXPECT_TRUE(r.BeginScene());
    r.Clear(0xFF000000u | kBackground);
    d.Draw();
    r.EndScene();
    return BackBuffer();
  }
};

TEST_F(ConfirmDialogTest, EachKindOpensOverFifteenFramesWithItsPicturesAndTakesOneAnswer) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    CConfirmDialog d(m_pGame);
    d.Open(kind);
    EXPECT_EQ(d.GetKind(), kind);
    EXPECT_EQ(d.GetState(), CConfirmDialog::kOpening);
    for (int i = 0; i < 14; ++i) Tick(d, 300, 290, true);  // presses while opening reach nothing
    EXPECT_TRUE(d.IsAnimating());
    Tick(d, -9999, -9999, false);
    EXPECT_EQ(d.GetState(), CConfirmDialog::kOpen);
    EXPECT_EQ(d.GetResult(), -1);

    std::vector<uint32_t> px = DrawOver(d);
    // Dimmed by black at alpha 160: 255 x 95 / 255.
    EXPECT_NEAR(int(At(px, 20, 20) & 0xFF), 95, 2);
    EXPECT_EQ(At(px, 144 + 10, 88 + 10), kPlate[kind]);
    EXPECT_EQ(At(px, 266 + 5, 270 + 5), Look(kYes[kind], 0));
    EXPECT_EQ(At(px, 266 + 5, 332 + 5), Look(kNo, 0));

    Tick(d, 300, 290, true);  // yes
    EXPECT_EQ(d.GetResult(), 0);
    Tick(d, 300, 350, true);  // a second click reaches no button
    EXPECT_EQ(d.GetResult(), 0);
    px = DrawOver(d);
    EXPECT_EQ(At(px, 266 + 5, 270 + 5), Look(kYes[kind], 2));  // held
    EXPECT_EQ(At(px, 266 + 5, 332 + 5), Look(kNo, 0));

    d.Close();
    EXPECT_EQ(d.GetState(), CConfirmDialog::kClosing);
    for (int i = 0; i < 15; ++i) Tick(d, -9999, -9999, false);
    EXPECT_FALSE(d.IsOpen());
    px = DrawOver(d);
    EXPECT_EQ(At(px, 20, 20), kBackground);
  }
}

TEST_F(ConfirmDialogTest, NoIsAnswerOneAndOpeningTwiceKeepsTheFirstQuestion) {
  CConfirmDialog d(m_pGame);
  d.Open(CConfirmDialog::kOverwriteSlot);
  for (int i = 0; i < 5; ++i) Tick(d, -9999, -9999, false);
  d.Open(CConfirmDialog::kQuitGame);
  EXPECT_EQ(d.GetKind(), CConfirmDialog::kOverwriteSlot);
  for (int i = 0; i < 10; ++i) Tick(d, -9999, -9999, false);
  d.Open(CConfirmDialog::kQuitGame);
  EXPECT_EQ(d.GetKind(), CConfirmDialog::kOverwriteSlot);
  EXPECT_EQ(At(DrawOver(d), 150, 100), kPlate[2]);
  Tick(d, 300, 340, true);
  EXPECT_EQ(d.GetResult(), 1);
  Tick(d, 300, 280, true);
  EXPECT_EQ(d.GetResult(), 1);
}

TEST_F(ConfirmDialogTest, TheZoomGrowsAboutTheScreenCentreFromHalfSize) {
  CConfirmDialog d(m_pGame);
  d.Open(CConfirmDialog::kQuitGame);
  Tick(d, -9999, -9999, false);
  // After one step the plate is a little over half size about (400, 300):
  // its left edge near 400 - 256 x s, the screen corner only lightly dimmed.
  std::vector<uint32_t> px = DrawOver(d);
  const int dim = int(At(px, 5, 5) & 0xFF);
  EXPECT_GT(dim, 200);
  EXPECT_LT(dim, 255);
  EXPECT_NE(At(px, 150, 95), kPlate[0] & 0xFFFFFF);  // outside the half-size plate
  EXPECT_NE(At(px, 400, 300), kBackground);         // the plate's middle is covered
}

TEST_F(ConfirmDialogTest, WithConfirmationsOffTheAnswerIsYesAtOnceAndNothingIsDrawn) {
  m_pGame->m_SystemData.ConfigData[14] = 0;
  CConfirmDialog d(m_pGame);
  d.Open(CConfirmDialog::kReturnToTitle);
  EXPECT_EQ(d.GetResult(), 0);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_FALSE(d.IsAnimating());
  EXPECT_EQ(At(DrawOver(d), 150, 100), kBackground);
  Tick(d, 300, 350, true);  // the no button is disabled
  EXPECT_EQ(d.GetResult(), 0);
  d.Close();
  EXPECT_FALSE(d.IsOpen());
}

TEST_F(ConfirmDialogTest, MissingPicturesLeaveInvalidButtonsThatAreNeverChosen) {
  std::filesystem::remove("obj/s_000_001.bmp");
  std::filesystem::remove("obj/s_000_003.bmp");
  CConfirmDialog d(m_pGame);
  d.Open(CConfirmDialog::kQuitGame);
  for (int i = 0; i < 15; ++i) Tick(d, -9999, -9999, false);
  ASSERT_EQ(d.GetState(), CConfirmDialog::kOpen);
  Tick(d, 300, 290, true);
  Tick(d, 300, 350, true);
  EXPECT_EQ(d.GetResult(), -1);
  d.Close();
  for (int i = 0; i < 15; ++i) Tick(d, -9999, -9999, false);
  EXPECT_FALSE(d.IsOpen());
}

}  // namespace
