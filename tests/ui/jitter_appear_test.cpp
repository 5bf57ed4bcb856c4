// Appear kinds 42 and 43: the offset rows, the corner projection, both draw
// paths on the software device, and what a failed creation leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "d3d/d3d_device_caps.h"
#include "foundation/random.h"
#include "ui/jitter_appear_effect.h"
#include "ui/jitter_test_hooks.h"
#include "support/log_capture.h"
#include "ui_fixture.h"

namespace {

TEST(JitterOffsets, TexelsCarryTheOffsetInTheirKindsChannel) {
  const struct {
    int j;
    bool columns;
    uint32_t texel;
  } cases[] = {{0, false, 0x80808080u}, {0, true, 0x80808080u},  {125, false, 0x80FD8080u},
               {-125, false, 0x80038080u}, {125, true, 0x8080FD80u}, {-1, true, 0x80807F80u}};
  for (const auto& c : cases) EXPECT_EQ(CJitterAppearEffect::OffsetTexel(c.j, c.columns), c.texel) << c.j;
}

TEST(JitterOffsets, RowsAreChainsOfDescendingRampsBelowTheAmplitude) {
  for (uint32_t amp : {0u, 1u, 2u, 63u, 126u}) {
    SCOPED_TRACE(amp);
    CRandom random(1234 + amp);
    for (int rowIndex = 0; rowIndex < 64; ++rowIndex) {
      std::vector<uint32_t> row(97, 0xDEADBEEFu);
      CJitterAppearEffect::FillOffsetRow(row.data(), 96, amp, false, random);
      EXPECT_EQ(row[96], 0xDEADBEEFu);  // nothing past the width
      int previous = 1000;
      for (int i = 0; i < 96; ++i) {
        ASSERT_EQ(row[size_t(i)] & 0xFF00FFFFu, 0x80008080u) << i;
        const int j = int((row[size_t(i)] >> 16) & 255) - 128;
        EXPECT_LT(std::abs(j), int(amp) + (amp == 0));
        // Inside a ramp each texel is one below the last; a new ramp starts
        // at its half-width n >= 0 (only the first may start inside a ramp).
        if (previous != 1000 && j != previous - 1) {
          EXPECT_GE(j, 0) << i;
        }
        previous = j;
      }
      if (amp == 0) {
        for (int i = 0; i < 96; ++i) EXPECT_EQ(row[size_t(i)], 0x80808080u);
      }
    }
  }
}

TEST(JitterProjection, FlatMatricesGiveTheirOwnTransformAndDepthBendsTowardTheCentre) {
  D3DMATRIX rot, scale, move, m;
  MatrixRotation(&rot, 0, 0, 0.7f);
  MatrixScaling(&scale, 1.5f, 0.5f, 1);
  MatrixTranslation(&move, 30, 40, 0);
  MultiplyMatrix(&m, &rot, &scale);
  MultiplyMatrix(&m, &m, &move);
  CVector3 v(10, -5, 0);
  ProjectQuadVertex(&v, &m, 64, 32);
  const Point2 want = Apply(m, 10, -5);
  EXPECT_NEAR(v.x, want.x, 1e-4);
  EXPECT_NEAR(v.y, want.y, 1e-4);
  EXPECT_NEAR(v.z, 1.0f, 1e-6);
  // z moved by 10 with reference (50, 50): d = 350, f = 350 / 360.
  D3DMATRIX deep;
  MatrixTranslation(&deep, 0, 0, 10);
  CVector3 corner(0, 0, 0);
  ProjectQuadVertex(&corner, &deep, 50, 50);
  EXPECT_NEAR(corner.x, 50.0f * (10.0f / 360.0f), 1e-4);
  EXPECT_NEAR(corner.y, 50.0f * (10.0f / 360.0f), 1e-4);
  EXPECT_NEAR(corner.z, 360.0f / 350.0f, 1e-5);
}

class JitterDraw : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    // Vertical stripes of 8 pixels (so a sideways shift shows) with a
    // horizontal band (so an up-and-down shift shows), opaque.
    WritePicture("stripes", 64, 64,
                 [](int x, int y) { return (y >= 24 && y < 40) ? 0x20E040u : ((x / 8) & 1 ? 0xE04020u : 0x2040E0u); },
                 [](int, int) { return 255; });
    ASSERT_TRUE(m_Image.LoadFromFile("stripes.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  }
  void Remake(d3d8::Profile profile) {
    m_Image.Release();
    CDirect3D8Manager::Destroy(Hwnd());
    d3d8::SetProfile(profile);
    m_pDevice = MakeDevice();
    ASSERT_NE(m_pDevice, nullptr);
    ASSERT_TRUE(m_Image.LoadFromFile("stripes.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  }
  // The effect of the kind at tween value t (duration 256, so step = t).
  std::unique_ptr<CJitterAppearEffect> Effect(bool columns, int t, int x, int y) {
    auto e = std::make_unique<CJitterAppearEffect>(columns);
    e->SetSource(&m_Image);
    e->SetPosition(x, y);
    e->SetDuration(256);
    e->Show();
    for (int i = 0; i < t; ++i) e->Update();
    EXPECT_EQ(e->GetTween(0).GetValue(), t);
    return e;
  }
  // Draws and returns the 64 x 64 square at (100, 100).
  std::vector<uint32_t> DrawSquare(bool columns, int t) {
    auto e = Effect(columns, t, 100, 100);
    EXPECT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000);
    e->Draw();
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h), square;
    for (int y = 100; y < 164; ++y)
      for (int x = 100; x < 164; ++x) square.push_back(px[size_t(y) * w + size_t(x)] & 0xFFFFFF);
    return square;
  }
  std::vector<uint32_t> Plain() {
    std::vector<uint32_t> p;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) p.push_back(m_Image.GetPixel(x, y) & 0xFFFFFF);
    return p;
  }
  static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  CTiledTextureImage m_Image;
};

TEST_F(JitterDraw, BothPathsSettleIntoThePictureAndShimmerBefore) {
  for (d3d8::Profile profile : {d3d8::Profile::kFull, d3d8::Profile::kBasic}) {
    Remake(profile);
    const bool shader = profile == d3d8::Profile::kFull;
    ASSERT_EQ(m_pDevice->GetDeviceCaps()->IsPixelShaderVersion(1, 4), shader);
    for (bool columns : {false, true}) {
      SCOPED_TRACE(std::string(shader ? "shader " : "software ") + (columns ? "columns" : "rows"));
      const std::vector<uint32_t> plain = Plain();
      const std::set<uint32_t> colours(plain.begin(), plain.end());
      EXPECT_EQ(Differences(DrawSquare(columns, 0), std::vector<uint32_t>(plain.size(), 0)), 0);  // nothing
      EXPECT_EQ(Differences(DrawSquare(columns, 256), plain), 0);
      // Near the end the picture is almost in place; early it is torn apart,
      // every pixel still one of the picture's own.
      const std::vector<uint32_t> late = DrawSquare(columns, 254), early = DrawSquare(columns, 8);
      EXPECT_LT(Differences(late, plain), int(plain.size()) / 4);
      EXPECT_GT(Differences(early, plain), int(plain.size()) / 8);
      for (uint32_t c : early) EXPECT_TRUE(c == 0 || colours.count(c)) << std::hex << c;
    }
  }
}

TEST_F(JitterDraw, WithoutThirtyTwoBitTexturesTheShaderDeviceDrawsInSoftware) {
  // The offset texture falls back to A4R4G4B4, too small for 32-bit texels.
  m_Image.Release();
  d3d8::RefuseFormat(D3DFMT_A8R8G8B8);
  ASSERT_TRUE(m_Image.LoadFromFile("stripes.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  for (bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "columns" : "rows");
    auto e = Effect(columns, 100, 100, 100);
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000);
    d3d8::StartRecording();
    e->Draw();
    d3d8::StopRecording();
    m_pDevice->EndScene();
    int shaderDraws = 0, draws = 0;
    for (const auto& c : d3d8::TakeRecordedCalls()) {
      draws += c.method == "DrawPrimitive" || c.method == "DrawPrimitiveUP";
      shaderDraws += c.method == "SetPixelShader" && !c.args.empty() && c.args[0] != 0;
    }
    EXPECT_GE(draws, 1);
    EXPECT_EQ(shaderDraws, 0);
  }
}

TEST_F(JitterDraw, AtTwoFiftyFiveThePlainDrawTakesTheAlpha) {
  auto e = Effect(false, 255, 100, 100);
  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF000000);
  e->Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  // 0x2040E0 at 254 / 255 over black.
  EXPECT_NEAR(int(px[size_t(101) * w + 101] & 255), 0xE0 * 254 / 255, 1);
}

TEST_F(JitterDraw, AFailedVertexBufferSkipsTheDrawAndLeavesNothingBehind) {
  const struct {
    const char* method;
    HRESULT hr;
  } failures[] = {{"CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY}, {"VertexBuffer::Lock", D3DERR_INVALIDCALL}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.method);
    auto e = Effect(false, 100, 100, 100);
    const int before = d3d8::GetDefaultPoolResourceCount(m_pDevice->GetD3DDevice8());
    LogCapture log;
    d3d8::SetMethodFailure(f.method, f.hr);
    ASSERT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000);
    d3d8::StartRecording();
    e->Draw();
    d3d8::StopRecording();
    m_pDevice->EndScene();
    d3d8::SetMethodFailure(f.method, S_OK);
    int draws = 0;
    for (const auto& c : d3d8::TakeRecordedCalls()) draws += c.method == "DrawPrimitive";
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(d3d8::GetDefaultPoolResourceCount(m_pDevice->GetD3DDevice8()), before);
    EXPECT_EQ(m_pDevice->GetTexture(0), nullptr);
    EXPECT_EQ(m_pDevice->GetPixelShader(), 0u);
    EXPECT_GE(log.Count(), 1u);  // the device's own line
    // The next draw works again.
    d3d8::StartRecording();
    e->Draw();
    d3d8::StopRecording();
    draws = 0;
    for (const auto& c : d3d8::TakeRecordedCalls()) draws += c.method == "DrawPrimitive";
    EXPECT_EQ(draws, 1);
  }
}

// The shimmer's strength: kind 42 shifts a row's reads sideways by up to
// 100 (2 n + 1) / 255 pixels with n below (256 - t) x 127 / 256, kind 43 a
// column's up and down with n below (256 - t) x 127 / 512. A red line down
// the middle of a 256 x 256 picture (which only kind 42 moves) and a green
// one across it (only kind 43) show how far reads go: the farthest line
// pixel from its place comes close to the largest shift and never beyond.
TEST_F(JitterDraw, TheShimmerReachesAsFarAsItsKindsAmplitude) {
  WritePicture("cross", 256, 256,
               [](int x, int y) { return x == 128 ? 0xFF0000u : y == 128 ? 0x00FF00u : 0x000000u; },
               [](int, int) { return 255; });
  ASSERT_TRUE(m_Image.LoadFromFile("cross.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(m_pDevice->GetDeviceCaps()->IsPixelShaderVersion(1, 4));
  for (bool columns : {false, true}) {
    for (int t : {8, 128}) {
      SCOPED_TRACE(std::string(columns ? "kind 43" : "kind 42") + " at " + std::to_string(t));
      const int amp = (256 - t) * 127 / (columns ? 512 : 256);
      const double reach = 100.0 * (2 * (amp - 1) + 1) / 255.0;
      SeedJitterOffsetsForTest(5489u);
      auto e = Effect(columns, t, 100, 100);
      ASSERT_TRUE(m_pDevice->BeginScene());
      m_pDevice->ClearTarget(0xFF000000);
      e->Draw();
      m_pDevice->EndScene();
      UINT w = 0, h = 0;
      const std::vector<uint32_t> px = Frame(&w, &h);
      int farthest = 0, seen = 0;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const uint32_t c = px[size_t(100 + y) * w + size_t(100 + x)] & 0xFFFFFF;
          if (c != (columns ? 0x00FF00u : 0xFF0000u)) continue;
          ++seen;
          farthest = std::max(farthest, std::abs((columns ? y : x) - 128));
        }
      ASSERT_GT(seen, 64);
      EXPECT_LE(farthest, reach + 2);
      EXPECT_GE(farthest, reach * 0.7);
    }
  }
}

}  // namespace
