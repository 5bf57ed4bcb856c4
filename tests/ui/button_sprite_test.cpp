// Button and divide sprites over pictures of the image cache.
#include <gtest/gtest.h>

#include <cmath>

#include "image/image_cache.h"
#include "ui/button_sprite.h"
#include "ui_fixture.h"

namespace {

// Five (column, row) pairs, one for each look in order: normal, over, held, held-over, disabled.
const int kCells[10] = {0, 0, 1, 0, 2, 0, 3, 0, 0, 1};

// Cell (c, r) of a 4 x 2 grid of 20 x 20 cells is coloured by its index.
uint32_t CellColour(int c, int r) { return 0x1C0000u * uint32_t(1 + c + 4 * r) | 0x0040A0u; }

class Sprites : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    WritePicture("grid", 80, 40, [](int x, int y) { return CellColour(x / 20, y / 20); },
                 [](int, int) { return 255; });
  }
  // Drops the alpha byte so a pixel compares directly with CellColour. A frame that cannot be read
  // gives 0, the same as the black background.
  uint32_t PixelAt(int x, int y) {
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    return px.empty() ? 0 : px[size_t(y) * w + size_t(x)] & 0xFFFFFF;
  }
  // Outlives the sprites, which are locals of the test bodies and give their references back to it
  // when destroyed.
  CImageCache m_Cache;
};

TEST_F(Sprites, TheSixButtonTypes) {
  // Types 3 to 5 repeat the settings of 0 to 2 with the animated button class.
  const struct {
    int type;
    bool animated, repeat, pushUp;
  } types[] = {{0, false, false, false}, {1, false, true, false}, {2, false, false, true},
               {3, true, false, false},  {4, true, true, false},  {5, true, false, true}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    CButtonSprite s(&m_Cache);
    ASSERT_TRUE(s.Create(t.type, "grid.bmp", false, 4, 2, kCells));
    IButton* b = s.GetButton();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dynamic_cast<CAnimatedButton*>(b) != nullptr, t.animated);
    EXPECT_EQ(b->IsAutoRepeat(), t.repeat);
    EXPECT_EQ(b->IsEnablePushUp(), t.pushUp);
    EXPECT_TRUE(b->IsEnablePushDown());
    // The interval is 7 even for the types that do not repeat by themselves.
    EXPECT_EQ(b->GetRepeatInterval(), 7);
    EXPECT_EQ(s.GetSize().cx, 20);
    float sx, sy;
    int cx, cy;
    s.GetScale(&sx, &sy, &cx, &cy);
    // The scale starts at 1 about the middle of the 20 x 20 cell, which is why the centre is (10,
    // 10).
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 10);
    // One entry on each pass shows that the sprite of the pass before released the picture.
    EXPECT_EQ(m_Cache.GetCount(), 1u);
  }
  EXPECT_EQ(m_Cache.GetCount(), 0u);  // every reference given back
  CButtonSprite none(&m_Cache);
  // An unknown type still succeeds in creating the sprite but makes no button, so callers need to
  // check GetButton, not just the result.
  EXPECT_TRUE(none.Create(6, "grid.bmp", false, 4, 2, kCells));
  EXPECT_EQ(none.GetButton(), nullptr);
  EXPECT_FALSE(none.IsPush());
}

TEST_F(Sprites, AMissingPictureLeavesTheSpriteEmpty) {
  CButtonSprite s(&m_Cache);
  EXPECT_FALSE(s.Create(0, "missing.bmp", false, 1, 1, kCells));
  EXPECT_EQ(s.GetButton(), nullptr);
  EXPECT_EQ(s.GetSize().cx, 0);
  // A full frame on an empty sprite has to pass without a picture or a button behind it.
  s.UpdateInput(0, 0, true);
  s.Update();
  s.Draw();
  EXPECT_FALSE(s.IsPushDown());
  CDivideSprite d(&m_Cache);
  EXPECT_FALSE(d.Create("missing.bmp", false, 2, 2));
  EXPECT_FALSE(d.IsCreated());
  EXPECT_EQ(d.GetSize().cx, 0);
}

TEST_F(Sprites, TypeFourHoldsSevenFramesThenPopsUpOnce) {
  CButtonSprite s(&m_Cache);
  ASSERT_TRUE(s.Create(4, "grid.bmp", false, 4, 2, kCells));
  s.SetPos(100, 100);
  int pushUps = 0, heldFrames = 0;
  for (int frame = 0; frame < 12; ++frame) {
    // The press comes on frame 0 alone; what ends the hold later is the repeat counter in Update,
    // not the mouse.
    s.UpdateInput(105, 105, frame == 0);
    s.Update();
    if (frame == 0) {
      EXPECT_TRUE(s.IsPushDown());
    }
    heldFrames += s.IsPush();
    pushUps += s.IsPushUp();
  }
  // Frame 0 already ticks once, so the button is held in frames 0 to 5 and the tick of frame 6
  // releases it, setting the push-up flag for that frame.
  EXPECT_EQ(heldFrames, 6);  // the seventh tick releases it
  EXPECT_EQ(pushUps, 1);
  // Intersect off: the button forgets the mouse at the next update.
  s.SetEnableIntersect(false);
  s.UpdateInput(105, 105, true);
  EXPECT_FALSE(s.IsIntersectMouse());
  EXPECT_FALSE(s.IsPushDown());
}

TEST_F(Sprites, BrightIsClampedAndADarkDivideSpriteDrawsNothing) {
  CDivideSprite d(&m_Cache);
  ASSERT_TRUE(d.Create("grid.bmp", false, 4, 2));
  d.SetBright(300);
  EXPECT_EQ(d.GetBright(), 255);
  d.SetBright(-5);
  EXPECT_EQ(d.GetBright(), 0);
  d3d8::StartRecording();
  // With bright 0 the sprite issues no draw call at all, rather than drawing a black or fully
  // transparent cell.
  d.Draw();
  d3d8::StopRecording();
  EXPECT_TRUE(DrawCalls(d3d8::TakeRecordedCalls()).empty());
  CButtonSprite s(&m_Cache);
  ASSERT_TRUE(s.Create(0, "grid.bmp", false, 4, 2, kCells));
  s.SetBright(300);
  EXPECT_EQ(s.GetBright(), 255);
}

TEST_F(Sprites, TheCellShownIsClampedIntoTheGrid) {
  CDivideSprite d(&m_Cache);
  ASSERT_TRUE(d.Create("grid.bmp", false, 4, 2));
  const struct {
    int col, row, shownCol, shownRow;
  } cases[] = {{99, 99, 3, 1}, {1, 0, 1, 0}, {-4, 1, 0, 1}, {2, 1, 2, 1}};
  for (const auto& c : cases) {
    // The clamp acts when drawing, on each axis by itself: (-4, 1) shows cell (0, 1), while GetNum
    // still returns -4.
    d.SetNum(c.col, c.row);
    EXPECT_EQ(d.GetNum().x, c.col);  // stored as given
    d.SetPos(200, 100);
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000);
    d.Draw();
    m_pDevice->EndScene();
    // (210, 110) is the middle of the cell placed at (200, 100), well away from its edges.
    EXPECT_EQ(PixelAt(210, 110), CellColour(c.shownCol, c.shownRow)) << c.col << ", " << c.row;
  }
}

TEST_F(Sprites, TheTransformTurnsAndScalesAboutItsCentres) {
  CSpriteTransform t;
  t.rotateCentreX = 50, t.rotateCentreY = 20;
  t.scaleCentreX = 50, t.scaleCentreY = 20;
  // This angle counts 1024 units to a turn, unlike the 512 of the appear tweens. A quarter turn
  // takes the offset (-50, -20) from the centre to (20, -50), hence the point (70, -30).
  t.rotateZ = 256;
  D3DMATRIX m = t.Matrix();
  Point2 p = Apply(m, 0, 0);
  EXPECT_NEAR(p.x, 70, 1e-3);
  EXPECT_NEAR(p.y, -30, 1e-3);
  t.rotateZ = 1024;
  m = t.Matrix();
  p = Apply(m, 13, 7);
  EXPECT_NEAR(p.x, 13, 1e-3);
  EXPECT_NEAR(p.y, 7, 1e-3);
  // The scale about its centre.
  t.rotateZ = 0;
  // Each axis scales about its own centre: x = 50 - 50 x 2 = -50 and y = 20 - 20 x 0.5 = 10.
  t.scaleX = 2, t.scaleY = 0.5f;
  m = t.Matrix();
  p = Apply(m, 0, 0);
  EXPECT_NEAR(p.x, -50, 1e-4);
  EXPECT_NEAR(p.y, 10, 1e-4);
}

TEST_F(Sprites, ADivideSpriteWithLinearOffLeavesTheFilterAlone) {
  CDivideSprite d(&m_Cache);
  ASSERT_TRUE(d.Create("grid.bmp", false, 4, 2));
  for (bool linear : {true, false}) {
    d.SetLinear(linear);
    d3d8::StartRecording();
    d.Draw();
    d3d8::StopRecording();
    int filterCalls = 0;
    for (const auto& c : d3d8::TakeRecordedCalls())
      filterCalls += c.method == "SetTextureStageState" && c.args[1] == D3DTSS_MINFILTER;
    // Two calls with linear on, one before the draw and one after. With it off the sprite inherits
    // whatever filter the device has.
    EXPECT_EQ(filterCalls, linear ? 2 : 0);
  }
}

TEST_F(Sprites, TheButtonSpriteDrawsItsLookWhereItStands) {
  CButtonSprite s(&m_Cache);
  ASSERT_TRUE(s.Create(0, "grid.bmp", false, 4, 2, kCells));
  s.SetPos(300, 200);
  s.UpdateInput(305, 205, false);  // over: look 1, cell (1, 0)
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF000000);
  s.Draw();
  m_pDevice->EndScene();
  EXPECT_EQ(PixelAt(310, 210), CellColour(1, 0));
  // Five pixels left of the sprite, so still background.
  EXPECT_EQ(PixelAt(295, 210), 0u);
}

// Drawn for a host (a menu item group, a script object) through its matrix C
// and alpha: the sprite's own scale first, then its place, then C, at
// bright x alpha / 255. With the cell doubled in width about its centre and
// C a move by (40, 30), the 20 x 20 cell at (300, 200) covers x 330..370,
// y 230..250; C applied before the scale would put it at x 370..410.
TEST_F(Sprites, BothSpritesDrawThroughTheHostMatrixAfterTheirOwnAtTheHostAlpha) {
  CButtonSprite button(&m_Cache);
  ASSERT_TRUE(button.Create(0, "grid.bmp", false, 4, 2, kCells));
  CDivideSprite divide(&m_Cache);
  ASSERT_TRUE(divide.Create("grid.bmp", false, 4, 2));
  D3DMATRIX host;
  MatrixTranslation(&host, 40.0f, 30.0f, 0.0f);
  const uint32_t cell = CellColour(0, 0);
  for (int alpha : {255, 128}) {
    for (bool isButton : {true, false}) {
      SCOPED_TRACE(std::string(isButton ? "button sprite" : "divide sprite") + ", alpha " + std::to_string(alpha));
      ASSERT_TRUE(m_pDevice->BeginScene());
      m_pDevice->ClearTarget(0xFF000000);
      if (isButton) {
        button.SetPos(300, 200);
        // The centre is relative to the cell. Doubling the width about x = 10 gives 290..330 on
        // screen, and the host's move by 40 makes it 330..370.
        button.SetScale(2.0f, 1.0f, 10, 10);
        button.DrawWithMatrix(&host, alpha);
      } else {
        divide.SetPos(300, 200);
        divide.SetScale(2.0f, 1.0f, 10, 10);
        divide.DrawWithMatrix(&host, alpha);
      }
      m_pDevice->EndScene();
      UINT w = 0, h = 0;
      const std::vector<uint32_t> px = Frame(&w, &h);
      ASSERT_EQ(px.size(), size_t(w) * h);
      auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
      // Points two or more pixels inside the edges, so rounding at the border cannot decide the
      // result.
      for (auto [x, y] : {std::pair{332, 232}, {350, 240}, {367, 247}})
        for (int shift : {0, 8, 16})
          EXPECT_NEAR(Channel(at(x, y), shift), Channel(cell, shift) * alpha / 255, 2) << x << "," << y;
      // Just outside each of the four sides, plus (390, 240), which is covered if the host matrix
      // is applied before the scale.
      for (auto [x, y] : {std::pair{327, 240}, {373, 240}, {350, 227}, {350, 253}, {390, 240}})
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
    }
  }
}

}  // namespace
