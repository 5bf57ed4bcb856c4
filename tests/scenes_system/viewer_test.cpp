// The single-picture viewer: which picture it shows and how it steps through
// the unlocked pictures, entries and category pages (the searches always end,
// also when nothing further or nothing at all is unlocked), its two-digit
// number, the automatic advance, the window button, and the cursor it writes
// back; and the number display's glyph table.
#include <gtest/gtest.h>

#include "image/image_cache.h"
#include "menu_fixture.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/number_display.h"
#include "ui/button_sprite.h"

namespace menu_test {
namespace {

std::string Entry(int page, std::vector<int> flags) {
  std::string s = "#p," + std::to_string(page) + ",th.bmp,tip.bmp\n";
  for (int f : flags) s += std::to_string(f) + ",cg" + std::to_string(f) + ".bmp,\n";
  return s + "##\n";
}

// Buttons 0..4 at (100 + 50 i, 500) on a plate.
std::string ViewerLayout() {
  std::string s = "#plate\nplate.bmp\n0,480\n1,1\n0,0\n##\n";
  s += "#number\n";
  for (int k = 0; k < 11; ++k) s += "digits.bmp,11,1," + std::to_string(k) + ",0\n";
  s += "700,500\n690,500\n680,500\n670,500\n660,500\n##\n";
  const char* names[5] = {"#button_auto", "#button_nextsub", "#button_nextcg", "#button_win", "#button_exit"};
  for (int i = 0; i < 5; ++i) s += ButtonSection(names[i], "btn.bmp", 100 + 50 * i, 500);
  return s;
}

POINT ViewerButton(int i) { return POINT{105 + 50 * i, 505}; }

class ViewerTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteCells("plate.bmp", 800, 120, 1, 1, {0x202020u});
    std::vector<uint32_t> digits;
    for (int k = 0; k < 11; ++k) digits.push_back(0x101010u * uint32_t(k + 1));
    WriteCells("digits.bmp", 8, 8, 11, 1, digits);
    WriteText("cfg/CgViewSceneInner.ini", ViewerLayout());
  }
  // The table, every flag cleared but the given ones; the viewer opened at the cursor.
  CCgViewSceneInner* OpenAt(const std::string& table, std::vector<int> unlocked, int page, int entry) {
    WriteText("cfg/cg_view.ini", table);
    Make();
    std::fill(Data().m_CgFlags.begin(), Data().m_CgFlags.end(), 0);
    for (int f : unlocked) Data().m_CgFlags[f] = 1;
    GetCgViewCursor() = CgViewCursor{page, entry, false};
    return Open<CCgViewSceneInner>(kSceneCgViewInner);
  }
};

TEST_F(ViewerTest, NextPictureStepsThroughTheUnlockedPicturesOfTheEntry) {
  WriteCells("cg11.bmp", 800, 600, 1, 1, {0x336699u});
  CCgViewSceneInner* v = OpenAt(Entry(0, {10, 11, 12, 13, 14}), {11, 13}, 0, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetPicture(), 1);
  EXPECT_EQ(v->GetPictureCount(), 5);
  // "2 of 5": places 1, 2 the count, 3 the separator, 4, 5 the picture.
  EXPECT_EQ((std::vector<int>{v->GetNumberGlyph(0), v->GetNumberGlyph(1), v->GetNumberGlyph(2), v->GetNumberGlyph(3),
                              v->GetNumberGlyph(4)}),
            (std::vector<int>{5, 0, 10, 2, 0}));
  EXPECT_TRUE(v->GetFirstPicture().IsValid());
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  WritePng("viewer.png", px, w, h);
  EXPECT_EQ(px[size_t(300) * w + 400] & 0xFFFFFFu, 0x336699u) << "the picture over the whole screen";
  EXPECT_EQ(px[size_t(502) * w + 702] & 0xFFFFFFu, 0x101010u * 6) << "count 5: glyph 5";
  EXPECT_EQ(px[size_t(485) * w + 20] & 0xFFFFFFu, 0x202020u) << "the plate";
  Click(ViewerButton(1).x, ViewerButton(1).y);
  EXPECT_EQ(v->GetPicture(), 3);
  Frames(10);  // the momentary button is released after its repeat interval
  Click(ViewerButton(1).x, ViewerButton(1).y);
  EXPECT_EQ(v->GetPicture(), 1) << "past the last unlocked picture: the first again";
}

TEST_F(ViewerTest, NextEntryAndAutoRunOnThroughPagesAndWrapOnTheLastPage) {
  // Page 0: entries 0 (unlocked), 1 (locked); page 1: locked; page 2: entries 0 (locked), 1 (unlocked).
  const std::string table =
      Entry(0, {1, 2}) + Entry(0, {3}) + Entry(1, {4}) + Entry(2, {5}) + Entry(2, {6, 7});
  CCgViewSceneInner* v = OpenAt(table, {2, 6, 7}, 0, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetPicture(), 1);
  Click(ViewerButton(0).x, ViewerButton(0).y);
  ASSERT_TRUE(v->IsAuto());
  Frames(298);
  EXPECT_EQ(v->GetPage(), 0);
  Frames(2);
  // The 301st update: on through the locked entry and page to page 2, entry 1.
  EXPECT_EQ(v->GetPage(), 2);
  EXPECT_EQ(v->GetEntry(), 1);
  EXPECT_EQ(v->GetPicture(), 0);
  // Auto off with the toggle.
  Click(ViewerButton(0).x, ViewerButton(0).y);
  EXPECT_FALSE(v->IsAuto());
  // Next entry at the last unlocked entry of the last page: its first unlocked entry again.
  Click(ViewerButton(2).x, ViewerButton(2).y);
  EXPECT_EQ(v->GetPage(), 2);
  EXPECT_EQ(v->GetEntry(), 1);
  // The exit button writes the cursor back for the gallery.
  Taken();
  Click(ViewerButton(4).x, ViewerButton(4).y);
  EXPECT_TRUE(Has(Taken(), "Return"));
  EXPECT_EQ(GetCgViewCursor().page, 2);
  EXPECT_EQ(GetCgViewCursor().entry, 1);
  EXPECT_TRUE(GetCgViewCursor().returned);
}

TEST_F(ViewerTest, SearchesEndWhenNothingFurtherIsUnlocked) {
  // Page 0 has the only unlocked entry; pages 1 and 2 are locked.
  const std::string table = Entry(0, {1}) + Entry(1, {2}) + Entry(2, {3});
  CCgViewSceneInner* v = OpenAt(table, {1}, 0, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->SetPage(1)) << "nothing from page 1 on";
  EXPECT_EQ(v->GetPage(), 0) << "the current page stays";
  EXPECT_TRUE(v->SetEntry(1)) << "back to this page's unlocked entry";
  EXPECT_EQ(v->GetEntry(), 0);
  EXPECT_TRUE(v->SetPicture(1));
  EXPECT_EQ(v->GetPicture(), 0);
  Unmake();

  // Nothing unlocked at all: no picture, nothing drawn, and the buttons still work.
  v = OpenAt(table, {}, 1, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->HasPicture());
  EXPECT_FALSE(v->GetFirstPicture().IsValid());
  Click(ViewerButton(2).x, ViewerButton(2).y);
  Click(ViewerButton(1).x, ViewerButton(1).y);
  EXPECT_FALSE(v->HasPicture());
}

TEST_F(ViewerTest, TheNumberTakesItsDigitsModTen) {
  std::vector<int> flags;
  for (int i = 0; i < 123; ++i) flags.push_back(100 + i);
  CCgViewSceneInner* v = OpenAt(Entry(0, flags), {100 + 117}, 0, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetPicture(), 117);
  // 123 pictures: places 1, 2 show 3, 2; picture 118: 8, 1.
  EXPECT_EQ((std::vector<int>{v->GetNumberGlyph(0), v->GetNumberGlyph(1), v->GetNumberGlyph(3), v->GetNumberGlyph(4)}),
            (std::vector<int>{3, 2, 8, 1}));
}

TEST_F(ViewerTest, TheWindowButtonHidesThePlateUntilTheMouseTouchesTheBottom) {
  CCgViewSceneInner* v = OpenAt(Entry(0, {1, 2}), {1, 2}, 0, 0);
  ASSERT_NE(v, nullptr);
  Click(ViewerButton(3).x, ViewerButton(3).y);
  EXPECT_EQ(v->GetPlateMode(), 1);
  Frames(10);
  EXPECT_EQ(v->GetPlateStep(), CCgViewSceneInner::kPlateSteps);
  // Hidden: the buttons do not answer.
  Click(ViewerButton(1).x, ViewerButton(1).y);
  EXPECT_EQ(v->GetPicture(), 0);
  MoveTo(400, 599);
  Frames(10);
  EXPECT_EQ(v->GetPlateStep(), 0);
  Click(ViewerButton(1).x, ViewerButton(1).y);
  EXPECT_EQ(v->GetPicture(), 1);
}

TEST_F(ViewerTest, TheNumberDisplayHoldsOnlyTheGlyphsItWasGiven) {
  Make();
  CImageCache& cache = system->GetImageCache();
  CNumberDisplay display(&cache);
  display.SetGlyph(3, "digits.bmp", 11, 1, 3, 0);
  display.SetGlyph(200, "digits.bmp", 11, 1, 0, 0);
  display.SetGlyph(-1, "digits.bmp", 11, 1, 0, 0);
  display.Reload();
  for (int i = 0; i < CNumberDisplay::kGlyphCount; ++i) EXPECT_EQ(display.IsLoaded(i), i == 3) << i;
  display.Reload();
  EXPECT_EQ(cache.GetCount(), 1u);
  CTiledTextureImage* image = cache.Acquire("digits.bmp", true, CNumberDisplay::kColourKey);
  EXPECT_EQ(cache.GetRefCount(image), 2) << "a second Reload holds the picture once";
  cache.Release(image);
  CD3DDevice* device = renderer->GetDevice();
  device->BeginScene();
  device->ClearTarget(0xff000000u);
  display.DrawGlyph(3, 10, 10, 255);
  display.DrawGlyph(3, 30, 10, 0);
  // Indices from data outside the table draw nothing.
  for (int i : {-1, 4, 200, 1000}) display.DrawGlyph(i, 50, 10, 255);
  device->EndScene();
  CD3DSurface target;
  target.Attach(device->GetBackBuffer());
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(target.GetD3DSurface(), &w, &h);
  EXPECT_EQ(px[size_t(12) * w + 12] & 0xFFFFFFu, 0x404040u) << "glyph 3, opaque";
  EXPECT_EQ(px[size_t(12) * w + 32] & 0xFFFFFFu, 0u) << "alpha 0 leaves the screen";
  EXPECT_EQ(px[size_t(12) * w + 52] & 0xFFFFFFu, 0u);
  display.Clear();
  EXPECT_EQ(cache.GetCount(), 0u);
}

}  // namespace
}  // namespace menu_test
