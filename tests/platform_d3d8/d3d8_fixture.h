// Shared fixture of the software Direct3D 8 device tests: a device with a
// small X8R8G8B8 back buffer and helpers to make textures and draw quads.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/raster/rasterizer.h"

struct TlVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 (0x144), 28 bytes
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
struct ColorVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE (0x44), 20 bytes
  float x, y, z, rhw;
  DWORD diffuse;
};
constexpr DWORD kFvfTl = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfColor = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

inline DWORD Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline unsigned ChanA(DWORD c) { return c >> 24; }
inline unsigned ChanR(DWORD c) { return (c >> 16) & 255; }
inline unsigned ChanG(DWORD c) { return (c >> 8) & 255; }
inline unsigned ChanB(DWORD c) { return c & 255; }
// round(a * b / 255)
inline unsigned Mul(unsigned a, unsigned b) { return (a * b * 2 + 255) / 510; }

class D3D8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    CreateDevice(64, 64);
  }
  void TearDown() override {
    ReleaseDevice();
    d3d8::ResetTestHooks();
  }

  void CreateDevice(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = PresentParameters(width, height, format);
    ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &m_device),
              D3D_OK);
    m_width = width;
    m_height = height;
    // The engine's defaults for its draws.
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }

  static D3DPRESENT_PARAMETERS PresentParameters(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
  }

  void ReleaseDevice() {
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
    m_device = nullptr;
    m_d3d = nullptr;
  }

  // A texture whose texel (x, y) is fn(x, y) (A8R8G8B8 values).
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, const std::function<DWORD(int, int)>& fn,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8, D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(m_device->CreateTexture(w, h, 1, 0, format, pool, &t), D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        DWORD c = fn((int)x, (int)y);
        uint8_t* p = (uint8_t*)lr.pBits + (size_t)y * lr.Pitch;
        if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
          std::memcpy(p + x * 4, &c, 4);
        else if (format == D3DFMT_A4R4G4B4) {
          uint16_t v = (uint16_t)(((c >> 28) << 12) | (((c >> 20) & 15) << 8) | (((c >> 12) & 15) << 4) | ((c >> 4) & 15));
          std::memcpy(p + x * 2, &v, 2);
        }
      }
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return t;
  }

  // The engine's quad: corners at rectangle - 0.5, strip TL, TR, BL, BR.
  void Quad(float l, float t, float r, float b, float u0, float v0, float u1, float v1, DWORD colour,
            TlVertex out[4]) {
    out[0] = {l - 0.5f, t - 0.5f, 0, 1, colour, u0, v0};
    out[1] = {r - 0.5f, t - 0.5f, 0, 1, colour, u1, v0};
    out[2] = {l - 0.5f, b - 0.5f, 0, 1, colour, u0, v1};
    out[3] = {r - 0.5f, b - 0.5f, 0, 1, colour, u1, v1};
  }

  // Sets the engine's textured-draw states (those of the image layer's draws).
  void TexturedStates(IDirect3DTexture8* tex, D3DBLEND src = D3DBLEND_SRCALPHA, D3DBLEND dst = D3DBLEND_INVSRCALPHA) {
    m_device->SetTexture(0, tex);
    m_device->SetVertexShader(kFvfTl);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, src);
    m_device->SetRenderState(D3DRS_DESTBLEND, dst);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  void DrawQuad(float l, float t, float r, float b, float u0, float v0, float u1, float v1,
                DWORD colour = 0xFFFFFFFF) {
    TlVertex v[4];
    Quad(l, t, r, b, u0, v0, u1, v1, colour, v);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)), D3D_OK);
  }

  void Clear(DWORD colour) { ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 0.0f, 0), D3D_OK); }

  std::vector<uint32_t> BackBuffer() {
    IDirect3DSurface8* bb = nullptr;
    m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(bb);
    bb->Release();
    return px;
  }
  uint32_t Pixel(int x, int y) { return BackBuffer()[(size_t)y * m_width + x]; }

  // The back buffer after draws over the same clear, once with each set of
  // span kernels: [0] the general pipeline alone, [1] the SSE2 baseline, [2]
  // the best kernels (the set is left at the last).
  std::array<std::vector<uint32_t>, 3> FramesOfEachKernelSet(const std::function<void()>& draws) {
    std::array<std::vector<uint32_t>, 3> frames;
    for (int k = 0; k < 3; ++k) {
      raster::SetSpanKernels((raster::SpanKernels)k);
      Clear(0x80406080);
      draws();
      frames[k] = BackBuffer();
    }
    return frames;
  }

  IDirect3D8* m_d3d = nullptr;
  IDirect3DDevice8* m_device = nullptr;
  UINT m_width = 0, m_height = 0;
};
