// The engine's shader programs drawn by the software device into small render
// targets, read back and compared with hand computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"
#include "platform_d3dx/shader_texts.h"

namespace {

using namespace shader_texts;

constexpr UINT kW = 16;
constexpr UINT kH = 4;

int Channel(uint32_t argb, int c) {  // 0 red, 1 green, 2 blue, 3 alpha
  static const int kShift[4] = {16, 8, 0, 24};
  return static_cast<int>((argb >> kShift[c]) & 0xFF);
}

class ShaderDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kW;
    pp.BackBufferHeight = kH;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &pp, &m_device),
              D3D_OK);
    ASSERT_EQ(m_device->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_target),
              D3D_OK);
    ASSERT_EQ(m_target->GetSurfaceLevel(0, &m_targetSurface), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(m_targetSurface, nullptr), D3D_OK);
    D3DVIEWPORT8 vp{0, 0, kW, kH, 0.0f, 1.0f};
    m_device->SetViewport(&vp);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0.0f, 0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  void TearDown() override {
    for (auto* t : m_textures) t->Release();
    for (DWORD h : m_vertexShaders) m_device->DeleteVertexShader(h);
    for (DWORD h : m_pixelShaders) m_device->DeletePixelShader(h);
    if (m_targetSurface) m_targetSurface->Release();
    if (m_target) m_target->Release();
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
  }

  // A managed A8R8G8B8 texture filled by texel(x, y).
  IDirect3DTexture8* Texture(UINT w, UINT h, const std::function<uint32_t(UINT, UINT)>& texel,
                             D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(m_device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (UINT x = 0; x < w; ++x) row[x] = texel(x, y);
    }
    t->UnlockRect(0);
    m_textures.push_back(t);
    return t;
  }

  // A w x h A8R8G8B8 render-target texture (kept to the end of the test,
  // given in *texture when asked) and its surface, which the caller releases.
  IDirect3DSurface8* RenderTargetTexture(UINT w, UINT h, IDirect3DTexture8** texture = nullptr) {
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(m_device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    if (!target) return nullptr;
    m_textures.push_back(target);
    if (texture) *texture = target;
    EXPECT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    return surface;
  }

  std::vector<DWORD> Assemble(const char* text, UINT length) {
    LPD3DXBUFFER code = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text, length, 0, nullptr, &code, nullptr), D3D_OK);
    const DWORD* p = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> tokens(p, p + code->GetBufferSize() / 4);
    code->Release();
    return tokens;
  }

  void UseShaders(const DWORD* declaration, const char* vs, UINT vsLength, const char* ps, UINT psLength) {
    std::vector<DWORD> v = Assemble(vs, vsLength), p = Assemble(ps, psLength);
    DWORD vh = 0, ph = 0;
    ASSERT_EQ(m_device->CreateVertexShader(declaration, v.data(), &vh, 0), D3D_OK);
    ASSERT_EQ(m_device->CreatePixelShader(p.data(), &ph), D3D_OK);
    m_vertexShaders.push_back(vh);
    m_pixelShaders.push_back(ph);
    m_device->SetVertexShader(vh);
    m_device->SetPixelShader(ph);
  }

  std::vector<uint32_t> Draw(const void* vertices, UINT stride) {
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride), D3D_OK);
    m_device->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = d3d8::ReadSurfaceArgb(m_targetSurface, &w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    return pixels;
  }

  IDirect3D8* m_d3d = nullptr;
  IDirect3DDevice8* m_device = nullptr;
  IDirect3DTexture8* m_target = nullptr;
  IDirect3DSurface8* m_targetSurface = nullptr;
  std::vector<IDirect3DTexture8*> m_textures;
  std::vector<DWORD> m_vertexShaders, m_pixelShaders;
};

// The full-target quad of the blur passes and the bitmap fade: clip space moved
// by half a pixel so that pixel centres meet texel centres.
struct QuadVertex {
  float x, y, z, u, v;
};
void FullQuad(QuadVertex q[4], float uMax, float vMax) {
  const float dx = 1.0f / kW, dy = 1.0f / kH;
  q[0] = {-1 - dx, -1 + dy, 0, 0, vMax};
  q[1] = {-1 - dx, 1 + dy, 0, 0, 0};
  q[2] = {1 - dx, -1 + dy, 0, uMax, vMax};
  q[3] = {1 - dx, 1 + dy, 0, uMax, 0};
}

TEST_F(ShaderDevice, FourTapFilterWithKnownWeights) {
  // Source: red rises along x, green along y, blue falls along x.
  auto texel = [](UINT x, UINT y) { return 0xFF000000u | (x * 16 + 8) << 16 | (y * 60) << 8 | (255 - x * 16); };
  IDirect3DTexture8* source = Texture(kW, kH, texel);
  for (DWORD s = 0; s < 4; ++s) {
    m_device->SetTexture(s, source);
    m_device->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  UseShaders(kFilterDeclaration, kFilterVertex, Length(kFilterVertex), kFilterPixel, Length(kFilterPixel));
  // Taps at offsets -1, 0, +1, +2 texels, as a horizontal pass starting at -1.
  const int offsets[4] = {-1, 0, 1, 2};
  const float weights[4] = {0.25f, 0.5f, 0.125f, 0.125f};
  // c4 and c5 wide apart: the vertices keep their offsets, and the stages'
  // clamp addressing holds the taps at the picture's edges.
  float vc[6][4] = {};
  for (int k = 0; k < 4; ++k) vc[k][0] = static_cast<float>(offsets[k]) * (1.0f / kW);
  std::fill(vc[4], vc[4] + 4, -2.0f);
  std::fill(vc[5], vc[5] + 4, 2.0f);
  m_device->SetVertexShaderConstant(0, vc, 6);
  float pc[4][4];
  for (int k = 0; k < 4; ++k) std::fill(pc[k], pc[k] + 4, weights[k]);
  m_device->SetPixelShaderConstant(0, pc, 4);
  QuadVertex q[4];
  FullQuad(q, 1.0f, 1.0f);
  std::vector<uint32_t> pixels = Draw(q, sizeof(QuadVertex));
  ASSERT_EQ(pixels.size(), kW * kH);

  for (UINT y = 0; y < kH; ++y) {
    for (UINT x = 0; x < kW; ++x) {
      for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
          int sx = std::clamp(static_cast<int>(x) + offsets[k], 0, static_cast<int>(kW) - 1);
          sum = static_cast<float>(Channel(texel(sx, y), c)) / 255.0f * weights[k] + sum;
        }
        int expected = static_cast<int>(std::min(sum, 1.0f) * 255.0f + 0.5f);
        EXPECT_NEAR(Channel(pixels[y * kW + x], c), expected, 1) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST_F(ShaderDevice, BitmapFadeRampFromTheMask) {
  // Picture: a fixed colour; mask: alpha rising by 17 per column.
  IDirect3DTexture8* picture = Texture(kW, kH, [](UINT, UINT) { return 0xFF4080C0u; });
  IDirect3DTexture8* mask = Texture(kW, kH, [](UINT x, UINT) { return (x * 17) << 24 | 0x00FFFFFFu; });
  m_device->SetTexture(0, picture);
  m_device->SetTexture(1, mask);
  UseShaders(kFadeDeclaration, kFadeVertex, Length(kFadeVertex), kFadePixel, Length(kFadePixel));
  QuadVertex q[4];
  FullQuad(q, 1.0f, 1.0f);
  for (int progress : {0, 256, 512, 700, 1023}) {
    float f = static_cast<float>(progress) * 0.0009765625f;
    float c0[4] = {f, f, f, f};
    m_device->SetPixelShaderConstant(0, c0, 1);
    std::vector<uint32_t> pixels = Draw(q, sizeof(QuadVertex));
    ASSERT_EQ(pixels.size(), kW * kH);
    for (UINT x = 0; x < kW; ++x) {
      float m = static_cast<float>(x * 17) / 255.0f;
      float alpha = 1.0f - std::clamp((f - m) + f, 0.0f, 1.0f);
      uint32_t p = pixels[kW + x];
      EXPECT_NEAR(Channel(p, 3), static_cast<int>(alpha * 255.0f + 0.5f), 1) << progress << " " << x;
      EXPECT_EQ(p & 0x00FFFFFFu, 0x004080C0u);
    }
  }
}

TEST_F(ShaderDevice, NoiseShaderDependentRead) {
  // Picture: red = 16 x + 8, green = 16 y + 8 (texel centres); 16 x 16.
  IDirect3DTexture8* picture =
      Texture(16, 16, [](UINT x, UINT y) { return 0xFF000000u | (x * 16 + 8) << 16 | (y * 16 + 8) << 8; });
  // Offsets in red: 128 + j per column, neutral green.
  const int jOf[kW] = {-32, 31, 95, -32, 0, 31, 95, -32, 0, 31, 95, -32, 0, 31, 95, 95};
  IDirect3DTexture8* offsets = Texture(kW, 1, [&](UINT x, UINT) {
    return 0x80008080u | static_cast<uint32_t>((jOf[x] - 128) & 0xFF) << 16;
  });
  m_device->SetTexture(0, picture);
  m_device->SetTexture(1, offsets);
  UseShaders(kNoiseDeclaration, kNoiseVertex, Length(kNoiseVertex), kNoisePixel, Length(kNoisePixel));
  const float k = 4.0f / 16.0f;  // up to four texels
  float c[4][4] = {{k, k, k, k}, {1.0f, 1.0f, 0, 0}, {0, 0, 0, 0}, {1.0f / 16, 1.0f / 16, 0, 0}};
  m_device->SetPixelShaderConstant(0, c, 4);
  struct NoiseVertex {
    float x, y, z, u0, v0, u1, v1;
  };
  // The picture over the whole target (rows 0..3 of it), the offsets once across.
  const float dx = 1.0f / kW, dy = 1.0f / kH, vMax = 4.0f / 16.0f;
  NoiseVertex q[4] = {{-1 - dx, -1 + dy, 0, 0, vMax, 0, 0},
                      {-1 - dx, 1 + dy, 0, 0, 0, 0, 0},
                      {1 - dx, -1 + dy, 0, 1, vMax, 1, 0},
                      {1 - dx, 1 + dy, 0, 1, 0, 1, 0}};
  std::vector<uint32_t> pixels = Draw(q, sizeof(NoiseVertex));
  ASSERT_EQ(pixels.size(), kW * kH);
  for (UINT y = 0; y < kH; ++y) {
    for (UINT x = 0; x < kW; ++x) {
      // Moved by 4 (2j + 1) / 255 texels; past the far edge the last texel, 15.
      float moved = static_cast<float>(x) + 0.5f + 4.0f * static_cast<float>(2 * jOf[x] + 1) / 255.0f;
      int tx = moved >= 16.0f ? 15 : std::max(0, static_cast<int>(std::floor(moved)));
      uint32_t p = pixels[y * kW + x];
      EXPECT_EQ(Channel(p, 0), tx * 16 + 8) << x << "," << y;
      EXPECT_EQ(Channel(p, 1), static_cast<int>(y) * 16 + 8) << x << "," << y;
    }
  }
}

// Weighted tap sums (the filter program and shorter ones) take their own
// path on the best span kernels; every setup the engine's blurs give must
// come out as the executor draws it on the general kernels, pixel for pixel:
// a 100 x 6 picture in a 128 x 8 texture (spans longer than one batch of
// lanes, a remainder), offsets that land between and on texel edges, point
// and bilinear stages, wrap and clamp, weights beyond one and below zero,
// an unbound stage, and additive passes over what the target holds.
TEST_F(ShaderDevice, WeightedTapSumsDrawWhatTheExecutorDraws) {
  constexpr UINT kPictureW = 100, kPictureH = 6, kTexW = 128, kTexH = 8;
  auto texel = [](UINT x, UINT y) {
    uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    h ^= h >> 13;
    return h * 2654435761u;
  };
  IDirect3DTexture8* argb = Texture(kTexW, kTexH, texel);
  IDirect3DTexture8* xrgb =
      Texture(kTexW, kTexH, [&](UINT x, UINT y) { return texel(x + 5, y) & 0x00FFFFFF; }, D3DFMT_X8R8G8B8);
  IDirect3DSurface8* surface = RenderTargetTexture(kTexW, kTexH);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(m_device->SetRenderTarget(surface, nullptr), D3D_OK);
  D3DVIEWPORT8 vp{0, 0, kPictureW, kPictureH, 0.0f, 1.0f};
  m_device->SetViewport(&vp);
  UseShaders(kFilterDeclaration, kFilterVertex, Length(kFilterVertex), kFilterPixel, Length(kFilterPixel));
  const char kTwoTaps[] = "ps.1.1\ntex t0\ntex t2\nmul r0, t2, c3\nmad r0, t0, c1, r0\n";
  std::vector<DWORD> two = Assemble(kTwoTaps, Length(kTwoTaps));
  DWORD twoTaps = 0;
  ASSERT_EQ(m_device->CreatePixelShader(two.data(), &twoTaps), D3D_OK);
  m_pixelShaders.push_back(twoTaps);
  const DWORD filter = m_pixelShaders[m_pixelShaders.size() - 2];

  struct Case {
    const char* name;
    DWORD program;  // 0: the filter program
    bool vertical;
    float offsets[4];  // texels
    float weights[4];
    DWORD filter0, address;
    bool x8r8g8b8, unbind2;
    bool pastPicture = false;  // coordinates left unclamped beyond the picture
  } cases[] = {
      {"transition pass, bilinear stage 0", 0, false, {-3, -2, -1, 0}, {0.1f, 0.2f, 0.3f, 0.25f}, D3DTEXF_LINEAR,
       D3DTADDRESS_WRAP, false, false},
      {"point, clamp", 0, false, {1, 2, 3, 4}, {0.2f, 0.15f, 0.1f, 0.05f}, D3DTEXF_POINT, D3DTADDRESS_CLAMP, false,
       false},
      {"vertical, fractional offsets", 0, true, {-1.5f, -0.5f, 0.5f, 1.25f}, {0.25f, 0.25f, 0.25f, 0.25f},
       D3DTEXF_POINT, D3DTADDRESS_WRAP, false, false},
      {"x8r8g8b8 source", 0, false, {-2, 0, 2, 7}, {0.3f, 0.3f, 0.2f, 0.1f}, D3DTEXF_POINT, D3DTADDRESS_CLAMP, true,
       false},
      {"weights beyond one and below zero", 0, false, {0, 1, -1, 2}, {0.9f, 0.8f, -0.4f, 1.5f}, D3DTEXF_POINT,
       D3DTADDRESS_WRAP, false, false},
      {"unbound stage", 0, false, {-1, 0, 1, 2}, {0.2f, 0.2f, 0.3f, 0.2f}, D3DTEXF_POINT, D3DTADDRESS_CLAMP, false,
       true},
      {"two taps out of order", 1, false, {0, 0, 3, 0}, {0.0f, 0.6f, 0.0f, 0.35f}, D3DTEXF_POINT,
       D3DTADDRESS_CLAMP, false, false},
      // A kernel's far tail: below half a step everywhere (an added pass
      // changes nothing), and just above it, where bright texels show.
      {"faint taps, every pixel 0", 0, false, {-8, -7, -6, -5}, {0.0004f, 0.0005f, 0.0004f, 0.0005f}, D3DTEXF_POINT,
       D3DTADDRESS_CLAMP, false, false},
      {"faint taps, bright texels 1", 0, false, {5, 6, 7, 8}, {0.0006f, 0.0006f, 0.0006f, 0.0006f}, D3DTEXF_POINT,
       D3DTADDRESS_CLAMP, false, false},
      // Texels jump back to the texture's start within a run of pixels.
      {"wrapping past the texture's end", 0, false, {60, 61, 90, 100}, {0.25f, 0.25f, 0.25f, 0.2f}, D3DTEXF_POINT,
       D3DTADDRESS_WRAP, false, false, true},
  };
  const float uMax = float(kPictureW) / kTexW, vMax = float(kPictureH) / kTexH;
  const float W = float(kTexW), H = float(kTexH);
  const QuadVertex strip[4] = {{-1 - 1 / W, -1 + 1 / H, 0, 0, vMax},
                               {-1 - 1 / W, 1 + 1 / H, 0, 0, 0},
                               {1 - 1 / W, -1 + 1 / H, 0, uMax, vMax},
                               {1 - 1 / W, 1 + 1 / H, 0, uMax, 0}};
  auto run = [&](const Case& c, raster::SpanKernels kernels, bool additive) {
    raster::SetSpanKernels(kernels);
    // What the target holds before: a pattern of its own (ONE / ONE adds to it).
    m_device->SetPixelShader(0);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40806020, 0.0f, 0);
    m_device->SetPixelShader(c.program ? twoTaps : filter);
    for (DWORD s = 0; s < 4; ++s) {
      m_device->SetTexture(s, c.unbind2 && s == 2 ? nullptr : (c.x8r8g8b8 ? xrgb : argb));
      m_device->SetTextureStageState(s, D3DTSS_ADDRESSU, c.address);
      m_device->SetTextureStageState(s, D3DTSS_ADDRESSV, c.address);
      const DWORD f = s == 0 ? c.filter0 : D3DTEXF_POINT;
      m_device->SetTextureStageState(s, D3DTSS_MAGFILTER, f);
      m_device->SetTextureStageState(s, D3DTSS_MINFILTER, f);
    }
    float vc[6][4] = {};
    for (int k = 0; k < 4; ++k) vc[k][c.vertical ? 1 : 0] = c.offsets[k] / (c.vertical ? H : W);
    vc[5][0] = c.pastPicture ? 4.0f : uMax;
    vc[5][1] = c.pastPicture ? 4.0f : vMax;
    m_device->SetVertexShaderConstant(0, vc, 6);
    float pc[4][4];
    for (int k = 0; k < 4; ++k) std::fill(pc[k], pc[k] + 4, c.weights[k]);
    m_device->SetPixelShaderConstant(0, pc, 4);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_ZERO);
    m_device->BeginScene();
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(QuadVertex));
    m_device->EndScene();
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(surface);
    raster::SetSpanKernels(raster::SpanKernels::kBest);
    return px;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> general = run(c, raster::SpanKernels::kGeneral, false);
    const std::vector<uint32_t> best = run(c, raster::SpanKernels::kBest, false);
    ASSERT_EQ(general.size(), size_t(kTexW) * kTexH);
    int differing = 0;
    for (size_t i = 0; i < general.size(); ++i) differing += general[i] != best[i];
    EXPECT_EQ(differing, 0);
    // Added to the target's colour, saturated, on either kernel.
    for (raster::SpanKernels kernels : {raster::SpanKernels::kGeneral, raster::SpanKernels::kBest}) {
      const std::vector<uint32_t> sum = run(c, kernels, true);
      int wrong = 0;
      for (UINT y = 0; y < kPictureH; ++y)
        for (UINT x = 0; x < kPictureW; ++x)
          for (int ch = 0; ch < 4; ++ch) {
            const int before = Channel(0x40806020u, ch);
            wrong += Channel(sum[y * kTexW + x], ch) != std::min(255, before + Channel(best[y * kTexW + x], ch));
          }
      EXPECT_EQ(wrong, 0) << "kernels " << int(kernels);
    }
  }
  m_device->SetRenderTarget(m_targetSurface, nullptr);
  surface->Release();
}

// Tap-sum draws queued one after another over the same quad are summed per
// span on the best kernels (each pass read from texel planes) and written
// once; they must come out as the executor draws them one by one: passes of
// a blur (the first replacing), adds over what the target holds, a replacing
// draw in the middle, passes along the columns, clamp and wrap past the
// texture's end, weights beyond one and below zero, a bilinear stage and an
// unbound stage among summed draws, a quad of other triangles between them,
// an X8R8G8B8 source, on one worker and on several (bands of rows).
TEST_F(ShaderDevice, QueuedTapSumsDrawWhatTheyDrawOneByOne) {
  constexpr UINT kPictureW = 100, kPictureH = 120, kTexW = 128, kTexH = 128;
  auto texel = [](UINT x, UINT y) {
    uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    h ^= h >> 13;
    h *= 2654435761u;
    // Bright bars over noise: sums that saturate and sums far below.
    return (x / 9 + y / 7) % 3 == 0 ? (h | 0xC0C0C0C0u) : (h & 0x7F3F7F3Fu);
  };
  IDirect3DTexture8* argb = Texture(kTexW, kTexH, texel);
  IDirect3DTexture8* xrgb =
      Texture(kTexW, kTexH, [&](UINT x, UINT y) { return texel(x + 3, y) & 0x00FFFFFF; }, D3DFMT_X8R8G8B8);
  IDirect3DTexture8* odd = Texture(100, 90, texel);
  IDirect3DTexture8* target = nullptr;
  IDirect3DSurface8* surface = RenderTargetTexture(kTexW, kTexH, &target);
  ASSERT_NE(surface, nullptr);
  UseShaders(kFilterDeclaration, kFilterVertex, Length(kFilterVertex), kFilterPixel, Length(kFilterPixel));

  struct Pass {
    float offsets[4];  // texels, along the rows or the columns
    float weights[4];
    bool replace = false;
    DWORD filter0 = D3DTEXF_POINT;
    bool unbind2 = false;
    bool shifted = false;  // a quad one pixel to the right (other triangles)
    float across = 0.0f;   // texels added to every tap along the other axis
    float acrossEach[4] = {};  // and to each tap's own
    float stretch = 1.0f;      // the quad's u range scaled (a step of its own)
    float thirdWeight = 1.0f;  // the weights' third components scaled
  };
  struct Case {
    const char* name;
    bool vertical;
    DWORD address;
    bool x8r8g8b8;
    bool pastPicture;  // coordinates left unclamped beyond the picture
    std::vector<Pass> passes;
    float low = 0.0f;     // the vertex program's lower clamp of coordinates
    float high = 4.0f;    // its upper clamp past the picture
    float uScale = 1.0f;  // the picture's width over the quad's (below 1: stretched)
    // The draws sample the render target itself: each reads what the one
    // before it wrote (drawn on one worker, where that order is certain).
    bool sampleTarget = false;
    // The quad's last corner reads twice as far along u: its triangle is
    // minified (stage 0 then bilinear), the other magnified (point).
    bool stretchedCorner = false;
    bool oddTexture = false;  // a texture of no power of two (wrapped apart)
  } cases[] = {
      {"a blur's passes, the first replacing", false, D3DTADDRESS_CLAMP, false, false,
       {{{-9, -8, -7, -6}, {0.02f, 0.03f, 0.04f, 0.05f}, true},
        {{-5, -4, -3, -2}, {0.06f, 0.07f, 0.08f, 0.09f}},
        {{-1, 0, 1, 2}, {0.1f, 0.11f, 0.1f, 0.09f}},
        {{3, 4, 5, 6}, {0.08f, 0.07f, 0.06f, 0.05f}},
        {{7, 8, 9, 10}, {0.04f, 0.03f, 0.02f, 0.0f}}}},
      {"along the columns", true, D3DTADDRESS_CLAMP, false, false,
       {{{-6, -5, -4, -3}, {0.05f, 0.06f, 0.07f, 0.08f}, true},
        {{-2, -1, 0, 1}, {0.09f, 0.1f, 0.11f, 0.1f}},
        {{2, 3, 4, 5}, {0.09f, 0.08f, 0.07f, 0.06f}}}},
      {"adding to what the target holds, wrapping past the texture", false, D3DTADDRESS_WRAP, false, true,
       {{{-40, -20, 20, 40}, {0.1f, 0.2f, 0.2f, 0.1f}}, {{60, 70, 90, 100}, {0.2f, 0.1f, 0.1f, 0.2f}}}},
      {"a replacing draw in the middle", false, D3DTADDRESS_CLAMP, false, false,
       {{{-2, -1, 0, 1}, {0.3f, 0.3f, 0.3f, 0.3f}},
        {{0, 1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.2f}, true},
        {{-3, 3, -6, 6}, {0.1f, 0.1f, 0.1f, 0.1f}}}},
      {"weights beyond one and below zero", true, D3DTADDRESS_WRAP, false, false,
       {{{0, 1, -1, 2}, {0.9f, 0.8f, -0.4f, 1.5f}, true}, {{-2, 0, 2, 4}, {-0.5f, 1.0f, 0.7f, -0.2f}}}},
      {"a bilinear stage and an unbound stage among them", false, D3DTADDRESS_CLAMP, false, false,
       {{{-1.5f, -0.5f, 0.5f, 1.5f}, {0.1f, 0.2f, 0.2f, 0.1f}, true, D3DTEXF_LINEAR},
        {{-4, -3, 3, 4}, {0.05f, 0.05f, 0.05f, 0.05f}},
        {{-6, -5, 5, 6}, {0.05f, 0.05f, 0.05f, 0.05f}, false, D3DTEXF_POINT, true},
        {{-8, -7, 7, 8}, {0.04f, 0.04f, 0.04f, 0.04f}}}},
      {"a quad of other triangles between them", true, D3DTADDRESS_CLAMP, false, false,
       {{{-1, 0, 1, 2}, {0.2f, 0.2f, 0.2f, 0.2f}, true},
        {{-3, -2, 3, 4}, {0.1f, 0.1f, 0.1f, 0.1f}, false, D3DTEXF_POINT, false, true},
        {{-5, -4, 5, 6}, {0.05f, 0.05f, 0.05f, 0.05f}},
        {{-7, -6, 7, 8}, {0.05f, 0.05f, 0.05f, 0.05f}}}},
      {"x8r8g8b8 source", false, D3DTADDRESS_CLAMP, true, false,
       {{{-3, -1, 1, 3}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-7, -5, 5, 7}, {0.05f, 0.04f, 0.04f, 0.05f}}}},
      // Texel coordinates beyond +-32000 are taken at that bound.
      {"coordinates far past the texture", false, D3DTADDRESS_WRAP, false, true,
       {{{0, 31990, 32100, 40000}, {0.2f, 0.2f, 0.2f, 0.2f}, true},
        {{-40000, -32010, -31900, 60000}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -1000.0f, 1000.0f},
      {"coordinates below zero", false, D3DTADDRESS_WRAP, false, true,
       {{{-50, -20, -3, 0}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-90, -70, -10, -1}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -2.0f},
      {"along the columns below zero", true, D3DTADDRESS_WRAP, false, true,
       {{{-50, -20, -3, 0}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-90, -70, -10, -1}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -2.0f},
      // Taps that weigh nothing are left out; draws of a step of their own
      // or weighing one channel apart sum apart from the others.
      {"along the columns, a tap weighing nothing, a pass stretched, a pass weighing a channel apart", true,
       D3DTADDRESS_CLAMP, false, false,
       {{{-2, -1, 0, 1}, {0.2f, 0.0f, 0.2f, 0.2f}, true},
        {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}, false, D3DTEXF_POINT, false, false, 0.0f, {}, 0.8f},
        {{-6, -5, 4, 5}, {0.05f, 0.05f, 0.05f, 0.05f}, false, D3DTEXF_POINT, false, false, 0.0f, {}, 1.0f, 0.5f},
        {{-8, -7, 6, 7}, {0.05f, 0.0f, 0.05f, 0.05f}}}},
      {"along the columns, the picture stretched", true, D3DTADDRESS_CLAMP, false, false,
       {{{-2, -1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       0.0f, 4.0f, 0.55f},
      // Along the rows at under a texel a pixel (each eight of a tap's
      // columns within eight of the first), past the texture's end, and at
      // over a texel a pixel.
      {"along the rows, the picture stretched past the texture's end", false, D3DTADDRESS_CLAMP, false, true,
       {{{60, 70, 80, 90}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       0.0f, 4.0f, 0.55f},
      {"along the rows, the picture stretched below zero", false, D3DTADDRESS_CLAMP, false, true,
       {{{-30, -20, -10, -5}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -2.0f, 4.0f, 0.55f},
      {"along the rows, the picture squeezed", false, D3DTADDRESS_CLAMP, false, true,
       {{{-2, -1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       0.0f, 4.0f, 1.1f},
      {"sampling the render target", true, D3DTADDRESS_CLAMP, false, false,
       {{{-2, -1, 1, 2}, {0.2f, 0.3f, 0.3f, 0.2f}},
        {{-3, -1, 1, 3}, {0.1f, 0.1f, 0.1f, 0.1f}},
        {{-5, -2, 2, 5}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       0.0f, 4.0f, 1.0f, true},
      {"along the columns, each pass moved along the rows", true, D3DTADDRESS_CLAMP, false, true,
       {{{-2, -1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, true, D3DTEXF_POINT, false, false, 3.0f},
        {{2, 3, 4, 5}, {0.1f, 0.1f, 0.1f, 0.1f}, false, D3DTEXF_POINT, false, false, -5.0f},
        {{-6, -5, -4, -3}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -2.0f},
      {"along the columns, wrapping a texture of no power of two", true, D3DTADDRESS_WRAP, false, true,
       {{{40, 60, 80, 100}, {0.2f, 0.2f, 0.2f, 0.2f}, true}, {{-100, -70, 30, 50}, {0.1f, 0.1f, 0.1f, 0.1f}}},
       -2.0f, 4.0f, 1.0f, false, false, true},
      // The taps read one row at the top (clamped there), their own rows below.
      {"along the rows, the picture stretched, the taps' rows parting below the top", false, D3DTADDRESS_CLAMP,
       false, false,
       {{{-2, -1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, true, D3DTEXF_POINT, false, false, 0.0f, {0, -1, -2, -3}},
        {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}, false, D3DTEXF_POINT, false, false, 0.0f, {-3, -2, -1, 0}}},
       0.0f, 4.0f, 0.55f},
      {"the triangles of the quad sampled apart", false, D3DTADDRESS_CLAMP, false, true,
       {{{-2, -1, 0, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, true},
        {{-4, -3, 2, 3}, {0.1f, 0.1f, 0.1f, 0.1f}},
        {{-6, -5, 4, 5}, {0.05f, 0.05f, 0.05f, 0.05f}}},
       0.0f, 4.0f, 1.0f, false, true},
  };
  const float uMax = float(kPictureW) / kTexW, vMax = float(kPictureH) / kTexH;
  const float W = float(kTexW), H = float(kTexH);
  const int workers = raster::GetWorkerCount();
  auto run = [&](const Case& c, raster::SpanKernels kernels, int threads) {
    raster::SetSpanKernels(kernels);
    raster::SetWorkerCount(threads);
    // A picture this small is split into bands only when every share is.
    raster::SetWorkPerThread(threads > 1 ? 1 : 0);
    ASSERT_EQ(m_device->SetRenderTarget(surface, nullptr), D3D_OK);
    D3DVIEWPORT8 vp{0, 0, kPictureW, kPictureH, 0.0f, 1.0f};
    m_device->SetViewport(&vp);
    m_device->SetPixelShader(0);
    // What the run before left is overwritten first (read back, so drawn
    // apart): a row the run misses then shows.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
    d3d8::ReadSurfaceArgb(surface);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40806020, 0.0f, 0);
    m_device->SetPixelShader(m_pixelShaders.back());
    m_device->BeginScene();
    for (const Pass& p : c.passes) {
      for (DWORD s = 0; s < 4; ++s) {
        m_device->SetTexture(s, p.unbind2 && s == 2 ? nullptr
                                : c.sampleTarget ? target
                                : c.oddTexture   ? odd
                                                 : (c.x8r8g8b8 ? xrgb : argb));
        m_device->SetTextureStageState(s, D3DTSS_ADDRESSU, c.address);
        m_device->SetTextureStageState(s, D3DTSS_ADDRESSV, c.address);
        const DWORD f = s == 0 ? p.filter0 : D3DTEXF_POINT;
        m_device->SetTextureStageState(s, D3DTSS_MAGFILTER, f);
        m_device->SetTextureStageState(s, D3DTSS_MINFILTER, s == 0 && c.stretchedCorner ? D3DTEXF_LINEAR : f);
      }
      float vc[6][4] = {};
      for (int k = 0; k < 4; ++k) {
        vc[k][c.vertical ? 1 : 0] = p.offsets[k] / (c.vertical ? H : W);
        vc[k][c.vertical ? 0 : 1] = (p.across + p.acrossEach[k]) / (c.vertical ? W : H);
      }
      vc[4][0] = vc[4][1] = c.low;
      vc[5][0] = c.pastPicture ? c.high : uMax;
      vc[5][1] = c.pastPicture ? c.high : vMax;
      m_device->SetVertexShaderConstant(0, vc, 6);
      float pc[4][4];
      for (int k = 0; k < 4; ++k) {
        std::fill(pc[k], pc[k] + 4, p.weights[k]);
        pc[k][2] *= p.thirdWeight;
      }
      m_device->SetPixelShaderConstant(0, pc, 4);
      m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      m_device->SetRenderState(D3DRS_DESTBLEND, p.replace ? D3DBLEND_ZERO : D3DBLEND_ONE);
      const float shift = p.shifted ? 2.0f / kPictureW : 0.0f, u1 = uMax * c.uScale * p.stretch;
      const QuadVertex strip[4] = {{-1 - 1 / W + shift, -1 + 1 / H, 0, 0, vMax},
                                   {-1 - 1 / W + shift, 1 + 1 / H, 0, 0, 0},
                                   {1 - 1 / W + shift, -1 + 1 / H, 0, u1, vMax},
                                   {1 - 1 / W + shift, 1 + 1 / H, 0, c.stretchedCorner ? 2.0f * u1 : u1, 0}};
      m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(QuadVertex));
    }
    m_device->EndScene();
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c, raster::SpanKernels::kGeneral, 1);
    const std::vector<uint32_t> general = d3d8::ReadSurfaceArgb(surface);
    ASSERT_EQ(general.size(), size_t(kTexW) * kTexH);
    for (int threads : {1, 8}) {
      if (c.sampleTarget && threads > 1) continue;
      run(c, raster::SpanKernels::kBest, threads);
      const std::vector<uint32_t> best = d3d8::ReadSurfaceArgb(surface);
      ASSERT_EQ(best.size(), general.size());
      int differing = 0;
      for (size_t i = 0; i < general.size(); ++i) differing += general[i] != best[i];
      EXPECT_EQ(differing, 0) << threads << " workers";
    }
  }
  raster::SetSpanKernels(raster::SpanKernels::kBest);
  raster::SetWorkerCount(workers);
  raster::SetWorkPerThread(0);
  m_device->SetRenderTarget(m_targetSurface, nullptr);
  surface->Release();
}

// A program reading the diffuse colour gets it interpolated; programs that do
// not read it go without (the rasterizer skips it).
TEST_F(ShaderDevice, DiffuseColourReachesAProgramThatReadsIt) {
  const char kDiffuse[] = "ps.1.1\nmov r0, v0\n";
  std::vector<DWORD> tokens = Assemble(kDiffuse, Length(kDiffuse));
  DWORD ps = 0;
  ASSERT_EQ(m_device->CreatePixelShader(tokens.data(), &ps), D3D_OK);
  m_pixelShaders.push_back(ps);
  m_device->SetPixelShader(ps);
  m_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  struct Vertex {
    float x, y, z, rhw;
    DWORD colour;
  };
  const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0x80402010u},
                          {kW - 0.5f, -0.5f, 0, 1, 0x80402010u},
                          {-0.5f, kH - 0.5f, 0, 1, 0x80402010u},
                          {kW - 0.5f, kH - 0.5f, 0, 1, 0x80402010u}};
  std::vector<uint32_t> pixels = Draw(quad, sizeof(Vertex));
  ASSERT_EQ(pixels.size(), kW * kH);
  for (uint32_t p : pixels) EXPECT_EQ(p, 0x80402010u);
}

TEST_F(ShaderDevice, CreateRefusesTokensTheExecutorCannotRun) {
  const DWORD negate[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0x91E40000, 0x0000FFFF};
  Assemble(kFilterPixel, Length(kFilterPixel));  // installs the backend
  DWORD handle = 0;
  EXPECT_EQ(m_device->CreatePixelShader(negate, &handle), D3DERR_INVALIDCALL);
}

}  // namespace
