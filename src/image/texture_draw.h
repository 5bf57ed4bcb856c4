// The vertex conventions of the texture quad draws, and the untextured
// rectangles drawn with them.
//
// Every quad is four vertices top-left, top-right, bottom-left, bottom-right,
// drawn as a triangle strip of two triangles from an array on the stack;
// every x and y is the rectangle's coordinate minus 0.5 (texel centres fall
// on pixel centres), z 0 and rhw 1 unless a perspective sets them.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

#include "platform/d3d8/d3d8_types.h"
#include "platform/d3dx/d3dx8.h"

class CD3DDevice;
class CD3DTexture;

// A destination or source rectangle of a texture draw.
struct CFloatRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// A textured vertex, vertex format kTexturedVertexFormat.
struct CTexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
// An untextured vertex, vertex format kColouredVertexFormat.
struct CColouredVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
};
constexpr DWORD kTexturedVertexFormat = 0x144;  // XYZRHW | DIFFUSE | TEX1
constexpr DWORD kColouredVertexFormat = 0x44;   // XYZRHW | DIFFUSE

// A three-float vector of the perspective draws.
struct CVector3 : D3DXVECTOR3 {
  CVector3() = default;
  CVector3(float x_, float y_, float z_) : D3DXVECTOR3(x_, y_, z_) {}
  // This vector becomes (x, y, z, 1) x matrix divided by the resulting w;
  // out (may be null) receives a copy. Returns out.
  CVector3* Vec3TransformCoord(CVector3* out, const D3DMATRIX* matrix);
};

// The four vertices (top-left, top-right, bottom-left, bottom-right) that
// CD3DTexture::DrawTransformedRectAbout(m, dst, src, c, cx, cy) draws; false
// when a corner has no projection (that draw then skips the quad).
bool BuildTransformedQuad(CD3DTexture& texture, const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR c,
                          float cx, float cy, CTexturedVertex out[4]);

// A filled rectangle blended SRCALPHA / INVSRCALPHA with the colour; binds no
// texture and sets no stage state. False only for a null device.
bool DrawColouredRect(CD3DDevice* device, float left, float top, float right, float bottom, D3DCOLOR colour);
// Every covered pixel becomes 1 - destination, alpha included (INVDESTCOLOR /
// ZERO); leaves the blend at ONE / ZERO. False only for a null device.
bool InvertRect(CD3DDevice* device, float left, float top, float right, float bottom);

// The viewport of one clipped draw on the calling thread's window's device:
// the clip intersected with the current render target becomes the viewport
// (MinZ and MaxZ kept) until destruction, which sets the previous viewport
// back. IsEmpty: nothing of the target is left and nothing was set, so the
// draw is skipped. Without a device nothing is set and nothing is empty.
class CClipViewport {
 public:
  explicit CClipViewport(RECT clip);
  ~CClipViewport();
  CClipViewport(const CClipViewport&) = delete;
  CClipViewport& operator=(const CClipViewport&) = delete;
  bool IsEmpty() const { return m_Empty; }

 private:
  CD3DDevice* m_pDevice;
  D3DVIEWPORT8 m_Saved{};
  bool m_Set = false;
  bool m_Empty = false;
};
