#include "d3d/viewport.h"

#include <cstring>

CViewport::CViewport() : m_Viewport{0, 0, 0, 0, 0.0f, 1.0f} {}

void CViewport::SetPosition(DWORD x, DWORD y) {
  m_Viewport.X = x;
  m_Viewport.Y = y;
}

void CViewport::SetSize(DWORD width, DWORD height) {
  m_Viewport.Width = width;
  m_Viewport.Height = height;
}

void CViewport::SetZRange(float minZ, float maxZ) {
  m_Viewport.MinZ = minZ;
  m_Viewport.MaxZ = maxZ;
}

void CViewport::Assign(const CViewport* other) { m_Viewport = other->m_Viewport; }

void CD3DMaterial::Clear() { std::memset(&m_Material, 0, sizeof m_Material); }

int GetFormatBitsPerPixel(D3DFORMAT format) {
  switch ((int)format) {
    case 20:
      return 24;
    case 21: case 22: case 62: case 63: case 64: case 65: case 71: case 75: case 77: case 79: case 102:
      return 32;
    case 23: case 24: case 25: case 26: case 29: case 30: case 40: case 51: case 60: case 61: case 70: case 73:
    case 80: case 101:
      return 16;
    case 27: case 28: case 41: case 50: case 52:
      return 8;
    default:
      return 0;
  }
}
