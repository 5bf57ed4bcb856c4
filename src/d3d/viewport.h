// Value objects of the device layer: the viewport (a D3DVIEWPORT8), the
// material (a D3DMATERIAL8) and the bits per pixel of a format.
#pragma once

#include "platform/d3d8/d3d8_types.h"

class CViewport {
 public:
  // (0, 0, 0, 0, 0.0, 1.0).
  CViewport();
  virtual ~CViewport() = default;
  CViewport(const CViewport& other) = default;
  CViewport& operator=(const CViewport& other) = default;

  void SetPosition(DWORD x, DWORD y);
  void SetSize(DWORD width, DWORD height);
  void SetZRange(float minZ, float maxZ);
  void Assign(const CViewport* other);

  D3DVIEWPORT8 m_Viewport;
};

class CD3DMaterial {
 public:
  CD3DMaterial() { Clear(); }
  virtual ~CD3DMaterial() = default;
  CD3DMaterial(const CD3DMaterial& other) = default;
  CD3DMaterial& operator=(const CD3DMaterial& other) = default;
  // Zeroes the whole record.
  void Clear();

  D3DMATERIAL8 m_Material;
};

// 24, 32, 16 or 8 for the formats it knows, 0 for every other value.
int GetFormatBitsPerPixel(D3DFORMAT format);
