#include "image/direct_draw_image.h"

#include "d3d/direct_draw_surface.h"
#include "image/image_format_internal.h"
#include "platform/gdi/gdi.h"

CDirectDrawImage::CDirectDrawImage(CDirectDraw* directDraw)
    : m_pDirectDraw(directDraw), m_pSurface(std::make_unique<CDirectDrawSurface>(directDraw)) {}

CDirectDrawImage::~CDirectDrawImage() {
  CDirectDrawImage::Release();
  m_pSurface.reset();
}

bool CDirectDrawImage::IsValid() { return m_pSurface && m_pSurface->IsValid(); }

HDC CDirectDrawImage::GetDC() { return m_pSurface ? m_pSurface->GetDC() : nullptr; }

void CDirectDrawImage::ReleaseDC() {
  if (m_pSurface) m_pSurface->ReleaseDC();
}

bool CDirectDrawImage::Lock() { return m_pSurface && m_pSurface->Lock(); }

void CDirectDrawImage::Unlock() {
  if (m_pSurface) m_pSurface->Unlock();
}

BYTE* CDirectDrawImage::GetBits() { return m_pSurface ? static_cast<BYTE*>(m_pSurface->GetBits()) : nullptr; }

int CDirectDrawImage::GetPitch() { return m_pSurface ? int(m_pSurface->GetPitch()) : 0; }

void CDirectDrawImage::Release() {
  CImageRegistry::GetInstance().Unregister(this);
  Unlock();
  ReleaseDC();
  if (m_pSurface) m_pSurface->Release();
  CSoftImage::Release();
}

bool CDirectDrawImage::Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra) {
  (void)extra;
  Release();
  bool defaultFormat = false;
  format = ResolveCreateFormat(format, &defaultFormat);
  if (width <= 0 || height <= 0 || !m_pSurface ||
      !m_pSurface->CreateOffscreen(DWORD(width), DWORD(height), DWORD(format), true)) {
    Release();
    return false;
  }
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_DefaultFormat = defaultFormat;
  m_ColourKeyed = colourKeyed;
  if (withAlpha) {
    m_AlphaPitch = width;
    if (int64_t(width) * height > 0x7FFFFFFF || !AllocAlphaPlane(width * height)) {
      Release();
      return false;
    }
  }
  RegisterLive();
  return true;
}

bool CDirectDrawImage::LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) {
  // CSoftImage's load creates through the virtual Create and writes the rows
  // under Lock, so into the surface.
  if (!CSoftImage::LoadFromFile(path, colourKeyed, format, extra)) return false;
  GdiFlush();
  return true;
}
