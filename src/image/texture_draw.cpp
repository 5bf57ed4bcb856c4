// The quad draws of CD3DTexture in their four blend groups, the untextured
// rectangles and the clip viewport.
#include "image/texture_draw.h"

#include <algorithm>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/viewport.h"
#include "image/d3d_texture.h"

namespace {

// The forms one form of a group calls, through the virtual table.
struct GroupForms {
  // GROUP_FORMS fills these fields by position, so both must keep the same order. The quad
  // builders below end in the vertices form, which is where the device state is set and the draw
  // is made.
  bool (CD3DTexture::*vertices)(const void*, unsigned, unsigned, D3DPRIMITIVETYPE, unsigned);
  bool (CD3DTexture::*rect)(CFloatRect, CFloatRect, D3DCOLOR);
  bool (CD3DTexture::*at)(float, float, CFloatRect, D3DCOLOR);
  bool (CD3DTexture::*atClipped)(float, float, CFloatRect, RECT, D3DCOLOR);
  bool (CD3DTexture::*rectAbout)(const D3DMATRIX*, CFloatRect, CFloatRect, D3DCOLOR, float, float);
  bool (CD3DTexture::*atAbout)(const D3DMATRIX*, float, float, CFloatRect, D3DCOLOR, float, float);
  bool (CD3DTexture::*transformedAt)(const D3DMATRIX*, float, float, CFloatRect, D3DCOLOR);
  bool (CD3DTexture::*transformedAtClipped)(const D3DMATRIX*, float, float, CFloatRect, RECT, D3DCOLOR);
};

// The values index kForms, kSourceBlend and kDestinationBlend, so a new or moved group needs the
// same change in all three.
enum Group { kNormal, kAdd, kSub, kReplace };

// W is the group's name part, pasted into each method name. It is empty for the normal group,
// which gives plain names such as DrawRect.
#define GROUP_FORMS(W)                                                                 \
  GroupForms {                                                                         \
    &CD3DTexture::DrawVertices##W, &CD3DTexture::DrawRect##W, &CD3DTexture::DrawAt##W, \
        &CD3DTexture::DrawAt##W##Clipped, &CD3DTexture::DrawTransformedRect##W##About, \
        &CD3DTexture::DrawTransformedAt##W##About, &CD3DTexture::DrawTransformedAt##W, \
        &CD3DTexture::DrawTransformedAt##W##Clipped                                    \
  }
const GroupForms kForms[4] = {GROUP_FORMS(), GROUP_FORMS(Add), GROUP_FORMS(Sub), GROUP_FORMS(Replace)};
#undef GROUP_FORMS

// Colours are multiplied by these factors and added. With kAdd the source is weighted by itself: a
// source of 0.5 adds 0.5 x 0.5 = 0.25 to the target. kReplace drops the old target colour but
// still scales the source by its alpha.
const DWORD kSourceBlend[4] = {D3DBLEND_SRCALPHA, D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR, D3DBLEND_SRCALPHA};
const DWORD kDestinationBlend[4] = {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLEND_ZERO};

struct TexCoords {
  float uLeft, vTop, uRight, vBottom;
};

// Source rectangles are in pixels, texture coordinates in fractions of the whole texture, which
// can be larger than the image. For a 100 x 60 image in a 128 x 64 texture, the right edge is 100
// / 128 = 0.78125 and the bottom 60 / 64 = 0.9375. The texture must be valid, since its size is
// the divisor.
TexCoords TexCoordsOf(CD3DTexture& t, const CFloatRect& src) {
  const SIZE ts = t.GetTextureSize();
  const float tw = float(ts.cx), th = float(ts.cy);
  return {src.left / tw, src.top / th, src.right / tw, src.bottom / th};
}

// The centre comes from the image size, not the texture size, so unused texels at the right and
// bottom do not shift it. It is given in the image's own coordinates, before the matrix is
// applied.
void ImageCentre(CD3DTexture& t, float* cx, float* cy) {
  const SIZE s = t.GetSize();
  *cx = float(s.cx) * 0.5f;
  *cy = float(s.cy) * 0.5f;
}

CFloatRect WholeImage(CD3DTexture& t) {
  const SIZE s = t.GetSize();
  return {0, 0, float(s.cx), float(s.cy)};
}

// Destination of the same size as the source, so the texels are not scaled. Only the size of src
// counts here; its position selects the texels later.
CFloatRect AtSourceSize(float x, float y, const CFloatRect& src) {
  return {x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
}

// The last step of the draws in this file. It sets the state it depends on before drawing, then
// puts culling back to D3DCULL_CCW and clears the vertex shader and texture. The blend mode and
// the texture stage modes are left as set, so a later draw must choose its own.
bool DrawVerticesIn(CD3DTexture& t, int g, const void* vertices, unsigned stride, unsigned vertexShader,
                    D3DPRIMITIVETYPE type, unsigned primitiveCount) {
  if (!t.IsValid()) return false;
  CD3DDevice* d = GetD3DDevice();
  if (!d) return false;
  UINT bw = 0, bh = 0;
  // Subtraction is done by adding onto an inverted target. With a target of 0.75 and a source of
  // 0.5, weighted to 0.25, the steps are 1 - 0.75 = 0.25, then 0.25 + 0.25 = 0.5, then 1 - 0.5 =
  // 0.5, which is 0.75 - 0.25. A sum above 1 is clamped, so the result stops at black.
  if (g == kSub) {
    d->GetBackBufferSize(&bw, &bh);
    InvertRect(d, 0, 0, float(bw), float(bh));
  }
  d->SetTexture(0, &t);
  d->SetVertexShader(vertexShader);
  d->EnableAlphaBlend(true);
  // Clamping keeps filtering at the image's border from mixing in texels from the opposite side.
  d->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  // A matrix or a reversed rectangle can mirror the quad and turn its winding round; with culling
  // on it would vanish.
  d->SetRenderState(D3DCULL_NONE);
  // Must follow the first InvertRect, which leaves its own blend mode behind.
  d->SetAlphaBlendMode(kSourceBlend[g], kDestinationBlend[g]);
  // At stage 0 D3DTA_CURRENT is the diffuse colour, so the vertex colour tints the texels here,
  // and the next call scales their alpha by the vertex alpha in the same way.
  d->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  d->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  d->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
  d->SetRenderState(D3DCULL_CCW);
  d->SetVertexShader(0);
  d->SetTexture(0, nullptr);
  // Covers the same area as the first inversion, so pixels the quad did not touch return to their
  // old colour. It runs after the texture is unbound, because the inverting rectangle has to be
  // plain white.
  if (g == kSub) InvertRect(d, 0, 0, float(bw), float(bh));
  return true;
}

bool RectIn(CD3DTexture& t, int g, CFloatRect dst, CFloatRect src, D3DCOLOR c) {
  if (!t.IsValid()) return false;
  const TexCoords uv = TexCoordsOf(t, src);
  // Direct3D 8 puts pixel centres at whole coordinates, so the quad moves by half a pixel to line
  // up texels with pixels. A left edge at 10 becomes 9.5, and pixel 10 then samples the middle of
  // the first texel. The corners are in strip order: top left, top right, bottom left, bottom
  // right.
  const CTexturedVertex q[4] = {{dst.left - 0.5f, dst.top - 0.5f, 0, 1, c, uv.uLeft, uv.vTop},
                                {dst.right - 0.5f, dst.top - 0.5f, 0, 1, c, uv.uRight, uv.vTop},
                                {dst.left - 0.5f, dst.bottom - 0.5f, 0, 1, c, uv.uLeft, uv.vBottom},
                                {dst.right - 0.5f, dst.bottom - 0.5f, 0, 1, c, uv.uRight, uv.vBottom}};
  // Goes through the table rather than straight to DrawVerticesIn, so a class that overrides the
  // vertex form also receives the rectangles.
  return (t.*kForms[g].vertices)(q, sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLESTRIP, 2);
}

bool TransformedRectAboutIn(CD3DTexture& t, int g, const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c,
                            float cx, float cy) {
  if (!t.IsValid()) return false;
  CTexturedVertex q[4];
  // A quad that cannot be projected is left out as a whole and counts as drawn; false is kept for
  // an invalid texture or a failing vertex form.
  if (!BuildTransformedQuad(t, m, dst, src, c, cx, cy, q)) return true;
  return (t.*kForms[g].vertices)(q, sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLESTRIP, 2);
}

// Culling is on here, so the rectangle needs left < right and top < bottom; one mirrored along a
// single axis has the wrong winding and is not drawn. The caller's blend factors stay set
// afterwards.
bool FlatRect(CD3DDevice* d, float l, float t, float r, float b, D3DCOLOR c, DWORD srcBlend, DWORD dstBlend) {
  if (!d) return false;
  const CColouredVertex q[4] = {{l - 0.5f, t - 0.5f, 0, 1, c},
                                {r - 0.5f, t - 0.5f, 0, 1, c},
                                {l - 0.5f, b - 0.5f, 0, 1, c},
                                {r - 0.5f, b - 0.5f, 0, 1, c}};
  d->SetVertexShader(kColouredVertexFormat);
  d->EnableAlphaBlend(true);
  d->SetRenderState(D3DCULL_CCW);
  d->SetAlphaBlendMode(srcBlend, dstBlend);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(CColouredVertex));
  d->SetRenderState(D3DCULL_CCW);
  d->SetVertexShader(0);
  return true;
}

}  // namespace

// Transforms the corners by the matrix, then pulls them towards or away from the transformed
// centre according to their depth. The result is in screen coordinates. On false, out may be
// partly filled and must not be drawn.
bool BuildTransformedQuad(CD3DTexture& t, const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c, float cx,
                          float cy, CTexturedVertex out[4]) {
  const TexCoords uv = TexCoordsOf(t, src);
  // The viewing distance grows with the image, so large and small images show similar perspective.
  // A 64 x 32 image has its centre at (32, 16), which gives f = 7 x 32 = 224.
  const float f = 7.0f * std::max(cx, cy);
  CVector3 centre(cx, cy, 0);
  // The vanishing point is the centre after the matrix, so moving the image moves its perspective
  // with it.
  centre.Vec3TransformCoord(nullptr, m);
  const float corners[4][4] = {{dst.left, dst.top, uv.uLeft, uv.vTop},
                               {dst.right, dst.top, uv.uRight, uv.vTop},
                               {dst.left, dst.bottom, uv.uLeft, uv.vBottom},
                               {dst.right, dst.bottom, uv.uRight, uv.vBottom}};
  for (int i = 0; i < 4; ++i) {
    CVector3 p(corners[i][0], corners[i][1], 0);
    p.Vec3TransformCoord(nullptr, m);
    // A centre at or left of and above the origin gives no focal distance:
    // no perspective. A corner at or behind the viewer has no projection.
    float s = 1.0f;
    if (f > 0) {
      // Written as a negated comparison so that a NaN depth is refused too.
      if (!(f + p.z > 0)) return false;
      // With f = 224 and a depth of 32, s = 224 / 256 = 0.875: a corner 32 pixels from the centre
      // lands 28 pixels from it. Depth 0 gives s = 1 and leaves the corner in place.
      s = f / (f + p.z);
    }
    // s also serves as the reciprocal w, which makes the texture interpolate with the perspective
    // instead of bending along the diagonal shared by the two triangles.
    out[i] = {centre.x + (p.x - centre.x) * s - 0.5f,
              centre.y + (p.y - centre.y) * s - 0.5f,
              1.0f / s,
              s,
              c,
              corners[i][2],
              corners[i][3]};
  }
  return true;
}

// Changes this vector in place and copies the result to out when one is given. The return value is
// out, so it is null for callers that pass null and must not be used as the vector.
// D3DXVec3TransformCoord divides by the resulting w.
CVector3* CVector3::Vec3TransformCoord(CVector3* out, const D3DMATRIX* matrix) {
  D3DXMATRIX m;
  // Copies the plain matrix into the D3DX type that the library call takes.
  static_cast<D3DMATRIX&>(m) = *matrix;
  D3DXVec3TransformCoord(this, this, &m);
  if (out) *out = *this;
  return out;
}

bool DrawColouredRect(CD3DDevice* device, float left, float top, float right, float bottom, D3DCOLOR colour) {
  return FlatRect(device, left, top, right, bottom, colour, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

bool InvertRect(CD3DDevice* device, float left, float top, float right, float bottom) {
  // White times (1 - target), plus nothing, is the inverted target: 0.75 becomes 0.25. Running it
  // twice gives the old colour back, apart from rounding. A null device is refused inside
  // FlatRect, so the next call can rely on it.
  if (!FlatRect(device, left, top, right, bottom, 0xFFFFFFFF, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO)) return false;
  device->SetAlphaBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
  return true;
}

// Narrows the device's viewport to the clip rectangle for the lifetime of this object. The old
// viewport is read first, because the destructor restores it and its depth range is reused.
CClipViewport::CClipViewport(RECT clip) : m_pDevice(GetD3DDevice()) {
  if (!m_pDevice) return;
  CViewport saved;
  m_pDevice->GetViewport(&saved);
  m_Saved = saved.m_Viewport;
  // The target's own size; the back buffer's when it cannot be read (a lost
  // device, where nothing is drawn anyway).
  UINT tw = 0, th = 0;
  m_pDevice->GetBackBufferSize(&tw, &th);
  // GetRenderTargetSurface hands over a reference, which is given back below whether or not
  // GetDesc succeeds.
  if (IDirect3DSurface8* target = m_pDevice->GetRenderTargetSurface()) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(target->GetDesc(&desc))) tw = desc.Width, th = desc.Height;
    target->Release();
  }
  // A clip reaching outside the target would be refused and the draw would
  // run unclipped; a reversed one would wrap to a huge size.
  const LONG l = std::max<LONG>(clip.left, 0), t = std::max<LONG>(clip.top, 0);
  // On a 64 x 48 target, the clip (-10, 5, 100, 50) becomes left 0, top 5, right 64, bottom 48: a
  // viewport at (0, 5) of size 64 x 43.
  const LONG r = std::min<LONG>(clip.right, LONG(tw)), b = std::min<LONG>(clip.bottom, LONG(th));
  // Nothing is visible, so the viewport stays untouched and m_Set is not raised; the caller has to
  // test IsEmpty and skip the draw.
  if (r <= l || b <= t) {
    m_Empty = true;
    return;
  }
  CViewport viewport;
  viewport.SetPosition(DWORD(l), DWORD(t));
  viewport.SetSize(DWORD(r - l), DWORD(b - t));
  viewport.SetZRange(m_Saved.MinZ, m_Saved.MaxZ);
  m_pDevice->SetViewport(&viewport);
  m_Set = true;
}

CClipViewport::~CClipViewport() {
  // Without a device or with an empty clip nothing was changed, so there is nothing to restore.
  if (!m_Set) return;
  CViewport saved;
  saved.m_Viewport = m_Saved;
  m_pDevice->SetViewport(&saved);
}

namespace {

// The viewport object lives until inner has returned, so the whole draw runs clipped and the old
// viewport comes back on every way out. An invalid texture fails even when the clip is empty.
bool Clipped(CD3DTexture& t, RECT clip, auto inner) {
  if (!t.IsValid()) return false;
  CClipViewport viewport(clip);
  // A clip that hides everything is a success with nothing to draw.
  if (viewport.IsEmpty()) return true;
  return inner();
}

}  // namespace

// Each group's fifteen forms.
#define TEXTURE_DRAW_GROUP(G, W)                                                                                      \
  bool CD3DTexture::DrawTransformedRect##W##About(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c,     \
                                                  float cx, float cy) {                                               \
    return TransformedRectAboutIn(*this, G, m, dst, src, c, cx, cy);                                                  \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedRect##W##Clipped(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, RECT clip,    \
                                                    D3DCOLOR c) {                                                     \
    return Clipped(*this, clip, [&] {                                                                                 \
      float cx, cy;                                                                                                   \
      ImageCentre(*this, &cx, &cy);                                                                                   \
      return (this->*kForms[G].rectAbout)(m, dst, src, c, cx, cy);                                                    \
    });                                                                                                               \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedRect##W(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c) {          \
    float cx, cy;                                                                                                     \
    ImageCentre(*this, &cx, &cy);                                                                                     \
    return (this->*kForms[G].rectAbout)(m, dst, src, c, cx, cy);                                                      \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedAt##W##About(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR c,     \
                                                float cx, float cy) {                                                 \
    return (this->*kForms[G].rectAbout)(m, AtSourceSize(x, y, src), src, c, cx, cy);                                  \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedAt##W##Clipped(const D3DMATRIX* m, float x, float y, CFloatRect src, RECT clip,    \
                                                  D3DCOLOR c) {                                                       \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].transformedAt)(m, x, y, src, c); });                   \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedImage##W##Clipped(const D3DMATRIX* m, float x, float y, RECT clip, D3DCOLOR c) {   \
    return (this->*kForms[G].transformedAtClipped)(m, x, y, WholeImage(*this), clip, c);                              \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedAt##W(const D3DMATRIX* m, float x, float y, CFloatRect src, D3DCOLOR c) {          \
    float cx, cy;                                                                                                     \
    ImageCentre(*this, &cx, &cy);                                                                                     \
    return (this->*kForms[G].atAbout)(m, x, y, src, c, cx, cy);                                                       \
  }                                                                                                                   \
  bool CD3DTexture::DrawTransformedImage##W(const D3DMATRIX* m, float x, float y, D3DCOLOR c) {                       \
    return (this->*kForms[G].transformedAt)(m, x, y, WholeImage(*this), c);                                           \
  }                                                                                                                   \
  bool CD3DTexture::DrawRect##W##Clipped(CFloatRect dst, CFloatRect src, RECT clip, D3DCOLOR c) {                     \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].rect)(dst, src, c); });                                \
  }                                                                                                                   \
  bool CD3DTexture::DrawRect##W(CFloatRect dst, CFloatRect src, D3DCOLOR c) { return RectIn(*this, G, dst, src, c); } \
  bool CD3DTexture::DrawAt##W##Clipped(float x, float y, CFloatRect src, RECT clip, D3DCOLOR c) {                     \
    return Clipped(*this, clip, [&] { return (this->*kForms[G].at)(x, y, src, c); });                                 \
  }                                                                                                                   \
  bool CD3DTexture::DrawImage##W##Clipped(float x, float y, RECT clip, D3DCOLOR c) {                                  \
    return (this->*kForms[G].atClipped)(x, y, WholeImage(*this), clip, c);                                            \
  }                                                                                                                   \
  bool CD3DTexture::DrawAt##W(float x, float y, CFloatRect src, D3DCOLOR c) {                                         \
    return (this->*kForms[G].rect)(AtSourceSize(x, y, src), src, c);                                                  \
  }                                                                                                                   \
  bool CD3DTexture::DrawImage##W(float x, float y, D3DCOLOR c) {                                                      \
    return (this->*kForms[G].at)(x, y, WholeImage(*this), c);                                                         \
  }                                                                                                                   \
  bool CD3DTexture::DrawVertices##W(const void* vertices, unsigned stride, unsigned vertexShader,                     \
                                    D3DPRIMITIVETYPE type, unsigned primitiveCount) {                                 \
    return DrawVerticesIn(*this, G, vertices, stride, vertexShader, type, primitiveCount);                            \
  }

// Each form hands over to a more general one of the same group. DrawImage goes to DrawAt, then
// DrawRect, then DrawVertices; DrawTransformedImage goes to DrawTransformedAt, its About form,
// DrawTransformedRect's About form and then DrawVertices. The Clipped forms set the viewport once
// and call the unclipped form inside it. Since the steps go through kForms, overriding a general
// form also affects the simpler ones that lead to it.
TEXTURE_DRAW_GROUP(kNormal, )
TEXTURE_DRAW_GROUP(kAdd, Add)
TEXTURE_DRAW_GROUP(kSub, Sub)
TEXTURE_DRAW_GROUP(kReplace, Replace)
#undef TEXTURE_DRAW_GROUP
