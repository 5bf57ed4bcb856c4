// Pictures: a strip of appear effects at their steps, and a menu of buttons
// in their three looks, drawn on the software device, probed and written as
// PNG (UI_FRAME_PNG names the folder).
#include <gtest/gtest.h>

#include "ui/appear_effect_kinds.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"
#include "ui_fixture.h"

namespace {

class Pictures : public UiOnDevice {
 protected:
  uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; }
};

// Rows: steps 0, 2, 4, 6 and 8 of 8; columns: kinds. The last two columns
// are kinds 42 and 43, drawn through the shader on the full device; the
// frame "appear_strip_software" draws them on the basic one.
TEST_F(Pictures, AppearEffectsAtTheirSteps) {
  WritePicture("face", 64, 48,
               [](int x, int y) {
                 const bool edge = x < 3 || y < 3 || x >= 61 || y >= 45;
                 return edge ? 0xF0F0F0u : ((x / 8 + y / 8) & 1 ? 0xE06030u : 0x3070D0u);
               },
               [](int x, int y) {
                 const int dx = x - 32, dy = y - 24;
                 return dx * dx + dy * dy < 64 ? 0 : 255;
               });
  const int kinds[] = {1, 3, 5, 7, 19, 23, 27, 35, 39, 41, 42, 43};
  for (d3d8::Profile profile : {d3d8::Profile::kFull, d3d8::Profile::kBasic}) {
    if (profile == d3d8::Profile::kBasic) {
      CDirect3D8Manager::Destroy(Hwnd());
      d3d8::SetProfile(profile);
      m_pDevice = MakeDevice();
      ASSERT_NE(m_pDevice, nullptr);
    }
    CTiledTextureImage image;
    ASSERT_TRUE(image.LoadFromFile("face.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    CAppearEffectFactory factory;
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF303030);
    for (int c = 0; c < 12; ++c) {
      for (int row = 0; row < 5; ++row) {
        CAppearEffect* e = factory.Create(kinds[c]);
        e->SetSource(&image);
        e->SetPosition(2 + c * 66, 40 + row * 110);
        e->SetDuration(8);
        e->Show();
        for (int i = 0; i < row * 2; ++i) e->Update();
        e->Draw();
        factory.Destroy(e);
      }
    }
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    // Every kind ends on the picture in place: the edge is light, the centre
    // hole shows the background.
    for (int c = 0; c < 12; ++c) {
      const int x = 2 + c * 66, y = 40 + 4 * 110;
      EXPECT_EQ(At(px, w, x + 1, y + 1), 0xF0F0F0u) << kinds[c];
      EXPECT_EQ(At(px, w, x + 32, y + 24), 0x303030u) << kinds[c];
    }
    // Kind 1 at step 0 draws nothing; kinds 42 and 43 in the middle are not
    // blank.
    EXPECT_EQ(At(px, w, 2 + 10, 40 + 10), 0x303030u);
    int drawn = 0;
    for (int y = 260; y < 308; ++y)
      for (int x = 2 + 10 * 66; x < 2 + 12 * 66 - 2; ++x) drawn += At(px, w, x, y) != 0x303030u;
    EXPECT_GT(drawn, 2000);
    SaveFrame(profile == d3d8::Profile::kFull ? "appear_strip" : "appear_strip_software");
  }
}

TEST_F(Pictures, AMenuOfButtonsInTheirThreeLooks) {
  // Looks side by side, 120 x 40 each: normal grey, over gold, held blue,
  // each with a dark frame.
  const uint32_t looks[3] = {0x909090u, 0xF0C040u, 0x4070E0u};
  WritePicture("menu", 360, 40,
               [&](int x, int y) {
                 const int lx = x % 120;
                 return (lx < 2 || lx >= 118 || y < 2 || y >= 38) ? 0x202020u : looks[x / 120];
               },
               [](int, int) { return 255; });
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("menu.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  const int cells[10] = {0, 0, 1, 0, 2, 0, 2, 0, 0, 0};
  CButton buttons[3];
  CMenuItemGroup group;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(buttons[i].Create(&image, 3, 1, cells));
    buttons[i].SetPos(340, 200 + i * 60);
    group.AddItem(&buttons[i], nullptr);
  }
  group.SetOrigin(400, 560);
  group.Show();
  for (int i = 0; i < 20; ++i) {
    group.UpdateInput(-9999, -9999, false);
    group.Update();
  }
  ASSERT_EQ(group.GetState(), CMenuItemGroup::kShown);
  group.PushDownItem(2);
  group.UpdateInput(350, 270, false);  // over the second item
  group.Update();
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF101820);
  group.Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(px, w, 400, 220 + i * 60), looks[i]) << i;
    EXPECT_EQ(At(px, w, 340, 200 + i * 60), 0x202020u) << i;
  }
  EXPECT_EQ(At(px, w, 339, 220), 0x101820u);
  SaveFrame("menu_buttons");
}

}  // namespace
