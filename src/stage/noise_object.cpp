/*
 * Shows a quarter of one cached picture at double size and moves that window to a random place
 * every few updates. The picture is borrowed from the cache on creation and handed back by
 * Release; Update and Draw do nothing without a valid one.
 */
#include "stage/noise_object.h"

#include "foundation/matrix.h"
#include "image/image_cache.h"
#include "image/texture_image.h"

namespace {
constexpr uint32_t kCacheColourKey = 0xff00ff00u;
}  // namespace

CNoiseObject::~CNoiseObject() { Release(); }

bool CNoiseObject::CreateFrom(const std::string& file, int width, int height) {
  // Must come before the size is stored, because Release sets width and height to 0.
  Release();
  m_Width = width;
  m_Height = height;
  CImageCache* cache = GetImageCache();
  m_pPicture = cache ? cache->Acquire(file, false, kCacheColourKey) : nullptr;
  if (!m_pPicture) {
    Release();
    return false;
  }
  return true;
}

void CNoiseObject::Release() {
  if (m_pPicture) {
    if (CImageCache* cache = GetImageCache()) cache->Release(m_pPicture);
  }
  m_pPicture = nullptr;
  m_Counter = 0;
  m_OffsetX = m_OffsetY = 0;
  m_Width = m_Height = 0;
}

bool CNoiseObject::IsLoaded() { return m_pPicture && m_pPicture->IsValid(); }

void CNoiseObject::Update() {
  if (!IsLoaded()) return;
  if (++m_Counter > m_Period) m_Counter = 0;
  if (m_Counter != 0) return;
  const SIZE size = m_pPicture->GetSize();
  // Drawn from half the height, since the window takes the other half: at height 256 the offset
  // stays below 128 and the window ends inside the picture.
  m_OffsetY = int32_t(m_Random.Random(uint32_t(size.cy / 2)));
  m_OffsetX = int32_t(m_Random.Random(uint32_t(size.cx / 2)));
}

void CNoiseObject::Draw() {
  if (!IsEffectsOn() || !IsLoaded()) return;
  const SIZE size = m_pPicture->GetSize();
  const float hw = float(size.cx / 2), hh = float(size.cy / 2);
  D3DMATRIX twice;
  MatrixScaling(&twice, 2.0f, 2.0f, 0.0f);
  const float ox = float(m_OffsetX), oy = float(m_OffsetY);
  m_pPicture->DrawTransformedRect(&twice, CFloatRect{0, 0, hw, hh}, CFloatRect{ox, oy, ox + hw, oy + hh}, 0xFFFFFFFFu);
}
