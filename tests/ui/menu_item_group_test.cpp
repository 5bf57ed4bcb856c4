// The menu item group: the fly in and out, first-hit masking, hover effects,
// item alpha, index bounds, and drawing through a host's matrix.
#include <gtest/gtest.h>

#include <functional>

#include "files/system_data.h"
#include "support/log_capture.h"
#include "ui/appear_effect.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"
#include "ui_fixture.h"

namespace {

// Feeds a menu item group mouse positions and updates, then checks its states, the draws recorded
// by a fake image and the lines it logs. Except for the fly test, the tests start from two
// overlapping buttons cut from one image, each with a hover effect that counts its updates. In a
// frame the input goes in before the update, and items react only once the group is shown. The
// cell table holds five column and row pairs, and only the second pair picks column 1.
const int kCells[10] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// A hover effect that counts its Updates.
class CountingEffect : public CPlainAppearEffect {
 public:
  void Update() override {
    // Counted before the base step, which still runs, so visibility changes as it does with the
    // plain effect.
    ++updates;
    CPlainAppearEffect::Update();
  }
  int updates = 0;
};

// The group is declared last and so destroyed first, while the buttons and effects given to it by
// pointer still exist.
struct Menu {
  RecordingImage image{200, 40};  // two 100 x 40 looks
  CButton a, b;
  CountingEffect hoverA, hoverB;
  CMenuItemGroup group;
  Menu() {
    a.Create(&image, 2, 1, kCells);
    b.Create(&image, 2, 1, kCells);
    a.SetPos(100, 100);
    b.SetPos(150, 120);  // overlaps a in x 150..199, y 120..139
    // The order of adding gives the indexes: a is 0 and b is 1, so a comes first where the two
    // overlap.
    group.AddItem(&a, &hoverA);
    group.AddItem(&b, &hoverB);
  }
  void Frame(int x, int y, bool press = false) {
    group.UpdateInput(x, y, press);
    group.Update();
  }
};

TEST(MenuItemGroup, ItemsFlyFromTheOriginToTheirPlaceInTwentyUpdates) {
  RecordingImage image(200, 40);
  CButton button;
  button.Create(&image, 2, 1, kCells);
  button.SetPos(100, 500);
  CMenuItemGroup group;
  group.AddItem(&button, nullptr);
  group.SetOrigin(400, 300);
  group.Show();
  std::vector<Point2> path;
  std::vector<int> alphas;
  // Drawing comes before the update, so path[k] is the place after k updates, and 20 updates give
  // 21 samples.
  for (int frame = 0; frame <= 20; ++frame) {
    image.draws.clear();
    group.Draw();
    ASSERT_EQ(image.draws.size(), 1u);
    path.push_back(Corners(image.draws[0])[0]);
    // The top byte of the colour is the alpha.
    alphas.push_back(int(image.draws[0].colour >> 24));
    EXPECT_EQ(group.GetState(), frame < 20 ? CMenuItemGroup::kAppearing : CMenuItemGroup::kShown) << frame;
    group.Update();
  }
  EXPECT_FLOAT_EQ(path.front().x, 400);
  EXPECT_FLOAT_EQ(path.front().y, 300);
  EXPECT_EQ(alphas.front(), 0);
  EXPECT_FLOAT_EQ(path[20].x, 100);
  EXPECT_FLOAT_EQ(path[20].y, 500);
  // Integer division: 4845 / 20 gives 242, so the last flying frame is not yet opaque.
  EXPECT_EQ(alphas[19], 255 * 19 / 20);
  EXPECT_EQ(alphas[20], 255);
  // Fast at first, slowing down: the first step covers more than the last.
  EXPECT_GT(path[0].x - path[1].x, path[18].x - path[19].x);
  for (int i = 1; i <= 20; ++i) EXPECT_LE(path[size_t(i)].x, path[size_t(i) - 1].x);
  // Hide flies back to the origin.
  group.Hide();
  for (int i = 0; i < 20; ++i) group.Update();
  EXPECT_EQ(group.GetState(), CMenuItemGroup::kHidden);
  // Drops the draw recorded at frame 20, so an empty list means the hidden group drew nothing.
  image.draws.clear();
  group.Draw();
  EXPECT_TRUE(image.draws.empty());
}

TEST(MenuItemGroup, OnlyTheFirstItemUnderThePointReactsAndOnlyWhenShown) {
  Menu m;
  m.Frame(160, 125, true);  // not shown yet
  EXPECT_FALSE(m.a.IsPush());
  m.group.SetShown();
  // The point is in a (x 100..199, y 100..139) and in b (x 150..249, y 120..159). Item 1 must not
  // even report the mouse over it.
  m.Frame(160, 125, true);  // over both
  EXPECT_TRUE(m.group.IsPushDownItem(0));
  EXPECT_FALSE(m.group.IsPushDownItem(1));
  EXPECT_FALSE(m.group.IsIntersectMouseItem(1));
  m.Frame(220, 150, true);  // only b
  EXPECT_TRUE(m.group.IsPushDownItem(1));
  EXPECT_TRUE(m.group.IsPushItem(1));
}

TEST(MenuItemGroup, HoverEffectsFollowTheMouse) {
  Menu m;
  m.group.SetShown();
  m.Frame(110, 110);
  EXPECT_TRUE(m.hoverA.IsVisible());
  EXPECT_FALSE(m.hoverB.IsVisible());
  m.Frame(220, 150);  // from a to b: b shows, a hides in the same update
  EXPECT_TRUE(m.hoverB.IsVisible());
  // Either answer passes, as the effect may still be hiding in this update; the next frame
  // requires it to be gone.
  EXPECT_TRUE(m.hoverA.IsDisappearing() || !m.hoverA.IsVisible());
  m.Frame(220, 150);
  EXPECT_FALSE(m.hoverA.IsVisible());
  m.Frame(0, 0);  // away from every item
  // The second frame gives the effect of b time to finish hiding, as a had above.
  m.Frame(0, 0);
  EXPECT_FALSE(m.hoverA.IsVisible());
  EXPECT_FALSE(m.hoverB.IsVisible());
}

TEST(MenuItemGroup, ASharedHoverEffectIsSteppedOncePerUpdate) {
  Menu m;
  CMenuItemGroup group;
  CountingEffect shared;
  group.AddItem(&m.a, &shared);
  group.AddItem(&m.b, &shared);
  group.SetShown();
  for (int i = 0; i < 3; ++i) {
    group.UpdateInput(110, 110, false);
    group.Update();
  }
  // Both items hold the same effect, so stepping it once per item would give 6 here.
  EXPECT_EQ(shared.updates, 3);
  // An empty group changes state at its first Update.
  CMenuItemGroup empty;
  empty.Show();
  empty.Update();
  EXPECT_EQ(empty.GetState(), CMenuItemGroup::kShown);
}

TEST(MenuItemGroup, ItemAlphaAndTheHoverSwitchOfTheConfiguration) {
  Menu m;
  RecordingImage hoverImage(10, 10);
  m.hoverA.SetSource(&hoverImage);
  // Shown by hand, without a mouse, so that only the configuration decides whether the effect is
  // drawn.
  m.hoverA.SetShown();
  CSystemData data;
  m.group.SetOwner(&data);
  m.group.SetShown();
  // 300 is clamped to 255, giving the colour 0xFFFFFFFF below; 64 is 0x40, giving 0x40FFFFFF.
  m.group.SetItemAlpha(0, 300);
  m.group.SetItemAlpha(1, 64);
  m.group.Draw();
  ASSERT_EQ(m.image.draws.size(), 2u);
  EXPECT_EQ(m.image.draws[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(m.image.draws[1].colour, 0x40FFFFFFu);
  EXPECT_TRUE(hoverImage.draws.empty());  // ConfigData[13] is 0
  // Changed after SetOwner and seen by the next Draw, so the group has to read the switch from the
  // owner at draw time.
  data.ConfigData[13] = 1;
  m.group.Draw();
  EXPECT_EQ(hoverImage.draws.size(), 1u);
}

TEST(MenuItemGroup, IndexesOutsideTheItemsAreRefusedWithOneLogLine) {
  Menu m;
  m.group.SetShown();
  using Query = bool (CMenuItemGroup::*)(int);
  using Command = void (CMenuItemGroup::*)(int);
  const Query queries[] = {&CMenuItemGroup::IsIntersectMouseItem, &CMenuItemGroup::IsIntersectMouseFirstItem,
                           &CMenuItemGroup::IsPushDownItem,       &CMenuItemGroup::IsPushUpItem,
                           &CMenuItemGroup::IsPushItem,           &CMenuItemGroup::IsDisableItem};
  const Command commands[] = {&CMenuItemGroup::PushDownItem, &CMenuItemGroup::PushUpItem,
                              &CMenuItemGroup::DisableItem};
  // Leaves b pushed, so the checks at the end can tell that no refused PushUpItem or DisableItem
  // reached it.
  m.group.PushDownItem(1);
  // Valid indexes are 0 and 1: -1 is just below them, 2 just past them, and the others lie far
  // outside.
  for (int index : {-1, 2, 7, INT_MIN}) {
    SCOPED_TRACE(index);
    for (Query q : queries) {
      // A new capture for each call keeps the count to the lines of that call alone.
      LogCapture log;
      EXPECT_FALSE((m.group.*q)(index));
      ASSERT_EQ(log.Count(), 1u);
      EXPECT_NE(log.Lines()[0].find("[Index:" + std::to_string(index) + "][Count:2]"), std::string::npos)
          << log.Lines()[0];
    }
    for (Command c : commands) {
      LogCapture log;
      (m.group.*c)(index);
      EXPECT_EQ(log.Count(), 1u);
    }
    LogCapture log;
    m.group.SetItemAlpha(index, 0);
    EXPECT_EQ(log.Count(), 1u);
  }
  // Nothing reached the buttons.
  EXPECT_FALSE(m.a.IsPush() || m.a.IsDisable());
  EXPECT_TRUE(m.b.IsPush());
  EXPECT_FALSE(m.b.IsDisable());
  // A valid index answers without logging, so the lines counted above come from the refusals.
  LogCapture log;
  EXPECT_TRUE(m.group.IsPushItem(1));
  EXPECT_EQ(log.Count(), 0u);
}

TEST(MenuItemGroup, DrawingThroughAHostMatrixLeavesTheButtonsWhereTheyAre) {
  Menu m;
  // This rect differs from the place where b is drawn, so a draw that moved the button or rebuilt
  // its rect would show in the checks below.
  m.b.SetHitRect(0, 0, 20, 20);
  m.group.SetShown();
  D3DMATRIX scale;
  MatrixScaling(&scale, 2, 2, 1);
  m.group.DrawWithMatrix(&scale, 0xC0FFFFFF);
  ASSERT_EQ(m.image.draws.size(), 2u);
  // T(position) x M: the cell at the position, then scaled by the host.
  EXPECT_TRUE(CornersNear(Corners(m.image.draws[0]), {{200, 200}, {400, 200}, {200, 280}, {400, 280}}, 0.001f));
  // b at (150, 120) with a 100 x 40 cell spans 150..250 by 120..160, which doubles to 300..500 by
  // 240..320.
  EXPECT_TRUE(CornersNear(Corners(m.image.draws[1]), {{300, 240}, {500, 240}, {300, 320}, {500, 320}}, 0.001f));
  EXPECT_EQ(m.image.draws[0].colour, 0xC0FFFFFFu);
  const RECT hit = m.b.GetHitRect();
  EXPECT_EQ(hit.left, 0);
  EXPECT_EQ(hit.right, 20);
  EXPECT_EQ(m.b.GetPos().x, 150);
  EXPECT_EQ(m.a.GetHitRect().left, 100);
}

}  // namespace
