// A clear followed by draws that replace the pixels under them: the queue
// leaves out the parts they cover, which must never show. Every frame is
// drawn by the general pipeline (which never leaves a clear out) and by the
// fused spans, over a target holding other pixels first, and compared byte
// for byte. The draws that decide by the texture's alpha summary also check
// that every way the texture's bytes change drops the summary.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d8_fixture.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

constexpr int kW = 400, kH = 200;

DWORD Opaque(int x, int y) { return Argb(255, (unsigned)(x * 7 + y) & 255, (unsigned)(x * 3 + 5 * y) & 255, (unsigned)(x ^ y) & 255); }

class CoveredFillTest : public D3D8Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    CreateDevice(kW, kH, D3DFMT_X8R8G8B8);
  }
  void TearDown() override {
    raster::SetSpanKernels(raster::SpanKernels::kBest);
    raster::SetWorkerCount(raster::DefaultWorkerCount());
    D3D8Test::TearDown();
  }

  // Other pixels first (so a clear left out shows), then the clear and the
  // draws, as a frame of the game does.
  void Frame(IDirect3DTexture8* backdrop, const std::function<void()>& draws) {
    TexturedStates(backdrop, D3DBLEND_ONE, D3DBLEND_ZERO);
    DrawQuad(0, 0, kW, kH, 40 / 512.0f, 30 / 256.0f, (40 + kW) / 512.0f, (30 + kH) / 256.0f);
    Clear(0xFF336699);
    draws();
  }

  // The frame by the general pipeline and by the fused spans, on one thread
  // and split into bands; the message names the case and the first pixel
  // that differs.
  std::string Compare(IDirect3DTexture8* backdrop, const std::function<void()>& draws) {
    for (int workers : {1, 4}) {
      raster::SetWorkerCount(workers);
      raster::SetSpanKernels(raster::SpanKernels::kGeneral);
      Frame(backdrop, draws);
      const std::vector<uint32_t> want = BackBuffer();
      raster::SetSpanKernels(raster::SpanKernels::kBest);
      Frame(backdrop, draws);
      const std::vector<uint32_t> got = BackBuffer();
      for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
          return "workers " + std::to_string(workers) + " at " + std::to_string(i % kW) + "," +
                 std::to_string(i / kW);
    }
    return "";
  }
};

TEST_F(CoveredFillTest, DrawsOverAClearGiveTheGeneralPipelinesPixels) {
  IDirect3DTexture8* backdrop = MakeTexture(512, 256, [](int x, int y) { return Argb(255, x & 255, y & 255, 99); });
  IDirect3DTexture8* opaque = MakeTexture(512, 256, Opaque);
  IDirect3DTexture8* x8 = MakeTexture(512, 256, [](int x, int y) { return Opaque(x, y) & 0x00FFFFFFu; },
                                      D3DFMT_X8R8G8B8);
  // Opaque but for one texel of alpha 254, and transparent but for a band.
  IDirect3DTexture8* almost = MakeTexture(512, 256, [](int x, int y) {
    return x == 350 && y == 170 ? (Opaque(x, y) & 0x00FFFFFFu) | 0xFE000000u : Opaque(x, y);
  });
  IDirect3DTexture8* holes = MakeTexture(512, 256, [](int x, int y) {
    return y >= 60 && y < 80 ? Opaque(x, y) : Opaque(x, y) & 0x00FFFFFFu;
  });
  auto quad = [&](IDirect3DTexture8* t, float l, float top, float r, float b, DWORD colour = 0xFFFFFFFF,
                  D3DBLEND src = D3DBLEND_SRCALPHA, D3DBLEND dst = D3DBLEND_INVSRCALPHA) {
    return [=, this] {
      TexturedStates(t, src, dst);
      DrawQuad(l, top, r, b, (l + 3) / 512.0f, (top + 2) / 256.0f, (r + 3) / 512.0f, (b + 2) / 256.0f, colour);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> draws;
  };
  const Case cases[] = {
      {"whole target", quad(opaque, 0, 0, kW, kH)},
      {"rows in the middle", quad(opaque, 0, 20, kW, 60)},
      {"top rows", quad(opaque, 0, 0, kW, 30)},
      {"bottom rows", quad(opaque, 0, 50, kW, kH)},
      {"beyond the target", quad(opaque, -10, -5, kW + 20, kH + 9)},
      {"narrower than the clear", quad(opaque, 1, 0, kW, kH)},
      {"one texel not opaque", quad(almost, 0, 0, kW, kH)},
      {"diffuse alpha below 255", quad(opaque, 0, 0, kW, kH, 0xFEFFFFFF)},
      {"transparent texels, no blending", quad(holes, 0, 0, kW, kH, 0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ZERO)},
      {"transparent texels blended", quad(holes, 0, 0, kW, kH)},
      {"texture without alpha", quad(x8, 0, 0, kW, kH)},
      {"additive", quad(opaque, 0, 0, kW, kH, 0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ONE)},
      {"off the texel grid", quad(opaque, 0.4f, 0, kW + 0.4f, kH)},
      {"two draws", [&] {
         quad(opaque, 0, 0, kW, 40)();
         quad(opaque, 0, 40, kW, kH)();
       }},
      {"tiles",
       [&] {
         quad(opaque, 0, 0, 256, 128)();
         quad(opaque, 256, 0, kW, 128)();
         quad(opaque, 0, 128, 256, kH)();
         quad(opaque, 256, 128, kW, kH)();
       }},
      {"a tile in the middle", quad(opaque, 100, 50, 300, 150)},
      {"tiles over blended draws",
       [&] {
         quad(holes, 50, 20, 350, 180)();
         quad(opaque, 0, 0, 200, kH)();
         quad(opaque, 10, 10, 20, 20, 0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ONE)();
         quad(opaque, 200, 30, kW, 170)();
       }},
      {"a slanted pair",
       [&] {
         TexturedStates(opaque);
         const float l = -0.5f, t = -0.5f, r = kW - 0.5f, b = kH - 0.5f;
         TlVertex v[6] = {{l, t, 0, 1, 0xFFFFFFFF, 0, 0},      {r, t + 20, 0, 1, 0xFFFFFFFF, 0, 0},
                          {l, b, 0, 1, 0xFFFFFFFF, 0, 0},      {r, t + 20, 0, 1, 0xFFFFFFFF, 0, 0},
                          {r, b, 0, 1, 0xFFFFFFFF, 0, 0},      {l, b, 0, 1, 0xFFFFFFFF, 0, 0}};
         for (TlVertex& p : v) p.u = (p.x + 0.5f + 3) / 512.0f, p.v = (p.y + 0.5f + 2) / 256.0f;
         ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TlVertex)), D3D_OK);
       }},
  };
  for (const Case& c : cases)
    // The texture's alpha summary exists from its third draw on.
    for (int frame = 0; frame < 4; ++frame) ASSERT_EQ(Compare(backdrop, c.draws), "") << c.name << " frame " << frame;
  m_device->SetTexture(0, nullptr);
  for (IDirect3DTexture8* t : {backdrop, opaque, x8, almost, holes}) t->Release();
}

// An opaque texture whose alpha summary exists is made partly transparent,
// then drawn over a clear again: a summary left standing would leave the
// clear out under its now transparent texels.
TEST_F(CoveredFillTest, EveryWriteToATextureDropsItsAlphaSummary) {
  IDirect3DTexture8* backdrop = MakeTexture(512, 256, [](int x, int y) { return Argb(255, x & 255, y & 255, 99); });
  IDirect3DTexture8* clear = MakeTexture(512, 256, [](int, int) { return 0u; });
  const RECT hole = {40, 20, 90, 50};
  auto writeLocked = [&](IDirect3DTexture8* t, DWORD flags, const RECT* rect) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, rect, flags), D3D_OK);
    for (int y = 0; y < 10; ++y) std::memset((uint8_t*)lr.pBits + (size_t)y * lr.Pitch, 0, 40);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  };
  auto intoTarget = [&](IDirect3DTexture8* t, const std::function<void()>& draws) {
    IDirect3DSurface8 *level = nullptr, *back = nullptr;
    t->GetSurfaceLevel(0, &level);
    m_device->GetRenderTarget(&back);
    ASSERT_EQ(m_device->SetRenderTarget(level, nullptr), D3D_OK);
    draws();
    ASSERT_EQ(m_device->SetRenderTarget(back, nullptr), D3D_OK);
    level->Release();
    back->Release();
  };
  struct Case {
    const char* name;
    bool renderTarget;  // the texture is made as a render target
    std::function<void(IDirect3DTexture8*)> write;
  };
  const Case cases[] = {
      {"lock", false, [&](IDirect3DTexture8* t) { writeLocked(t, 0, &hole); }},
      {"read-only lock written through", false,
       [&](IDirect3DTexture8* t) { writeLocked(t, D3DLOCK_READONLY, nullptr); }},
      {"drawn while locked", false,
       [&](IDirect3DTexture8* t) {
         D3DLOCKED_RECT lr;
         ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
         for (int frame = 0; frame < 3; ++frame)
           Frame(backdrop, [&] {
             TexturedStates(t);
             DrawQuad(0, 0, kW, kH, 0, 0, kW / 512.0f, kH / 256.0f);
           });
         BackBuffer();  // the draws done
         std::memset((uint8_t*)lr.pBits + 20 * lr.Pitch, 0, (size_t)lr.Pitch * 3);
         ASSERT_EQ(t->UnlockRect(0), D3D_OK);
       }},
      {"surface lock", false,
       [&](IDirect3DTexture8* t) {
         IDirect3DSurface8* level = nullptr;
         t->GetSurfaceLevel(0, &level);
         D3DLOCKED_RECT lr;
         ASSERT_EQ(level->LockRect(&lr, nullptr, 0), D3D_OK);
         std::memset((uint8_t*)lr.pBits + 30 * lr.Pitch, 0, (size_t)lr.Pitch * 3);
         ASSERT_EQ(level->UnlockRect(), D3D_OK);
         level->Release();
       }},
      {"copy into it", false,
       [&](IDirect3DTexture8* t) {
         IDirect3DSurface8 *from = nullptr, *to = nullptr;
         clear->GetSurfaceLevel(0, &from);
         t->GetSurfaceLevel(0, &to);
         const POINT at = {60, 40};
         ASSERT_EQ(m_device->CopyRects(from, &hole, 1, to, &at), D3D_OK);
         from->Release();
         to->Release();
       }},
      {"cleared as a target", true,
       [&](IDirect3DTexture8* t) {
         intoTarget(t, [&] {
           const D3DRECT r = {10, 10, 70, 30};
           ASSERT_EQ(m_device->Clear(1, &r, D3DCLEAR_TARGET, 0x00000000, 0.0f, 0), D3D_OK);
         });
       }},
      {"drawn into as a target", true,
       [&](IDirect3DTexture8* t) {
         intoTarget(t, [&] {
           TexturedStates(clear, D3DBLEND_ONE, D3DBLEND_ZERO);
           DrawQuad(30, 50, 120, 70, 0, 0, 90 / 512.0f, 20 / 256.0f);
         });
       }},
  };
  for (const Case& c : cases) {
    IDirect3DTexture8* t = nullptr;
    if (c.renderTarget) {
      ASSERT_EQ(m_device->CreateTexture(512, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
                D3D_OK);
      intoTarget(t, [&] {
        IDirect3DTexture8* source = MakeTexture(512, 256, Opaque);
        TexturedStates(source, D3DBLEND_ONE, D3DBLEND_ZERO);
        DrawQuad(0, 0, 512, 256, 0, 0, 1, 1);
        m_device->SetTexture(0, nullptr);
        source->Release();
      });
    } else {
      t = MakeTexture(512, 256, Opaque);
    }
    auto draws = [&] {
      TexturedStates(t);
      DrawQuad(0, 0, kW, kH, 0, 0, kW / 512.0f, kH / 256.0f);
    };
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Compare(backdrop, draws), "") << c.name << " before";
    c.write(t);
    for (int frame = 0; frame < 4; ++frame) ASSERT_EQ(Compare(backdrop, draws), "") << c.name << " frame " << frame;
    m_device->SetTexture(0, nullptr);
    t->Release();
  }
  for (IDirect3DTexture8* t : {backdrop, clear}) t->Release();
}

// A clear is left out when the target already holds that clear over a
// rectangle holding the new one and nothing else changed its bytes since. Between two clears of
// the same colour, each way of changing the target's bytes (or of clearing
// only part of it) must make the second clear run: afterwards every pixel
// holds its colour. (Render targets cannot be locked; a lock of any other
// surface drops the mark as every write does.)
TEST_F(CoveredFillTest, ASecondClearRunsWheneverTheTargetChangedSinceTheFirst) {
  IDirect3DTexture8* picture = MakeTexture(512, 256, Opaque);
  IDirect3DTexture8* x8 = MakeTexture(64, 64, Opaque, D3DFMT_X8R8G8B8);  // the target's format, to copy from
  IDirect3DTexture8* other = nullptr;
  ASSERT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other),
            D3D_OK);
  const DWORD red = 0xFFFF0000, blue = 0xFF0000FF;
  auto back = [&] {
    IDirect3DSurface8* s = nullptr;
    m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s);
    return s;
  };
  auto viewport = [&](DWORD x, DWORD y, DWORD w, DWORD h) {
    D3DVIEWPORT8 vp = {x, y, w, h, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    DWORD second;  // the colour of the second clear
  };
  const Case cases[] = {
      {"nothing", [] {}, red},
      {"drawn into",
       [&] {
         TexturedStates(picture, D3DBLEND_ONE, D3DBLEND_ZERO);
         DrawQuad(10, 10, 200, 90, 0, 0, 0.3f, 0.3f);
         m_device->SetTexture(0, nullptr);
       },
       red},
      {"part cleared in another colour",
       [&] {
         const D3DRECT r = {5, 5, 60, 40};
         ASSERT_EQ(m_device->Clear(1, &r, D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
       },
       red},
      {"cleared whole in another colour", [&] { Clear(blue); }, red},
      {"that colour in part by a rectangle, then whole",
       [&] {
         const D3DRECT r = {5, 5, 60, 40};
         ASSERT_EQ(m_device->Clear(1, &r, D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
       },
       blue},
      {"that colour through a smaller viewport, then whole",
       [&] {
         viewport(20, 10, 100, 50);
         Clear(blue);
         viewport(0, 0, kW, kH);
       },
       blue},
      {"copied into",
       [&] {
         IDirect3DSurface8 *from = nullptr, *to = back();
         x8->GetSurfaceLevel(0, &from);
         const RECT r = {0, 0, 50, 30};
         const POINT at = {100, 60};
         ASSERT_EQ(m_device->CopyRects(from, &r, 1, to, &at), D3D_OK);
         from->Release();
         to->Release();
       },
       red},
      {"drawn into, then another target cleared in that colour",
       [&] {
         TexturedStates(picture, D3DBLEND_ONE, D3DBLEND_ZERO);
         DrawQuad(0, 0, 100, 100, 0, 0, 0.2f, 0.4f);
         m_device->SetTexture(0, nullptr);
         IDirect3DSurface8 *level = nullptr, *to = back();
         other->GetSurfaceLevel(0, &level);
         ASSERT_EQ(m_device->SetRenderTarget(level, nullptr), D3D_OK);
         Clear(red);
         ASSERT_EQ(m_device->SetRenderTarget(to, nullptr), D3D_OK);
         level->Release();
         to->Release();
       },
       red},
  };
  for (const Case& c : cases) {
    Clear(red);
    c.change();
    Clear(c.second);
    const std::vector<uint32_t> px = BackBuffer();
    for (size_t i = 0; i < px.size(); ++i)
      ASSERT_EQ(px[i] | 0xFF000000u, c.second) << c.name << " at " << i % kW << "," << i / kW;
  }
  other->Release();
  x8->Release();
  picture->Release();
}

}  // namespace
