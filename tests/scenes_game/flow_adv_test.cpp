// The ADV play sub-scene: a frame of a story script (background and message
// window with the gauge panel slid in) read back, probed and written as PNG
// where FLOW_FRAME_PNG says; the message-window buttons by role (the exit
// question and its answers, back to the last choice following the
// snapshot); a script ending during a transition; the right-click menu.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/flow_adv_scene.h"

namespace flow_test {
namespace {

const uint32_t kRoomColour = 0x3060A0u;

class AdvPlay : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A plate with a light frame, a button plate with the buttons of roles
    // "BackSelection" and "Exit", and the background.
    BmpFixture win;
    win.width = 760;
    win.height = 150;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 760; ++x)
        win.pixels.push_back((x < 3 || y < 3 || x >= 757 || y >= 147) ? 0xE0E0E0u : 0x101830u);
    WriteFileBytes("win.bmp", win.Bytes());
    WriteFileBytes("win.alp", std::vector<uint8_t>(760 * 150, 200));
    WritePlain("plate", 200, 40, 0x303030u);
    WritePlain("button", 120, 30, 0xC09060u);
    std::ofstream("cfg/msg_button.ini", std::ios::binary)
        << "#under BackSelection\nbutton.bmp\n0\n585,5\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n"
           "#under Exit\nbutton.bmp\n0\n650,5\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n";
    WriteSettings({{"MsgWinFilename", "win.bmp"},
                   {"MsgWinPosX", "20"},
                   {"MsgWinPosY", "430"},
                   {"MsgWinShowType", "1"},
                   {"MsgWinButtonPlateFilename", "plate.bmp"},
                   {"MsgWinButtonPlatePosX", "580"},
                   {"MsgWinButtonPlatePosY", "0"},
                   {"MsgWinButtonShowType", "0"},
                   {"MsgNamePosX", "40"},
                   {"MsgNamePosY", "440"},
                   {"MsgStringPosX", "60"},
                   {"MsgStringPosY", "472"},
                   {"MsgFontSize", "24"},
                   {"MsgColorR", "255"},
                   {"MsgColorG", "255"},
                   {"MsgColorB", "255"},
                   {"MsgNameColorR", "255"},
                   {"MsgNameColorG", "220"},
                   {"MsgNameColorB", "120"},
                   {"MsgLineInterval", "6"},
                   {"MsgMaxCharNum", "52"},
                   {"MsgMaxLineNum", "3"}});
    BmpFixture room;
    room.width = 800;
    room.height = 600;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) room.pixels.push_back(y < 300 ? kRoomColour : 0x806040u + uint32_t(x / 8));
    std::filesystem::create_directories("bg");
    WriteFileBytes("bg/room.bmp", room.Bytes());
    // The gauge panel's background.
    WritePlain("obj/f_000_032", 312, 200, 0x402020u);
    WritePlain("obj/f_000_033", 40, 20, 0xE0C000u);
  }
  CFlowAdvScene* Adv() { return SubScene<CFlowAdvScene>(); }
};

TEST_F(AdvPlay, AFrameShowsTheStageTheMessageAndTheGaugePanel) {
  WriteStoryScript(false, "000",
                   "1 nop\n10 194 s0=\"bg\\\\room.bmp\"\n"
                   "11 192 s0=\"早瀬 結衣\" s1=\"「ねえ、今日の放課後、屋上に来てくれる？\\n大事な話があるの」\"\n"
                   "12 nop\n");
  MakeGame();
  Enter(16);
  FrameUntil([&] { return Adv() != nullptr; }, 10);
  ASSERT_NE(Adv(), nullptr);
  // The message window comes in; the cursor over the panel's strip.
  FrameUntil([&] { return Player()->GetMessageWindowAlpha() >= 255; }, 120);
  MoveTo(790, 100);
  Frame(25);
  EXPECT_EQ(Flow()->GetMenuLayer()->GetHoverState(), CFlowMenuLayer::kShown);
  EXPECT_EQ(Adv()->GetDialog()->IsOpen(), false);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadFrame(&w, &h);
  SaveFrame("flow_adv_play");
  ASSERT_EQ(w, 800u);
  EXPECT_EQ(At(px, w, 100, 100), kRoomColour);                  // the stage
  EXPECT_GT(At(px, w, 21, 431) & 0xFF, 0xA0u);                  // the plate's light frame
  EXPECT_NE(At(px, w, 100, 300), At(px, w, 100, 500));          // the plate darkens the stage
  EXPECT_EQ(At(px, w, 700, 150), 0x402020u);                    // the gauge panel slid in
  int lit = 0;                                                   // the text on the plate
  for (int y = 472; y < 500; ++y)
    for (int x = 60; x < 400; ++x) lit += (At(px, w, x, y) & 0xFF) > 0xC0;
  EXPECT_GT(lit, 100);
  // The script waits for the click on its message.
  EXPECT_FALSE(Player()->IsScriptEnded());
  EXPECT_FALSE(Adv()->IsDone());
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

class AdvButtons : public AdvPlay {
 protected:
  void SetUp() override {
    AdvPlay::SetUp();
    WriteStoryScript(false, "000", "1 nop\n10 192 s0=\"ユイ\" s1=\"あいうえお\"\n11 nop\n");
    for (const char* name : {"obj/c_010_000", "obj/c_010_001"}) WritePlain(name, 512, 400, 0x505050u);
    for (const char* name : {"obj/s_000_000", "obj/s_000_001", "obj/s_000_003"})
      WritePlain(name, 268, 250, 0xA0A0F0u);  // five 268 x 50 cells
    MakeGame();
    Enter(16);
    FrameUntil([&] { return Adv() != nullptr && Player()->GetMessageWindowAlpha() >= 255; }, 120);
  }
  // The mouse over the button plate until it has come in.
  void ShowButtons() {
    MoveTo(660, 15);
    Frame(30);
  }
};

TEST_F(AdvButtons, TheExitButtonAsksAndItsAnswersCloseOrQuit) {
  ASSERT_NE(Adv(), nullptr);
  CConfirmDialog* dialog = Adv()->GetDialog();
  ShowButtons();
  ClickAt(670, 15);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetKind(), CConfirmDialog::kQuitGame);
  Frame(20);
  ASSERT_EQ(dialog->GetState(), CConfirmDialog::kOpen);
  SaveFrame("flow_adv_exit_dialog");
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadFrame(&w, &h);
  EXPECT_EQ(At(px, w, 300, 120), 0x505050u);  // the plate over the dimmed stage
  EXPECT_LT(At(px, w, 100, 100) & 0xFF, kRoomColour & 0xFF);
  // While the dialog is open the script takes no input: a click elsewhere
  // does not erase the message.
  ClickAt(100, 100);
  Frame();
  EXPECT_FALSE(Player()->IsScriptEnded());
  // No closes it; a right-click too.
  ClickAt(280, 340);
  Frame(20);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(Player()->IsMessageButtonPushDown(8));
  ShowButtons();
  ClickAt(670, 15);
  Frame(20);
  ASSERT_EQ(dialog->GetState(), CConfirmDialog::kOpen);
  ClickAt(100, 100, 2);
  Frame(20);
  EXPECT_FALSE(dialog->IsOpen());
  // Yes quits through the game's scene 20 over 60 frames.
  ShowButtons();
  ClickAt(670, 15);
  Frame(20);
  ASSERT_EQ(dialog->GetState(), CConfirmDialog::kOpen);
  ClickAt(280, 280);
  EXPECT_EQ(dialog->GetResult(), 0);
  Frame();
  EXPECT_EQ(m_pController->GetCurrentSceneId(), 20);
  EXPECT_TRUE(m_pController->IsInTransition());
}

TEST_F(AdvButtons, BackToTheLastChoiceIsEnabledOnlyWhileTheSnapshotIsValid) {
  ASSERT_NE(Adv(), nullptr);
  Frame();
  EXPECT_TRUE(Player()->IsMessageButtonDisable(2));
  m_pGame->m_SnapshotRecord.LocalSystemData[CStoryFlowScene::kSlotSnapshotValid] = 1;
  Frame();
  EXPECT_FALSE(Player()->IsMessageButtonDisable(2));
  // Its press restarts the flow from the snapshot (scene 25).
  ShowButtons();
  ClickAt(600, 15);
  Frame();
  EXPECT_EQ(m_pController->GetCurrentSceneId(), 25);
}

TEST_F(AdvButtons, TheRightClickMenuCallsTheSceneOfTheSetting) {
  ASSERT_NE(Adv(), nullptr);
  struct Case {
    int setting;
    int scene;  // 0: none
  };
  // (2 means skip while GK_NO is held, which erases the message.)
  const Case cases[] = {{1, 15}, {3, 11}, {4, 10}, {5, 0}, {6, 0}};
  for (const Case& c : cases) {
    m_pGame->m_SystemData.ConfigData[11] = c.setting;
    MoveTo(100, 100);
    Frame();
    win32::test::InjectMouseButton(Hwnd(), 2, true);
    Pump();
    Frame();
    win32::test::InjectMouseButton(Hwnd(), 2, false);
    Pump();
    Frame();
    if (c.scene != 0) {
      EXPECT_EQ(m_pController->GetCurrentSceneId(), c.scene) << c.setting;
      // The flow stays underneath, paused; back to it.
      m_pController->Return();
      m_pController->StartTransition(0, 0);
      Frame(2);
      EXPECT_EQ(m_pController->GetCurrentSceneId(), 16) << c.setting;
    } else {
      EXPECT_EQ(m_pController->GetCurrentSceneId(), 16) << c.setting;
    }
    ASSERT_NE(Flow(), nullptr);
    EXPECT_NE(Adv(), nullptr);
    Frame(5);
  }
}

}  // namespace
}  // namespace flow_test
