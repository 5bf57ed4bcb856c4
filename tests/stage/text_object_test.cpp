// The text object: a string rendered into an image object's picture, its
// forwarded properties and motions, and its rebuild after a device reset.
#include "stage/text_object.h"

#include <gtest/gtest.h>

#include "image/text_image.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "stage_fixture.h"

namespace {

const std::string kText = "文字列 Text";

class TextObject : public StageOnDevice {
 protected:
  bool Create(CTextObject& t, int face = 0, int kind = 2) {
    Link(t);
    return t.Create(kText, 0xFFFFE080u, 0xFF2040C0u, kind, face, 0, 24);
  }
  // Pixels of the frame that are not the background.
  static size_t Lit(const std::vector<uint32_t>& px, uint32_t background = 0) {
    size_t n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFFu) != (background & 0xFFFFFFu);
    return n;
  }
};

TEST_F(TextObject, TheTextIsRenderedIntoTheInnerImage) {
  CTextObject t;
  ASSERT_TRUE(Create(t));
  EXPECT_EQ(t.GetKind(), 14);
  EXPECT_EQ(t.GetText(), kText);
  // The size is the rendered text's: the same text rendered on its own.
  CTextImage reference;
  reference.SetEdgeColour(0xFF2040C0u);
  reference.GetFontDesc().SetSize(24, 0);
  ASSERT_TRUE(reference.Render(kText, 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  EXPECT_EQ(t.GetSize().cx, reference.GetSize().cx);
  EXPECT_EQ(t.GetSize().cy, reference.GetSize().cy);
  EXPECT_GT(t.GetSize().cx, 100);
  EXPECT_EQ(t.GetInner().GetOwner(), &m_Owner);
  EXPECT_EQ(t.GetInner().GetConfig(), &m_Config);

  t.SetPos(50, 40);
  t.ShowNow();
  std::vector<uint32_t> px = DrawFrame([&] { t.Draw(); }, 0xFF000000u);
  Save("text_object");
  // Glyphs in the text colour, edges in the decoration colour, nothing
  // outside the text's rectangle.
  bool text = false, edge = false;
  const SIZE size = t.GetSize();
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint32_t c = At(px, x, y);
      const bool inside = x >= 50 && x < 50 + size.cx && y >= 40 && y < 40 + size.cy;
      if (!inside) {
        ASSERT_EQ(c, 0u) << x << ", " << y;
        continue;
      }
      text |= c == 0xFFE080u;
      edge |= c == 0x2040C0u;
    }
  EXPECT_TRUE(text);
  EXPECT_TRUE(edge);
}

TEST_F(TextObject, AFaceOutsideTheFourKeepsTheDefault) {
  CTextObject plain, other;
  ASSERT_TRUE(Create(plain, 0));
  ASSERT_TRUE(Create(other, 17));
  plain.ShowNow();
  other.ShowNow();
  const std::vector<uint32_t> a = DrawFrame([&] { plain.Draw(); });
  const std::vector<uint32_t> b = DrawFrame([&] { other.Draw(); });
  EXPECT_GT(Lit(a), 100u);
  EXPECT_EQ(a, b);
}

TEST_F(TextObject, AFailedRenderFails) {
  CTextObject t;
  Link(t);
  EXPECT_FALSE(t.Create("", 0xFFFFFFFFu, 0, 0, 0, 0, 24));     // nothing to render
  EXPECT_FALSE(t.Create(kText, 0xFFFFFFFFu, 0, 9, 0, 0, 24));  // no such decoration
  EXPECT_FALSE(t.IsLoaded());
}

TEST_F(TextObject, PropertiesAndMotionsActOnTheInnerImage) {
  CTextObject t;
  ASSERT_TRUE(Create(t));
  t.SetPos(10, 20);
  t.SetBright(300);
  t.SetRotate(64, 3, 4);
  t.SetBlendMode(1);
  t.SetQuakeOffset(5, 6);
  t.SetWave(true);
  t.SetWaveSpeed(7);
  EXPECT_EQ(t.GetInner().GetPos().x, 10);
  EXPECT_EQ(t.GetBright(), 255);
  EXPECT_EQ(t.GetInner().GetBright(), 255);
  int angle = 0;
  POINT c{0, 0};
  t.GetRotate(&angle, &c);
  EXPECT_EQ(angle, 64);
  EXPECT_EQ(c.y, 4);
  EXPECT_EQ(t.GetBlendMode(), 1);
  EXPECT_EQ(t.GetQuakeOffset().y, 6);
  EXPECT_TRUE(t.GetInner().IsWave());
  EXPECT_EQ(t.GetWaveSpeed(), 7);
  t.SetAppearEffect(1, 4);
  t.StartAppear();
  EXPECT_EQ(t.GetInner().GetDisplayState(), CImageObject::DisplayAppearing);

  // Mended: a motion set on the text object plays frame by frame (it used to
  // sit on a list nothing stepped).
  t.SetMotion("pos_x 14 0 4\n");
  t.StartMotion(false);
  EXPECT_TRUE(t.IsMotionPlaying());
  std::vector<int> xs;
  for (int i = 0; i < 3; ++i) {
    t.Update();
    xs.push_back(t.GetPos().x);
  }
  EXPECT_EQ(xs, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(t.GetMotionTime(), 3);
  t.SetMotionTime(1);
  EXPECT_EQ(t.GetInner().GetMotionTime(), 1);
  t.FinishMotion();
  EXPECT_EQ(t.GetPos().x, 14);
  EXPECT_FALSE(t.IsMotionPlaying());
  t.ClearMotions();
  EXPECT_TRUE(t.GetInner().GetMotions().empty());
}

TEST_F(TextObject, ADeviceResetRendersTheTextAgainWhereItWas) {
  CTextObject t;
  ASSERT_TRUE(Create(t, 1, 1));
  t.SetPos(120, 300);
  t.SetBright(200);
  t.SetScale(1.5f, 1.5f, 10, 10);
  t.ShowNow();
  const SIZE before = t.GetSize();
  const std::vector<uint32_t> first = DrawFrame([&] { t.Draw(); }, 0xFF102030u);
  Save("text_object_before_reset");
  ASSERT_GT(Lit(first, 0x102030u), 100u);

  d3d8::ProvokeDeviceLoss(m_pDevice->GetD3DDevice8());
  d3d8::RegainDeviceFocus(m_pDevice->GetD3DDevice8());
  ASSERT_TRUE(m_pDevice->Restore());
  // The reset leaves the picture empty until the object restores it.
  const std::vector<uint32_t> empty = DrawFrame([&] { t.Draw(); }, 0xFF102030u);
  EXPECT_EQ(Lit(empty, 0x102030u), 0u);
  t.Restore();
  EXPECT_EQ(t.GetSize().cx, before.cx);
  EXPECT_EQ(t.GetSize().cy, before.cy);
  EXPECT_EQ(t.GetPos().x, 120);
  EXPECT_EQ(t.GetBright(), 200);
  const std::vector<uint32_t> again = DrawFrame([&] { t.Draw(); }, 0xFF102030u);
  Save("text_object_after_reset");
  EXPECT_EQ(again, first);
}

}  // namespace
