// The message box from a layout file written by the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/image_cache.h"
#include "ui/message_box_dialog.h"
#include "ui_fixture.h"

namespace {

// Writes a layout file and pictures to disk, then follows a message box through loading, opening,
// input, drawing and closing. The helper builds one button block: picture name, place, 2 columns
// by 1 row, then five column and row pairs, of which the second is the look under the mouse. Tests
// that need a layout write it before they make the box. Pictures come from a shared cache, whose
// count back at 0 shows that the box released them.
std::string ButtonLines(const char* file, int x, int y) {
  return std::string(file) + "\n" + std::to_string(x) + " " + std::to_string(y) +
         "\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n";
}

class MessageBox : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    WritePicture("plate", 200, 100, [](int, int) { return 0x406080u; }, [](int, int) { return 255; });
    // The left 40 pixels are column 0 in grey and the right 40 are column 1 in yellow, so a probed
    // pixel tells which look was drawn.
    WritePicture("yes", 80, 30, [](int x, int) { return x < 40 ? 0xC0C0C0u : 0xFFFF00u; },
                 [](int, int) { return 255; });
    std::filesystem::create_directory("cfg");
  }
  void WriteLayout(const std::string& text) {
    WriteFileBytes("cfg/MessageBox.ini", std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Belongs to the fixture and so outlives the boxes, which are locals of the test bodies.
  CImageCache m_Cache;
};

TEST_F(MessageBox, SectionsOfTheLayoutFile) {
  std::string text = "// question boxes\n#msgbox_exit\nplate.bmp\n300 250\n1 1\n0 0\n" + ButtonLines("yes.bmp", 320, 300) +
                     ButtonLines("missing.bmp", 420, 300) + "##\n";
  text += "#msgbox_gototitle\nplate.bmp\n10 20\n1 1\n0 0\n##\n";
  text += "#msgbox_moresave\nplate.bmp\n0 0\n1 1\n0 0\n";
  // One block more than the ten buttons checked below; button 9 must keep x = 9 * 10 = 90,
  // untouched by the eleventh.
  for (int b = 0; b < 11; ++b) text += ButtonLines("yes.bmp", b * 10, 500);
  // The last section has a name that begins like msgbox_exit and lacks its end mark. It must not
  // replace layout 0, whose plate stays at x 300.
  text += "##\nstray line\n#msgbox_exit_not\nplate.bmp\n";
  WriteLayout(text);
  CMessageBoxDialog box(&m_Cache, 800, 600);

  const auto& exit = box.GetLayout(0);
  EXPECT_EQ(exit.plateFile, "plate.bmp");
  EXPECT_EQ(exit.plateX, 300);
  EXPECT_EQ(exit.buttons[0].fileName, "yes.bmp");
  EXPECT_EQ(exit.buttons[0].y, 300);
  EXPECT_EQ(exit.buttons[0].cols, 2);
  EXPECT_EQ(exit.buttons[0].cells[2], 1);  // over: column 1
  EXPECT_EQ(exit.buttons[1].x, 420);
  EXPECT_TRUE(exit.buttons[2].fileName.empty());
  EXPECT_EQ(box.GetLayout(1).plateY, 20);
  EXPECT_TRUE(box.GetLayout(1).buttons[0].fileName.empty());
  EXPECT_EQ(box.GetLayout(2).buttons[9].x, 90);

  ASSERT_TRUE(box.Load(0));
  EXPECT_NE(box.GetButton(0), nullptr);
  // A button without a picture leaves its slot null, while Load still succeeds and button 0 is
  // usable.
  EXPECT_EQ(box.GetButton(1), nullptr);  // its picture does not load
  EXPECT_EQ(box.GetButton(0)->GetPos().x, 320);
  ASSERT_TRUE(box.Load(1));
  // Loading another kind replaces the previous one: button 0 of kind 0 is gone, as kind 1 has no
  // buttons.
  EXPECT_EQ(box.GetButton(0), nullptr);
  ASSERT_TRUE(box.Load(2));
  for (int i = 0; i < 10; ++i) EXPECT_NE(box.GetButton(i), nullptr) << i;
  // The failed Load also drops what kind 2 had loaded, so the box ends unloaded and the cache
  // empty.
  EXPECT_FALSE(box.Load(3));
  EXPECT_FALSE(box.IsLoaded());
  EXPECT_EQ(m_Cache.GetCount(), 0u);
}

TEST_F(MessageBox, OpensWithASlideAndClosesIntoRelease) {
  WriteLayout("#msgbox_exit\nplate.bmp\n300 250\n1 1\n0 0\n" + ButtonLines("yes.bmp", 320, 300) + "##\n");
  CMessageBoxDialog box(&m_Cache, 800, 600);
  ASSERT_TRUE(box.Load(0));
  box.Open();
  EXPECT_TRUE(box.IsOpen());
  EXPECT_EQ(box.GetYOffset(), -100);
  EXPECT_EQ(box.GetAlpha(), 0);
  // The opening takes 15 updates, and state 1 lasts until the last of them.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(box.GetState(), 1);
    box.UpdateInput(330, 305, true);  // nothing reacts while opening
    EXPECT_FALSE(box.IsPushDownButton(0));
    box.Update();
  }
  EXPECT_EQ(box.GetState(), 2);
  EXPECT_EQ(box.GetYOffset(), 0);
  EXPECT_EQ(box.GetAlpha(), 255);
  // The point lies in the button, which covers x 320..359 and y 300..329 once the offset is 0.
  box.UpdateInput(330, 305, false);
  EXPECT_TRUE(box.IsIntersectMouseFirstButton(0));
  box.UpdateInput(330, 305, true);
  EXPECT_TRUE(box.IsPushDownButton(0));
  // Slot 5 has no button and -1 is no slot; both answer false.
  EXPECT_FALSE(box.IsPushDownButton(5));
  EXPECT_FALSE(box.IsPushDownButton(-1));

  box.Close();
  EXPECT_FALSE(box.IsOpen());
  EXPECT_TRUE(box.IsAnimating());
  for (int i = 0; i < 14; ++i) box.Update();
  // Closing moves the plate down, to a positive offset. One update before the end the pictures are
  // still loaded, and the fifteenth releases them.
  EXPECT_EQ(box.GetYOffset() > 50, true);
  EXPECT_TRUE(box.IsLoaded());
  box.Update();
  EXPECT_EQ(box.GetState(), 0);
  EXPECT_FALSE(box.IsLoaded());
  EXPECT_EQ(m_Cache.GetCount(), 0u);
}

TEST_F(MessageBox, TheDimPlateAndButtonsAreDrawnOverTheScreen) {
  WriteLayout("#msgbox_exit\nplate.bmp\n300 250\n1 1\n0 0\n" + ButtonLines("yes.bmp", 320, 300) + "##\n");
  CMessageBoxDialog box(&m_Cache, 800, 600);
  ASSERT_TRUE(box.Load(0));
  box.Open();
  // Runs the opening to its end, so the probes below can use the places from the layout unshifted.
  for (int i = 0; i < 15; ++i) box.Update();
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFFFFFFFF);
  box.Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  ASSERT_EQ(w, 800u);
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  // White under black at alpha 100: 255 x 155 / 255.
  EXPECT_NEAR(int(at(10, 10) & 255), 155, 2);
  // Ten pixels inside the plate's corner and left of the button at x 320, so only the plate covers
  // this point.
  EXPECT_EQ(at(310, 260), 0x406080u);
  EXPECT_EQ(at(325, 305), 0xC0C0C0u);  // the normal look
  SaveFrame("message_box");
}

TEST_F(MessageBox, WithoutALayoutFileNothingLoads) {
  CMessageBoxDialog box(&m_Cache, 800, 600);
  EXPECT_FALSE(box.Load(0));
  // Open and Draw are called with nothing loaded, and the box must stay unloaded.
  box.Open();
  box.Draw();
  EXPECT_FALSE(box.IsLoaded());
}

// Opening, the plate comes down fast and settles (the quadratic curve
// mirrored in time): its offset after k frames is -100 (15 - k)^2 / 225,
// truncated, and the drawn plate's top edge stands there.
TEST_F(MessageBox, TheOpeningSlideStartsFastAndSettlesOnItsPlace) {
  WriteLayout("#msgbox_exit\nplate.bmp\n300 250\n1 1\n0 0\n" + ButtonLines("yes.bmp", 320, 300) + "##\n");
  CMessageBoxDialog box(&m_Cache, 800, 600);
  ASSERT_TRUE(box.Load(0));
  box.Open();
  for (int k = 1; k <= 15; ++k) {
    box.Update();
    // The cast cuts toward zero: k = 3 gives -64, and k = 8 gives -21.8, cut to -21.
    const int want = int(-100.0 * (15 - k) * (15 - k) / 225.0);
    ASSERT_EQ(box.GetYOffset(), want) << "frame " << k;
    if (k != 3 && k != 8) continue;
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFFFFFFFF);
    box.Draw();
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    ASSERT_EQ(w, 800u);
    // Column 400 crosses the plate but misses the button, which ends at x 359.
    auto at = [&](int y) { return px[size_t(y) * w + 400] & 0xFFFFFF; };
    int top = -1;
    // Row 100 is above the plate but dimmed like the rest, so the first row that differs from it
    // is the plate's top: 186 at k = 3 and 229 at k = 8. If none differs, top stays -1 and the
    // check fails.
    for (int y = 100; y < 300 && top < 0; ++y)
      if (at(y) != at(100)) top = y;
    EXPECT_EQ(top, 250 + want) << "frame " << k;
  }
}

}  // namespace
