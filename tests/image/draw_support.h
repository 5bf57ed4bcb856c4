// Helpers of the draw tests: device calls filtered to the ones a draw makes,
// the state sequence a texture draw is expected to send, a texture that
// keeps the vertices it draws, and reading the back buffer.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "image_d3d_fixture.h"

inline std::string CallText(const char* method, std::vector<uint64_t> args) {
  std::string s = std::string(method) + "(";
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + std::to_string(args[i]);
  return s + ")";
}

// The recorded device-state and draw calls without their results.
inline std::vector<std::string> DrawCalls(const std::vector<d3d8::RecordedCall>& calls) {
  static const char* const kKept[] = {"SetTexture",           "SetVertexShader", "SetRenderState",
                                      "SetTextureStageState", "DrawPrimitiveUP", "SetViewport"};
  std::vector<std::string> out;
  for (const auto& c : calls)
    for (const char* k : kKept)
      if (c.method == k) {
        std::string s = c.ToString();
        out.push_back(s.substr(0, s.rfind(" = ")));
      }
  return out;
}

// What InvertRect sends (SetVertexShader(0) records without a call).
inline std::vector<std::string> ExpectedInvert() {
  return {CallText("SetVertexShader", {0x44}),
          CallText("SetRenderState", {D3DRS_ALPHABLENDENABLE, 1}),
          CallText("SetRenderState", {D3DRS_CULLMODE, D3DCULL_CCW}),
          CallText("SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR}),
          CallText("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ZERO}),
          CallText("DrawPrimitiveUP", {D3DPT_TRIANGLESTRIP, 2, 20}),
          CallText("SetRenderState", {D3DRS_CULLMODE, D3DCULL_CCW}),
          CallText("SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_ONE}),
          CallText("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ZERO})};
}

// What one textured quad sends with the given blend.
inline std::vector<std::string> ExpectedTextureDraw(DWORD srcBlend, DWORD dstBlend) {
  return {CallText("SetTexture", {0, 1}),
          CallText("SetVertexShader", {0x144}),
          CallText("SetRenderState", {D3DRS_ALPHABLENDENABLE, 1}),
          CallText("SetTextureStageState", {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}),
          CallText("SetTextureStageState", {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}),
          CallText("SetRenderState", {D3DRS_CULLMODE, D3DCULL_NONE}),
          CallText("SetRenderState", {D3DRS_SRCBLEND, srcBlend}),
          CallText("SetRenderState", {D3DRS_DESTBLEND, dstBlend}),
          CallText("SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_MODULATE}),
          CallText("SetTextureStageState", {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}),
          CallText("SetTextureStageState", {0, D3DTSS_COLORARG2, D3DTA_CURRENT}),
          CallText("SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}),
          CallText("SetTextureStageState", {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}),
          CallText("SetTextureStageState", {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}),
          CallText("DrawPrimitiveUP", {D3DPT_TRIANGLESTRIP, 2, 28}),
          CallText("SetRenderState", {D3DRS_CULLMODE, D3DCULL_CCW}),
          CallText("SetTexture", {0, 0})};
}

struct DrawnQuad {
  int group;  // 0 normal, 1 additive, 2 subtractive, 3 replacing
  std::vector<CTexturedVertex> v;
};

// A texture that keeps a copy of every quad it draws, then draws it.
class RecordingTexture : public CD3DTexture {
 public:
  bool DrawVertices(const void* v, unsigned s, unsigned vs, D3DPRIMITIVETYPE t, unsigned n) override {
    Keep(0, v, t, n);
    return CD3DTexture::DrawVertices(v, s, vs, t, n);
  }
  bool DrawVerticesAdd(const void* v, unsigned s, unsigned vs, D3DPRIMITIVETYPE t, unsigned n) override {
    Keep(1, v, t, n);
    return CD3DTexture::DrawVerticesAdd(v, s, vs, t, n);
  }
  bool DrawVerticesSub(const void* v, unsigned s, unsigned vs, D3DPRIMITIVETYPE t, unsigned n) override {
    Keep(2, v, t, n);
    return CD3DTexture::DrawVerticesSub(v, s, vs, t, n);
  }
  bool DrawVerticesReplace(const void* v, unsigned s, unsigned vs, D3DPRIMITIVETYPE t, unsigned n) override {
    Keep(3, v, t, n);
    return CD3DTexture::DrawVerticesReplace(v, s, vs, t, n);
  }
  std::vector<DrawnQuad> quads;

 private:
  void Keep(int group, const void* v, D3DPRIMITIVETYPE t, unsigned n) {
    EXPECT_EQ(t, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(n, 2u);
    const auto* p = static_cast<const CTexturedVertex*>(v);
    quads.push_back({group, std::vector<CTexturedVertex>(p, p + 4)});
  }
};

// The back buffer as A8R8G8B8 values.
inline std::vector<uint32_t> ReadBackBuffer(CD3DDevice* device, UINT* w, UINT* h) {
  IDirect3DSurface8* back = device->GetBackBuffer();
  if (!back) return {};
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, w, h);
  back->Release();
  return px;
}

inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 255); }
