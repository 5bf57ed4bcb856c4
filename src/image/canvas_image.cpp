/*
 * Every creation drops the old backing image, has Recreate put an empty one in its place and lets
 * that one do the work. If it refuses, it is dropped again.
 */
#include "image/canvas_image.h"

#include "d3d/direct_draw.h"
#include "image/dib_image.h"
#include "image/direct_draw_image.h"

CImageCanvas::~CImageCanvas() { CImageCanvas::Release(); }

void CImageCanvas::Release() {
  if (m_pImage) m_pImage->Release();
  m_pImage.reset();
}

void CImageCanvas::Recreate(int useDib) {
  m_pImage.reset();
  // The DirectDraw object is looked up only when the flag is set, and once found it wins over
  // useDib.
  CDirectDraw* directDraw = m_UseDirectDraw ? CDirectDrawManager::Find(GetOwner()) : nullptr;
  if (directDraw)
    m_pImage = std::make_unique<CDirectDrawImage>(directDraw);
  else if (useDib)
    m_pImage = std::make_unique<CDibImage>();
  else
    m_pImage = std::make_unique<CSoftImage>();
  // Owner and flag are handed over before the backing image's own creation runs.
  m_pImage->SetOwner(GetOwner());
  m_pImage->SetRegisterFlag(GetRegisterFlag());
}

bool CImageCanvas::Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int useDib) {
  Release();
  Recreate(useDib);
  if (!m_pImage->Create(width, height, withAlpha, colourKeyed, format, useDib)) {
    Release();
    return false;
  }
  return true;
}

bool CImageCanvas::LoadFromFile(const std::string& path, bool colourKeyed, int format, int useDib) {
  Release();
  Recreate(useDib);
  if (!m_pImage->LoadFromFile(path, colourKeyed, format, useDib)) {
    Release();
    return false;
  }
  return true;
}
