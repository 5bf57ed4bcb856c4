// The developer overlay drawn through the window's device: its label and
// digit pictures, the visibility keys F6 / F7 / F8 as the frame's alpha, the
// rows' positions, and the pictures after a device reset. The F8 frame is
// written as PNG (DEBUG_OVERLAY_PNG says where).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/debug_info_overlay.h"
#include "image/image_d3d_fixture.h"
#include "image/text_image.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/input.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/user_test.h"

namespace {

const uint32_t kBackground = 0x203050;
const int kF6 = 0x75, kF7 = 0x76, kF8 = 0x77;

class OverlayOnDevice : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    win32::test::ResetInput();
    ResetDebugOverlayRefreshCounter();
    m_pDevice = MakeDevice();
    ASSERT_NE(m_pDevice, nullptr);
  }
  void TearDown() override {
    win32::test::ResetInput();
    ImageOnDevice::TearDown();
  }

  // Presses or lets go of a key and waits until the key state shows it.
  void SetKey(int key, bool down) {
    win32::test::InjectKey(Hwnd(), key, down);
    for (int i = 0; i < 5000; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      if (((GetAsyncKeyState(key) & 0x8000) != 0) == down) return;
      Sleep(1);
    }
    ADD_FAILURE() << "key " << key << " never reached " << down;
  }

  // One frame: cleared, the overlay drawn, presented; the back buffer's
  // pixels.
  std::vector<uint32_t> DrawFrame(CDebugInfoOverlay& overlay) {
    EXPECT_TRUE(m_pDevice->BeginScene());
    EXPECT_TRUE(m_pDevice->ClearTarget(0xFF000000u | kBackground));
    EXPECT_TRUE(overlay.Draw());
    EXPECT_TRUE(m_pDevice->EndScene());
    EXPECT_TRUE(m_pDevice->Present());
    IDirect3DSurface8* back = m_pDevice->GetBackBuffer();
    if (!back) return {};
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
    back->Release();
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    return px;
  }

  CD3DDevice* m_pDevice = nullptr;
};

uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; }

// Compares the frame at (x0, y0) with a picture drawn there in white at
// alpha: each texel blended over the background with its own alpha times
// alpha / 255. Answers the number of light, at least half opaque texels (the
// strokes of the text, not its shadow).
int ExpectPictureAt(const std::vector<uint32_t>& px, CTextImage& image, int x0, int y0, int alpha,
                    const std::string& what) {
  int light = 0, wrong = 0;
  for (int y = 0; y < image.GetSize().cy; ++y)
    for (int x = 0; x < image.GetSize().cx; ++x) {
      const uint32_t t = image.GetPixel(x, y);
      const int a = int(t >> 24) * alpha / 255;
      const uint32_t got = At(px, x0 + x, y0 + y);
      bool ok = true;
      for (int shift : {16, 8, 0}) {
        const int b = int(kBackground >> shift & 0xFF), c = int(t >> shift & 0xFF);
        const int want = (c * a + b * (255 - a)) / 255;
        const int have = int(got >> shift & 0xFF);
        if (have < want - 3 || have > want + 3) ok = false;
      }
      if ((t >> 24) >= 0x80 && (t & 0xFF) >= 0x80) ++light;
      if (!ok && wrong++ < 5) ADD_FAILURE() << what << " at " << x << "," << y << std::hex << " texel " << t << " got " << got;
    }
  EXPECT_EQ(wrong, 0) << what;
  return light;
}

// The pictures are made once with the overlay: every label and digit,
// 12-pixel text, rendered as A8R8G8B8 in the managed pool.
TEST_F(OverlayOnDevice, MakesTheLabelAndDigitPicturesOnce) {
  CDebugInfoOverlay overlay;
  for (int row = 0; row < CDebugInfoOverlay::kLabelSlots; ++row) {
    CTextImage* label = overlay.GetLabelImage(row);
    if (row >= CDebugInfoOverlay::kRows) {
      EXPECT_EQ(label, nullptr) << row;
      continue;
    }
    ASSERT_NE(label, nullptr) << row;
    EXPECT_TRUE(label->IsValid()) << row;
    EXPECT_EQ(label->GetText(), CDebugInfoOverlay::GetLabel(row));
    EXPECT_EQ(label->GetFontDesc().GetSize().cy, 12);
    EXPECT_EQ(label->GetFontDesc().GetSize().cx, 0);
    EXPECT_EQ(label->GetKind(), 2);
    EXPECT_EQ(label->GetQuality(), 2);
    EXPECT_EQ(label->GetFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(label->GetRequestedPool(), D3DPOOL_MANAGED);
  }
  for (int d = 0; d < 10; ++d) {
    CTextImage* digit = overlay.GetDigitImage(d);
    ASSERT_NE(digit, nullptr);
    EXPECT_TRUE(digit->IsValid());
    EXPECT_EQ(digit->GetText(), std::to_string(d));
    EXPECT_EQ(digit->GetFontDesc().GetSize().cy, 12);
  }
  // Drawing renders nothing again: the same pictures stay.
  CTextImage* first = overlay.GetLabelImage(0);
  DrawFrame(overlay);
  EXPECT_EQ(overlay.GetLabelImage(0), first);
  EXPECT_EQ(first->GetText(), CDebugInfoOverlay::GetLabel(0));
}

// Off, half and full visibility: nothing, white at alpha 128, white. The
// labels at (10, 10 + 20 x row); row 0's rate (1000 on the first frame) from
// x 186 in four digits 10 pixels apart.
TEST_F(OverlayOnDevice, TheKeysSetTheVisibilityOfTheDrawnRows) {
  CDebugInfoOverlay overlay;
  struct Case {
    int key;
    int alpha;
  };
  const Case cases[] = {{kF8, 255}, {kF6, 0}, {kF7, 128}, {kF8, 255}};
  for (const Case& c : cases) {
    SetKey(c.key, true);
    ResetDebugOverlayRefreshCounter();  // every frame recomputes: row 0 stays 1000
    std::vector<uint32_t> px = DrawFrame(overlay);
    SetKey(c.key, false);
    ASSERT_EQ(px.size(), 800u * 600u);
    ASSERT_EQ(overlay.GetAlpha(), c.alpha) << c.key;
    const std::string what = "key " + std::to_string(c.key) + " ";

    int changed = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (At(px, x, y) != kBackground) ++changed;
    if (c.alpha == 0) {
      EXPECT_EQ(changed, 0) << what;
      continue;
    }
    EXPECT_GT(changed, 1000) << what;
    // Nothing beyond the fourteen rows.
    for (int y = 10 + 20 * 14 + 8; y < 600; ++y)
      for (int x = 0; x < 800; x += 3) ASSERT_EQ(At(px, x, y), kBackground) << what << x << "," << y;

    for (int row = 0; row < CDebugInfoOverlay::kRows; ++row) {
      const int y = 10 + 20 * row;
      EXPECT_GT(ExpectPictureAt(px, *overlay.GetLabelImage(row), 10, y, c.alpha, what + "label " + std::to_string(row)),
                10);
      for (const auto& d : CDebugInfoOverlay::LayoutNumber(overlay.GetValue(row), 186))
        EXPECT_GT(ExpectPictureAt(px, *overlay.GetDigitImage(d.digit), d.x, y, c.alpha,
                                  what + "row " + std::to_string(row) + " digit"),
                  2);
    }
    EXPECT_EQ(overlay.GetValue(0), 1000);
    const int expectedX[] = {186, 196, 206, 216};
    const int expectedDigit[] = {1, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
      ExpectPictureAt(px, *overlay.GetDigitImage(expectedDigit[k]), expectedX[k], 10, c.alpha, what + "rate");

    if (c.alpha == 255) {
      std::string path = ::testing::TempDir() + "debug_overlay_frame.png";
      if (const char* want = std::getenv("DEBUG_OVERLAY_PNG")) path = want;
      ASSERT_TRUE(raster::WritePng(path, px.data(), 800, 600, 800 * 4, false));
    }
  }
}

// After a device reset the pictures are rendered again from their texts and
// the overlay draws as before.
TEST_F(OverlayOnDevice, ThePicturesComeBackAfterADeviceReset) {
  CDebugInfoOverlay overlay;
  SetKey(kF8, true);
  std::vector<uint32_t> before = DrawFrame(overlay);
  SetKey(kF8, false);

  d3d8::ProvokeDeviceLoss(m_pDevice->GetD3DDevice8());
  ASSERT_FALSE(m_pDevice->Restore());
  EXPECT_TRUE(overlay.GetLabelImage(0)->IsLost());
  EXPECT_TRUE(overlay.GetDigitImage(7)->IsLost());
  d3d8::RegainDeviceFocus(m_pDevice->GetD3DDevice8());
  ASSERT_TRUE(m_pDevice->Restore());

  for (int row = 0; row < CDebugInfoOverlay::kRows; ++row) {
    EXPECT_FALSE(overlay.GetLabelImage(row)->IsLost()) << row;
    EXPECT_TRUE(overlay.GetLabelImage(row)->IsValid()) << row;
  }
  for (int d = 0; d < 10; ++d) EXPECT_TRUE(overlay.GetDigitImage(d)->IsValid()) << d;
  std::vector<uint32_t> after = DrawFrame(overlay);
  ASSERT_EQ(after.size(), before.size());
  // The labels' area reads as before (the numbers may have changed).
  int differ = 0;
  for (int y = 10; y < 10 + 20 * 14; ++y)
    for (int x = 0; x < 180; ++x)
      if (At(before, x, y) != At(after, x, y)) ++differ;
  EXPECT_EQ(differ, 0);
}

// Without a device the pictures stay empty and drawing is harmless.
TEST(DebugOverlayWithoutDevice, DrawsNothingAndAnswersTrue) {
  ResetDebugOverlayRefreshCounter();
  CDebugInfoOverlay overlay;
  EXPECT_FALSE(overlay.GetLabelImage(0)->IsValid());
  EXPECT_FALSE(overlay.GetDigitImage(0)->IsValid());
  EXPECT_TRUE(overlay.Draw());
}

}  // namespace
