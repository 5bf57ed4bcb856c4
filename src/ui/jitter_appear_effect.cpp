/*
 * Draws an image settling out of a random shimmer, displacing its rows sideways or its columns up
 * and down. DrawAppearing reads the tween and picks nothing, a plain draw, the shader path or the
 * software path. The shader path fills a texture with random saw-tooth offsets and lets the pixel
 * program shift each read of the image by them; the software path pixelates a copy of the image
 * instead. Textures and buffers live for one draw, while the shader pair and random generator are
 * kept per direction, so successive draws continue one random sequence.
 */
#include "ui/jitter_appear_effect.h"
#include "ui/jitter_test_hooks.h"

#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "d3d/vertex_buffer.h"
#include "foundation/random.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "image/texture_image.h"

// The array sizes count the terminating zero, which the constructor leaves out of the lengths it
// passes. Editing a program's text means changing its size here and in the class.
const char CAppearEffectShader::kVertexProgram[59] = "vs.1.0\t\t\t\t\t\nmov\toPos, v0\t\t\nmov\toT0 , v1\t\t\nmov\toT1 , v2\t\t\n\n";
// The first phase computes the coordinate: r1 = c0 x (2 x offset - 1) + t0. The first cmp replaces
// components beyond c1 with c1 - c3, the last texel; the second replaces negative ones with c2,
// zero. The second phase reads the image at the result.
const char CAppearEffectShader::kPixelProgram[243] =
    "ps.1.4\t\t\t\t\t\t\t\t\t\ntexcrd\t\tr0.rgb , t0.xyz\t\t\t\t\ntexld\t\tr1 , t1\t\t\t\t\t\t\n"
    "mad\t\tr1.rgb , c0 , r1_bx2 , r0\t\nsub\t\tr0.rgb , c1 , r1\t\t\t\nsub\t\tr2.rgb , c1 , c3\t\t\t\n"
    "cmp\t\tr1.rgb , r0 , r1 , r2\t\t\ncmp\t\tr1.rgb , r1 , r1 , c2\t\t\nphase\t\t\t\t\t\t\t\t\t\n"
    "texld\t\tr0 , r1\t\t\t\t\t\t\n\n";
// Stream 0; v0 three floats, v1 and v2 two floats each; end.
const DWORD CAppearEffectShader::kDeclaration[5] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2), D3DVSD_REG(2, D3DVSDT_FLOAT2),
    D3DVSD_END()};

CAppearEffectShader::CAppearEffectShader()
    : CD3DShaderPair(kDeclaration, kVertexProgram, sizeof kVertexProgram - 1, kPixelProgram,
                     sizeof kPixelProgram - 1) {}

// For rx = 200 and ry = 100, d is 1400; a corner that lands at z = 200 gets f = 1400 / 1600 =
// 0.875, an eighth of the transformed reference point is added to it, and its z becomes about
// 1.14. A corner at z = 0 has f = 1 and keeps its x and y.
CVector3* ProjectQuadVertex(CVector3* v, const D3DMATRIX* m, float rx, float ry) {
  const float d = 7.0f * (rx > ry ? rx : ry);
  CVector3 c(rx, ry, 0.0f);
  c.Vec3TransformCoord(nullptr, m);
  v->Vec3TransformCoord(nullptr, m);
  const float f = d / (d + v->z);
  v->x = v->x + c.x * (1.0f - f);
  v->y = v->y + c.y * (1.0f - f);
  v->z = 1.0f / f;
  return v;
}

namespace {

constexpr int kOffsetRows = 256;

struct JitterState {
  CAppearEffectShader shader;
  CRandom random;
};

// One pair per kind, made at the kind's first shader draw.
JitterState& StateOf(bool columns) {
  // Function-local statics are built on the first call for their direction, so the shaders are
  // assembled only when needed, and rows and columns do not disturb each other's random sequence.
  if (columns) {
    static JitterState s_columns;
    return s_columns;
  }
  static JitterState s_rows;
  return s_rows;
}

}  // namespace

void SeedJitterOffsetsForTest(uint32_t seed) {
  // StateOf also builds the shader pair, so seeding needs whatever the first shader draw would
  // need.
  StateOf(false).random.Seed(seed);
  StateOf(true).random.Seed(seed);
}

namespace {
const CTweenAppearEffect::Range kJitterTween[1] = {{0, 256}};
}  // namespace

CJitterAppearEffect::CJitterAppearEffect(bool columns)
    : CTweenAppearEffect(columns ? 43 : 42, 1, kJitterTween), m_Columns(columns) {}

uint32_t CJitterAppearEffect::OffsetTexel(int j, bool columns) {
  // Subtracting 128 modulo 256 equals adding it, so j = 0 gives the neutral 0x80. For j = 5 the
  // byte is 0x85, making the texel 0x80858080 for rows and 0x80808580 for columns. j has to stay
  // within -128..127 or it wraps round.
  const uint32_t biased = uint32_t(j - 128) & 0xFFu;
  return columns ? (0x80800080u | biased << 8) : (0x80008080u | biased << 16);
}

// Ramps follow one another until the row is full, the last one cut off at width. The skip count
// drops leading texels so that rows do not all start at a peak: with skip = 1 and n = 2 the row
// begins 1, 0, -1, -2.
void CJitterAppearEffect::FillOffsetRow(uint32_t* row, int width, uint32_t amp, bool columns, CRandom& random) {
  uint32_t skip = random.Random(amp);
  int i = 0;
  while (i < width) {
    const int n = int(random.Random(amp));
    // A zero ramp writes one neutral texel without using up skip, so the row still fills when the
    // amplitude has shrunk to nothing.
    if (n == 0) {
      row[i++] = OffsetTexel(0, columns);
      continue;
    }
    for (int j = n; j >= -n; --j) {
      if (i >= width) break;
      if (skip > 0) {
        --skip;
        continue;
      }
      row[i++] = OffsetTexel(j, columns);
    }
  }
}

void CJitterAppearEffect::DrawAppearing(const D3DMATRIX* matrix) {
  if (!GetSource()) return;
  const int t = m_Tweens[0].GetValue();
  if (t < 1) return;
  const D3DMATRIX m = PlacedMatrix(matrix);
  if (t >= 255) {
    // At t = 255 with full alpha this gives 255 x 255 / 256 = 254, and 255 only at t = 256.
    DrawSourceRect(&m, D3DCOLOR(uint32_t(t * m_Alpha / 256) << 24 | 0xFFFFFFu));
    return;
  }
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  if (caps && caps->GetMaxTextureBlendStages() >= 2 && caps->IsPixelShaderVersion(1, 4))
    DrawShader(device, &m, t);
  else
    DrawSoftware(&m, t);
}

void CJitterAppearEffect::DrawShader(CD3DDevice* device, const D3DMATRIX* m, int t) {
  JitterState& state = StateOf(m_Columns);
  // The pair outlives single draws, so it is asked to recreate itself before its handle is used
  // below.
  state.shader.Recreate();
  CTextureImage* image = GetSource();
  const SIZE size = image->GetSize();

  // Everything below is released when the draw leaves, drawn or not.
  CD3DTexture a, b;
  if (!a.Create(size.cx, size.cy, image->GetFormat(), D3DPOOL_DEFAULT, false)) return;
  CopyTextureImageToTexture(&a, image, 0, 0, 0, 0, size.cx, size.cy);
  if (!b.Create(size.cx, kOffsetRows, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return;
  // The offsets are 32-bit texels; a device that made the texture in its
  // fall-back format gets the software draw instead.
  if (b.GetFormat() != D3DFMT_A8R8G8B8) {
    DrawSoftware(m, t);
    return;
  }
  if (b.Lock()) {
    // The amplitude falls as t rises: t = 128 gives 63 for rows and 31 for columns, and by t = 254
    // the integer division reaches 0.
    const uint32_t amp = uint32_t((256 - t) * 127 / (m_Columns ? 512 : 256));
    BYTE* bits = b.GetBits();
    for (int y = 0; y < kOffsetRows; ++y)
      FillOffsetRow(reinterpret_cast<uint32_t*>(bits + y * b.GetPitch()), size.cx, amp, m_Columns, state.random);
    b.Unlock();
  }

  const RECT& r = m_SourceRect;
  const float w = float(r.right - r.left), h = float(r.bottom - r.top);
  const SIZE sa = a.GetSize(), ta = a.GetTextureSize();
  const float wA = float(sa.cx), hA = float(sa.cy);
  // A texture may be larger than the image in it, so the image's far edge is not always at 1: 200
  // pixels in a 256 texture end at 0.78125.
  const float uA = wA / float(ta.cx), vA = hA / float(ta.cy);
  const float uB = float(b.GetSize().cx) / float(b.GetTextureSize().cx);

  // Direct3D 8 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
  // with pixels.
  CVector3 corners[4] = {{-0.5f, -0.5f, 0.0f}, {w - 0.5f, -0.5f, 0.0f}, {-0.5f, h - 0.5f, 0.0f},
                         {w - 0.5f, h - 0.5f, 0.0f}};
  const float tA[4][2] = {{0, 0}, {uA, 0}, {0, vA}, {uA, vA}};
  float tB[4][2];
  if (!m_Columns) {
    // One offset row per image line: a height of 300 runs v to about 1.17, and the wrap addressing
    // set below repeats the rows after 256.
    const float rows = hA / 256.0f;
    const float v[4][2] = {{0, 0}, {uB, 0}, {0, rows}, {uB, rows}};
    std::memcpy(tB, v, sizeof tB);
  } else {
    // The axes are swapped: v advances across the image, so each column reads its own offset row,
    // and u runs down it, so the ramps lie along the column.
    const float rows = wA / 256.0f;
    const float v[4][2] = {{0, 0}, {0, rows}, {uB, 0}, {uB, rows}};
    std::memcpy(tB, v, sizeof tB);
  }
  CJitterVertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    ProjectQuadVertex(&corners[i], m, wA, hA);
    vertices[i] = {corners[i].x, corners[i].y, corners[i].z, 1.0f, tA[i][0], tA[i][1], tB[i][0], tB[i][1]};
  }

  CD3DVertexBuffer buffer;
  if (!FillVertexBuffer(&buffer, vertices, sizeof(CJitterVertex), kJitterVertexFormat, 4)) return;

  device->SetRenderState(D3DCULL_NONE);
  device->SetTextureAddressMode(0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTextureAddressMode(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTexture(0, &a);
  device->SetTexture(1, &b);
  device->SetVertexShader(kJitterVertexFormat);
  device->SetPixelShader(state.shader.GetPixelShader().GetHandle());
  device->SetVertexBuffer(&buffer);
  // The shift at full offset, in texture coordinates: an image 200 wide gives k = 0.5, so j = 63
  // moves a read by about 0.25.
  const float k = 100.0f / float(m_Columns ? size.cy : size.cx);
  // In order c0 to c3: shift strength, far edge of the image, zero, and the size of one texel, as
  // the pixel program's clamping expects.
  const float constants[4][4] = {{k, k, k, k}, {uA, vA, 0, 0}, {0, 0, 0, 0}, {uA / wA, vA / hA, 0, 0}};
  device->SetPixelShaderConstant(0, constants, 4);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 0);

  // The textures and the buffer are locals, so they are unbound before they are destroyed on
  // return.
  UnbindShaderDraw(device, 2);
}

void CJitterAppearEffect::DrawSoftware(const D3DMATRIX* m, int t) {
  CTextureImage* image = GetSource();
  const SIZE size = image->GetSize();
  CD3DSurface surface;
  if (!surface.Create(size.cx, size.cy, image->GetFormat())) return;
  CD3DTexture c;
  if (!c.Create(size.cx, size.cy, image->GetFormat(), D3DPOOL_MANAGED, false)) return;
  if (!BlendTextureImageToImage(&surface, image, 0, 0, 0, 0, size.cx, size.cy)) return;
  // Cleared before the pixelated copy is written, so texels the copy does not reach hold no
  // leftover data.
  if (!c.Clear()) return;
  const bool ok = m_Columns ? c.RunPixelateColumnsBlt(BlitTag{}, &surface, 0, 0, 255, 768 + t)
                            : c.RunPixelateRowsBlt(BlitTag{}, &surface, 0, 0, 255, 768 + t);
  if (!ok) return;
  const RECT& r = m_SourceRect;
  // The texture holds the whole image; only the source rectangle is drawn, moved to start at (0,
  // 0) before the matrix applies.
  c.DrawTransformedRect(m, CFloatRect{0, 0, float(r.right - r.left), float(r.bottom - r.top)},
                        CFloatRect{float(r.left), float(r.top), float(r.right), float(r.bottom)}, 0xFFFFFFFFu);
}
