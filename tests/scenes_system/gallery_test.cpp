// The picture gallery and its viewer: pages by category from the system
// data's table, locked entries from its CG flags, the viewer opened over the
// gallery and the gallery turned to the page of the last picture viewed, the
// selection rules of the viewer, and the gallery page drawn.
#include <gtest/gtest.h>

#include "image/image_cache.h"
#include "menu_fixture.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/number_display.h"
#include "ui/button_sprite.h"

namespace menu_test {
namespace {

constexpr uint32_t kThumbColour = 0x3060F0u;

// Frames of 3 x 2: front button at (100 + 120 c, 100 + 80 r), thumbnail 25
// pixels below it. Sub-page buttons along the bottom, category buttons on
// the left.
std::string GalleryLayout(int cols = 3, int rows = 2) {
  std::string s = "#page_frame_num\n" + std::to_string(cols) + "," + std::to_string(rows) + "\n##\n";
  s += "#frame\nbtn.bmp\nbtn.bmp\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
  s += "100,100\n120,80\n100,100\n120,80\n100,125\n120,80\n600,400\n0,0\n0\n##\n";
  s += ButtonSection("#button_gotocgview", "btn.bmp", 110, 10);
  s += ButtonSection("#button_return", "btn.bmp", 210, 10);
  for (int k = 0; k < 4; ++k)
    s += ButtonSection("#button_category_page0" + std::to_string(k + 1), "btn.bmp", 10, 100 + k * 40);
  for (int k = 0; k < 10; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "#button_sub_page%02d", k + 1);
    s += ButtonSection(name, "btn.bmp", 100 + k * 50, 560);
  }
  return s;
}

// An entry line and its pictures (flag, first and second image).
std::string Entry(int page, const std::string& thumb, std::vector<int> flags) {
  std::string s = "#p," + std::to_string(page) + "," + thumb + ",tip.bmp\n";
  for (int f : flags) s += std::to_string(f) + ",cg" + std::to_string(f) + ".bmp,\n";
  return s + "##\n";
}

class GalleryTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteCells("th.bmp", 40, 20, 1, 1, {kThumbColour});
    WriteCells("tip.bmp", 60, 20, 1, 1, {0xF0F000u});
    WriteText("cfg/CgViewScene.ini", GalleryLayout());
  }
  // Category page 0: one unlocked entry; page 1: 14 entries with flags 100..113.
  void WriteTable() {
    std::string t = Entry(0, "th.bmp", {1});
    for (int i = 0; i < 14; ++i) t += Entry(1, "th.bmp", {100 + i});
    WriteText("cfg/cg_view.ini", t);
  }
  // Every gallery flag cleared (reset system data unlocks them all).
  void Make() {
    MenuTest::Make();
    std::fill(Data().m_CgFlags.begin(), Data().m_CgFlags.end(), 0);
  }
  static POINT Front(int i) { return POINT{100 + (i % 3) * 120 + 5, 100 + (i / 3) * 80 + 5}; }
  static POINT SubPage(int k) { return POINT{100 + k * 50 + 5, 565}; }
  static POINT Category(int k) { return POINT{15, 105 + k * 40}; }
};

TEST_F(GalleryTest, CategoryPagesSplitIntoSubPagesWithLockedFramesDisabled) {
  WriteTable();
  Make();
  Data().m_CgFlags[1] = 1;
  Data().m_CgFlags[112] = 1;  // entry 12 of page 1 unlocked, 13 locked
  CCgViewScene* scene = Open<CCgViewScene>(kSceneCgView);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->GetButton(CMenuSceneBase::kButtonGotoCgView)->IsPush());
  EXPECT_EQ(scene->GetCategoryPage(), 0);
  EXPECT_TRUE(scene->GetThumbnail(0)->IsCreated());
  EXPECT_FALSE(scene->GetFront(1)->GetButton()) << "one entry on page 0: one frame";

  Click(Category(1).x, Category(1).y);
  ASSERT_EQ(scene->GetCategoryPage(), 1);
  for (int k = 0; k < 10; ++k) {
    CButtonSprite* b = scene->GetButton(CMenuSceneBase::kButtonSubPage + k);
    EXPECT_EQ(b->IsDisable(), k >= 3) << k;
    EXPECT_EQ(b->GetBright(), k >= 3 ? 0 : 255) << k;
  }
  Click(SubPage(2).x, SubPage(2).y);
  ASSERT_EQ(scene->GetSubPage(), 2);
  // Entries 12 and 13 in frames 0 and 1; the rest of the page is not made.
  EXPECT_FALSE(scene->GetFront(0)->IsDisable());
  EXPECT_TRUE(scene->GetThumbnail(0)->IsCreated());
  EXPECT_TRUE(scene->GetFront(1)->IsDisable());
  EXPECT_TRUE(scene->GetBack(1)->IsDisable());
  EXPECT_FALSE(scene->GetThumbnail(1)->IsCreated());
  EXPECT_EQ(scene->GetFrameTip(1), nullptr);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(scene->GetFront(i)->GetButton(), nullptr) << i;
  // A disabled sub page does not answer.
  Click(SubPage(5).x, SubPage(5).y);
  EXPECT_EQ(scene->GetSubPage(), 2);
}

TEST_F(GalleryTest, AnEntryIsUnlockedByAnyOfItsPictures) {
  WriteText("cfg/cg_view.ini", Entry(0, "th.bmp", {5, 6, 7}) + Entry(0, "th.bmp", {8, 20000}));
  Make();
  const std::vector<CgViewEntry>& t = Data().GetCgViewTable();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FALSE(IsCgEntryUnlocked(Data(), t[0]));
  Data().m_CgFlags[7] = 1;
  EXPECT_TRUE(IsCgEntryUnlocked(Data(), t[0]));
  // A flag index past the table counts as locked.
  EXPECT_FALSE(IsCgEntryUnlocked(Data(), t[1]));
  EXPECT_EQ(FindCgEntry(Data(), 0, 1), &t[1]);
  EXPECT_EQ(FindCgEntry(Data(), 0, 2), nullptr);
}

TEST_F(GalleryTest, TheViewerOpensOverTheGalleryWhichThenShowsThePageOfTheLastPicture) {
  // Page 1: 14 entries, entry 13 unlocked; page 2: one unlocked entry.
  std::string t = Entry(0, "th.bmp", {1});
  for (int i = 0; i < 14; ++i) t += Entry(1, "th.bmp", {100 + i});
  t += Entry(2, "th.bmp", {200});
  WriteText("cfg/cg_view.ini", t);
  WriteText("cfg/CgViewSceneInner.ini", ButtonSection("#button_nextcg", "btn.bmp", 300, 500));
  Make();
  Data().m_CgFlags[1] = Data().m_CgFlags[113] = Data().m_CgFlags[200] = 1;
  CCgViewScene* gallery = Open<CCgViewScene>(kSceneCgView);
  ASSERT_NE(gallery, nullptr);
  Click(Category(1).x, Category(1).y);
  Click(SubPage(2).x, SubPage(2).y);
  Taken();
  Click(Front(1).x, Front(1).y);
  std::vector<std::string> j = Taken();
  EXPECT_TRUE(Has(j, "CallKeep 9")) << "the viewer over the paused gallery";
  EXPECT_TRUE(Has(j, "StartTransition 1 20"));
  EXPECT_EQ(GetCgViewCursor().page, 1);
  EXPECT_EQ(GetCgViewCursor().entry, 13);
  Frames(25);
  CCgViewSceneInner* viewer = dynamic_cast<CCgViewSceneInner*>(LastScene());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetPage(), 1);
  EXPECT_EQ(viewer->GetEntry(), 13);
  // Next entry: the last of page 1, so on to page 2.
  Click(305, 505);
  EXPECT_EQ(viewer->GetPage(), 2);
  EXPECT_EQ(viewer->GetEntry(), 0);
  Click(400, 300, 2);
  EXPECT_TRUE(Has(Taken(), "Return"));
  Frames(2);
  // The gallery shows page 2 with the frame of that entry held and guarded.
  EXPECT_EQ(gallery->GetCategoryPage(), 2);
  EXPECT_EQ(gallery->GetSubPage(), 0);
  EXPECT_TRUE(gallery->GetFront(0)->IsPush());
  EXPECT_TRUE(gallery->IsGuarded());
  EXPECT_TRUE(mouse->IsGuard()) << "the mouse is guarded while the frame is held";
  Frames(14);
  EXPECT_FALSE(gallery->IsGuarded()) << "16 frames after the return";
  EXPECT_FALSE(gallery->GetFront(0)->IsPush());
  Frames(10);
  Taken();
  Click(Front(0).x, Front(0).y);
  EXPECT_TRUE(Has(Taken(), "CallKeep 9"));
}

TEST_F(GalleryTest, AGridOfNoFramesOrTooManyFramesIsSafe) {
  WriteTable();
  for (auto [cols, rows, frames] : {std::tuple{0, 3, 0}, std::tuple{4, 0, 0}, std::tuple{-2, -3, 0},
                                    std::tuple{100, 100, kMaxFrames}}) {
    WriteText("cfg/CgViewScene.ini", GalleryLayout(cols, rows));
    Make();
    Data().m_CgFlags[100] = 1;
    CCgViewScene* scene = Open<CCgViewScene>(kSceneCgView);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetFrameCount(), frames);
    Click(Category(1).x, Category(1).y);
    EXPECT_EQ(scene->GetCategoryPage(), 1);
    // Empty pages count as one sub page.
    EXPECT_FALSE(scene->GetButton(CMenuSceneBase::kButtonSubPage)->IsDisable());
    EXPECT_TRUE(scene->GetButton(CMenuSceneBase::kButtonSubPage + 1)->IsDisable());
    UINT w = 0, h = 0;
    Render(&w, &h);
    Unmake();
  }
}

TEST_F(GalleryTest, AGalleryPageIsDrawn) {
  WriteTable();
  WriteCells("bg.bmp", 100, 100, 1, 1, {0x102030u});
  WriteText("cfg/CgViewScene.ini", "#object\nbg.bmp\n0,0\n1,1\n0,0\n##\n" + GalleryLayout());
  Make();
  Data().m_CgFlags[100] = Data().m_CgFlags[102] = 1;
  CCgViewScene* scene = Open<CCgViewScene>(kSceneCgView);
  ASSERT_NE(scene, nullptr);
  Click(Category(1).x, Category(1).y);
  MoveTo(500, 300);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  ASSERT_EQ(px.size(), size_t(w) * h);
  WritePng("gallery.png", px, w, h);
  auto at = [&](int x, int y) { return px[size_t(y) * w + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(5, 5), 0x102030u) << "decoration";
  EXPECT_EQ(at(Front(0).x, Front(0).y), kLooks[0]) << "live frame";
  EXPECT_EQ(at(Front(1).x, Front(1).y), kLooks[4]) << "locked frame shows its disabled look";
  EXPECT_EQ(at(Front(0).x, Front(0).y + 25), kThumbColour) << "thumbnail";
  EXPECT_EQ(at(Front(1).x, Front(1).y + 25), 0u) << "no thumbnail for a locked entry";
  EXPECT_EQ(at(Category(1).x, Category(1).y), kLooks[2]) << "category page 1 held";
  EXPECT_EQ(at(SubPage(0).x, SubPage(0).y), kLooks[2]) << "sub page 0 held";
  EXPECT_EQ(at(SubPage(3).x, SubPage(3).y), 0u) << "sub pages past the last are hidden";
}

// Thirty entries at two a page make fifteen sub pages, five more than the
// sub-page buttons. Returning from the viewer on entry 25 shows the page of
// that entry (12) with its frame held, and no sub-page button held.
TEST_F(GalleryTest, TheViewerReturnsToAnEntryPastTheTenthSubPage) {
  WriteText("cfg/CgViewScene.ini", GalleryLayout(1, 2));
  std::string t = Entry(0, "th.bmp", {1});
  for (int i = 0; i < 30; ++i) t += Entry(1, "th.bmp", {100 + i});
  WriteText("cfg/cg_view.ini", t);
  WriteText("cfg/CgViewSceneInner.ini", ButtonSection("#button_nextcg", "btn.bmp", 300, 500));
  Make();
  for (int i = 0; i < 30; ++i) Data().m_CgFlags[size_t(100 + i)] = 1;
  CCgViewScene* gallery = Open<CCgViewScene>(kSceneCgView);
  ASSERT_NE(gallery, nullptr);
  Click(Category(1).x, Category(1).y);
  Click(SubPage(9).x, SubPage(9).y);
  ASSERT_EQ(gallery->GetSubPage(), 9);
  Click(105, 185);  // frame 1: entry 19
  ASSERT_EQ(GetCgViewCursor().entry, 19);
  Frames(25);
  CCgViewSceneInner* viewer = dynamic_cast<CCgViewSceneInner*>(LastScene());
  ASSERT_NE(viewer, nullptr);
  for (int k = 0; k < 30 && viewer->GetEntry() < 25; ++k) Click(305, 505);
  ASSERT_EQ(viewer->GetEntry(), 25);
  Click(400, 300, 2);
  Frames(2);
  EXPECT_EQ(gallery->GetCategoryPage(), 1);
  EXPECT_EQ(gallery->GetSubPage(), 12);
  EXPECT_TRUE(gallery->GetFront(1)->IsPush()) << "entry 25 is frame 1 of sub page 12";
  EXPECT_FALSE(gallery->GetFront(0)->IsPush());
  for (int k = 0; k < 10; ++k)
    EXPECT_FALSE(gallery->GetButton(CMenuSceneBase::kButtonSubPage + k)->IsPush()) << "sub-page button " << k;
  // Past the guard, the held frame opens entry 25 again.
  Frames(30);
  Click(105, 185);
  EXPECT_EQ(GetCgViewCursor().entry, 25);
}

}  // namespace
}  // namespace menu_test
