// The shader seam: programs are made by the installed backend from the stored
// tokens; the vertex program replaces the fixed-function transform and the
// pixel program replaces the texture stages, sampling through SampleSpan.
#include "d3d8_fixture.h"
#include "platform/d3d8/d3d8_shader_backend.h"

namespace {

struct FakeProgram {
  DWORD kind;  // second token of the function
};

void* CreateVertex(const DWORD*, const DWORD* function) { return new FakeProgram{function[1]}; }
void* CreatePixel(const DWORD* function) { return function[1] == 0xDEAD ? nullptr : new FakeProgram{function[1]}; }
void Destroy(void* p) { delete static_cast<FakeProgram*>(p); }

// oPos = v0, oT0 = v1.
void RunVertex(const void*, const float (*)[4], const d3d8::VertexShaderInput* in, d3d8::VertexShaderOutput* out,
               int count) {
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k) out[i].oPos[k] = in[i].v[0][k];
    for (int k = 0; k < 4; ++k) out[i].oT[0][k] = in[i].v[1][k];
  }
}

// Kind 1: the constant c0. Kind 2: stage 0 sampled at t0, channels swapped.
void RunPixel(const void* program, const raster::PixelShaderContext& ctx, const raster::SpanInputs& in,
              raster::SpanColor& out) {
  const FakeProgram* p = static_cast<const FakeProgram*>(program);
  if (p->kind == 1) {
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < in.count; ++i) out.c[ch][i] = (uint16_t)(ctx.constants[0][ch] * 255.0f + 0.5f);
    return;
  }
  raster::SpanColor t;
  raster::SampleSpan(*ctx.samplers[0], in.tex[0][0], in.tex[0][1], in.count, t);
  for (int i = 0; i < in.count; ++i) {
    out.c[raster::kR][i] = t.c[raster::kB][i];
    out.c[raster::kG][i] = t.c[raster::kG][i];
    out.c[raster::kB][i] = t.c[raster::kR][i];
    out.c[raster::kA][i] = 255;
  }
}

const d3d8::ShaderBackend kBackend = {CreateVertex, CreatePixel, Destroy, Destroy, RunVertex, RunPixel, nullptr, nullptr, nullptr};

class ShaderSeamTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    d3d8::SetShaderBackend(&kBackend);
  }
  void TearDown() override {
    d3d8::SetShaderBackend(nullptr);
    D3D8Test::TearDown();
  }

  // The blur passes' quad: XYZ | TEX1 in clip space through a vertex shader.
  void DrawClipQuad() {
    struct V {
      float x, y, z, u, v;
    };
    const float h = 1.0f / 64;
    V q[4] = {{-1 - h, -1 + h, 0, 0, 1}, {-1 - h, 1 + h, 0, 0, 0}, {1 - h, -1 + h, 0, 1, 1}, {1 - h, 1 + h, 0, 1, 0}};
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof q, D3DUSAGE_DYNAMIC, 0x102, D3DPOOL_DEFAULT, &vb), D3D_OK);
    BYTE* p;
    vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    std::memcpy(p, q, sizeof q);
    vb->Unlock();
    m_device->SetStreamSource(0, vb, sizeof(V));
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    m_device->SetStreamSource(0, nullptr, 0);
    vb->Release();
  }
};

const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2),
                              D3DVSD_END()};

TEST_F(ShaderSeamTest, HandlesAndTokenCopies) {
  const DWORD vs[] = {0xFFFE0101, 0x0001FFFE, 0x0000FFFF, 0x0000FFFF};  // comment holding an end token
  EXPECT_EQ(d3d8::ShaderTokenCount(vs), 4u);
  EXPECT_EQ(d3d8::DeclarationTokenCount(kDeclaration), 4u);
  DWORD vsh = 0, psh = 0;
  ASSERT_EQ(m_device->CreateVertexShader(kDeclaration, vs, &vsh, 0), D3D_OK);
  EXPECT_EQ(vsh & 1, 1u);  // handles are told from FVF codes by bit 0
  const DWORD bad[] = {0xFFFF0101, 0xDEAD, 0x0000FFFF};
  EXPECT_EQ(m_device->CreatePixelShader(bad, &psh), D3DERR_INVALIDCALL);
  const DWORD ps[] = {0xFFFF0101, 1, 0x0000FFFF};
  ASSERT_EQ(m_device->CreatePixelShader(ps, &psh), D3D_OK);
  EXPECT_NE(psh, 0u);
  EXPECT_EQ(m_device->SetPixelShader(psh + 100), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DeleteVertexShader(vsh), D3D_OK);
  EXPECT_EQ(m_device->SetVertexShader(vsh), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DeletePixelShader(psh), D3D_OK);
}

TEST_F(ShaderSeamTest, ProgramsReplaceTransformAndStages) {
  const DWORD vs[] = {0xFFFE0101, 0, 0x0000FFFF};
  const DWORD ps[] = {0xFFFF0104, 1, 0x0000FFFF};
  DWORD vsh = 0, psh = 0;
  ASSERT_EQ(m_device->CreateVertexShader(kDeclaration, vs, &vsh, 0), D3D_OK);
  ASSERT_EQ(m_device->CreatePixelShader(ps, &psh), D3D_OK);
  Clear(0xFF000000);
  m_device->SetVertexShader(vsh);
  m_device->SetPixelShader(psh);
  const float c0[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  m_device->SetPixelShaderConstant(0, c0, 1);
  DrawClipQuad();
  for (uint32_t p : BackBuffer()) ASSERT_EQ(p, 0xFFFF8000u);

  // Sampling from the program: the texture comes out one to one.
  const DWORD ps2[] = {0xFFFF0104, 2, 0x0000FFFF};
  DWORD psh2 = 0;
  ASSERT_EQ(m_device->CreatePixelShader(ps2, &psh2), D3D_OK);
  IDirect3DTexture8* tex = MakeTexture(64, 64, [](int x, int y) { return Argb(255, (unsigned)x, (unsigned)y, 9); });
  m_device->SetTexture(0, tex);
  m_device->SetPixelShader(psh2);
  DrawClipQuad();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Pixel(x, y), Argb(255, 9, (unsigned)y, (unsigned)x)) << x << "," << y;
  m_device->SetTexture(0, nullptr);
  m_device->SetPixelShader(0);
  m_device->SetVertexShader(0);
  tex->Release();
}

TEST(ShaderSeamNoBackend, StoresTokensAndDrawsNothing) {
  d3d8::ResetTestHooks();
  d3d8::SetShaderBackend(nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = pp.BackBufferHeight = 8;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice8* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  const DWORD vs[] = {0xFFFE0101, 0x0000FFFF};
  DWORD h = 0;
  ASSERT_EQ(dev->CreateVertexShader(kDeclaration, vs, &h, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  ASSERT_EQ(dev->SetVertexShader(h), D3D_OK);
  float q[4][5] = {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 0}, {1, -1, 0, 0, 0}, {1, 1, 0, 0, 0}};
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, 20), D3D_OK);
  dev->Release();
  d3d->Release();
}

}  // namespace
