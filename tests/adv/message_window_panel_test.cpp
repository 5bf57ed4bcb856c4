// The message window's panel: captions shared by file and place, the window
// and button-plate animations of each show type, the mouse routed to the
// first button under it, and what the draw does with the window opacity and
// the captions setting.
#include <gtest/gtest.h>

#include <vector>

#include "message_window_fixture.h"
#include "support/log_capture.h"

namespace {

class Panel : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    WritePlain("win", 400, 100, 0xFFFFFF);
    WritePlain("plate", 200, 40, 0x0000FF);
    // Two cells: the normal look red, the others green.
    WritePicture("button", 80, 30, [](int x, int) { return x < 40 ? 0xFF0000u : 0x20C020u; },
                 [](int, int) { return 255; });
    WritePlain("caption", 60, 20, 0xFFFF00);
    WritePlain("caption2", 60, 20, 0x00FFFF);
    m_Panel.SetSystemData(&m_SystemData);
  }
  // A button section at (x, y), 40 x 30, of the type, with an optional caption.
  static MessageButtonSection Button(int index, int type, int x, int y, const std::string& caption = "",
                                     int cx = 0, int cy = 0, int kind = 0) {
    MessageButtonSection s;
    s.index = index;
    s.image = "button.bmp";
    s.type = type;
    s.x = x;
    s.y = y;
    s.cols = 2;
    s.rows = 1;
    const int cells[10] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 10; ++i) s.cells[i] = cells[i];
    s.caption = caption;
    s.captionX = cx;
    s.captionY = cy;
    s.captionKind = kind;
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_Panel.Update();
  }
  uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; }

  CMessageWindowPanel m_Panel;
};

TEST_F(Panel, CaptionsAreSharedBySameFileAtTheSamePlace) {
  m_Panel.AddButton(Button(0, 0, 0, 0, "caption.bmp", 10, 10, 1));
  m_Panel.AddButton(Button(1, 0, 50, 0, "caption.bmp", 10, 10, 1));   // shares 0's
  m_Panel.AddButton(Button(2, 0, 100, 0, "caption.bmp", 20, 10, 1));  // another place: its own
  m_Panel.AddButton(Button(20, 0, 150, 0, "caption.bmp", 20, 10, 1)); // shares 2's
  m_Panel.AddButton(Button(21, 0, 200, 0, "missing.bmp", 10, 10, 1)); // no caption
  m_Panel.AddButton(Button(22, 0, 250, 0));                           // none asked
  EXPECT_NE(m_Panel.GetCaptionEffect(0), nullptr);
  EXPECT_EQ(m_Panel.GetCaptionShare(0), -1);
  EXPECT_EQ(m_Panel.GetCaptionEffect(1), nullptr);
  EXPECT_EQ(m_Panel.GetCaptionShare(1), 0);
  EXPECT_NE(m_Panel.GetCaptionEffect(2), nullptr);
  EXPECT_EQ(m_Panel.GetCaptionShare(2), -1);
  EXPECT_EQ(m_Panel.GetCaptionShare(20), 2);
  EXPECT_EQ(m_Panel.GetCaptionEffect(21), nullptr);
  EXPECT_EQ(m_Panel.GetCaptionShare(21), -1);
  EXPECT_EQ(m_Panel.GetCaptionEffect(22), nullptr);
  EXPECT_EQ(m_Panel.GetCaptionEffect(2)->GetPosition().x, 20);
  EXPECT_EQ(m_Panel.GetCaptionEffect(0)->GetDuration(), 15);
  EXPECT_FALSE(m_Panel.GetCaptionEffect(0)->IsVisible());
  // One picture for the shared file in the panel's cache, beside the button's.
  EXPECT_EQ(m_Panel.GetImageCache().GetCount(), 2u);
}

// Kinds outside 0..5 have no effect class: they get the plain one.
TEST_F(Panel, ACaptionKindOutsideTheTableGetsThePlainEffect) {
  LogCapture log;
  m_Panel.AddButton(Button(0, 0, 0, 0, "caption.bmp", 0, 0, 6));
  m_Panel.AddButton(Button(1, 0, 50, 0, "caption2.bmp", 0, 0, -1));
  m_Panel.AddButton(Button(2, 0, 100, 0, "caption.bmp", 9, 9, 3));
  EXPECT_NE(dynamic_cast<CPlainAppearEffect*>(m_Panel.GetCaptionEffect(0)), nullptr);
  EXPECT_NE(dynamic_cast<CPlainAppearEffect*>(m_Panel.GetCaptionEffect(1)), nullptr);
  auto* tween = dynamic_cast<CTweenKindAppearEffect*>(m_Panel.GetCaptionEffect(2));
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(tween->GetKind(), 19);
  EXPECT_EQ(log.CountOf("CMessageWindowPanel::AddButton() キャプション効果の種類が範囲外です[Kind:6]"), 1u);
  EXPECT_EQ(log.CountOf("CMessageWindowPanel::AddButton() キャプション効果の種類が範囲外です[Kind:-1]"), 1u);
}

TEST_F(Panel, ShowTypeTwoRisesFromThePlateHeightInFifteenUpdates) {
  m_Panel.SetWindowPlate("win.bmp", 200, 450);
  m_Panel.SetShowType(2);
  m_Panel.ShowWindow();
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kAppearing);
  std::vector<int> ys, alphas;
  for (int i = 0; i < 15; ++i) {
    m_Panel.Update();
    ys.push_back(m_Panel.GetWindowOffset().y);
    alphas.push_back(m_Panel.GetWindowAlpha());
  }
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kShown);
  EXPECT_EQ(ys.back(), 0);
  EXPECT_EQ(alphas.back(), 255);
  EXPECT_EQ(alphas[13], 255 * 14 / 15);
  // Fast first, slow at the end, always toward the place.
  EXPECT_GT(100 - ys[0], ys[12] - ys[13]);
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]);
  EXPECT_GT(ys[0], 0);

  m_Panel.HideWindow();
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kDisappearing);
  Frames(14);
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kDisappearing);
  Frames(1);
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kHidden);
  EXPECT_EQ(m_Panel.GetWindowAlpha(), 0);
}

// Show types outside the known ones used to enter the appearing state with
// nothing to end it, so a script waiting for the window stalled: they act as
// type 0 now.
TEST_F(Panel, UnknownShowTypesActAsTypeZero) {
  LogCapture log;
  m_Panel.SetWindowPlate("win.bmp", 200, 450);
  m_Panel.SetButtonPlate("plate.bmp", 600, 0, 600, 500);
  m_Panel.SetShowType(3);
  m_Panel.SetButtonShowType(-2);
  EXPECT_EQ(m_Panel.GetShowType(), 0);
  EXPECT_EQ(m_Panel.GetButtonShowType(), 0);
  EXPECT_EQ(log.CountOf("CMessageWindowPanel::SetShowType() 表示タイプが範囲外のため0とします[Type:3]"), 1u);
  EXPECT_EQ(log.CountOf("CMessageWindowPanel::SetButtonShowType() 表示タイプが範囲外のため0とします[Type:-2]"), 1u);
  m_Panel.ShowWindow();
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kShown);
  m_Panel.HandleInput(650, 10, false);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kShown);
  m_Panel.HideWindow();
  EXPECT_EQ(m_Panel.GetWindowState(), CMessageWindowPanel::kHidden);
}

TEST_F(Panel, ButtonShowTypeThreeRestsAtTheBottomAndSlidesInOnHover) {
  m_Panel.SetWindowPlate("win.bmp", 200, 450);
  m_Panel.SetButtonPlate("plate.bmp", 600, 400, 600, 560);
  m_Panel.SetButtonShowType(3);
  m_Panel.ShowWindow();
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kHidden);
  EXPECT_EQ(m_Panel.GetButtonPlateOffset().y, 160);
  EXPECT_EQ(m_Panel.GetButtonPlateAlpha(), 255);

  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF000000);
  m_Panel.DrawButtonPlate();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  EXPECT_EQ(At(px, w, 610, 570), 0x0000FFu);  // drawn opaque at its rest
  EXPECT_EQ(At(px, w, 610, 410), 0x000000u);

  // Above the resting plate's top nothing happens; on it the plate comes up.
  m_Panel.HandleInput(610, 550, false);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kHidden);
  m_Panel.HandleInput(610, 565, false);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kAppearing);
  Frames(1);
  EXPECT_GT(m_Panel.GetButtonPlateOffset().y, 100);  // fast first
  EXPECT_LT(m_Panel.GetButtonPlateOffset().y, 160);
  Frames(13);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kAppearing);
  Frames(1);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kShown);
  EXPECT_EQ(m_Panel.GetButtonPlateOffset().y, 0);
  // Leaving the hot rectangle slides it back down.
  m_Panel.HandleInput(100, 100, false);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kDisappearing);
  Frames(15);
  EXPECT_EQ(m_Panel.GetButtonPlateState(), CMessageWindowPanel::kHidden);
  EXPECT_EQ(m_Panel.GetButtonPlateOffset().y, 160);
}

// Buttons are fed in index order and the first that can react takes the
// point: an under button over an inner one wins, but a held push button
// cannot react, so the inner one below it gets the click.
TEST_F(Panel, OnlyTheFirstButtonThatCanReactTakesTheClick) {
  struct Case {
    const char* name;
    int underType;
    bool holdUnder;
    bool underTakes;
  };
  const Case cases[] = {
      {"push button up", 0, false, true},
      {"held push button", 0, true, false},
      {"held toggle", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMessageWindowPanel panel;
    panel.SetSystemData(&m_SystemData);
    panel.SetWindowPlate("win.bmp", 0, 400);
    panel.SetButtonPlate("plate.bmp", 0, 400, 0, 400);
    panel.AddButton(Button(0, c.underType, 10, 410));
    panel.AddButton(Button(20, 0, 10, 410));
    panel.ShowWindowAtOnce();
    panel.HandleInput(20, 420, false);  // the plate shows (type 0: at once)
    ASSERT_EQ(panel.GetButtonPlateState(), CMessageWindowPanel::kShown);
    if (c.holdUnder) panel.PushButtonDown(0);
    EXPECT_TRUE(panel.HandleInput(20, 420, true));
    EXPECT_EQ(panel.IsButtonPushDown(0) || panel.IsButtonPushUp(0), c.underTakes);
    EXPECT_EQ(panel.IsButtonPushDown(20), false);  // over the shown plate: inner buttons get nothing
  }
  // Without the plate under the point, an inner button gets the click.
  CMessageWindowPanel panel;
  panel.SetSystemData(&m_SystemData);
  panel.SetWindowPlate("win.bmp", 0, 400);
  panel.AddButton(Button(0, 0, 10, 410));
  panel.AddButton(Button(20, 0, 10, 410));
  panel.ShowWindowAtOnce();
  EXPECT_TRUE(panel.HandleInput(20, 420, true));
  EXPECT_FALSE(panel.IsButtonPushDown(0));
  EXPECT_TRUE(panel.IsButtonPushDown(20));
  EXPECT_FALSE(panel.HandleInput(300, 100, false));
  // A hidden window takes nothing.
  panel.HideWindowAtOnce();
  EXPECT_FALSE(panel.HandleInput(20, 420, true));
  EXPECT_FALSE(panel.IsButtonPushDown(20));
}

TEST_F(Panel, HoveringShowsTheButtonsCaption) {
  m_Panel.SetWindowPlate("win.bmp", 0, 400);
  m_Panel.AddButton(Button(20, 0, 10, 410, "caption.bmp", 300, 100, 0));
  m_Panel.AddButton(Button(21, 0, 60, 410, "caption.bmp", 300, 100, 0));
  m_Panel.ShowWindowAtOnce();
  CAppearEffect* caption = m_Panel.GetCaptionEffect(20);
  ASSERT_NE(caption, nullptr);
  m_Panel.HandleInput(20, 420, false);
  EXPECT_TRUE(caption->IsVisible());
  m_Panel.HandleInput(70, 420, false);  // the sharing button keeps it on
  EXPECT_TRUE(caption->IsVisible());
  EXPECT_FALSE(caption->IsDisappearing());
  m_Panel.HandleInput(300, 100, false);
  Frames(1);
  EXPECT_FALSE(caption->IsVisible());
}

// ConfigData[6] = 50 halves the window plate and decoration but not the inner
// buttons or the button plate; ConfigData[13] = 0 hides the captions.
TEST_F(Panel, WindowOpacityAndCaptionsSetting) {
  WritePlain("deco", 40, 40, 0xFF0000);
  m_Panel.SetWindowPlate("win.bmp", 0, 400);
  m_Panel.SetDecoration("deco.bmp", 420, 420);
  m_Panel.SetButtonPlate("plate.bmp", 500, 300, 500, 300);
  m_Panel.AddButton(Button(20, 0, 10, 410));
  m_Panel.AddButton(Button(0, 0, 510, 305, "caption.bmp", 600, 100, 0));
  EXPECT_EQ(m_Panel.GetDecorationFile(), "deco.bmp");
  m_Panel.ShowWindowAtOnce();
  m_Panel.HandleInput(520, 310, false);  // plate and caption shown
  Frames(1);
  ASSERT_TRUE(m_Panel.GetCaptionEffect(0)->IsVisible());
  for (int captions : {1, 0}) {
    m_SystemData.ConfigData[6] = 50;
    m_SystemData.ConfigData[13] = captions;
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000);
    m_Panel.Draw();
    m_Panel.DrawButtonPlate();
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    const uint32_t plate = At(px, w, 200, 480);
    EXPECT_NEAR(int(plate & 0xFF), 127, 2);  // white at half
    EXPECT_NEAR(int(At(px, w, 430, 430) >> 16), 127, 2);  // decoration red at half
    EXPECT_EQ(At(px, w, 15, 415), 0xFF0000u);   // inner button at full alpha
    EXPECT_EQ(At(px, w, 550, 335), 0x0000FFu);  // button plate unaffected
    EXPECT_EQ(At(px, w, 610, 110), captions ? 0xFFFF00u : 0u);
    if (captions) SaveFrame("message_panel");
  }
}

}  // namespace
