// The menu frame as every layout-driven menu has it, on the gallery: the
// goto, title, exit and return buttons, the confirmation box, the exit fade,
// the tip pictures (shared, drawn only with tips on) and the layout rules
// that keep the tables sound: a bad appear kind, a button section read
// twice, a page-show place outside the table, a missing file.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "scenes/system/cg_view_scene.h"
#include "support/log_capture.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace menu_test {
namespace {

constexpr uint32_t kTipColour = 0xF0F000u;

const char* const kGotoNames[8] = {"#button_gotosave",     "#button_gotoload",      "#button_gotocgview",
                                   "#button_gotoplayview", "#button_gotosoundview", "#button_gotoconfig",
                                   "#button_gototitle",    "#button_gotoexit"};

// Goto button i at (10 + 50 i, 10); return at (410, 10). Buttons 0 and 1
// name the same tip at the same place; button 3's tip has a kind outside 0..5.
std::string FrameLayout() {
  std::string s;
  for (int i = 0; i < 8; ++i) {
    if (i < 2)
      s += ButtonSection(kGotoNames[i], "btn.bmp", 10 + 50 * i, 10, "tip.bmp", 600, 20, 1);
    else if (i == 3)
      s += ButtonSection(kGotoNames[i], "btn.bmp", 10 + 50 * i, 10, "tip2.bmp", 600, 60, 9);
    else
      s += ButtonSection(kGotoNames[i], "btn.bmp", 10 + 50 * i, 10);
  }
  return s + ButtonSection("#button_return", "btn.bmp", 410, 10);
}

POINT Goto(int i) { return POINT{15 + 50 * i, 15}; }

class MenuFrameTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteCells("tip.bmp", 60, 20, 1, 1, {kTipColour});
    WriteCells("tip2.bmp", 60, 20, 1, 1, {0x00F0F0u});
    WriteCells("plate.bmp", 400, 200, 1, 1, {0x203040u});
    WriteText("cfg/CgViewScene.ini", FrameLayout());
    std::string box;
    for (const char* kind : {"#msgbox_exit", "#msgbox_gototitle", "#msgbox_moresave"}) {
      box += std::string(kind) + "\nplate.bmp\n200,200\n1,1\n0,0\n";
      for (int b = 0; b < 2; ++b) box += "btn.bmp\n" + std::to_string(250 + 200 * b) + ",300\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
      box += "##\n";
    }
    WriteText("cfg/MessageBox.ini", box);
  }
  CCgViewScene* OpenGallery() { return Open<CCgViewScene>(kSceneCgView); }
};

TEST_F(MenuFrameTest, GotoAndReturnButtonsMoveBetweenTheMenus) {
  Make();
  struct Case {
    int button;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {"Jump 7", "StartTransition 1 20"}}, {1, {"Jump 8", "StartTransition 1 20"}},
      // The gallery's own button is held and does not answer.
      {2, {}}, {3, {"Jump 5", "StartTransition 1 20"}},
      {4, {"Jump 6", "StartTransition 1 20"}}, {5, {"Jump 3", "StartTransition 1 20"}},
      {8, {"Return", "StartTransition 1 20"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(OpenGallery(), nullptr);
    Taken();
    const POINT p = c.button == 8 ? POINT{415, 15} : Goto(c.button);
    Click(p.x, p.y);
    EXPECT_EQ(Taken(), c.lines) << "button " << c.button;
    Frames(25);
  }
  // A right click goes back.
  ASSERT_NE(OpenGallery(), nullptr);
  Taken();
  Click(500, 500, 2);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"Return", "StartTransition 1 20"}));
}

TEST_F(MenuFrameTest, TitleAndExitActAtOnceWithoutConfirmation) {
  Make();
  Data().ConfigData[14] = 0;
  ASSERT_NE(OpenGallery(), nullptr);
  Taken();
  Click(Goto(6).x, Goto(6).y);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"Jump 12", "StartTransition 1 60"}));

  Unmake();
  Make();
  Data().ConfigData[14] = 0;
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  Click(Goto(7).x, Goto(7).y);
  EXPECT_TRUE(scene->IsExiting());
  Taken();
  // During the fade nothing answers; at its end the program quits once.
  Click(500, 500, 2);
  Click(Goto(0).x, Goto(0).y);
  EXPECT_TRUE(Taken().empty());
  Frames(55);
  EXPECT_EQ(app.quits, 1);
  EXPECT_EQ(scene->GetExitFade(), 255);
  Frames(5);
  EXPECT_EQ(app.quits, 1);
}

TEST_F(MenuFrameTest, TheConfirmationBoxAsksFirstAndARightClickClosesIt) {
  Make();
  Data().ConfigData[14] = 1;
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->GetBox(), nullptr);
  Taken();
  Click(Goto(6).x, Goto(6).y);
  EXPECT_TRUE(scene->GetBox()->IsOpen());
  EXPECT_TRUE(Taken().empty());
  // Right click while the box is appearing does nothing.
  ASSERT_TRUE(scene->GetBox()->IsAnimating());
  Click(500, 500, 2);
  EXPECT_TRUE(scene->GetBox()->IsOpen());
  Frames(20);
  // Buttons under the box take no input while it is open.
  Click(Goto(0).x, Goto(0).y);
  EXPECT_TRUE(Taken().empty());
  Click(500, 500, 2);
  EXPECT_FALSE(scene->GetBox()->IsOpen()) << "the right click closes the box";
  EXPECT_FALSE(Has(Taken(), "Return"));
  EXPECT_FALSE(scene->GetButton(6)->IsPush());
  Frames(20);
  // Yes on the title question.
  Click(Goto(6).x, Goto(6).y);
  Frames(20);
  Click(255, 305);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"Jump 12", "StartTransition 1 60"}));
  // No on the exit question, then yes.
  Frames(5);
  Unmake();
  Make();
  Data().ConfigData[14] = 1;
  scene = OpenGallery();
  Click(Goto(7).x, Goto(7).y);
  Frames(20);
  Click(455, 305);
  EXPECT_FALSE(scene->GetBox()->IsOpen());
  EXPECT_FALSE(scene->IsExiting());
  Frames(20);
  Click(Goto(7).x, Goto(7).y);
  Frames(20);
  Click(255, 305);
  EXPECT_TRUE(scene->IsExiting());
}

TEST_F(MenuFrameTest, TipsAreSharedAndABadKindLeavesTheSlotWithoutAPicture) {
  LogCapture log;
  Make();
  Data().ConfigData[13] = 1;
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  const CMenuSceneBase::TipSlot& own = scene->GetTipSlot(0);
  const CMenuSceneBase::TipSlot& shared = scene->GetTipSlot(1);
  const CMenuSceneBase::TipSlot& bad = scene->GetTipSlot(3);
  ASSERT_NE(own.picture, nullptr);
  EXPECT_EQ(shared.picture, nullptr);
  EXPECT_EQ(shared.image, nullptr);
  EXPECT_EQ(shared.shared, 0);
  EXPECT_EQ(bad.picture, nullptr) << "kind 9 makes no picture";
  EXPECT_EQ(bad.image, nullptr) << "and holds no image";
  bool logged = false;
  for (const std::string& l : log.Lines()) logged |= l.find("CMenuSceneBase::SetTip()") != std::string::npos;
  EXPECT_TRUE(logged);

  // Hovering button 1 shows the shared picture; leaving every button hides it.
  MoveTo(Goto(1).x, Goto(1).y);
  Frames(25);
  EXPECT_EQ(own.picture->GetState(), CAppearEffect::kShown);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  WritePng("menu_frame_tip.png", px, w, h);
  EXPECT_EQ(px[25 * w + 610] & 0xFFFFFFu, kTipColour);
  EXPECT_EQ(px[15 * w + size_t(Goto(1).x)] & 0xFFFFFFu, kLooks[1]) << "the hovered button's look";
  // Tips off: still shown, not drawn.
  Data().ConfigData[13] = 0;
  px = Render(&w, &h);
  EXPECT_EQ(px[25 * w + 610] & 0xFFFFFFu, 0u);
  // Hovering button 3 (no picture) hides the picture of 0 and 1.
  MoveTo(Goto(3).x, Goto(3).y);
  Frames(25);
  EXPECT_EQ(own.picture->GetState(), CAppearEffect::kHidden);
}

TEST_F(MenuFrameTest, ASectionReadAgainDropsItsOldTipPicture) {
  // Button 0 read a second time without a tip block: its slot keeps nothing
  // (the old picture would point at the image given back); the slot that
  // shared it shows nothing and nothing breaks.
  WriteText("cfg/CgViewScene.ini", FrameLayout() + ButtonSection("#button_gotosave", "btn.bmp", 10, 10) +
                                       ButtonSection("#button_gotoplayview", "btn.bmp", 160, 10, "tip2.bmp", 600, 60, 2) +
                                       ButtonSection("#button_gotoplayview", "btn.bmp", 160, 10, "tip.bmp", 600, 90, 0));
  Make();
  Data().ConfigData[13] = 1;
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetTipSlot(0).picture, nullptr);
  EXPECT_EQ(scene->GetTipSlot(0).image, nullptr);
  EXPECT_TRUE(scene->GetTipSlot(0).name.empty());
  // Read twice with tips: the second picture replaces the first.
  const CMenuSceneBase::TipSlot& again = scene->GetTipSlot(3);
  ASSERT_NE(again.picture, nullptr);
  EXPECT_EQ(again.picture->GetPosition().y, 90);
  EXPECT_EQ(again.name, "tip.bmp");
  EXPECT_EQ(system->GetImageCache().GetRefCount(again.image), 1);
  MoveTo(Goto(1).x, Goto(1).y);
  Frames(25);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  EXPECT_EQ(px[25 * w + 610] & 0xFFFFFFu, 0u);
}

TEST_F(MenuFrameTest, PageShowPlacesOutsideTheTableAreIgnored) {
  WriteCells("ps.bmp", 20, 20, 1, 1, {0x00FFFFu});
  WriteText("cfg/CgViewScene.ini", FrameLayout() + "#page_show_object\n12,0\nps.bmp\n700,500\n1,1\n0,0\n##\n" +
                                       "#page_show_object\n0,-1\nps.bmp\n700,500\n1,1\n0,0\n##\n" +
                                       "#page_show_object\n0,0\nps.bmp\n700,500\n1,1\n0,0\n##\n" +
                                       "#page_show_object\n1,0\nps.bmp\n720,500\n1,1\n0,0\n##\n");
  LogCapture log;
  Make();
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  int made = 0;
  for (int i = 0; i < CMenuSceneBase::kPageShowSlots; ++i) made += scene->GetPageShow(i) != nullptr;
  EXPECT_EQ(made, 2);
  ASSERT_NE(scene->GetPageShow(0), nullptr);
  ASSERT_NE(scene->GetPageShow(10), nullptr);
  EXPECT_EQ(scene->GetPageShow(0)->GetBright(), 255) << "category 0, sub page 0 is shown";
  EXPECT_EQ(scene->GetPageShow(10)->GetBright(), 0);
  int logged = 0;
  for (const std::string& l : log.Lines()) logged += l.find("CMenuSceneBase::ReadPageShow()") != std::string::npos;
  EXPECT_EQ(logged, 2);
}

TEST_F(MenuFrameTest, WithoutItsLayoutAMenuShowsNothingAndStillGoesBack) {
  std::filesystem::remove("cfg/CgViewScene.ini");
  Make();
  CCgViewScene* scene = OpenGallery();
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->IsLayoutLoaded());
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Render(&w, &h);
  size_t lit = 0;
  for (uint32_t p : px) lit += (p & 0xFFFFFFu) != 0;
  EXPECT_EQ(lit, 0u);
  Taken();
  Click(15, 15);
  EXPECT_TRUE(Taken().empty());
  Click(500, 500, 2);
  EXPECT_TRUE(Has(Taken(), "Return"));
}

}  // namespace
}  // namespace menu_test
