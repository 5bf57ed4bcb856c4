// Buttons: clicks, toggles, auto-repeat, the hit tests, the looks drawn,
// the pulse of the animated button.
#include <gtest/gtest.h>

#include "image/tiled_texture_image.h"
#include "ui/button.h"
#include "ui_fixture.h"

namespace {

// A 3 x 2 grid of 100 x 40 cells: looks normal (0, 0), over (1, 0), held
// (2, 0), held-over (0, 1), disabled (1, 1).
const int kCells[10] = {0, 0, 1, 0, 2, 0, 0, 1, 1, 1};

// The button stands at (10, 20), so its 100 x 40 cell covers x 10..109 and y 20..59. The image is
// declared before the button so that it is destroyed after it.
struct Fixture {
  RecordingImage image{300, 80};
  CButton button;
  Fixture(bool pushUp, bool repeat) {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(button.Create(&image, 3, 2, kCells));
    button.SetPos(10, 20);
    button.SetEnablePushUp(pushUp);
    button.SetAutoRepeat(repeat);
  }
  // One frame as an owner runs it.
  void Frame(bool inside, bool press) {
    // (50, 30) lies inside the cell; -9999 stands for a mouse that is away. Input goes first, so
    // the press frame itself already counts as the first tick of the repeat.
    button.UpdateInput(inside ? 50 : -9999, inside ? 30 : -9999, press);
    button.UpdateRepeat();
  }
};

// down and up are events that last one frame, while held persists. look is the index of the pair
// in kCells.
struct Expect {
  bool down, up, held;
  int look;
};

TEST(Button, ClicksOfPlainToggleAndRepeatingButtons) {
  struct Case {
    const char* name;
    bool pushUp, repeat;
    std::vector<std::pair<bool, bool>> frames;  // (inside, press)
    std::vector<Expect> expect;
  };
  // A held plain button keeps look 2 even under the mouse; a toggle shows look 3 there. A second
  // press on the plain one raises no new down event, while on the toggle it releases and raises
  // up.
  const Case cases[] = {
      {"plain: held until pushed up, further clicks do nothing", false, false,
       {{true, true}, {true, true}, {true, false}, {false, false}},
       {{true, false, true, 2}, {false, false, true, 2}, {false, false, true, 2}, {false, false, true, 2}}},
      {"toggle: down, then up, held-over shown while held", true, false,
       {{true, true}, {true, false}, {true, true}, {true, false}},
       {{true, false, true, 3}, {false, false, true, 3}, {false, true, false, 1}, {false, false, false, 1}}},
      {"up with the mouse away", false, false, {{false, false}, {true, false}}, {{false, false, false, 0},
                                                                                  {false, false, false, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.pushUp, c.repeat);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      f.Frame(c.frames[i].first, c.frames[i].second);
      EXPECT_EQ(f.button.IsPushDown(), c.expect[i].down);
      EXPECT_EQ(f.button.IsPushUp(), c.expect[i].up);
      EXPECT_EQ(f.button.IsPush(), c.expect[i].held);
      EXPECT_EQ(f.button.GetLook(), c.expect[i].look);
    }
  }
}

TEST(Button, AutoRepeatReleasesAfterItsIntervalAndIgnoresPressesMeanwhile) {
  for (int interval : {7, 3}) {
    SCOPED_TRACE(interval);
    // Push-up is enabled too, so a press on the held button would release it early if auto-repeat
    // did not ignore it.
    Fixture f(true, true);
    if (interval != 7) f.button.SetRepeatInterval(interval);
    EXPECT_EQ(f.button.GetRepeatInterval(), interval);
    f.Frame(true, true);
    EXPECT_TRUE(f.button.IsPushDown());
    // The press was frame 1. With interval 7 this covers frames 2 to 6 and the release comes in
    // frame 7; with interval 3 it covers frame 2 alone.
    for (int frame = 2; frame < interval; ++frame) {
      f.Frame(true, true);  // a press over the held button does nothing
      EXPECT_TRUE(f.button.IsPush());
      EXPECT_FALSE(f.button.IsPushUp());
      EXPECT_FALSE(f.button.IsPushDown());
    }
    f.Frame(true, false);
    EXPECT_FALSE(f.button.IsPush());
    EXPECT_TRUE(f.button.IsPushUp());
    // The release is an event of one frame, gone at the next.
    f.Frame(true, false);
    EXPECT_FALSE(f.button.IsPushUp());
  }
}

TEST(Button, TheHitRectangleIncludesLeftTopAndExcludesRightBottom) {
  Fixture f(false, false);
  const struct {
    int x, y;
    bool hit;
  } points[] = {{10, 20, true}, {109, 59, true}, {110, 20, false}, {10, 60, false}, {9, 20, false}, {10, 19, false}};
  // The rectangle is half open: 10 + 100 = 110 is already outside, while 109 still hits.
  for (const auto& p : points) EXPECT_EQ(f.button.IsIntersect(p.x, p.y), p.hit) << p.x << ", " << p.y;
  // The hit rectangle is in screen coordinates and need not touch the cell. SetPos replaces it
  // even when the position is unchanged, so a custom one has to be set after the position.
  f.button.SetHitRect(0, 0, 5, 5);
  EXPECT_TRUE(f.button.IsIntersect(0, 0));
  f.button.SetPos(10, 20);  // a new position takes the cell's rectangle again
  EXPECT_FALSE(f.button.IsIntersect(0, 0));
  EXPECT_EQ(f.button.GetHitRect().right, 110);
}

TEST(Button, EnteredFlagsTheFirstFrameOverAndTheOffScreenPointClearsAll) {
  Fixture f(true, false);
  f.Frame(true, false);
  EXPECT_TRUE(f.button.IsIntersectMouseFirst());
  EXPECT_TRUE(f.button.IsIntersectMouse());
  f.Frame(true, true);
  EXPECT_FALSE(f.button.IsIntersectMouseFirst());
  EXPECT_TRUE(f.button.IsPushDown());
  // A point off the screen clears the hover and the events of the last frame, but the held state
  // survives.
  EXPECT_FALSE(f.button.UpdateInput(-9999, -9999, false));
  EXPECT_FALSE(f.button.IsIntersectMouse());
  EXPECT_FALSE(f.button.IsIntersectMouseFirst());
  EXPECT_FALSE(f.button.IsPushDown());
  EXPECT_FALSE(f.button.IsPushUp());
  EXPECT_TRUE(f.button.IsPush());
}

TEST(Button, DisabledIgnoresPressesShowsItsLookAndPushUpEnablesIt) {
  Fixture f(false, false);
  f.button.Disable();
  f.Frame(true, true);
  EXPECT_FALSE(f.button.IsPush());
  // A disabled button reports no hit even for a point inside its cell.
  EXPECT_FALSE(f.button.IsIntersect(50, 30));
  EXPECT_EQ(f.button.GetLook(), CButton::kDisabled);
  f.button.Draw(0xFFFFFFFF);
  ASSERT_EQ(f.image.draws.size(), 1u);
  EXPECT_EQ(f.image.draws[0].src.left, 100);  // cell (1, 1)
  EXPECT_EQ(f.image.draws[0].src.top, 40);
  // PushUp also lifts the disabled state, so the next press works without a separate enable call.
  f.button.PushUp();
  EXPECT_FALSE(f.button.IsDisable());
  f.Frame(true, true);
  EXPECT_TRUE(f.button.IsPushDown());
}

TEST(Button, RecreateKeepsStatePositionAndHitRectangle) {
  Fixture f(true, false);
  f.Frame(true, true);
  f.button.SetHitRect(0, 0, 500, 500);
  // The rebuild must not go through the default rectangle, which would put the right edge back at
  // 110 and lose the custom 500.
  f.button.Recreate();
  EXPECT_TRUE(f.button.IsPush());
  EXPECT_TRUE(f.button.IsIntersectMouse());
  EXPECT_TRUE(f.button.IsPushDown());
  EXPECT_EQ(f.button.GetPos().x, 10);
  EXPECT_EQ(f.button.GetHitRect().right, 500);
}

TEST(Button, WithoutImageEverythingIsIgnored) {
  CButton b;
  // The failed Create leaves a button without an image; each call after it must be ignored rather
  // than reach for a picture.
  EXPECT_FALSE(b.Create(nullptr, 1, 1, kCells));
  b.PushDown();
  EXPECT_FALSE(b.UpdateInput(0, 0, true));
  b.UpdateRepeat();
  b.Draw(0xFFFFFFFF);
  EXPECT_FALSE(b.IsPush());
  EXPECT_FALSE(b.IsIntersect(0, 0));
  EXPECT_EQ(b.GetSize().cx, 0);
  b.SetPos(3, 4);  // settings and position still work
  EXPECT_EQ(b.GetPos().y, 4);
  // Counts below 1 are taken as 1.
  RecordingImage image(64, 32);
  // Both counts become 1, so the single cell is the whole 64 x 32 image. It also shows that a
  // button can be created after a failed attempt.
  EXPECT_TRUE(b.Create(&image, 0, -3, kCells));
  EXPECT_EQ(b.GetSize().cx, 64);
  EXPECT_EQ(b.GetSize().cy, 32);
}

TEST(Button, IdentityDrawsInPlaceAndAMatrixActsBeforeThePosition) {
  Fixture f(false, false);
  f.button.Draw(0x80FFFFFF);
  D3DMATRIX scale;
  MatrixScaling(&scale, 2, 2, 1);
  // The matrix works on the cell at its own origin and the position is added after, so the left
  // edge stays at 10 and the right becomes 10 + 2 x 100 = 210. In the other order the left edge
  // would move to 20.
  f.button.DrawWithMatrix(0xFFFFFFFF, &scale);
  ASSERT_EQ(f.image.draws.size(), 2u);
  EXPECT_FALSE(f.image.draws[0].transformed);
  EXPECT_EQ(f.image.draws[0].dst.left, 10);
  EXPECT_EQ(f.image.draws[0].dst.top, 20);
  EXPECT_EQ(f.image.draws[0].colour, 0x80FFFFFFu);
  EXPECT_TRUE(f.image.draws[1].transformed);
  EXPECT_TRUE(CornersNear(Corners(f.image.draws[1]), {{10, 20}, {210, 20}, {10, 100}, {210, 100}}, 0));
}

TEST(AnimatedButton, ThePulseRunsSevenFramesFromEachEntry) {
  RecordingImage image(300, 80);
  CAnimatedButton b;
  ASSERT_TRUE(b.Create(&image, 3, 2, kCells));
  b.SetPos(10, 20);
  std::vector<float> widths;
  for (int frame = 0; frame < 10; ++frame) {
    // The mouse stays over the cell throughout, so there is one entry and one pulse. UpdateRepeat
    // advances the pulse before the draw, which is why the first frame is already scaled.
    b.UpdateInput(50, 30, false);
    b.UpdateRepeat();
    image.draws.clear();
    b.Draw(0xFFFFFFFF);
    ASSERT_EQ(image.draws.size(), 1u);
    const auto c = Corners(image.draws[0]);
    // Top right minus top left, the drawn width.
    widths.push_back(c[1].x - c[0].x);
  }
  // Seven scaled frames (the first at t = 16, wider than the cell), then the
  // cell at its size.
  for (int i = 0; i < 7; ++i) EXPECT_GT(widths[size_t(i)], 100.5f) << i;
  for (int i = 7; i < 10; ++i) EXPECT_FLOAT_EQ(widths[size_t(i)], 100.0f) << i;
  EXPECT_FALSE(b.IsPulsing());
  // Leaving and coming back restarts it.
  b.UpdateInput(-9999, -9999, false);
  b.UpdateRepeat();
  b.UpdateInput(50, 30, false);
  b.UpdateRepeat();
  EXPECT_TRUE(b.IsPulsing());
  EXPECT_EQ(b.GetPulse().GetValue(), 16);
}

TEST(AnimatedButton, ThePulseStillAppliesTheCallersMatrix) {
  RecordingImage image(300, 80);
  CAnimatedButton b;
  ASSERT_TRUE(b.Create(&image, 3, 2, kCells));
  // No position was set, so the cell stands at the origin and (5, 5) is over it.
  b.UpdateInput(5, 5, false);
  b.UpdateRepeat();
  ASSERT_TRUE(b.IsPulsing());
  D3DMATRIX scale;
  MatrixScaling(&scale, 2, 2, 1);
  b.DrawWithMatrix(0xFFFFFFFF, &scale);
  ASSERT_EQ(image.draws.size(), 1u);
  const auto c = Corners(image.draws[0]);
  // t = 16: the pulse widens the cell by 1 + 0.5 sin(112 / 512 turn), then
  // the sprite's scale doubles it.
  const float pulse = 1.0f + 0.5f * float(std::sin(2.0 * 3.14159265358979 * 112 / 512));
  EXPECT_NEAR(c[1].x - c[0].x, 200.0f * pulse, 0.01f);
}

using ButtonOnDevice = UiOnDevice;

TEST_F(ButtonOnDevice, AlphaHitsReadOnlyTheCurrentLooksCell) {
  // Two 20 x 20 cells side by side: the left one (normal) transparent in its
  // left half, the right one opaque everywhere.
  WritePicture("btn", 40, 20, [](int x, int) { return x < 20 ? 0x3060C0u : 0xC06030u; },
               [](int x, int) { return x < 10 ? 0 : 255; });
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("btn.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Four looks use the left cell and the disabled look the opaque right one, so an enabled button
  // must be tested against the half-transparent cell.
  const int cells[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  CButton b;
  ASSERT_TRUE(b.Create(&image, 2, 1, cells));
  b.SetPos(100, 100);
  b.SetAlphaIntersect(true);
  EXPECT_FALSE(b.IsIntersect(105, 110));  // transparent pixel
  EXPECT_TRUE(b.IsIntersect(115, 110));
  // A hit rectangle reaching past the cell: a point beyond it is no hit,
  // though the image's next cell is opaque there.
  b.SetHitRect(100, 100, 140, 130);
  EXPECT_FALSE(b.IsIntersect(125, 110));
  EXPECT_FALSE(b.IsIntersect(115, 125));
  // The last pixel of the cell, column 19 and row 19, still counts.
  EXPECT_TRUE(b.IsIntersect(119, 119));
  // Without the alpha test the rectangle alone decides, so the point past the cell becomes a hit.
  b.SetAlphaIntersect(false);
  EXPECT_TRUE(b.IsIntersect(125, 110));
}

TEST_F(ButtonOnDevice, ThePulseFiltersLinearlyAndSetsPointAfter) {
  WritePicture("btn", 40, 20, [](int, int) { return 0x808080u; }, [](int, int) { return 255; });
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("btn.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  CAnimatedButton b;
  ASSERT_TRUE(b.Create(&image, 2, 1, kCells));
  // Entering the cell starts the pulse, and its scaling is what calls for the linear filter.
  b.UpdateInput(5, 5, false);
  b.UpdateRepeat();
  d3d8::StartRecording();
  b.Draw(0xFFFFFFFF);
  d3d8::StopRecording();
  std::vector<uint64_t> filters;
  for (const auto& c : d3d8::TakeRecordedCalls())
    if (c.method == "SetTextureStageState" && c.args[1] == D3DTSS_MAGFILTER) filters.push_back(c.args[2]);
  // The exact order matters: linear before the scaled draw and point after it, so later draws at
  // their own size are not blurred.
  EXPECT_EQ(filters, (std::vector<uint64_t>{D3DTEXF_LINEAR, D3DTEXF_POINT}));
}

}  // namespace
