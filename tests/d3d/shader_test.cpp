// Shaders from program text, their rebuild after a reset, and the blur.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "d3d/filter_shader.h"
#include "d3d_fixture.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

using Shaders = D3DWindowTest;

// Builds the filter's two shaders, binds them, forces a device loss and checks that Restore()
// alone rebuilds both. The test keeps references to the shader objects and rereads GetHandle()
// after the reset instead of caching the numbers, since a rebuild may hand out different handles.
TEST_F(Shaders, TheFilterTextsAssembleAndComeBackAfterAReset) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  // sizeof counts the terminating zero of the text, so one is taken off. The exact lengths pin the
  // program texts: an edit to either program has to update these numbers too.
  EXPECT_EQ(sizeof CFilterShader::kVertexProgram - 1, 235u);
  EXPECT_EQ(sizeof CFilterShader::kPixelProgram - 1, 149u);
  CFilterShader filter;
  CD3DVertexShader& vs = filter.GetVertexShader();
  CD3DPixelShader& ps = filter.GetPixelShader();
  ASSERT_NE(vs.GetHandle(), 0u);
  ASSERT_NE(ps.GetHandle(), 0u);
  // ASSERT rather than EXPECT, because the next statement reads four DWORDs through the raw
  // pointer. The length includes the 0xFFFFFFFF token that ends a Direct3D 8 declaration.
  ASSERT_EQ(vs.GetDeclarationLength(), 4u);
  EXPECT_EQ(std::vector<DWORD>(vs.GetDeclaration(), vs.GetDeclaration() + 4),
            (std::vector<DWORD>{0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF}));
  EXPECT_TRUE(device->SetPixelShader(ps.GetHandle()));
  EXPECT_TRUE(device->SetVertexShader(vs.GetHandle()));

  // The device must be lost and then have its focus back before Restore() can succeed. Recording
  // starts after both steps, so the counts below hold nothing but the calls Restore() makes.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  d3d8::StartRecording();
  ASSERT_TRUE(device->Restore());
  d3d8::StopRecording();
  int vertexShaders = 0, pixelShaders = 0;
  for (const auto& c : d3d8::TakeRecordedCalls()) {
    // The comparison adds 0 or 1. One creation of each kind shows that a shader is neither
    // forgotten by the reset nor built twice.
    vertexShaders += c.method == "CreateVertexShader";
    pixelShaders += c.method == "CreatePixelShader";
  }
  EXPECT_EQ(vertexShaders, 1);
  EXPECT_EQ(pixelShaders, 1);
  EXPECT_NE(vs.GetHandle(), 0u);
  EXPECT_NE(ps.GetHandle(), 0u);
  ASSERT_EQ(vs.GetDeclarationLength(), 4u);
  EXPECT_EQ(vs.GetDeclaration()[3], 0xFFFFFFFFu);
  // Released while current: unbound first.
  ASSERT_TRUE(device->SetPixelShader(ps.GetHandle()));
  // Release() has to clear the device's current pixel shader as well as its own handle; otherwise
  // the device would go on naming a shader that is gone.
  ps.Release();
  EXPECT_EQ(device->GetPixelShader(), 0u);
  EXPECT_EQ(ps.GetHandle(), 0u);
}

// Feeds each assembler one instruction it can't parse: an unknown opcode for the pixel shader, an
// unknown register for the vertex shader. A failed CreateShader() returns false, logs one line and
// leaves the handle at 0.
TEST_F(Shaders, AssemblyFailuresAreLoggedAndLeaveTheShaderEmpty) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DPixelShader ps;
  CD3DVertexShader vs;
  // Opened after MakeDevice(), so that lines logged while the device is made can't get into the
  // exact comparison below. That comparison also fixes the order: pixel shader first, then vertex
  // shader.
  LogCapture log;
  const char bad[] = "ps.1.0\nfrobnicate r0, t0\n";
  EXPECT_FALSE(ps.CreateShader(bad, sizeof bad - 1));
  const char badVs[] = "vs.1.0\nmov oPos, q9\n";
  EXPECT_FALSE(vs.CreateShader(CFilterShader::kDeclaration, badVs, sizeof badVs - 1));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CD3DPixelShader::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:D3DXERR_INVALIDDATA]",
                             "CD3DVertexShader::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:D3DXERR_INVALIDDATA]",
                         }));
  EXPECT_EQ(ps.GetHandle(), 0u);
  EXPECT_EQ(vs.GetHandle(), 0u);
}

// ---------------------------------------------------------------------------
float Weight(double s, int i) { return (float)std::exp(-(double)i * i / (2.0 * s * s)); }

// Pins the two smallest kernels by hand. Strength 0 is one pass whose first tap weighs 1, a plain
// copy; strength 1 reaches three texels each way, so its seven taps need two passes of four.
TEST(BlurKernel, SigmaZeroCopiesAndSigmaOneHasTwoPasses) {
  std::vector<BlurPass> zero = ComputeBlurPasses(0.0);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].start, 0);
  EXPECT_EQ(std::vector<float>(zero[0].weights, zero[0].weights + 4), (std::vector<float>{1, 0, 0, 0}));

  // The sum that normalises the kernel: 1 + 2 * (0.6065 + 0.1353 + 0.0111) is about 2.506, so the
  // centre tap ends up near 0.399. The strength enters squared, which is why -1.0 must give the
  // same weights as 1.0.
  float total = Weight(1, 0) + 2 * (Weight(1, 1) + Weight(1, 2) + Weight(1, 3));
  for (double sigma : {1.0, -1.0}) {
    std::vector<BlurPass> one = ComputeBlurPasses(sigma);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].start, -3);
    EXPECT_EQ(one[1].start, 1);
    // The first pass covers offsets -3 to 0, so its weights rise towards the centre. The second
    // covers 1 to 4, and offset 4 lies outside the kernel, hence the 0 in its last place.
    const float want0[4] = {Weight(1, 3) / total, Weight(1, 2) / total, Weight(1, 1) / total, Weight(1, 0) / total};
    const float want1[4] = {Weight(1, 1) / total, Weight(1, 2) / total, Weight(1, 3) / total, 0.0f};
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(one[0].weights[k], want0[k]) << k;
      EXPECT_FLOAT_EQ(one[1].weights[k], want1[k]) << k;
    }
  }
}

// Checks the shape of wider kernels without listing their weights. In the table n is three times
// the strength without its sign, rounded down and held at 192: 23.95 gives 71.85, so 71, while
// 1000 gives 192.
TEST(BlurKernel, KernelsOfTheSystemsStrengthsAndAbsurdOnes) {
  struct Case {
    double sigma;
    int n;
  } cases[] = {{0.5, 1}, {2.0, 6}, {23.95, 71}, {47.8, 143}, {-47.8, 143}, {64.0, 192}, {1000.0, 192}, {-1e9, 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sigma);
    std::vector<BlurPass> passes = ComputeBlurPasses(c.sigma);
    // There are 2n + 1 taps, four to a pass, rounded up. For n = 6 that is 13 taps in 4 passes
    // with 3 places left over; for n = 192 it is 385 taps in 97 passes.
    ASSERT_EQ(passes.size(), (size_t)((2 * c.n + 1 + 3) / 4));
    EXPECT_EQ(passes.front().start, -c.n);
    // Every tap from -N to N once, symmetric, summing to 1; taps past N weigh 0.
    std::vector<float> taps;
    for (const BlurPass& p : passes)
      for (int k = 0; k < 4; ++k) {
        int d = p.start + k;
        // Since 2n + 1 is odd, the last pass has one or three places past the kernel. They must
        // weigh exactly 0, or the blur would take in texels beyond its reach.
        if (d > c.n) {
          EXPECT_EQ(p.weights[k], 0.0f);
          continue;
        }
        taps.push_back(p.weights[k]);
      }
    ASSERT_EQ(taps.size(), (size_t)(2 * c.n + 1));
    // The comparison is exact, not approximate: the two sides of the centre must carry the very
    // same float, so that the picture doesn't drift to one side.
    for (int i = 0; i <= c.n; ++i) EXPECT_EQ(taps[(size_t)(c.n - i)], taps[(size_t)(c.n + i)]) << i;
    double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
    EXPECT_NEAR(sum, 1.0, 1e-4);
    // Rules out a flat kernel. With -1e9 used as it stands, the outermost weight would be
    // exp(-1.8e-14), which is 1 as a float and equal to the centre, so the strength itself has to
    // be limited and not just the number of taps.
    EXPECT_GT(taps[(size_t)c.n], taps[0]);
  }
}

// Strengths that would break the arithmetic must come out as the plain copy. NaN and infinity have
// no valid conversion to an integer tap count, and 1e-200 squared underflows to 0, which makes the
// centre tap's exponent 0 / 0. An ordinary 0.3 belongs here too: three times 0.3 is 0.9, so it
// reaches no neighbour.
TEST(BlurKernel, NaNInfiniteAndTinyStrengthsAreNoBlur) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double sigma;
  } cases[] = {
      {"NaN", nan},          {"-NaN", -nan},         {"+infinity", inf},         {"-infinity", -inf},
      {"1e-160", 1e-160},    {"-1e-200", -1e-200},   {"smallest denormal", 4.9e-324},
      {"1e-154", 1e-154},    {"0.3", 0.3},           {"-0.0", -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BlurPass> passes = ComputeBlurPasses(c.sigma);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].start, 0);
    EXPECT_EQ(std::vector<float>(passes[0].weights, passes[0].weights + 4), (std::vector<float>{1, 0, 0, 0}));
  }
}

// ---------------------------------------------------------------------------
struct TlVertex {
  // The field order is the memory layout Direct3D reads for the vertex format 0x144 that both
  // drawing routines set, and sizeof(TlVertex) is their stride, so fields can't be reordered or
  // added alone. With rhw at 1 the positions are target pixels.
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

// Each test sets m_device itself before it calls Paint(). The fixture doesn't do it in SetUp(),
// because one test has to choose a device profile before MakeDevice() runs.
class BlurOnDevice : public D3DWindowTest {
 protected:
  // A 16 x 4 render target, cleared to background with one white column at
  // x = column (vertical false) or one white row at y = column (true).
  void Paint(TestTexture* t, DWORD background, int column, bool row) {
    // An ASSERT in this helper ends Paint() and not the calling test, which goes on with the
    // failure recorded.
    ASSERT_TRUE(m_device->SetRenderTargetTexture(t));
    ASSERT_TRUE(m_device->ClearTarget(background));
    // A negative column leaves the target at the plain background; the tests use that to fill
    // destinations with red.
    if (column >= 0) {
      // Second arguments selected from the diffuse colour make the quad plain white without a
      // texture being bound.
      m_device->SetVertexShader(0x144);
      m_device->SetRenderState(D3DCULL_NONE);
      m_device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      m_device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      float x0 = row ? 0.0f : (float)column, x1 = row ? 16.0f : (float)column + 1;
      float y0 = row ? (float)column : 0.0f, y1 = row ? (float)column + 1 : 16.0f;
      TlVertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                       {x1, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                       {x0, y1, 0, 1, 0xFFFFFFFF, 0, 0},
                       {x1, y1, 0, 1, 0xFFFFFFFF, 0, 0}};
      ASSERT_TRUE(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
      // Puts back the state changed above. The blur tests later compare the shader and cull mode
      // with these same values, so anything left over here would be blamed on the blur.
      m_device->SetVertexShader(0);
      m_device->SetRenderState(D3DCULL_CCW);
      m_device->SetTextureColorBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
      m_device->SetTextureAlphaBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    }
    ASSERT_TRUE(m_device->DefaultRenderTargetAndZBuffer());
  }
  std::vector<uint32_t> Read(TestTexture* t) {
    // EXPECT, because ASSERT can't be used in a function that returns a value. The surface stays
    // held until its pixels are copied, then is given back; the result is packed ARGB, row after
    // row.
    EXPECT_TRUE(t->AcquireSurface());
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(t->GetHeldSurface()->GetD3DSurface());
    t->ReleaseSurface();
    return px;
  }
  CD3DDevice* m_device = nullptr;
};

// The texel each tap reads at pixel x of a 16-texel axis: the vertex program
// adds the tap's offset at the quad's corners and clamps it there to the
// image (u from 0 to 1 over pixels -0.5 to 15.5), and the rasterizer
// interpolates between the corners.
int TapTexel(int x, int d) {
  // Clamping at the corners squeezes the whole axis instead of moving it. For x = 8 and d = 1 the
  // edges are 0.0625 and 1, u is 0.5605 and the texel is 8.97, so 8 and not 9. The expected values
  // must follow this, or they would be off by a texel.
  float left = std::clamp(d / 16.0f, 0.0f, 1.0f), right = std::clamp(1.0f + d / 16.0f, 0.0f, 1.0f);
  float u = left + (right - left) * ((float)x + 0.5f) / 16.0f;
  return std::clamp((int)std::floor(u * 16.0f), 0, 15);
}

// Blurs one white line on black and predicts each pixel along the blurred axis from
// ComputeBlurPasses() and TapTexel(). Pass 1 works across a column and pass 2 down a row, so the
// line's direction follows the pass.
TEST_F(BlurOnDevice, BothPassesWeighTheTapsAndReplaceTheDestination) {
  m_device = MakeDevice();
  ASSERT_NE(m_device, nullptr);
  for (double sigma : {0.0, 1.0, -1.0, 2.0}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(vertical ? "pass 2 " : "pass 1 ") + std::to_string(sigma));
      TestTexture source, destination;
      ASSERT_TRUE(source.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
      ASSERT_TRUE(destination.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
      Paint(&source, 0xFF000000, 8, vertical);
      Paint(&destination, 0xFFFF0000, -1, false);  // red must not show through
      ASSERT_TRUE(vertical ? ApplyBlurPass2(m_device, &destination, &source, sigma)
                           : ApplyBlurPass1(m_device, &destination, &source, sigma));
      std::vector<uint32_t> px = Read(&destination);
      ASSERT_EQ(px.size(), 256u);
      for (int i = 0; i < 16; ++i) {
        float want = 0.0f;
        // A tap adds its weight where it lands on the white texel 8 and nothing on black. At
        // strength 0 this leaves 255 at pixel 8 and 0 elsewhere.
        for (const BlurPass& pass : ComputeBlurPasses(sigma))
          for (int k = 0; k < 4; ++k) want += TapTexel(i, pass.start + k) == 8 ? 255.0f * pass.weights[k] : 0.0f;
        // Samples one line along the blurred axis: column 5 for the vertical pass, row 5 for the
        // horizontal one.
        uint32_t p = vertical ? px[(size_t)i * 16 + 5] : px[(size_t)5 * 16 + i];
        // Each pass adds its own rounded sum.
        EXPECT_NEAR((int)((p >> 16) & 255), want, 2.5) << i;
        // Strength 2 takes four passes; at up to half a step of rounding each they can be 2 off,
        // which the 2.5 allows.
        EXPECT_NEAR((int)((p >> 8) & 255), want, 2.5) << i;
        // Line and background are both opaque, so weights that sum to 1 must bring alpha back to
        // 255.
        EXPECT_NEAR((int)(p >> 24), 255, 3) << i;
      }
      // The device state is given back.
      EXPECT_EQ(m_device->GetVertexShader(), 0u);
      EXPECT_EQ(m_device->GetPixelShader(), 0u);
      EXPECT_EQ(m_device->GetTexture(0), nullptr);
      EXPECT_EQ(m_device->GetVertexBuffer(), nullptr);
      EXPECT_EQ(m_device->GetCullMode(), (DWORD)D3DCULL_CCW);
      EXPECT_FALSE(m_device->IsAlphaBlendEnabled());
      CViewport v = m_device->GetViewport();
      EXPECT_EQ(v.m_Viewport.Width, 800u);
    }
  }
}

TEST_F(BlurOnDevice, WithoutFourStagesAndPixelShadersNothingIsDrawn) {
  // Chosen before MakeDevice(), so that the device is created under this profile.
  d3d8::SetProfile(d3d8::Profile::kBasic);
  m_device = MakeDevice();
  ASSERT_NE(m_device, nullptr);
  TestTexture source, destination;
  ASSERT_TRUE(source.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(destination.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  d3d8::StartRecording();
  EXPECT_FALSE(ApplyBlurPass1(m_device, &destination, &source, 2.0));
  EXPECT_FALSE(ApplyBlurPass2(m_device, &destination, &source, 2.0));
  d3d8::StopRecording();
  // Other device calls are allowed; the rule is that a refused blur never gets as far as drawing.
  for (const auto& c : d3d8::TakeRecordedCalls()) EXPECT_NE(c.method, "DrawPrimitive");
  EXPECT_FALSE(ApplyBlurPass1(nullptr, &destination, &source, 2.0));
  EXPECT_FALSE(BlurTextureImage(m_device, &destination, nullptr, 2.0));
}

}  // namespace

namespace {

// The stand-in of the image layer's drawable image: one managed texture of a
// single colour, drawn replacing the destination.
class SolidImage : public ITextureImage {
 public:
  // The texture is in the managed pool because it is filled through LockRect(). The fill covers
  // the size the texture reports, not w by h, so filtering near the image's edge meets the same
  // colour even if the texture is larger.
  SolidImage(UINT w, UINT h, D3DCOLOR colour) : m_w(w), m_h(h) {
    EXPECT_TRUE(m_texture.Create(w, h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    D3DLOCKED_RECT r;
    EXPECT_EQ(m_texture.GetD3DTexture()->LockRect(0, &r, nullptr, 0), D3D_OK);
    UINT tw = 0, th = 0;
    m_texture.GetTextureSize(&tw, &th);
    for (UINT y = 0; y < th; ++y)
      for (UINT x = 0; x < tw; ++x) reinterpret_cast<uint32_t*>(static_cast<BYTE*>(r.pBits) + y * r.Pitch)[x] = colour;
    m_texture.GetD3DTexture()->UnlockRect(0);
  }
  D3DFORMAT GetFormat() override { return D3DFMT_A8R8G8B8; }
  void GetSize(UINT* w, UINT* h) override {
    *w = m_w;
    *h = m_h;
  }
  bool DrawRectReplace(const float source[4], const float destination[4], D3DCOLOR colour) override {
    CD3DDevice* d = GetD3DDevice();
    ++draws;
    // The third and fourth source values are the width and height, so a source as large as the
    // image gives coordinates up to 1.
    float u1 = source[2] / (float)m_w, v1 = source[3] / (float)m_h;
    float x = destination[0], y = destination[1], w = destination[2], h = destination[3];
    TlVertex v[4] = {{x, y, 0, 1, colour, 0, 0},
                     {x + w, y, 0, 1, colour, u1, 0},
                     {x, y + h, 0, 1, colour, 0, v1},
                     {x + w, y + h, 0, 1, colour, u1, v1}};
    d->SetTexture(0, &m_texture);
    d->SetVertexShader(0x144);
    d->EnableAlphaBlend(true);
    d->SetRenderState(D3DCULL_NONE);
    // Source times its alpha plus nothing of the destination. For the opaque colour used here that
    // replaces what was there, which keeps the red of the destination out of the result.
    d->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_ZERO);
    // At stage 0 D3DTA_CURRENT is the diffuse colour, so the colour argument tints the picture and
    // white leaves it as it is.
    d->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    d->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    bool ok = d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
    d->SetRenderState(D3DCULL_CCW);
    d->SetVertexShader(0);
    d->SetTexture(0, nullptr);
    d->EnableAlphaBlend(false);
    d->SetTextureColorBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    d->SetTextureAlphaBlendMode(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    return ok;
  }
  // Lets a test tell whether BlurTextureImage() drew the picture, and how often.
  int draws = 0;

 private:
  TestTexture m_texture;
  UINT m_w, m_h;
};

// Stretches an 8 x 8 picture over a 16 x 16 texture and blurs it both ways. The red destination
// would show wherever the result failed to replace it.
TEST_F(BlurOnDevice, AnImageIsStretchedOverAPoolTextureAndBlurred) {
  m_device = MakeDevice();
  ASSERT_NE(m_device, nullptr);
  SolidImage image(8, 8, 0xFF4080C0);
  TestTexture destination;
  ASSERT_TRUE(destination.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  Paint(&destination, 0xFFFF0000, -1, false);
  ASSERT_TRUE(BlurTextureImage(m_device, &destination, &image, 1.5));
  // One draw must serve both passes: the picture is rendered once and the blur works on from that.
  EXPECT_EQ(image.draws, 1);
  std::vector<uint32_t> px = Read(&destination);
  ASSERT_EQ(px.size(), 256u);
  // A uniform picture stays uniform under any blur.
  for (size_t i = 0; i < px.size(); ++i) {
    EXPECT_NEAR((int)((px[i] >> 16) & 255), 0x40, 3) << i;
    EXPECT_NEAR((int)((px[i] >> 8) & 255), 0x80, 3) << i;
    EXPECT_NEAR((int)(px[i] & 255), 0xC0, 3) << i;
  }
  // The scratch texture went back to the pool, which dropped it; the render
  // target and the viewport are the device's own again.
  EXPECT_EQ(m_device->GetTexturePool()->GetCount(), 0u);
  EXPECT_EQ(m_device->GetTexturePool()->GetUsed(), 0);
  IDirect3DSurface8* target = m_device->GetRenderTargetSurface();
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  // The surface came with a reference of its own, so it is released once the description has been
  // read.
  target->Release();
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(m_device->GetViewport().m_Viewport.Width, 800u);
  // Without a scratch texture nothing is drawn.
  m_device->GetTexturePool()->SetCapacity(0);
  EXPECT_FALSE(BlurTextureImage(m_device, &destination, &image, 1.5));
  EXPECT_EQ(image.draws, 1);
}

// The blurs the transitions and the layers draw (quarter and half screen
// textures, both passes, the strengths at their ends and middles) come out
// pixel for pixel as the shader executor draws them on one worker, on the
// fast path and the workers: the far-tail passes it leaves out, the rows it
// reads through permutations and the thin bands change nothing.
TEST_F(BlurOnDevice, WideBlursDrawOnTheFastPathWhatTheExecutorDraws) {
  // The single-worker run with the general kernels is the reference; the best kernels must match
  // it exactly with 1 and with 8 workers.
  m_device = MakeDevice();
  ASSERT_NE(m_device, nullptr);
  struct Case {
    UINT w, h;
    // The strengths span the extremes: 0.1875 reaches no neighbour and is a single copy pass,
    // while 47.8125 reaches 143 texels each way and takes 72 passes.
    double sigma;
  } cases[] = {{200, 150, 1.5},  {200, 150, 12.0}, {200, 150, 23.953125},
               {400, 300, 0.1875}, {400, 300, 6.0},  {400, 300, 47.8125}};
  const int workers = raster::GetWorkerCount();
  for (const Case& c : cases) {
    TestTexture source, destination;
    ASSERT_TRUE(source.Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(destination.Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
    IDirect3DTexture8* texture = source.GetD3DTexture();
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < c.h; ++y)
      for (UINT x = 0; x < c.w; ++x) {
        // Noise over bars and a bright corner: edges of every size.
        uint32_t n = (x * 73856093u) ^ (y * 19349663u);
        n ^= n >> 13;
        n *= 2654435761u;
        const uint32_t bar = (x / 17 + y / 11) % 3 == 0 ? 0x00F0E0D0u : 0x00100810u;
        // The mask puts noise in the whole alpha byte and in the low four bits of each colour,
        // leaving the bars visible. The top right corner is solid white instead.
        const uint32_t px = x > c.w * 3 / 4 && y < c.h / 4 ? 0xFFFFFFFFu : (bar | (n & 0xFF0F0F0Fu));
        reinterpret_cast<uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = px;
      }
    texture->UnlockRect(0);
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (vertical ? " pass 2 " : " pass 1 ") +
                   std::to_string(c.sigma));
      // Paints first, then switches kernels and worker count, and puts both back after reading, so
      // Paint() runs under the same settings each time and no setting leaks into the next run.
      auto blur = [&](raster::SpanKernels kernels, int threads) {
        Paint(&destination, 0xFFFF0000, -1, false);  // what a pass leaves out shows red
        raster::SetSpanKernels(kernels);
        raster::SetWorkerCount(threads);
        EXPECT_TRUE(vertical ? ApplyBlurPass2(m_device, &destination, &source, c.sigma)
                             : ApplyBlurPass1(m_device, &destination, &source, c.sigma));
        std::vector<uint32_t> px = Read(&destination);
        raster::SetSpanKernels(raster::SpanKernels::kBest);
        raster::SetWorkerCount(workers);
        return px;
      };
      const std::vector<uint32_t> general = blur(raster::SpanKernels::kGeneral, 1);
      ASSERT_FALSE(general.empty());
      for (int threads : {1, 8}) {
        const std::vector<uint32_t> best = blur(raster::SpanKernels::kBest, threads);
        ASSERT_EQ(best.size(), general.size());
        size_t differing = 0;
        // Differences are counted and checked once; a check per pixel could print up to 120000
        // failures for the larger size.
        for (size_t i = 0; i < best.size(); ++i) differing += best[i] != general[i];
        EXPECT_EQ(differing, 0u) << threads << " workers";
      }
    }
  }
}

}  // namespace
