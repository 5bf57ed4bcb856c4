// The typical 800 x 600 frame of a scene, drawn the way the engine's image
// layer draws: an opaque background, three 400 x 600 alpha-blended character
// pictures, an 800 x 150 message window at 70 % opacity and 100 glyph quads of
// 24 x 24. Used by the frame test (which writes it as PNG) and by the raster
// benchmark.
#pragma once

#include <cmath>
#include <cstring>

#include "platform/d3d8/d3d8.h"

namespace typical_frame {

struct Vertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

struct Textures {
  IDirect3DTexture8* background = nullptr;  // 800 x 600 picture in 1024 x 1024
  IDirect3DTexture8* character[3] = {};     // 400 x 600 pictures in 512 x 1024
  IDirect3DTexture8* window = nullptr;      // 800 x 150 picture in 1024 x 256
  IDirect3DTexture8* glyphs = nullptr;      // 16 x 16 cells of 24 x 24 in 512 x 512

  void Release() {
    for (IDirect3DTexture8** t : {&background, &character[0], &character[1], &character[2], &window, &glyphs})
      if (*t) (*t)->Release(), *t = nullptr;
  }
};

inline DWORD Pack(int a, int r, int g, int b) {
  auto c = [](int v) { return (DWORD)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

template <typename Fn>
inline IDirect3DTexture8* Make(IDirect3DDevice8* device, UINT w, UINT h, Fn fn) {
  IDirect3DTexture8* t = nullptr;
  if (device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != D3D_OK) return nullptr;
  D3DLOCKED_RECT lr;
  if (t->LockRect(0, &lr, nullptr, 0) == D3D_OK) {
    for (UINT y = 0; y < h; ++y) {
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + (size_t)y * lr.Pitch);
      for (UINT x = 0; x < w; ++x) row[x] = fn((int)x, (int)y);
    }
    t->UnlockRect(0);
  }
  return t;
}

inline Textures CreateTextures(IDirect3DDevice8* device) {
  Textures t;
  // Sky to ground gradient with a sun and hills.
  t.background = Make(device, 1024, 1024, [](int x, int y) {
    if (x >= 800 || y >= 600) return (DWORD)0;
    int hill = 420 + (int)(40 * std::sin(x * 0.012) + 25 * std::sin(x * 0.031 + 1.0));
    if (y > hill) return Pack(255, 40 + y / 12, 110 + (x % 37), 40);
    double dx = x - 740, dy = y - 80;
    if (dx * dx + dy * dy < 45 * 45) return Pack(255, 255, 230, 150);
    return Pack(255, 70 + y / 5, 120 + y / 6, 230 - y / 8);
  });
  // Character silhouettes: a head and a body with soft alpha edges.
  const int hues[3][3] = {{230, 120, 140}, {120, 160, 240}, {200, 200, 110}};
  for (int i = 0; i < 3; ++i) {
    const int* hue = hues[i];
    t.character[i] = Make(device, 512, 1024, [hue](int x, int y) {
      if (x >= 400 || y >= 600) return (DWORD)0;
      double hx = (x - 200) / 70.0, hy = (y - 150) / 85.0;
      double bx = (x - 200) / (110.0 + (y - 250) * 0.25), by = (y - 420) / 190.0;
      double dh = hx * hx + hy * hy, db = bx * bx + by * by;
      double d = std::min(dh, db);
      if (d >= 1.0) return (DWORD)0;
      int alpha = d > 0.85 ? (int)((1.0 - d) / 0.15 * 255) : 255;
      int shade = (int)(40 * (1.0 - d));
      if (dh < db) return Pack(alpha, 250, 220 + shade / 4, 200);
      return Pack(alpha, hue[0] + shade, hue[1] + shade, hue[2] + shade);
    });
  }
  // Message window frame with a lighter border.
  t.window = Make(device, 1024, 256, [](int x, int y) {
    if (x >= 800 || y >= 150) return (DWORD)0;
    bool border = x < 6 || x >= 794 || y < 6 || y >= 144;
    return border ? Pack(255, 220, 220, 255) : Pack(255, 20, 30, 70 + y / 3);
  });
  // Glyph cells: a ring and a bar per cell, anti-aliased in alpha.
  t.glyphs = Make(device, 512, 512, [](int x, int y) {
    int cx = x % 24, cy = y % 24, cell = (x / 24) + (y / 24) * 21;
    if (x >= 24 * 21 || y >= 24 * 21) return (DWORD)0;
    double dx = cx - 11.5, dy = cy - 11.5, r = std::sqrt(dx * dx + dy * dy);
    double ring = 1.0 - std::fabs(r - (5.0 + cell % 4)) / 1.5;
    double bar = (cell % 3 == 0 && std::fabs(dx) < 1.5 && cy > 3 && cy < 20) ? 1.0 : 0.0;
    double a = std::max(ring, bar);
    if (a <= 0) return (DWORD)0x00FFFFFF;
    return Pack((int)(a * 255), 255, 255, 255);
  });
  return t;
}

// The engine's textured-quad draw (normal alpha blending, stage 0 modulate).
inline void DrawRect(IDirect3DDevice8* d, IDirect3DTexture8* tex, float l, float t, float r, float b, float u0,
                     float v0, float u1, float v1, DWORD colour) {
  d->SetTexture(0, tex);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Vertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, colour, u0, v0},
                 {r - 0.5f, t - 0.5f, 0, 1, colour, u1, v0},
                 {l - 0.5f, b - 0.5f, 0, 1, colour, u0, v1},
                 {r - 0.5f, b - 0.5f, 0, 1, colour, u1, v1}};
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetVertexShader(0);
  d->SetTexture(0, nullptr);
}

// Bytes the frame reads and writes in the render target and the textures
// (each drawn pixel reads a texel and the target and writes the target; the
// clear writes the target once).
inline double BytesMoved() {
  double drawn = 800.0 * 600 + 3 * 400.0 * 600 + 800.0 * 150 + 100 * 24.0 * 24;
  return 800.0 * 600 * 4 + drawn * 12;
}

inline void Draw(IDirect3DDevice8* d, const Textures& t) {
  d->BeginScene();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
  DrawRect(d, t.background, 0, 0, 800, 600, 0, 0, 800 / 1024.0f, 600 / 1024.0f, 0xFFFFFFFF);
  for (int i = 0; i < 3; ++i) {
    float x = 20.0f + i * 190.0f;
    DrawRect(d, t.character[i], x, 0, x + 400, 600, 0, 0, 400 / 512.0f, 600 / 1024.0f, 0xFFFFFFFF);
  }
  DrawRect(d, t.window, 0, 450, 800, 600, 0, 0, 800 / 1024.0f, 150 / 256.0f, 0xB3FFFFFF);
  for (int i = 0; i < 100; ++i) {
    int col = i % 30, row = i / 30;
    float x = 24.0f + col * 25.0f, y = 470.0f + row * 30.0f;
    int cell = (i * 7) % 441;
    float u = (cell % 21) * 24 / 512.0f, v = (cell / 21) * 24 / 512.0f;
    DrawRect(d, t.glyphs, x, y, x + 24, y + 24, u, v, u + 24 / 512.0f, v + 24 / 512.0f, 0xFFFFF0E0);
  }
  d->EndScene();
}

}  // namespace typical_frame
