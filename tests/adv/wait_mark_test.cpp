// The wait mark: its frames advance by the speed and wrap at the pattern
// count; a pattern below 1 counts as 1; a missing picture draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "message_window_fixture.h"
#include "support/log_capture.h"

namespace {

class WaitMark : public MessageWindowTest {};

TEST_F(WaitMark, FramesAdvanceBySpeedAndWrap) {
  // Four frames of 16 x 16, each its own colour (none the default colour key).
  const uint32_t colours[4] = {0xFF0000, 0x2080FF, 0xFFFF00, 0xFFFFFF};
  WritePicture("mark", 64, 16, [&](int x, int) { return colours[x / 16]; }, [](int, int) { return 255; });
  CWaitMark mark;
  ASSERT_TRUE(mark.Load("mark.bmp", 4, 0.5f));
  mark.SetPosition(700, 550);
  mark.Show();
  EXPECT_EQ(mark.GetCell(), 0);
  std::vector<int> cells;
  for (int i = 0; i < 8; ++i) {
    mark.Update();
    cells.push_back(mark.GetCell());
  }
  EXPECT_EQ(cells, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));

  // Drawn: the current frame's colour at the position.
  mark.Update();
  mark.Update();  // frame 1
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF000000);
  mark.Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  EXPECT_EQ(px[size_t(555) * w + 705] & 0xFFFFFF, 0x2080FFu);
  EXPECT_EQ(px[size_t(555) * w + 725] & 0xFFFFFF, 0u);  // one frame wide

  // Show starts again at frame 0; hidden, it neither moves nor draws.
  mark.Show();
  EXPECT_EQ(mark.GetCell(), 0);
  mark.Hide();
  mark.Update();
  EXPECT_EQ(mark.GetCurrent(), 0.0f);
}

// An absent "MsgWaitMarkPattern" reads 0, which cut the picture into no
// columns and never wrapped the frame position.
TEST_F(WaitMark, APatternBelowOneCountsAsOne) {
  WritePlain("mark", 16, 16, 0xFF0000);
  LogCapture log;
  CWaitMark mark;
  ASSERT_TRUE(mark.Load("mark.bmp", 0, 0.75f));
  EXPECT_EQ(mark.GetPattern(), 1);
  EXPECT_EQ(log.CountOf("CWaitMark::Load() パターン数が1未満のため1とします[File:mark.bmp][Pattern:0]"), 1u);
  mark.Show();
  for (int i = 0; i < 10; ++i) {
    mark.Update();
    EXPECT_LT(mark.GetCurrent(), 1.0f);
    EXPECT_EQ(mark.GetCell(), 0);
  }
}

TEST_F(WaitMark, AMissingPictureKeepsPatternAndSpeedAndDrawsNothing) {
  WritePlain("mark", 32, 16, 0xFF0000);
  CWaitMark mark;
  ASSERT_TRUE(mark.Load("mark.bmp", 2, 0.25f));
  EXPECT_FALSE(mark.Load("nothing.bmp", 5, 3.0f));
  EXPECT_EQ(mark.GetPattern(), 2);
  EXPECT_EQ(mark.GetSpeed(), 0.25f);
  EXPECT_FALSE(mark.HasImage());
  mark.Show();
  mark.Update();
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF000000);
  mark.Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  EXPECT_EQ(px[size_t(5) * w + 5] & 0xFFFFFF, 0u);
}

}  // namespace
