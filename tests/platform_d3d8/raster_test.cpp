// Pixel-exact drawing through the software device.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

#include "d3d8_fixture.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

DWORD Checker(int x, int y) { return Argb(255, (unsigned)(x * 16 + 3), (unsigned)(y * 16 + 5), (unsigned)((x ^ y) & 255)); }

TEST_F(D3D8Test, ClearFillsTheViewportOnly) {
  Clear(0xFF102030);
  D3DVIEWPORT8 vp = {8, 4, 10, 6, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
  Clear(0xFFFFFFFF);
  auto px = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 8 && x < 18 && y >= 4 && y < 10;
      ASSERT_EQ(px[y * 64 + x], inside ? 0xFFFFFFFFu : 0xFF102030u) << x << "," << y;
    }
}

TEST_F(D3D8Test, QuadAtHalfPixelMapsTexelsOneToOne) {
  for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    IDirect3DTexture8* tex = MakeTexture(16, 16, Checker);
    Clear(0xFF000000);
    TexturedStates(tex);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    DrawQuad(10, 20, 26, 36, 0, 0, 1, 1);
    auto px = BackBuffer();
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        bool inside = x >= 10 && x < 26 && y >= 20 && y < 36;
        uint32_t want = inside ? (Checker(x - 10, y - 20) | 0xFF000000u) : 0xFF000000u;
        ASSERT_EQ(px[y * 64 + x], want) << "filter " << filter << " at " << x << "," << y;
      }
    m_device->SetTexture(0, nullptr);
    tex->Release();
  }
}

TEST_F(D3D8Test, ModulatedQuadMultipliesTexelByDiffuseRounded) {
  IDirect3DTexture8* tex = MakeTexture(4, 4, [](int x, int y) { return Argb(255, 200, 100 + x, 50 + y); });
  Clear(0xFF000000);
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  DWORD colour = Argb(255, 128, 77, 255);
  DrawQuad(0, 0, 4, 4, 0, 0, 1, 1, colour);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t p = Pixel(x, y);
      EXPECT_EQ(ChanR(p), Mul(200, 128));
      EXPECT_EQ(ChanG(p), Mul(100 + x, 77));
      EXPECT_EQ(ChanB(p), Mul(50 + y, 255));
    }
  tex->Release();
}

TEST_F(D3D8Test, AlphaBlendedQuadMixesWithTheTarget) {
  IDirect3DTexture8* tex = MakeTexture(2, 2, [](int, int) { return Argb(200, 250, 10, 128); });
  Clear(Argb(255, 20, 240, 60));
  TexturedStates(tex);
  DrawQuad(0, 0, 2, 2, 0, 0, 1, 1, Argb(128, 255, 255, 255));
  unsigned a = Mul(200, 128);
  uint32_t p = Pixel(1, 1);
  auto blend = [&](unsigned s, unsigned d) { return (s * a + d * (255 - a) + 127) / 255; };
  EXPECT_EQ(ChanR(p), blend(250, 20));
  EXPECT_EQ(ChanG(p), blend(10, 240));
  EXPECT_EQ(ChanB(p), blend(128, 60));
  tex->Release();
}

// Every blend factor with a known source (s, sa) over a known destination.
TEST_F(D3D8Test, EveryBlendFactor) {
  // Render into an A8R8G8B8 target so the destination has an alpha of its own.
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8* rts = nullptr;
  rt->GetSurfaceLevel(0, &rts);
  ASSERT_EQ(m_device->SetRenderTarget(rts, nullptr), D3D_OK);
  const unsigned s[4] = {200, 100, 50, 160};   // r g b a of the source
  const unsigned d[4] = {40, 220, 128, 90};    // r g b a of the destination
  struct Case {
    D3DBLEND src, dst;
  };
  auto factor = [&](D3DBLEND f, int ch) -> unsigned {
    switch (f) {
      case D3DBLEND_ZERO: return 0;
      case D3DBLEND_ONE: return 255;
      case D3DBLEND_SRCCOLOR: return s[ch];
      case D3DBLEND_INVSRCCOLOR: return 255 - s[ch];
      case D3DBLEND_SRCALPHA: return s[3];
      case D3DBLEND_INVSRCALPHA: return 255 - s[3];
      case D3DBLEND_DESTALPHA: return d[3];
      case D3DBLEND_INVDESTALPHA: return 255 - d[3];
      case D3DBLEND_DESTCOLOR: return d[ch];
      case D3DBLEND_INVDESTCOLOR: return 255 - d[ch];
      case D3DBLEND_SRCALPHASAT: return ch == 3 ? 255 : std::min(s[3], 255 - d[3]);
      default: return 0;
    }
  };
  const D3DBLEND all[] = {D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,  D3DBLEND_INVSRCCOLOR,
                          D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA,
                          D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT};
  m_device->SetVertexShader(kFvfColor);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (D3DBLEND src : all)
    for (D3DBLEND dst : all) {
      if (src == D3DBLEND_SRCALPHASAT && dst == D3DBLEND_SRCALPHASAT) continue;  // not a destination factor
      Clear(Argb(d[3], d[0], d[1], d[2]));
      m_device->SetRenderState(D3DRS_SRCBLEND, src);
      m_device->SetRenderState(D3DRS_DESTBLEND, dst);
      DWORD c = Argb(s[3], s[0], s[1], s[2]);
      ColorVertex v[4] = {{-0.5f, -0.5f, 0, 1, c}, {3.5f, -0.5f, 0, 1, c}, {-0.5f, 3.5f, 0, 1, c}, {3.5f, 3.5f, 0, 1, c}};
      ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
      uint32_t p = d3d8::ReadSurfaceArgb(rts)[5];
      const unsigned got[4] = {ChanR(p), ChanG(p), ChanB(p), ChanA(p)};
      for (int ch = 0; ch < 4; ++ch) {
        unsigned x = s[ch] * factor(src, ch) + d[ch] * factor(dst, ch);
        unsigned want = std::min(255u, (x * 2 + 255) / 510);
        ASSERT_EQ(got[ch], want) << "src " << src << " dst " << dst << " channel " << ch;
      }
    }
  // Both-alpha forms take the source alpha for both factors.
  Clear(Argb(d[3], d[0], d[1], d[2]));
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BOTHINVSRCALPHA);
  DWORD c = Argb(s[3], s[0], s[1], s[2]);
  ColorVertex v[4] = {{-0.5f, -0.5f, 0, 1, c}, {3.5f, -0.5f, 0, 1, c}, {-0.5f, 3.5f, 0, 1, c}, {3.5f, 3.5f, 0, 1, c}};
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  uint32_t p = d3d8::ReadSurfaceArgb(rts)[0];
  EXPECT_EQ(ChanR(p), (s[0] * (255 - s[3]) + d[0] * s[3] + 127) / 255);
  IDirect3DSurface8* back = nullptr;
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  m_device->SetRenderTarget(back, nullptr);
  back->Release();
  rts->Release();
  rt->Release();
}

// ONE / ONE adds source and target per channel, saturated at 255, over
// spans of many pixels (batches of eight and a remainder) and on either kind
// of target: one with alpha of its own and one whose alpha reads 255. The
// general pipeline draws, so the source is the texel itself.
TEST_F(D3D8Test, OneOneBlendAddsEachChannelSaturated) {
  auto hash = [](int x, int y, uint32_t seed) {
    uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u) ^ seed;
    h ^= h >> 13;
    return (DWORD)(h * 2654435761u);
  };
  IDirect3DTexture8* below = MakeTexture(64, 64, [&](int x, int y) { return hash(x, y, 0x1234u); });
  IDirect3DTexture8* above = MakeTexture(64, 64, [&](int x, int y) { return hash(x, y, 0xBEEFu); });
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8* rts = nullptr;
  rt->GetSurfaceLevel(0, &rts);
  IDirect3DSurface8* back = nullptr;
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  raster::SetSpanKernels(raster::SpanKernels::kGeneral);
  for (IDirect3DSurface8* target : {rts, back}) {
    const bool ownAlpha = target == rts;
    ASSERT_EQ(m_device->SetRenderTarget(target, nullptr), D3D_OK);
    TexturedStates(below, D3DBLEND_ONE, D3DBLEND_ZERO);
    DrawQuad(0, 0, 64, 64, 0, 0, 1, 1);
    const std::vector<uint32_t> before = d3d8::ReadSurfaceArgb(target);
    TexturedStates(above, D3DBLEND_ONE, D3DBLEND_ONE);
    // Columns 3 .. 59: spans of 57 pixels.
    DrawQuad(3, 1, 60, 63, 3.0f / 64, 1.0f / 64, 60.0f / 64, 63.0f / 64);
    const std::vector<uint32_t> after = d3d8::ReadSurfaceArgb(target);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t d = before[y * 64 + x], got = after[y * 64 + x];
        if (x < 3 || x > 59 || y < 1 || y > 62) {
          ASSERT_EQ(got, d) << x << "," << y;
          continue;
        }
        const uint32_t src = hash(x, y, 0xBEEFu);
        uint32_t want = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const uint32_t dc = shift == 24 && !ownAlpha ? 255u : (d >> shift) & 255u;
          want |= std::min(255u, dc + ((src >> shift) & 255u)) << shift;
        }
        ASSERT_EQ(got, want) << (ownAlpha ? "A8R8G8B8 " : "X8R8G8B8 ") << x << "," << y;
      }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
  m_device->SetRenderTarget(back, nullptr);
  back->Release();
  rts->Release();
  rt->Release();
  below->Release();
  above->Release();
}

TEST_F(D3D8Test, PointAgainstLinearFiltering) {
  // 2 x 1 texture (black, white) magnified 4x: point gives two solid halves,
  // linear ramps between the texel centres and clamps at the ends.
  IDirect3DTexture8* tex = MakeTexture(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  DrawQuad(0, 0, 8, 1, 0, 0, 1, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(ChanR(Pixel(x, 0)), x < 4 ? 0u : 255u) << x;
  m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  DrawQuad(0, 0, 8, 1, 0, 0, 1, 1);
  // Pixel x samples u = (x + 0.5) / 8, texel coordinate 2u - 0.5.
  for (int x = 0; x < 8; ++x) {
    double t = std::min(std::max((x + 0.5) / 4.0 - 0.5, 0.0), 1.0);
    int frac = (int)std::lround(t * 256);
    unsigned want = (unsigned)((255 * frac * 256 + 32768) >> 16);
    EXPECT_EQ(ChanR(Pixel(x, 0)), want) << x;
  }
  tex->Release();
}

TEST_F(D3D8Test, ClampAgainstWrapAddressing) {
  IDirect3DTexture8* tex = MakeTexture(4, 1, [](int x, int) { return Argb(255, (unsigned)(x * 60 + 10), 0, 0); });
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  DrawQuad(0, 0, 12, 1, -1, 0, 2, 1);  // u from -1 to 2 over 12 pixels: 4 pixels per repeat
  for (int x = 0; x < 12; ++x) {
    int texel = x < 4 ? 0 : (x < 8 ? x - 4 : 3);
    EXPECT_EQ(ChanR(Pixel(x, 0)), (unsigned)(texel * 60 + 10)) << "clamp " << x;
  }
  m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  DrawQuad(0, 0, 12, 1, -1, 0, 2, 1);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(ChanR(Pixel(x, 0)), (unsigned)((x % 4) * 60 + 10)) << "wrap " << x;
  tex->Release();
}

// Triangles sharing edges cover every pixel exactly once: additive drawing of a
// fan of triangles around a centre leaves no gap and no doubled pixel.
TEST_F(D3D8Test, FillRuleAdjacentTrianglesNoGapNoDoubleBlend) {
  Clear(0xFF000000);
  m_device->SetVertexShader(kFvfColor);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  const DWORD c = Argb(255, 100, 100, 100);
  // A fan with its centre on a pixel centre and rim vertices on pixel centres
  // and half pixels: many shared edges pass exactly through pixel centres.
  std::vector<ColorVertex> fan = {{32, 32, 0, 1, c}};
  const float rim[][2] = {{2, 2}, {32, 1.5f}, {62, 2}, {62.5f, 32}, {62, 62}, {32, 62}, {2, 62}, {1.5f, 32}, {2, 2}};
  for (auto& r : rim) fan.push_back({r[0], r[1], 0, 1, c});
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, (UINT)fan.size() - 2, fan.data(), sizeof(ColorVertex)), D3D_OK);
  auto px = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned r = ChanR(px[y * 64 + x]);
      ASSERT_TRUE(r == 0 || r == 100) << "pixel " << x << "," << y << " drawn " << r / 100.0 << " times";
    }
  for (int y = 3; y < 62; ++y)
    for (int x = 3; x < 62; ++x) ASSERT_EQ(ChanR(px[y * 64 + x]), 100u) << "gap at " << x << "," << y;
  // Two quads side by side meeting at x = 20.
  Clear(0xFF000000);
  ColorVertex a[4] = {{10, 10, 0, 1, c}, {20, 10, 0, 1, c}, {10, 20, 0, 1, c}, {20, 20, 0, 1, c}};
  ColorVertex b[4] = {{20, 10, 0, 1, c}, {30, 10, 0, 1, c}, {20, 20, 0, 1, c}, {30, 20, 0, 1, c}};
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, a, sizeof(ColorVertex));
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, b, sizeof(ColorVertex));
  px = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Centres on the top and left edges are in, on the bottom and right out.
      bool inside = x >= 10 && x < 30 && y >= 10 && y < 20;
      ASSERT_EQ(ChanR(px[y * 64 + x]), inside ? 100u : 0u) << x << "," << y;
    }
}

TEST_F(D3D8Test, RotatedQuadCoversThePixelCentresInsideIt) {
  Clear(0xFF000000);
  m_device->SetVertexShader(kFvfColor);
  const double cx = 31.3, cy = 30.7, r = 20.0, angle = 0.5;
  ColorVertex v[4];
  double corners[4][2];
  const int order[4] = {0, 1, 3, 2};  // strip order of a square's corners
  for (int i = 0; i < 4; ++i) {
    double a = angle + order[i] * M_PI / 2;
    corners[i][0] = cx + r * std::cos(a);
    corners[i][1] = cy + r * std::sin(a);
    v[i] = {(float)corners[i][0], (float)corners[i][1], 0, 1, 0xFFFFFFFF};
  }
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  auto px = BackBuffer();
  int mismatches = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Inside the rotated square: |projection on both axes| < r / sqrt 2.
      double dx = x - cx, dy = y - cy;
      double p = dx * std::cos(angle + M_PI / 4) + dy * std::sin(angle + M_PI / 4);
      double q = -dx * std::sin(angle + M_PI / 4) + dy * std::cos(angle + M_PI / 4);
      double h = r / std::sqrt(2.0);
      bool inside = std::fabs(p) < h && std::fabs(q) < h;
      bool drawn = px[y * 64 + x] == 0xFFFFFFFFu;
      if (inside != drawn) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(D3D8Test, PerspectiveQuadInterpolatesInOneOverW) {
  // A 64-texel ramp drawn across 64 pixels whose right edge has rhw 1/4.
  IDirect3DTexture8* tex = MakeTexture(64, 1, [](int x, int) { return Argb(255, (unsigned)(x * 4), 0, 0); });
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  const float wl = 1.0f, wr = 0.25f;
  TlVertex v[4] = {{-0.5f, -0.5f, 0, wl, 0xFFFFFFFF, 0, 0},
                   {63.5f, -0.5f, 0, wr, 0xFFFFFFFF, 1, 0},
                   {-0.5f, 7.5f, 0, wl, 0xFFFFFFFF, 0, 1},
                   {63.5f, 7.5f, 0, wr, 0xFFFFFFFF, 1, 1}};
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
  for (int x = 0; x < 64; ++x) {
    double s = (x + 0.5) / 64.0;
    double u = s * wr / ((1 - s) * wl + s * wr);
    double t = u * 64;
    if (std::fabs(t - std::round(t)) < 1e-3) continue;  // texel boundary
    EXPECT_EQ(ChanR(Pixel(x, 3)), (unsigned)std::floor(t) * 4) << x;
  }
  // Screen-linear interpolation would give texel x at pixel x: the middle
  // pixel shows a texel well left of the centre.
  EXPECT_LT(ChanR(Pixel(32, 3)), 32u * 4 / 2);
  tex->Release();
}

TEST_F(D3D8Test, CullModes) {
  m_device->SetVertexShader(kFvfColor);
  // Clockwise on the screen (y down), then the same triangle counter-clockwise.
  ColorVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {20, 0, 0, 1, 0xFFFFFFFF}, {0, 20, 0, 1, 0xFFFFFFFF}};
  ColorVertex ccw[3] = {cw[0], cw[2], cw[1]};
  struct Case {
    DWORD cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
  for (const Case& c : cases) {
    m_device->SetRenderState(D3DRS_CULLMODE, c.cull);
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(3, 3) == 0xFFFFFFFFu, c.cwDrawn) << c.cull;
    Clear(0xFF000000);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(3, 3) == 0xFFFFFFFFu, c.ccwDrawn) << c.cull;
  }
}

TEST_F(D3D8Test, ViewportClipsPretransformedDraws) {
  Clear(0xFF000000);
  D3DVIEWPORT8 vp = {16, 8, 20, 10, 0.0f, 1.0f};
  m_device->SetViewport(&vp);
  m_device->SetVertexShader(kFvfColor);
  ColorVertex v[4] = {{-10, -10, 0, 1, 0xFFFFFFFF}, {100, -10, 0, 1, 0xFFFFFFFF}, {-10, 100, 0, 1, 0xFFFFFFFF},
                      {100, 100, 0, 1, 0xFFFFFFFF}};
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  auto px = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 16 && x < 36 && y >= 8 && y < 18;
      ASSERT_EQ(px[y * 64 + x] == 0xFFFFFFFFu, inside) << x << "," << y;
    }
}

TEST_F(D3D8Test, NonFiniteVerticesAreDropped) {
  Clear(0xFF000000);
  m_device->SetVertexShader(kFvfColor);
  const float nan = std::nanf(""), inf = INFINITY;
  ColorVertex v[6] = {{0, 0, 0, 1, 0xFFFFFFFF},  {nan, 0, 0, 1, 0xFFFFFFFF}, {0, 30, 0, 1, 0xFFFFFFFF},
                      {40, 40, 0, 1, 0xFFFFFFFF}, {60, 40, 0, 1, 0xFFFFFFFF}, {40, inf, 0, 1, 0xFFFFFFFF}};
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ColorVertex)), D3D_OK);
  for (uint32_t p : BackBuffer()) ASSERT_EQ(p, 0xFF000000u);
  // A good triangle in the same draw still draws.
  ColorVertex w[6] = {v[0], v[1], v[2], {0, 0, 0, 1, 0xFFFFFFFF}, {20, 0, 0, 1, 0xFFFFFFFF}, {0, 20, 0, 1, 0xFFFFFFFF}};
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, w, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
}

TEST_F(D3D8Test, AlphaTestRejectsPixels) {
  IDirect3DTexture8* tex = MakeTexture(4, 1, [](int x, int) { return Argb((unsigned)(x * 80), 255, 255, 255); });
  Clear(0xFF000000);
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ALPHAREF, 80);
  m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  DrawQuad(0, 0, 4, 1, 0, 0, 1, 1);
  EXPECT_EQ(ChanR(Pixel(0, 0)), 0u);
  EXPECT_EQ(ChanR(Pixel(1, 0)), 0u);
  EXPECT_EQ(ChanR(Pixel(2, 0)), 255u);
  EXPECT_EQ(ChanR(Pixel(3, 0)), 255u);
  tex->Release();
}

// Transformed vertices (D3DFVF_XYZ | D3DFVF_TEX1, 0x102) through view and
// projection: a quad at NDC -1..1 covers the whole viewport, shifted by half a
// pixel as the blur passes place it.
TEST_F(D3D8Test, TransformedVerticesFillTheViewport) {
  struct V {
    float x, y, z, u, v;
  };
  IDirect3DTexture8* tex = MakeTexture(64, 64, [](int x, int y) { return Argb(255, (unsigned)x * 4, (unsigned)y * 4, 0); });
  Clear(0xFF000000);
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  const float hx = 1.0f / 64, hy = 1.0f / 64;
  V q[4] = {{-1 - hx, -1 + hy, 0, 0, 1}, {-1 - hx, 1 + hy, 0, 0, 0}, {1 - hx, -1 + hy, 0, 1, 1}, {1 - hx, 1 + hy, 0, 1, 0}};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof q, D3DUSAGE_DYNAMIC, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  std::memcpy(p, q, sizeof q);
  vb->Unlock();
  m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  m_device->SetStreamSource(0, vb, sizeof(V));
  ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  auto px = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(px[y * 64 + x], Argb(255, x * 4, y * 4, 0)) << x << "," << y;
  m_device->SetStreamSource(0, nullptr, 0);
  vb->Release();
  tex->Release();
}

// Two texture coordinate sets (0x204): stage 1 modulates with its own set.
TEST_F(D3D8Test, TwoStagesWithTwoCoordinateSets) {
  struct V {
    float x, y, z, rhw, u0, v0, u1, v1;
  };
  IDirect3DTexture8* a = MakeTexture(4, 4, [](int x, int) { return Argb(255, (unsigned)(60 * x + 20), 255, 255); });
  IDirect3DTexture8* b = MakeTexture(4, 4, [](int, int y) { return Argb(255, (unsigned)(50 * y + 100), 128, 255); });
  Clear(0xFF000000);
  m_device->SetTexture(0, a);
  m_device->SetTexture(1, b);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  m_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX2);
  // Set 1 is the transpose of set 0.
  V v[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0}, {3.5f, -0.5f, 0, 1, 1, 0, 0, 1}, {-0.5f, 3.5f, 0, 1, 0, 1, 1, 0},
            {3.5f, 3.5f, 0, 1, 1, 1, 1, 1}};
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t p = Pixel(x, y);
      EXPECT_EQ(ChanR(p), Mul(60 * x + 20, 50 * x + 100)) << x << "," << y;  // set 1 reads row x
      EXPECT_EQ(ChanG(p), Mul(255, 128));
    }
  m_device->SetTexture(0, nullptr);
  m_device->SetTexture(1, nullptr);
  a->Release();
  b->Release();
}

TEST_F(D3D8Test, UnboundStageTextureReadsWhite) {
  Clear(0xFF000000);
  m_device->SetVertexShader(kFvfColor);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  DWORD c = Argb(255, 10, 20, 30);
  ColorVertex v[3] = {{0, 0, 0, 1, c}, {10, 0, 0, 1, c}, {0, 10, 0, 1, c}};
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(1, 1), 0xFF0A141Eu);
}

TEST_F(D3D8Test, RenderTargetTextureDrawnThenUsed) {
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  IDirect3DSurface8* back = nullptr;
  rt->GetSurfaceLevel(0, &level);
  m_device->GetRenderTarget(&back);
  ASSERT_EQ(m_device->SetRenderTarget(level, nullptr), D3D_OK);
  D3DVIEWPORT8 vp;
  m_device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);  // setting a target resets the viewport to it
  IDirect3DTexture8* src = MakeTexture(8, 8, Checker);
  Clear(0xFF0000FF);
  TexturedStates(src, D3DBLEND_ONE, D3DBLEND_ZERO);
  DrawQuad(4, 4, 12, 12, 0, 0, 1, 1);
  ASSERT_EQ(m_device->SetRenderTarget(back, nullptr), D3D_OK);
  Clear(0xFF000000);
  TexturedStates(rt, D3DBLEND_ONE, D3DBLEND_ZERO);
  DrawQuad(0, 0, 32, 32, 0, 0, 1, 1);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      ASSERT_EQ(Pixel(x, y), inside ? (Checker(x - 4, y - 4) | 0xFF000000u) : 0xFF0000FFu) << x << "," << y;
    }
  m_device->SetTexture(0, nullptr);
  src->Release();
  level->Release();
  back->Release();
  rt->Release();
}

TEST_F(D3D8Test, SixteenBitTargetRoundsAndWidens) {
  ReleaseDevice();
  CreateDevice(8, 8, D3DFMT_R5G6B5);
  Clear(Argb(255, 255, 130, 4));
  uint32_t p = Pixel(0, 0);
  // 5-6-5 levels widened by bit replication.
  unsigned r5 = (255 * 31 + 127) / 255, g6 = (130 * 63 + 127) / 255, b5 = (4 * 31 + 127) / 255;
  EXPECT_EQ(ChanR(p), (r5 << 3) | (r5 >> 2));
  EXPECT_EQ(ChanG(p), (g6 << 2) | (g6 >> 4));
  EXPECT_EQ(ChanB(p), (b5 << 3) | (b5 >> 2));
}

}  // namespace

namespace {

// A blend and stage setup of the span-kernel comparisons below: modulated,
// replaced or selected colour and alpha, blended or not.
struct SpanSetup {
  DWORD colorOp, alphaOp, alphaArg1;
  BOOL blend;
  DWORD src, dst;
};

void ApplySetup(IDirect3DDevice8* device, const SpanSetup& st) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, st.blend);
  device->SetRenderState(D3DRS_SRCBLEND, st.src);
  device->SetRenderState(D3DRS_DESTBLEND, st.dst);
  device->SetTextureStageState(0, D3DTSS_COLOROP, st.colorOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, st.alphaOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, st.alphaArg1);
}

// Texels of every texture format widen to 8 bits by replicating their top
// bits; formats without alpha read alpha 255.
TEST_F(D3D8Test, EveryTextureFormatSamples) {
  struct Case {
    D3DFORMAT format;
    uint32_t raw;  // the texel's bytes, little-endian
    uint32_t argb;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x80C04020, 0x80C04020},
      {D3DFMT_X8R8G8B8, 0x00C04020, 0xFFC04020},
      {D3DFMT_R8G8B8, 0xC04020, 0xFFC04020},
      {D3DFMT_R5G6B5, (0x19u << 11) | (0x2Au << 5) | 0x05u, Argb(255, (0x19 << 3) | (0x19 >> 2), (0x2A << 2) | (0x2A >> 4), (5 << 3) | (5 >> 2))},
      {D3DFMT_X1R5G5B5, (0x19u << 10) | (0x0Au << 5) | 0x1Fu, Argb(255, (0x19 << 3) | (0x19 >> 2), (0x0A << 3) | (0x0A >> 2), 255)},
      {D3DFMT_A1R5G5B5, 0x8000u | (0x01u << 10), Argb(255, 8, 0, 0)},
      {D3DFMT_A4R4G4B4, 0x7A3Fu, Argb(0x77, 0xAA, 0x33, 0xFF)},
      {D3DFMT_X4R4G4B4, 0x7A3Fu, Argb(255, 0xAA, 0x33, 0xFF)},
      {D3DFMT_R3G3B2, 0xB6u, Argb(255, 0xB6, 0xB6, 0xAA)},
      {D3DFMT_A8R3G3B2, 0x40B6u, Argb(0x40, 0xB6, 0xB6, 0xAA)},
  };
  m_device->SetVertexShader(kFvfTl);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // An A8R8G8B8 target keeps the alpha that was drawn.
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  rt->GetSurfaceLevel(0, &level);
  m_device->SetRenderTarget(level, nullptr);
  for (const Case& c : cases) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK) << c.format;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    int bytes = c.format == D3DFMT_R8G8B8 ? 3 : (c.format == D3DFMT_R3G3B2 ? 1 : (c.format <= D3DFMT_X8R8G8B8 ? 4 : 2));
    std::memcpy(lr.pBits, &c.raw, (size_t)bytes);
    t->UnlockRect(0);
    m_device->SetTexture(0, t);
    DrawQuad(0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(d3d8::ReadSurfaceArgb(level)[0], c.argb) << "format " << c.format;
    m_device->SetTexture(0, nullptr);
    t->Release();
  }
  IDirect3DSurface8* back = nullptr;
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  m_device->SetRenderTarget(back, nullptr);
  back->Release();
  level->Release();
  rt->Release();
}

// The fused one-to-one spans against the general pipeline: every stage
// setup and blending they take, both 32-bit target and texture formats, row
// lengths around the vector width and the span width, runs wholly
// transparent, wholly opaque and mixed, and draws they must leave to the
// general pipeline (off the texel grid, a gradient diffuse, out of the
// texture). Each is drawn with every kernel choice and compared byte for byte,
// and drawn again with no texture bound (quads of one colour).
TEST_F(D3D8Test, FusedSpansGiveTheGeneralPipelinesBytes) {
  struct Setup {
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    BOOL blend;
    DWORD src, dst;
  };
  const Setup setups[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, FALSE,
       D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO},
      {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, TRUE,
       D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
      {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
      // Not fused: additive blending and a complemented argument.
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE,
       D3DBLEND_SRCALPHA, D3DBLEND_ONE},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
  };
  // Rows of alpha 0, 255, a ramp and 254 / 255 by turns (almost opaque:
  // blended, not copied); wide enough for spans of 64 and more.
  auto texel = [](int x, int y) {
    unsigned a = y % 4 == 0 ? 0 : (y % 4 == 1 ? 255 : (y % 4 == 2 ? (unsigned)(x * 37 + y * 11) & 255 : 254u + (x & 1)));
    return Argb(a, (unsigned)(x * 5 + y) & 255, (unsigned)(x * 3 + 2 * y) & 255, (unsigned)(x ^ y) & 255);
  };
  struct Rect {
    float l, t, r, b, u0, v0;  // u0, v0 in texels
    DWORD colour[4];
  };
  const DWORD c1 = 0xFFFFFFFF, c2 = 0xB3FFF0E0, c3 = 0x00FFFFFF, c4 = 0xFFFFF0E0;
  const Rect quads[] = {
      {0, 0, 1, 9, 0, 0, {c2, c2, c2, c2}},       {2, 0, 5, 9, 3, 1, {c1, c1, c1, c1}},
      {6, 0, 10, 9, 0, 4, {c2, c2, c2, c2}},      {11, 0, 16, 9, 7, 0, {c3, c3, c3, c3}},
      {0, 10, 63, 19, 1, 2, {c2, c2, c2, c2}},    {0, 20, 64, 29, 0, 0, {c1, c1, c1, c1}},
      {0, 30, 130, 39, 2, 5, {c2, c2, c2, c2}},   {3, 40, 140, 52, 0, 3, {c1, c1, c1, c1}},
      {20.4f, 53, 60.4f, 58, 0, 0, {c1, c1, c1, c1}},  // off the grid
      {70, 53, 110, 58, 0, 0, {c1, c2, c3, c1}},        // gradient diffuse
      {120, 53, 160, 64, 100, 60, {c1, c1, c1, c1}},    // partly out of the texture
      {0, 59, 100, 63, 0, 3, {c4, c4, c4, c4}},         // colours modulated, alpha the texel's
  };
  for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    ReleaseDevice();
    CreateDevice(160, 64, target);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
      IDirect3DTexture8* tex = MakeTexture(144, 64, texel, format);
      for (size_t s = 0; s < 2 * std::size(setups); ++s) {
        const Setup& st = setups[s % std::size(setups)];
        const bool bound = s < std::size(setups);
        const auto frames = FramesOfEachKernelSet([&] {
          TexturedStates(tex, (D3DBLEND)st.src, (D3DBLEND)st.dst);
          if (!bound) m_device->SetTexture(0, nullptr);
          m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, st.blend);
          m_device->SetTextureStageState(0, D3DTSS_COLOROP, st.colorOp);
          m_device->SetTextureStageState(0, D3DTSS_COLORARG1, st.colorArg1);
          m_device->SetTextureStageState(0, D3DTSS_COLORARG2, st.colorArg2);
          m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, st.alphaOp);
          m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, st.alphaArg1);
          m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, st.alphaArg2);
          for (const Rect& q : quads) {
            TlVertex v[4];
            const float u0 = q.u0 / 144, v0 = q.v0 / 64, u1 = u0 + (q.r - q.l) / 144, v1 = v0 + (q.b - q.t) / 64;
            Quad(q.l, q.t, q.r, q.b, u0, v0, u1, v1, q.colour[0], v);
            for (int i = 0; i < 4; ++i) v[i].diffuse = q.colour[i];
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
          }
        });
        for (int k = 1; k < 3; ++k)
          for (size_t i = 0; i < frames[0].size(); ++i)
            ASSERT_EQ(frames[k][i], frames[0][i]) << "target " << target << " texture " << format << " setup "
                                                  << s % std::size(setups) << (bound ? "" : " unbound") << " kernels "
                                                  << k << " at " << i % 160 << "," << i / 160;
      }
      m_device->SetTexture(0, nullptr);
      tex->Release();
    }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

// The bilinear spans against the general pipeline: pictures scaled up, down
// and not at all, at half-texel offsets, reaching the texture's edges with
// clamped and wrapped addressing (a size that is not a power of two too),
// coordinates too large for the bounded path, row lengths around the vector
// and span widths, modulated, replaced and blended, over both 32-bit target
// and texture formats, and a rotated quad that stays with the general
// pipeline. Compared byte for byte.
TEST_F(D3D8Test, BilinearSpansGiveTheGeneralPipelinesBytes) {
  auto texel = [](int x, int y) {
    unsigned a = (x / 5 + y / 3) % 4 == 0 ? 0 : ((x / 5 + y / 3) % 4 == 1 ? 255 : (unsigned)(x * 37 + y * 11) & 255);
    return Argb(a, (unsigned)(x * 5 + y) & 255, (unsigned)(x * 3 + 2 * y) & 255, (unsigned)(x ^ y) & 255);
  };
  struct Scaled {
    const char* name;
    float l, t, r, b, u0, v0, u1, v1;  // u, v in texels
    DWORD colour;
    DWORD address;
  };
  const DWORD white = 0xFFFFFFFF, tinted = 0xB3FFF0E0, faint = 0x40FFFFFF;
  const Scaled quads[] = {
      {"twice the size", 0, 0, 150, 60, 10, 5, 85, 35, white, D3DTADDRESS_CLAMP},
      {"odd scale", 3, 1, 141, 50, 0, 0, 100, 60, tinted, D3DTADDRESS_CLAMP},
      {"smaller", 10, 2, 70, 40, 0, 0, 100, 60, white, D3DTADDRESS_CLAMP},
      {"one to one", 0, 0, 100, 60, 0, 0, 100, 60, faint, D3DTADDRESS_CLAMP},
      {"one to one from inside", 30, 2, 120, 41, 9, 19, 99, 58, tinted, D3DTADDRESS_CLAMP},
      // On the grid for its first ten pixels, 1/256 texel off from the eleventh.
      {"nearly one to one", 0, 0, 100, 60, 0, 0, 100.0195f, 60, tinted, D3DTADDRESS_CLAMP},
      {"one to one over the edge", 0, 0, 150, 60, 60, 0, 210, 60, white, D3DTADDRESS_WRAP},
      {"half a texel off", 1, 1, 101, 61, 0.5f, 0.5f, 100.5f, 60.5f, white, D3DTADDRESS_CLAMP},
      {"wrapping", 0, 0, 160, 64, -30, -20, 130, 70, tinted, D3DTADDRESS_WRAP},
      {"mirrored as clamped", 5, 3, 150, 60, -20, -10, 120, 75, white, D3DTADDRESS_MIRROR},
      {"far coordinates", 0, 0, 131, 64, 400 * 100.0f, 0, 400 * 100.0f + 90, 60, white, D3DTADDRESS_WRAP},
      {"far rows", 0, 0, 120, 64, 0, 600 * 60.0f, 100, 600 * 60.0f + 50, tinted, D3DTADDRESS_WRAP},
      {"last texels from inside", 0, 0, 80, 56, 60, 30, 99.3f, 59.4f, tinted, D3DTADDRESS_CLAMP},
      {"flipped", 10, 4, 140, 58, 90, 5, 10.5f, 55, white, D3DTADDRESS_CLAMP},
      {"narrow", 20, 10, 27, 50, 3, 3, 9, 40, tinted, D3DTADDRESS_CLAMP},
      {"one pixel", 40, 5, 41, 6, 30, 30, 31, 31, white, D3DTADDRESS_CLAMP},
      {"span and a bit", 0, 20, 65, 23, 0, 0, 99, 2, white, D3DTADDRESS_CLAMP},
  };
  const SpanSetup setups[] = {
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
  };
  // A power-of-two texture too: drawn on its texel grid it takes the
  // one-to-one rows (the coordinates are in its texels then).
  struct Size {
    int w, h;
  };
  for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    ReleaseDevice();
    CreateDevice(160, 64, target);
    for (const Size size : {Size{100, 60}, Size{128, 64}})
      for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        IDirect3DTexture8* tex = MakeTexture(size.w, size.h, texel, format);
        const float tw = (float)size.w, th = (float)size.h;
        for (size_t s = 0; s < std::size(setups); ++s)
          for (const Scaled& q : quads) {
            std::vector<uint32_t> frames[2];
            for (int k = 0; k < 2; ++k) {
              raster::SetSpanKernels(k == 0 ? raster::SpanKernels::kGeneral : raster::SpanKernels::kBest);
              Clear(0x80406080);
              TexturedStates(tex);
              ApplySetup(m_device, setups[s]);
              m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, q.address);
              m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, q.address);
              m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
              m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
              DrawQuad(q.l, q.t, q.r, q.b, q.u0 / tw, q.v0 / th, q.u1 / tw, q.v1 / th, q.colour);
              // A rotated quad over it (v changes along its rows).
              TlVertex v[4];
              Quad(30, 8, 120, 50, 0, 0, 1, 1, q.colour, v);
              v[1].y += 9;
              v[3].y += 9;
              ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
              frames[k] = BackBuffer();
            }
            for (size_t i = 0; i < frames[0].size(); ++i)
              ASSERT_EQ(frames[1][i], frames[0][i]) << q.name << " target " << target << " texture " << format << " "
                                                    << size.w << "x" << size.h << " setup " << s << " at " << i % 160
                                                    << "," << i / 160;
          }
        m_device->SetTexture(0, nullptr);
        tex->Release();
      }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

// Point-sampled pictures drawn scaled and upright (the rows' texels
// gathered, then drawn by the fused kernels) against the general pipeline:
// scaled up by whole and odd factors (pixel centres on texel edges),
// down, flipped both ways, sheared along x, at half-texel offsets, with
// clamped, wrapped (a size that is not a power of two too) and mirrored
// addressing, coordinates too large for the bounded path, rows wider than
// the gathering's chunk and around the span width, modulated, replaced and
// blended, over both 32-bit target and texture formats; a rotated quad over
// each stays with the general pipeline. Compared byte for byte.
TEST_F(D3D8Test, PointScaledSpansGiveTheGeneralPipelinesBytes) {
  auto texel = [](int x, int y) {
    unsigned a = (x / 5 + y / 3) % 4 == 0 ? 0 : ((x / 5 + y / 3) % 4 == 1 ? 255 : (unsigned)(x * 37 + y * 11) & 255);
    return Argb(a, (unsigned)(x * 5 + y) & 255, (unsigned)(x * 3 + 2 * y) & 255, (unsigned)(x ^ y) & 255);
  };
  struct Scaled {
    const char* name;
    float l, t, r, b, u0, v0, u1, v1;  // u, v in texels of a 100 x 60 texture
    float shear;                       // the top corners moved right by this
    DWORD colour;
    DWORD address;
  };
  const DWORD white = 0xFFFFFFFF, tinted = 0xB3FFF0E0, faint = 0x40FFFFFF;
  const Scaled quads[] = {
      {"twice the size", 0, 0, 200, 64, 0, 0, 100, 32, 0, white, D3DTADDRESS_CLAMP},
      {"three times", 1, 0, 301, 64, 0, 0, 100, 21.33f, 0, tinted, D3DTADDRESS_CLAMP},
      {"odd scale", 3, 1, 141, 50, 0, 0, 100, 60, 0, tinted, D3DTADDRESS_CLAMP},
      {"one and a half", 0, 0, 150, 64, 10, 5, 110, 47.67f, 0, white, D3DTADDRESS_CLAMP},
      {"smaller", 10, 2, 70, 40, 0, 0, 100, 60, 0, white, D3DTADDRESS_CLAMP},
      {"half a texel off", 1, 1, 201, 61, 0.5f, 0.5f, 100.5f, 30.5f, 0, white, D3DTADDRESS_CLAMP},
      {"wider than a chunk", 0, 0, 320, 64, 0, 0, 100, 60, 0, faint, D3DTADDRESS_CLAMP},
      {"wrapping", 0, 0, 320, 64, -30, -20, 130, 70, 0, tinted, D3DTADDRESS_WRAP},
      {"mirrored as clamped", 5, 3, 250, 60, -20, -10, 120, 75, 0, white, D3DTADDRESS_MIRROR},
      {"far coordinates", 0, 0, 281, 64, 400 * 100.0f, 0, 400 * 100.0f + 90, 60, 0, white, D3DTADDRESS_WRAP},
      {"far rows", 0, 0, 220, 64, 0, 600 * 60.0f, 100, 600 * 60.0f + 50, 0, tinted, D3DTADDRESS_WRAP},
      {"flipped", 10, 4, 240, 58, 90, 55, 10.5f, 5, 0, white, D3DTADDRESS_CLAMP},
      {"sheared", 4, 2, 200, 62, 0, 0, 100, 60, 37.5f, tinted, D3DTADDRESS_CLAMP},
      {"narrow", 20, 10, 27, 50, 3, 3, 9, 40, 0, tinted, D3DTADDRESS_CLAMP},
      {"one pixel", 40, 5, 41, 6, 30, 30, 31, 31, 0, white, D3DTADDRESS_CLAMP},
      {"span and a bit", 0, 20, 65, 23, 0, 0, 33, 2, 0, white, D3DTADDRESS_CLAMP},
      {"one column", 0, 0, 130, 64, 20, 0, 20, 60, 0, white, D3DTADDRESS_CLAMP},
  };
  const SpanSetup setups[] = {
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
  };
  const int w = 320, h = 64;
  for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    ReleaseDevice();
    CreateDevice(w, h, target);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
      IDirect3DTexture8* tex = MakeTexture(100, 60, texel, format);
      for (size_t s = 0; s < std::size(setups); ++s)
        for (const Scaled& q : quads) {
          const auto frames = FramesOfEachKernelSet([&] {
            TexturedStates(tex);
            ApplySetup(m_device, setups[s]);
            m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, q.address);
            m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, q.address);
            m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
            m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
            TlVertex v[4];
            Quad(q.l, q.t, q.r, q.b, q.u0 / 100, q.v0 / 60, q.u1 / 100, q.v1 / 60, q.colour, v);
            v[0].x += q.shear;
            v[1].x += q.shear;
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
            // A rotated quad over it (v changes along its rows).
            Quad(30, 8, 220, 50, 0, 0, 1, 1, q.colour, v);
            v[1].y += 9;
            v[3].y += 9;
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
          });
          for (int k = 1; k < 3; ++k)
            for (size_t i = 0; i < frames[0].size(); ++i)
              ASSERT_EQ(frames[k][i], frames[0][i]) << q.name << " target " << target << " texture " << format
                                                    << " setup " << s << " kernels " << k << " at " << i % w << ","
                                                    << i / w;
        }
      m_device->SetTexture(0, nullptr);
      tex->Release();
    }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

// Rotated pictures (rain streaks: long, a few pixels thick, at many angles;
// and wide quads) filtered bilinearly or by points, with their texels from
// the sampler and the rest drawn by the fused kernels, against the general
// pipeline: clamped and wrapped addressing, coordinates too large for the
// bounded path, modulated, replaced and blended, over both 32-bit target and
// texture formats; a streak whose alpha changes along it stays with the
// general pipeline. Compared byte for byte.
TEST_F(D3D8Test, RotatedSpansGiveTheGeneralPipelinesBytes) {
  // A streak's picture: opaque rows at the middle, fading to the ends and
  // transparent at the top and bottom rows.
  auto texel = [](int x, int y) {
    unsigned a = y == 0 || y == 7 ? 0 : (unsigned)std::max(0, 255 - std::abs(x - 50) * 5);
    return Argb(a, (unsigned)(x * 5 + y * 40) & 255, (unsigned)(x * 3 + 2 * y) & 255, (unsigned)(x ^ (y * 9)) & 255);
  };
  // The engine's drop picture: the streak in the top six of twenty rows,
  // the rest and the columns from 90 on transparent (their colours not
  // black), so the rows that read only transparent texels are left out.
  auto drop = [](int x, int y) {
    unsigned a = y >= 6 || x >= 90 ? 0 : (unsigned)(60 + x * 2 + y * 7) & 255;
    return Argb(a, (unsigned)(x * 7 + y * 30) & 255, (unsigned)(x * 3 + 5 * y) & 255, (unsigned)(x ^ (y * 11)) & 255);
  };
  struct Picture {
    int height;
    D3DFORMAT format;
    DWORD (*texel)(int, int);
  };
  const Picture pictures[] = {{8, D3DFMT_A8R8G8B8, texel}, {8, D3DFMT_X8R8G8B8, texel}, {20, D3DFMT_A8R8G8B8, drop}};
  struct Streak {
    const char* name;
    float cx, cy, length, thickness, angle;  // centre, size in pixels, radians
    float u0, u1;                            // u in hundredths of the texture's width
    DWORD front, back;                       // diffuse at the leading and trailing ends
    bool clamped = false;                    // clamped addressing whatever u0 and u1
  };
  const DWORD rain = 0xC8FFFFFF, tinted = 0xB3FFF0E0, white = 0xFFFFFFFF;
  // Turned exactly a quarter (u down the screen, v along the rows), texels
  // three and one and a half pixels wide: pixel centres fall on texel edges.
  const float quarter = 1.5707964f;
  const Streak streaks[] = {
      {"a quarter turn", 100.5f, 32.5f, 60, 24, quarter, 20, 40, white, white},
      {"a quarter turn, short rows", 60.5f, 32.5f, 60, 12, quarter, 20, 40, tinted, tinted},
      {"steep", 40, 30, 60, 4, 1.35f, 0, 100, rain, rain},
      {"near vertical", 80, 32, 70, 6, 1.55f, 0, 100, rain, rain},
      {"falling left", 120, 30, 50, 3, 2.2f, 0, 100, tinted, tinted},
      {"shallow", 60, 20, 120, 5, 0.25f, 0, 100, white, white},
      {"hair thin", 150, 40, 40, 1.2f, 1.1f, 0, 100, rain, rain},
      {"wide rotated", 100, 32, 90, 40, 0.6f, 0, 100, tinted, tinted},
      {"wrapping", 30, 40, 80, 8, 0.9f, -40, 160, rain, rain},
      {"clamped past both ends", 90, 30, 120, 8, 1.45f, -60, 160, rain, rain, true},
      {"far coordinates", 110, 25, 80, 6, 1.2f, 500 * 100.0f, 500 * 100.0f + 100, white, white},
      {"fading along", 70, 35, 60, 5, 1.3f, 0, 100, 0xC8FFFFFF, 0x20FFFFFF},
  };
  const SpanSetup setups[] = {
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTA_TEXTURE, TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
  };
  const int w = 200, h = 64;
  // Textures 100 and 128 texels wide: wrapping a width that is a power of
  // two masks the index, any other takes the remainder.
  for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    ReleaseDevice();
    CreateDevice(w, h, target);
    for (int width : {100, 128})
      for (const Picture& picture : pictures) {
        const D3DFORMAT format = picture.format;
        IDirect3DTexture8* tex = MakeTexture(width, picture.height, picture.texel, format);
        for (DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT})
          for (size_t s = 0; s < std::size(setups); ++s)
            for (const Streak& q : streaks) {
              const auto frames = FramesOfEachKernelSet([&] {
                TexturedStates(tex);
                ApplySetup(m_device, setups[s]);
                const DWORD address = (q.u0 < 0 || q.u1 > 100) && !q.clamped ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
                m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
                m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
                m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
                m_device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
                // The streak as the engine's quads are: corners TL, TR, BL, BR
                // of the picture, turned about its centre, as a strip.
                const float c = q.angle == quarter ? 0.0f : std::cos(q.angle);
                const float sn = q.angle == quarter ? 1.0f : std::sin(q.angle);
                const float hx = q.length / 2, hy = q.thickness / 2;
                const float corner[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
                TlVertex v[4];
                for (int i = 0; i < 4; ++i) {
                  const float x = corner[i][0], y = corner[i][1];
                  v[i] = {q.cx + x * c - y * sn - 0.5f, q.cy + x * sn + y * c - 0.5f, 0, 1, i % 2 ? q.front : q.back,
                          (i % 2 ? q.u1 : q.u0) / 100, i < 2 ? 0.0f : 1.0f};
                }
                ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
              });
              for (int k = 1; k < 3; ++k)
                for (size_t i = 0; i < frames[0].size(); ++i)
                  ASSERT_EQ(frames[k][i], frames[0][i])
                      << q.name << " target " << target << " texture " << format << " width " << width << " height "
                      << picture.height << " filter "
                      << filter << " setup " << s << " kernels " << k << " at " << i % w << "," << i / w;
            }
        m_device->SetTexture(0, nullptr);
        tex->Release();
      }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

// Neighbouring triangles of one fused draw run row by row, a row's two spans
// as one where they meet: the bytes must stay those of the general pipeline
// drawing one triangle after the other, for halves of rectangles, pairs that
// overlap (blended twice, in order), leave a gap, differ in height or meet
// at a slanted edge, on one thread and split into bands.
TEST_F(D3D8Test, FusedTrianglePairsGiveTheGeneralPipelinesBytes) {
  auto texel = [](int x, int y) {
    unsigned a = (x / 8 + y / 4) % 3 == 0 ? 255 : (unsigned)(x * 29 + y * 13) & 255;
    return Argb(a, (unsigned)(x * 7 + y) & 255, (unsigned)(x * 3 + 5 * y) & 255, (unsigned)(x ^ (3 * y)) & 255);
  };
  struct P {
    float x, y;
  };
  struct Case {
    const char* name;
    std::vector<P> list;  // triangle list, pixel corners
  };
  const Case cases[] = {
      {"rectangle halves", {{2, 2}, {150, 2}, {2, 60}, {150, 2}, {150, 60}, {2, 60}}},
      {"other diagonal", {{3, 1}, {140, 1}, {140, 50}, {3, 1}, {140, 50}, {3, 50}}},
      {"overlapping", {{0, 0}, {120, 0}, {0, 60}, {10, 5}, {150, 10}, {30, 62}}},
      {"gap between", {{0, 0}, {60, 0}, {0, 60}, {80, 0}, {150, 0}, {150, 60}}},
      {"different heights", {{5, 5}, {100, 5}, {5, 58}, {100, 5}, {100, 20}, {5, 58}}},
      {"slanted edge", {{0, 3}, {90.3f, 0}, {40.7f, 61}, {90.3f, 0}, {155, 30}, {40.7f, 61}}},
      {"off the grid", {{1.4f, 2.6f}, {130.4f, 2.6f}, {1.4f, 50.6f}, {130.4f, 2.6f}, {130.4f, 50.6f}, {1.4f, 50.6f}}},
      {"edges on pixel centres", {{2.2f, 2.2f}, {60.2f, 2.2f}, {2.2f, 40.2f}, {60.2f, 2.2f}, {60.2f, 40.2f}, {2.2f, 40.2f}}},
      {"halves sharing a side", {{3, 2}, {140, 2}, {3, 50}, {3, 2}, {140, 2}, {140, 50}}},
      {"beyond the target", {{-10, -8}, {170, -8}, {-10, 70}, {170, -8}, {170, 70}, {-10, 70}}},
  };
  const DWORD colours[] = {0xFFFFFFFF, 0xB3FFF0E0};
  // Large enough for the draws to be split into bands on several workers;
  // the cases' corners are scaled to it.
  const int w = 400, h = 160;
  const float scale = 2.5f;
  CreateDevice(w, h, D3DFMT_X8R8G8B8);
  IDirect3DTexture8* tex = MakeTexture(512, 256, texel, D3DFMT_A8R8G8B8);
  raster::SetWorkPerThread(1);  // split however small the draw
  for (const Case& c : cases) {
    for (DWORD colour : colours) {
      for (int workers : {1, 4}) {
        raster::SetWorkerCount(workers);
        const auto frames = FramesOfEachKernelSet([&] {
          TexturedStates(tex);
          // A backdrop of varied pixels first, then the pair over it.
          TlVertex back[4];
          Quad(0, 0, (float)w, (float)h, 40 / 512.0f, 30 / 256.0f, (40 + w) / 512.0f, (30 + h) / 256.0f, 0xFFFFFFFF,
               back);
          ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, back, sizeof(TlVertex)), D3D_OK);
          std::vector<TlVertex> v;
          for (const P& p : c.list) {
            const float x = p.x * scale, y = p.y * scale;
            v.push_back({x - 0.5f, y - 0.5f, 0, 1, colour, (x + 7) / 512.0f, (y + 3) / 256.0f});
          }
          ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)v.size() / 3, v.data(), sizeof(TlVertex)),
                    D3D_OK);
        });
        // frames[0]: the general pipeline alone.
        for (int k = 1; k < 3; ++k)
          for (size_t i = 0; i < frames[0].size(); ++i)
            ASSERT_EQ(frames[k][i], frames[0][i]) << c.name << " colour " << std::hex << colour << std::dec << " workers "
                                                  << workers << " kernels " << k << " at " << i % w << "," << i / w;
      }
    }
  }
  m_device->SetTexture(0, nullptr);
  tex->Release();
  raster::SetWorkerCount(raster::DefaultWorkerCount());
  raster::SetWorkPerThread(0);
  raster::SetSpanKernels(raster::SpanKernels::kBest);
}

// Parallel runs: every index exactly once, run after run, whatever the
// worker count, including runs shorter than the pool.
TEST(ThreadPoolTest, EveryIndexRunsOnceInEveryRun) {
  for (int workers : {1, 2, 3, 8}) {
    raster::SetWorkerCount(workers);
    for (int run = 0; run < 200; ++run) {
      const int count = 1 + (run * 7) % 40;
      std::vector<std::atomic<int>> hits(count);
      raster::ParallelFor(count, [&](int i) { hits[i].fetch_add(1); });
      for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << workers << " workers, run " << run << ", " << i;
    }
  }
  raster::SetWorkerCount(raster::DefaultWorkerCount());
}

}  // namespace
