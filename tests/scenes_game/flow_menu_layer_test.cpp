// The gauge panel: its count-up (fade in, one point every other update, the
// hold and the fade back), the hover slide and its gates, and what a frame
// shows per chapter, probed on the device.
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace flow_test {
namespace {

const uint32_t kBackgroundColour = 0x203040u;
const uint32_t kLabelColour = 0xE0C000u;
const uint32_t kBarColour = 0x00C000u;
const uint32_t kFrameColour = 0x600060u;

class GaugePanel : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Part one: background 312 x 200, labels 40 x 20, bar 100 x 10, frame
    // 200 x 30, digit sheet of 12 x 3 cells of 10 x 20 whose blue tells the
    // column.
    WritePlain("obj/f_000_032", 312, 200, kBackgroundColour);
    for (int i = 33; i <= 35; ++i) WritePlain("obj/f_000_0" + std::to_string(i), 40, 20, kLabelColour);
    WritePlain("obj/f_000_036", 100, 10, kBarColour);
    WritePlain("obj/f_000_037", 200, 30, kFrameColour);
    BmpFixture digits;
    digits.width = 120;
    digits.height = 60;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) digits.pixels.push_back(0x800000u | uint32_t(x / 10 * 20));
    WriteFileBytes("obj/f_000_038.bmp", digits.Bytes());
    // Part two: two labels only.
    WritePlain("obj/f_000_039", 312, 200, kBackgroundColour);
    WritePlain("obj/f_000_040", 40, 20, kLabelColour);
    WritePlain("obj/f_000_041", 40, 20, kLabelColour);
    MakeGame();
  }
  std::vector<uint32_t> Draw(CFlowMenuLayer& panel, UINT* w, UINT* h) {
    CD3DDevice* device = m_pGame->m_Renderer.GetDevice();
    EXPECT_TRUE(device->BeginScene());
    m_pGame->m_Renderer.Clear(0xff000000u);
    panel.Draw();
    device->EndScene();
    return ReadFrame(w, h);
  }
  // Updates until the count state is s; the updates run.
  static int UpdateUntil(CFlowMenuLayer& panel, int s, int limit = 400) {
    int n = 0;
    while (panel.GetCountState() != s && n < limit) {
      panel.Update();
      ++n;
    }
    return n;
  }
};

TEST_F(GaugePanel, ACountUpFadesInCountsEveryOtherUpdateHoldsAndFadesBack) {
  for (int delta : {5, -3}) {
    CFlowMenuLayer panel;
    panel.SetMode(0);
    panel.SetAlpha(100);
    panel.SetGauge(0, 10);
    panel.SetGaugeDelta(0, delta);
    panel.StartCount();
    EXPECT_EQ(panel.GetCountState(), CFlowMenuLayer::kFadingIn);
    EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kSlidingIn);
    EXPECT_EQ(panel.GetDrawAlpha(), 100);
    // The panel slides in over 20 updates while the count alpha rises.
    for (int i = 0; i < 20; ++i) panel.Update();
    EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kShown);
    EXPECT_EQ(panel.GetSlideOffset(), 0);
    EXPECT_EQ(panel.GetDrawAlpha(), 255);
    // Hovering is ignored while the count runs.
    panel.UpdateHover(10, 10, false);
    EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kShown);
    UpdateUntil(panel, CFlowMenuLayer::kCounting);
    ASSERT_EQ(panel.GetCountState(), CFlowMenuLayer::kCounting);
    const int step = delta > 0 ? 1 : -1;
    std::vector<int> values;
    for (int i = 0; i < 2 * std::abs(delta); ++i) {
      panel.Update();
      values.push_back(panel.GetGauge(0));
    }
    // One point every other update (the process-wide toggle sets the phase).
    int previous = 10, changes = 0;
    bool changedLast = false;
    for (size_t i = 0; i < values.size(); ++i) {
      const int diff = values[i] - previous;
      EXPECT_TRUE(diff == 0 || diff == step) << "update " << i;
      EXPECT_FALSE(diff != 0 && changedLast) << "update " << i;
      changedLast = diff != 0;
      changes += changedLast;
      previous = values[i];
    }
    EXPECT_EQ(changes, std::abs(delta));
    EXPECT_EQ(panel.GetGauge(0), 10 + delta);
    EXPECT_EQ(panel.GetGaugeDelta(0), 0);
    EXPECT_EQ(panel.GetDrawAlpha(), 255);
    // Held 121 updates, faded back to the panel's alpha in 5.
    ASSERT_EQ(panel.GetCountState(), CFlowMenuLayer::kHolding);
    int held = UpdateUntil(panel, CFlowMenuLayer::kFadingOut);
    // The update that ended the counting may already have been the first held one.
    EXPECT_TRUE(held == 121 || held == 120) << held;
    EXPECT_EQ(UpdateUntil(panel, CFlowMenuLayer::kIdle), 5);
    EXPECT_EQ(panel.GetDrawAlpha(), 100);
    EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kSlidingOut);
    for (int i = 0; i < 20; ++i) panel.Update();
    EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kHidden);
    EXPECT_EQ(panel.GetSlideOffset(), 280);
  }
}

TEST_F(GaugePanel, TheCursorOverTheStripSlidesItInOnlyWhileItIsSeen) {
  CFlowMenuLayer panel;
  panel.SetMode(0);
  // Hidden, the strip starts at 488 + 280 = 768.
  panel.UpdateHover(780, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kHidden);  // alpha 0: the window is hidden
  panel.SetAlpha(255);
  panel.UpdateHover(700, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kHidden);
  panel.UpdateHover(780, 250, false);  // below the background
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kHidden);
  panel.UpdateHover(780, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kSlidingIn);
  std::vector<int> offsets;
  for (int i = 0; i < 20; ++i) {
    panel.UpdateHover(780, 50, false);
    panel.Update();
    offsets.push_back(panel.GetSlideOffset());
  }
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kShown);
  EXPECT_EQ(offsets.back(), 0);
  // Fast at first: the first step covers more than the last.
  EXPECT_GT(280 - offsets[0], offsets[18] - offsets[19]);
  for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i], offsets[i - 1]);
  // Shown, the strip starts at 488; leaving it slides the panel out.
  panel.UpdateHover(500, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kShown);
  panel.UpdateHover(400, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kSlidingOut);
  // Half way out it comes back from where it stands.
  for (int i = 0; i < 10; ++i) panel.Update();
  const int halfWay = panel.GetSlideOffset();
  EXPECT_GT(halfWay, 0);
  EXPECT_LT(halfWay, 280);
  panel.UpdateHover(790, 50, false);
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kSlidingIn);
  EXPECT_EQ(panel.GetSlideOffset(), halfWay);
}

TEST_F(GaugePanel, AFrameShowsTheGaugesOfTheChapterWithBarsAndDigits) {
  CFlowMenuLayer panel;
  panel.SetOwner(m_pGame.get());
  panel.SetMode(0);
  panel.SetAlpha(255);
  panel.SetGauge(0, 50);
  panel.SetGauge(1, 107);
  panel.SetGauge(2, 1234);
  panel.UpdateHover(790, 10, false);
  for (int i = 0; i < 20; ++i) panel.Update();
  ASSERT_EQ(panel.GetSlideOffset(), 0);
  struct Case {
    int chapter;
    bool shown[3];
  };
  const Case cases[] = {{0, {true, false, false}}, {2, {true, true, false}}, {3, {true, true, true}}};
  for (const Case& c : cases) {
    m_pGame->m_PlayRecord.LocalSystemData[CStoryFlowScene::kSlotChapter] = c.chapter;
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Draw(panel, &w, &h);
    SaveFrame("gauge_panel_chapter" + std::to_string(c.chapter));
    EXPECT_EQ(At(px, w, 490, 190), kBackgroundColour);
    EXPECT_EQ(At(px, w, 480, 10), 0u);
    for (int i = 0; i < 3; ++i) {
      const std::string label = "chapter " + std::to_string(c.chapter) + " gauge " + std::to_string(i);
      const int y = 61 * i;
      EXPECT_EQ(At(px, w, 530, y + 5), c.shown[i] ? kLabelColour : kBackgroundColour) << label;
      EXPECT_EQ(At(px, w, 700, y + 2), c.shown[i] ? kFrameColour : kBackgroundColour) << label;
    }
    // Gauge 0 at 50: half the bar; its digits 0 5 0 (blue = column x 20).
    EXPECT_EQ(At(px, w, 620, 22), kBarColour);
    EXPECT_EQ(At(px, w, 630, 22), kFrameColour);
    EXPECT_EQ(At(px, w, 698, 30), 0x800000u | 0u);
    EXPECT_EQ(At(px, w, 728, 30), 0x800000u | 100u);
    EXPECT_EQ(At(px, w, 758, 30), 0x800000u | 0u);
    if (c.shown[1]) {
      // 107: the bar past its picture's width (both rectangles widened alike); digits 1 0 7.
      EXPECT_EQ(At(px, w, 672, 61 + 22), kBarColour);
      EXPECT_EQ(At(px, w, 698, 62 + 30), 0x800000u | 20u);
      EXPECT_EQ(At(px, w, 758, 62 + 30), 0x800000u | 140u);
    }
    if (c.shown[2]) {
      // 1234 shows its last three digits 2 3 4.
      EXPECT_EQ(At(px, w, 698, 124 + 30), 0x800000u | 40u);
      EXPECT_EQ(At(px, w, 758, 124 + 30), 0x800000u | 80u);
    }
  }
  // Part two has two gauges; without an owner every loaded one is drawn.
  panel.SetMode(1);
  EXPECT_TRUE(panel.IsGaugeLoaded(0));
  EXPECT_TRUE(panel.IsGaugeLoaded(1));
  EXPECT_FALSE(panel.IsGaugeLoaded(2));
  EXPECT_EQ(panel.GetHoverState(), CFlowMenuLayer::kHidden);  // SetMode clears
}

}  // namespace
}  // namespace flow_test
