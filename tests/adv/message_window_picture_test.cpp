// Pictures of the message window on the software device: a message half
// typed with its speaker's name, then complete with the wait mark, probed at
// named points and written as PNG where UI_FRAME_PNG says.
#include <gtest/gtest.h>

#include <vector>

#include "adv_fixtures.h"
#include "message_window_fixture.h"

namespace {

class WindowPicture : public MessageWindowTest {
 protected:
  uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; }
  // Pixels in the rectangle that differ from the colour.
  int CountNot(const std::vector<uint32_t>& px, UINT w, RECT r, uint32_t colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(px, w, x, y) != colour;
    return n;
  }
  std::vector<uint32_t> DrawFrame(UINT* w, UINT* h) {
    EXPECT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF406080);
    m_pWindow->Draw();
    m_pDevice->EndScene();
    return Frame(w, h);
  }
};

TEST_F(WindowPicture, ANameAHalfTypedMessageAndTheWaitMark) {
  // A dark plate with a light frame, a wait mark of two frames (a white and a
  // grey triangle), and a button plate with two buttons.
  WritePicture("win", 760, 150,
               [](int x, int y) { return (x < 3 || y < 3 || x >= 757 || y >= 147) ? 0xE0E0E0u : 0x101830u; },
               [](int, int) { return 200; });
  WritePicture("mark", 40, 20, [](int x, int) { return x < 20 ? 0xFFFFFFu : 0x909090u; },
               [](int x, int y) { return (x % 20) >= y ? 255 : 0; });
  WritePicture("plate", 200, 40, [](int, int) { return 0x303030u; }, [](int, int) { return 230; });
  WritePicture("button", 120, 30, [](int x, int y) {
    const bool edge = (x % 60) < 2 || y < 2 || (x % 60) >= 58 || y >= 28;
    return edge ? 0xF0F0F0u : (x < 60 ? 0x806040u : 0xC09060u);
  }, [](int, int) { return 255; });
  WriteText("cfg/msg_button.ini",
            "#under Save\nbutton.bmp\n0\n585,5\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n"
            "#under Load\nbutton.bmp\n0\n650,5\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n");
  WriteSettings({{"MsgWinFilename", "win.bmp"},
                 {"MsgWinPosX", "20"},
                 {"MsgWinPosY", "430"},
                 {"MsgWinShowType", "1"},
                 {"MsgWinButtonPlateFilename", "plate.bmp"},
                 {"MsgWinButtonPlatePosX", "580"},
                 {"MsgWinButtonPlatePosY", "0"},
                 {"MsgWinButtonShowType", "0"},
                 {"MsgWaitMarkFilename", "mark.bmp"},
                 {"MsgWaitMarkPattern", "2"},
                 {"MsgWaitMarkSpeed", "0.05"},
                 {"MsgWaitMarkPosX", "730"},
                 {"MsgWaitMarkPosY", "550"},
                 {"MsgNamePosX", "40"},
                 {"MsgNamePosY", "440"},
                 {"MsgStringPosX", "60"},
                 {"MsgStringPosY", "472"},
                 {"MsgFontQuality", "2"},
                 {"MsgFontType", "2"},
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
  CMessageWindow& w = MakeWindow();
  FakePlayer player(nullptr);
  w.SetOwner(&player);
  w.SetTextWait(2);
  w.SetTextAppear(1, 6);
  w.ShowMessage(Record("早瀬 結衣",
                       "「ねえ、今日の放課後、屋上に来てくれる？\n大事な話があるの。……誰にも内緒だよ」"));
  w.RequestShowText();
  int n = 0;
  while (w.GetPanel()->GetWindowState() != CMessageWindowPanel::kShown && n++ < 30) w.Update();
  for (int i = 0; i < 24; ++i) w.Update();
  ASSERT_TRUE(w.IsTextAppearing());
  EXPECT_FALSE(w.GetWaitMark()->IsVisible());
  UINT fw = 0, fh = 0;
  std::vector<uint32_t> px = DrawFrame(&fw, &fh);
  SaveFrame("message_window_typing");
  // The plate's frame; the name drawn; the first line partly typed, the
  // second not yet; no wait mark; the button plate hidden.
  EXPECT_GT(At(px, fw, 21, 431) & 0xFF, 0xA0u);  // light, at the plate's alpha
  EXPECT_GT(CountNot(px, fw, RECT{40, 440, 200, 468}, At(px, fw, 35, 500)), 100);
  EXPECT_GT(CountNot(px, fw, RECT{60, 472, 200, 500}, At(px, fw, 35, 500)), 100);
  EXPECT_EQ(CountNot(px, fw, RECT{60, 502, 700, 530}, At(px, fw, 35, 500)), 0);
  EXPECT_EQ(CountNot(px, fw, RECT{730, 550, 770, 570}, At(px, fw, 35, 500)), 0);
  EXPECT_EQ(At(px, fw, 600, 20), 0x406080u);

  // Complete: both lines and the wait mark; the mouse over the top right
  // brings the button plate.
  w.RequestShowTextAtOnce();
  w.Update();
  w.Update();
  EXPECT_TRUE(w.GetWaitMark()->IsVisible());
  w.HandleInput(660, 15, false);
  w.Update();
  px = DrawFrame(&fw, &fh);
  SaveFrame("message_window_complete");
  EXPECT_GT(CountNot(px, fw, RECT{60, 502, 700, 530}, At(px, fw, 35, 500)), 100);
  EXPECT_EQ(At(px, fw, 745, 553), 0xFFFFFFu);  // the mark's first frame
  EXPECT_NE(At(px, fw, 600, 20), 0x406080u);  // the Save button on the plate
}

// A line length of 0 ("MsgMaxCharNum" absent) must not make the layout loop.
TEST_F(WindowPicture, ALineLengthOfZeroStillLaysOut) {
  WriteSettings({{"MsgFontSize", "20"}, {"MsgMaxLineNum", "3"}});
  CMessageWindow& w = MakeWindow();
  w.ShowMessage(Record("名", "あいうえお"));
  w.RequestShowTextAtOnce();
  for (int i = 0; i < 5; ++i) w.Update();
  EXPECT_TRUE(w.IsTextVisible());
  EXPECT_LE(w.GetMessageText()->GetTextSprite().GetLineCount(), 3);
}

}  // namespace

namespace {

// Pause gives the pictures' textures back (also of parts that never loaded
// one); Resume rebuilds them from their files.
TEST_F(WindowPicture, PauseReleasesThePicturesAndResumeRebuildsThem) {
  WritePlain("win", 200, 100, 0xC08040);
  WritePlain("mark", 20, 20, 0xFFFFFF);
  WritePlain("button", 40, 20, 0x4080C0);
  WriteText("cfg/msg_button.ini", "#inner Save\nbutton.bmp\n0\n300,450\n1 1\n0 0\n0 0\n0 0\n0 0\n0 0\n##\n");
  WriteSettings({{"MsgWinFilename", "win.bmp"}, {"MsgWinPosX", "0"}, {"MsgWinPosY", "400"},
                 {"MsgWaitMarkFilename", "mark.bmp"}, {"MsgWaitMarkPattern", "1"}, {"MsgWaitMarkPosX", "500"},
                 {"MsgWaitMarkPosY", "500"}, {"MsgFontSize", "20"}, {"MsgMaxCharNum", "40"}, {"MsgMaxLineNum", "3"}});
  CMessageWindow& w = MakeWindow();
  w.ShowMessage(Record("", "あ"));
  w.RequestShowTextAtOnce();
  for (int i = 0; i < 3; ++i) w.Update();
  ASSERT_TRUE(w.GetWaitMark()->IsVisible());
  const uint32_t background = 0x406080;
  for (int step = 0; step < 3; ++step) {
    if (step == 1) w.Pause();
    if (step == 2) w.Resume();
    UINT fw = 0, fh = 0;
    std::vector<uint32_t> px = DrawFrame(&fw, &fh);
    const bool drawn = step != 1;
    EXPECT_EQ(At(px, fw, 100, 480), drawn ? 0xC08040u : background) << step;
    EXPECT_EQ(At(px, fw, 510, 510), drawn ? 0xFFFFFFu : background) << step;
    EXPECT_EQ(At(px, fw, 310, 460), drawn ? 0x4080C0u : background) << step;
  }
  w.Restore();
  UINT fw = 0, fh = 0;
  std::vector<uint32_t> px = DrawFrame(&fw, &fh);
  EXPECT_EQ(At(px, fw, 310, 460), 0x4080C0u);
}

}  // namespace
