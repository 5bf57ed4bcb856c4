// The colour rectangle, the noise overlays and the scrolling images: what
// they draw, the noise window's clock and the scroll's wrap.
#include <gtest/gtest.h>

#include "platform/win32/clock.h"
#include "stage/color_rect_object.h"
#include "stage/noise_object.h"
#include "stage/scroll_object.h"
#include "stage_fixture.h"

namespace {

class Overlays : public StageOnDevice {
 protected:
  // A noise picture whose every pixel tells its own coordinates: red = x,
  // green = y (both below 256).
  void WriteNoise(const std::string& name, int w, int h) {
    WritePicture(
        name, w, h, [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40u; },
        [](int, int) { return 255; });
  }
};

TEST_F(Overlays, AHalfBlackRectangleHalvesTheScreen) {
  CColorRectObject r;
  Link(r);
  EXPECT_EQ(r.GetKind(), 3);
  // It draws even before Create (black over nothing there: size 0).
  ASSERT_TRUE(r.Create(800, 600, 0x80000000u));
  EXPECT_TRUE(r.IsLoaded());
  EXPECT_EQ(r.GetSize().cx, 800);
  std::vector<uint32_t> px = DrawFrame([&] { r.Draw(); }, 0xFFC8C8C8u);
  EXPECT_EQ(At(px, 0, 0), 0x646464u);
  EXPECT_EQ(At(px, 799, 599), 0x646464u);
  // Moved, it covers only its rectangle; released, it still draws.
  r.Create(100, 50, 0xFF2080F0u);
  r.SetPos(30, 40);
  EXPECT_EQ(r.GetPos().x, 30);
  r.Release();
  EXPECT_FALSE(r.IsLoaded());
  px = DrawFrame([&] { r.Draw(); });
  Save("color_rect");
  EXPECT_EQ(At(px, 30, 40), 0x2080F0u);
  EXPECT_EQ(At(px, 129, 89), 0x2080F0u);
  EXPECT_EQ(At(px, 130, 89), 0u);
  EXPECT_EQ(At(px, 29, 40), 0u);
  EXPECT_EQ(At(px, 30, 90), 0u);
}

TEST_F(Overlays, TheNoiseWindowMovesEveryFourthAndTheTextureNoiseEverySecondUpdate) {
  std::filesystem::create_directories("sys");
  WriteNoise("sys/noise2_small", 64, 48);
  WriteNoise("grain", 64, 48);
  win32::ManualClock clock(777);
  CNoiseObject noise;
  CTextureNoiseObject grain;
  Link(noise);
  Link(grain);
  ASSERT_TRUE(noise.Create(800, 600));
  ASSERT_TRUE(grain.Create("grain.bmp", 640, 480));
  EXPECT_EQ(noise.GetKind(), 5);
  EXPECT_EQ(grain.GetKind(), 6);
  EXPECT_EQ(noise.GetSize().cx, 800);
  EXPECT_EQ(grain.GetSize().cy, 480);
  // The same draws as a generator seeded at the same time: y then x.
  CRandom model(777);
  std::vector<POINT> want;
  for (int k = 0; k < 3; ++k) {
    const LONG y = LONG(model.Random(24)), x = LONG(model.Random(32));
    want.push_back(POINT{x, y});
  }
  std::vector<int> moves;
  POINT last = noise.GetWindowOffset();
  EXPECT_EQ(last.x, 0);
  size_t k = 0;
  for (int i = 1; i <= 12; ++i) {
    noise.Update();
    if (noise.GetCounter() == 0) {
      moves.push_back(i);
      ASSERT_LT(k, want.size());
      EXPECT_EQ(noise.GetWindowOffset().x, want[k].x) << i;
      EXPECT_EQ(noise.GetWindowOffset().y, want[k].y) << i;
      ++k;
    }
  }
  EXPECT_EQ(moves, (std::vector<int>{4, 8, 12}));
  moves.clear();
  for (int i = 1; i <= 6; ++i) {
    grain.Update();
    if (grain.GetCounter() == 0) moves.push_back(i);
  }
  EXPECT_EQ(moves, (std::vector<int>{2, 4, 6}));
  // Positions are not the noise's.
  noise.SetPos(300, 300);
  EXPECT_EQ(noise.GetPos().x, 0);
}

TEST_F(Overlays, TheNoiseCoversItsPictureFromTheOriginOnlyWithEffectsOn) {
  std::filesystem::create_directories("sys");
  WriteNoise("sys/noise2_small", 64, 48);
  CNoiseObject noise;
  Link(noise);
  ASSERT_TRUE(noise.Create(800, 600));
  for (int i = 0; i < 4; ++i) noise.Update();
  const POINT o = noise.GetWindowOffset();
  std::vector<uint32_t> px = DrawFrame([&] { noise.Draw(); });
  Save("noise");
  // The half-size window, doubled: screen (2i, 2j) shows picture (o.x + i,
  // o.y + j).
  for (int j = 0; j < 24; j += 5)
    for (int i = 0; i < 32; i += 7) {
      const uint32_t c = At(px, 2 * i + 1, 2 * j + 1);
      EXPECT_EQ(int(c >> 16), o.x + i) << i << ", " << j;
      EXPECT_EQ(int(c >> 8 & 255), o.y + j) << i << ", " << j;
    }
  EXPECT_EQ(At(px, 64, 10), 0u);
  EXPECT_EQ(At(px, 10, 48), 0u);
  // Effects off: nothing drawn, but the window still moves.
  m_Config.ConfigData[1] = 0;
  px = DrawFrame([&] { noise.Draw(); });
  EXPECT_EQ(At(px, 1, 1), 0u);
  for (int i = 0; i < 4; ++i) noise.Update();
  EXPECT_EQ(noise.GetCounter(), 0);
}

TEST_F(Overlays, NoisePicturesThatDoNotLoadOrHaveOneColumn) {
  CNoiseObject noise;
  Link(noise);
  EXPECT_FALSE(noise.Create(800, 600));  // no "sys\noise2_small.bmp"
  EXPECT_FALSE(noise.IsLoaded());
  EXPECT_EQ(noise.GetSize().cx, 0);
  noise.Update();
  EXPECT_EQ(noise.GetCounter(), 0);
  WriteNoise("thin", 1, 40);
  CTextureNoiseObject thin;
  Link(thin);
  ASSERT_TRUE(thin.Create("thin.bmp", 800, 600));
  for (int i = 0; i < 40; ++i) {
    thin.Update();
    EXPECT_EQ(thin.GetWindowOffset().x, 0);
  }
  // The cache's reference goes back with the object.
  EXPECT_EQ(m_Owner.cache.GetCount(), 1u);
  thin.Release();
  thin.Release();
  EXPECT_FALSE(thin.IsLoaded());
}

TEST_F(Overlays, ScrollsWrapAroundThePictureSize) {
  WritePicture(
      "band", 64, 16, [](int x, int) { return uint32_t(x * 4) << 16 | 0x2000u; }, [](int, int) { return 255; });
  struct Case {
    const char* name;
    float speed;
    bool vertical;
    std::vector<float> positions;
  } const cases[] = {
      {"Half", 0.5f, false, {0.5f, 1.0f, 1.5f}},
      {"LeftByTwo", -2.0f, false, {62.0f, 60.0f, 58.0f}},
      {"DownByTwenty", 20.0f, true, {4.0f, 8.0f, 12.0f}},  // 16 high: 20 wraps at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CScrollObject> s;
    if (c.vertical)
      s = std::make_unique<CVScrollObject>();
    else
      s = std::make_unique<CHScrollObject>();
    Link(*s);
    ASSERT_TRUE(s->Create("band.bmp", c.speed));
    for (float want : c.positions) {
      s->Update();
      EXPECT_FLOAT_EQ(c.vertical ? s->GetY() : s->GetX(), want);
    }
  }
  // Speed 0.5 over 64 pixels: 127 updates reach 63.5, the 128th wraps to 0.
  CHScrollObject h;
  Link(h);
  ASSERT_TRUE(h.Create("band.bmp", 0.5f));
  for (int i = 0; i < 127; ++i) h.Update();
  EXPECT_FLOAT_EQ(h.GetX(), 63.5f);
  h.Update();
  EXPECT_FLOAT_EQ(h.GetX(), 0.0f);
  // Speed -2 from 0: -2 is <= 0, so 62; it falls by 2 and wraps at 0 again.
  CHScrollObject left;
  Link(left);
  ASSERT_TRUE(left.Create("band.bmp", -2.0f));
  for (int i = 0; i < 31; ++i) left.Update();
  EXPECT_FLOAT_EQ(left.GetX(), 2.0f);
  left.Update();
  EXPECT_FLOAT_EQ(left.GetX(), 64.0f);
  EXPECT_EQ(left.GetKind(), 9);
  EXPECT_EQ(CVScrollObject().GetKind(), 10);
  CHScrollObject missing;
  Link(missing);
  EXPECT_FALSE(missing.Create("missing.bmp", 1.0f));
}

TEST_F(Overlays, AScrollShowsASeamlessBand) {
  WritePicture(
      "band", 64, 16, [](int x, int) { return uint32_t(x * 4) << 16 | 0x2000u; }, [](int, int) { return 255; });
  CHScrollObject s;
  Link(s);
  ASSERT_TRUE(s.Create("band.bmp", 3.0f));
  EXPECT_EQ(s.GetBright(), 255);
  s.SetBright(300);
  EXPECT_EQ(s.GetBright(), 255);
  s.SetPos(100, 200);
  // Scale and matrix are not kept.
  s.SetScale(3.0f, 3.0f, 0, 0);
  float sx = -1, sy = -1;
  POINT c{-1, -1};
  s.GetScale(&sx, &sy, &c);
  EXPECT_EQ(sx, -1.0f);
  for (int frame = 0; frame < 3; ++frame) {
    s.Update();
    std::vector<uint32_t> px = DrawFrame([&] { s.Draw(); });
    if (frame == 0) Save("hscroll");
    // The band covers x + t for t = 64, 0, -64, -128: from x - 128 to x + 128
    // (x wrapped into 0..63), each column showing picture column (X - x)
    // mod 64.
    const int x = int(s.GetX());
    ASSERT_LT(x, 64);
    for (int X = 0; X < x + 128; X += 5) {
      const int col = ((X - x) % 64 + 64) % 64;
      EXPECT_EQ(int(At(px, X, 205) >> 16), col * 4) << X;
    }
    EXPECT_EQ(At(px, x + 130, 205), 0u);
    EXPECT_EQ(At(px, x, 199), 0u);
  }
  // Additive and subtractive, and no draw for another mode.
  s.SetBlendMode(1);
  std::vector<uint32_t> px = DrawFrame([&] { s.Draw(); }, 0xFF000010u);
  EXPECT_EQ(At(px, int(s.GetX()) + 1, 205) & 0xFFFFu, 0x0410u);  // green 0x20 x 0x20 / 255 added
  s.SetBlendMode(5);
  px = DrawFrame([&] { s.Draw(); });
  EXPECT_EQ(At(px, int(s.GetX()) + 1, 205), 0u);
  // Pause gives the textures back, Resume rebuilds them.
  s.SetBlendMode(0);
  s.Pause();
  EXPECT_FALSE(s.IsLoaded());
  s.Resume();
  EXPECT_TRUE(s.IsLoaded());
  EXPECT_EQ(s.GetSize().cx, 64);
}

}  // namespace
