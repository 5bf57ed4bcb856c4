/*
 * Keeps an image's pixels in a DirectDraw surface and passes lock, row and device context requests
 * on to it, answering false, null or 0 when there is no surface object. Create begins and fails
 * through Release, so a failed call leaves nothing half built. Loading a file goes through Create,
 * then converts the decoded rows into the locked surface and copies the file's alpha plane beside
 * it.
 */
#include "image/direct_draw_image.h"

#include "d3d/direct_draw_surface.h"
#include "foundation/fast_mem_copy.h"
#include "image/image_file.h"
#include "pixel/copy/bitmap_rows.h"
#include "platform/gdi/gdi.h"

CDirectDrawImage::CDirectDrawImage(CDirectDraw* directDraw)
    : m_pDirectDraw(directDraw), m_pSurface(std::make_unique<CDirectDrawSurface>(directDraw)) {}

CDirectDrawImage::~CDirectDrawImage() {
  // Release still works through m_pSurface, so it has to run before the pointer is reset.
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
  // Create calls this on images that were never registered; Unregister then finds no entry and
  // does nothing.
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
  if (format == kDefaultImageFormat) {
    // The code 103 is replaced by a real format before the surface is made; m_DefaultFormat keeps
    // the fact that the caller left the choice open.
    format = DesktopFormat();
    defaultFormat = true;
  }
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
    // The product is formed in 64 bits because AllocAlphaPlane is handed an int: 50000 x 50000
    // gives 2,500,000,000, above 0x7FFFFFFF, and is refused.
    if (int64_t(width) * height > 0x7FFFFFFF || !AllocAlphaPlane(width * height)) {
      Release();
      return false;
    }
  }
  // Registration comes after the last step that can fail, so the registry lists only completed
  // images.
  RegisterLive();
  return true;
}

bool CDirectDrawImage::LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) {
  Release();
  CImageFile file;
  if (!file.Open(path)) {
    Release();
    return false;
  }
  const SIZE size = file.GetSize();
  // No plane is requested here, because the file's own plane is added below with the file's pitch.
  if (!Create(size.cx, size.cy, false, colourKeyed, format, extra)) {
    Release();
    return false;
  }
  m_FileName = path;
  const bool locked = Lock();
  UploadDecodedRows(GetBits(), file.GetBits(), m_Format, BitmapSourceFormat(file.GetBitsPerPixel()), GetPitch(),
                    file.GetPitch(), size.cx, size.cy);
  if (locked) Unlock();
  if (const BYTE* plane = file.GetAlphaBits()) {
    m_AlphaPitch = file.GetAlphaPitch();
    if (!AllocAlphaPlane(m_AlphaPitch * size.cy)) {
      // Create has already registered the image, so this Release also takes it off the list.
      Release();
      return false;
    }
    FastMemCopy(m_pAlpha, plane, size_t(m_AlphaPitch) * size_t(size.cy));
  }
  GdiFlush();
  return true;
}
