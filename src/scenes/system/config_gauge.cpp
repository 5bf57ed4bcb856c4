/*
 * Turns a stored level into a picture of partial width, and a held mouse point back into a level.
 * The setters only note file names and places; Reload then swaps the pictures held from the cache
 * for new ones, and drawing, hover and mouse handling rest on the size of the fill picture. A
 * gauge without its fill picture therefore takes no point and has an empty hover rectangle.
 */
#include "scenes/system/config_gauge.h"

#include <algorithm>
#include <climits>

#include "foundation/sjis_string.h"
#include "image/image_cache.h"
#include "image/texture_draw.h"
#include "image/tiled_texture_image.h"

namespace {

constexpr D3DCOLOR kWhite = 0xffffffffu;
// The grab rectangle reaches past the fill; the hover rectangle a little.
constexpr int kGrabSide = 20, kGrabTop = 5, kGrabBottom = 10;
constexpr int kHoverLeft = 10, kHoverTop = 5;

}  // namespace

void CConfigGauge::SetOverlayImage(const std::string& file, int x, int y) {
  m_OverlayFile = file;
  m_OverlayPos = POINT{x, y};
}

void CConfigGauge::SetFillImage(const std::string& file, int x, int y) {
  m_FillFile = file;
  m_FillPos = POINT{x, y};
}

void CConfigGauge::SetKnobImage(const std::string& file, int x, int y) {
  m_KnobFile = file;
  m_KnobPos = POINT{x, y};
}

// The limit is the step count at the time of the call, so SetStepCount has to come first.
void CConfigGauge::SetValue(int value) {
  if (value > m_Steps) value = m_Steps;
  if (value < 0) value = 0;
  m_Value = value;
}

void CConfigGauge::ReleaseImages() {
  // The loop runs over the addresses of the members, so that each member itself becomes null and a
  // second call releases nothing twice.
  for (CTiledTextureImage** image : {&m_pOverlay, &m_pFill, &m_pKnob}) {
    if (*image && m_pCache) m_pCache->Release(*image);
    *image = nullptr;
  }
}

void CConfigGauge::Reload() {
  ReleaseImages();
  if (!m_pCache) return;
  auto acquire = [this](const std::string& file) {
    return file.empty() ? nullptr : m_pCache->Acquire(file, true, kColourKey);
  };
  m_pOverlay = acquire(m_OverlayFile);
  m_pFill = acquire(m_FillFile);
  m_pKnob = acquire(m_KnobFile);
}

SIZE CConfigGauge::FillSize() { return m_pFill ? m_pFill->GetSize() : SIZE{0, 0}; }

void CConfigGauge::SetFromPoint(int x, int y, bool held) {
  if (!m_pFill || !IsUsable() || !held) return;
  const SIZE s = FillSize();
  if (s.cx <= 0) return;
  const RECT grab{m_FillPos.x - kGrabSide, m_FillPos.y - kGrabTop, m_FillPos.x + s.cx + kGrabSide,
                  m_FillPos.y + s.cy + kGrabBottom};
  if (!PointInRect(grab, POINT{x, y})) return;
  // With a fill of 200 pixels and 100 steps, 150 pixels in gives 150 x 101 / 200 = 75, and the
  // last pixel, 199, gives 100. Without the extra step the full level would need a point past the
  // fill.
  const int64_t value = (int64_t(x) - m_FillPos.x) * (int64_t(m_Steps) + 1) / s.cx;
  SetValue(int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

RECT CConfigGauge::GetHoverRect() {
  if (!m_pFill) return RECT{0, 0, 0, 0};
  const SIZE s = FillSize();
  return RECT{m_FillPos.x - kHoverLeft, m_FillPos.y - kHoverTop, m_FillPos.x + s.cx, m_FillPos.y + s.cy};
}

void CConfigGauge::Draw() {
  if (!m_pOverlay || !m_pFill || !IsUsable()) return;
  const SIZE s = FillSize();
  // IsUsable above keeps the divisor from being 0. Value 40 of 100 on a 250 pixel fill gives 100
  // pixels.
  const int fill = int(int64_t(m_Value) * s.cx / m_Steps);
  const float fx = float(m_FillPos.x), fy = float(m_FillPos.y);
  m_pFill->DrawRect(CFloatRect{fx, fy, fx + float(fill), fy + float(s.cy)},
                    CFloatRect{0.0f, 0.0f, float(fill), float(s.cy)}, kWhite);
  m_pOverlay->DrawImage(float(m_OverlayPos.x), float(m_OverlayPos.y), kWhite);
  if (m_pKnob) m_pKnob->DrawImage(float(m_KnobPos.x + fill), float(m_KnobPos.y), kWhite);
}

void CConfigGauge::Pause() {
  for (CTiledTextureImage* image : {m_pOverlay, m_pFill, m_pKnob})
    if (image) image->SaveAndRelease();
}

void CConfigGauge::Resume() {
  for (CTiledTextureImage* image : {m_pOverlay, m_pFill, m_pKnob})
    if (image) image->RestoreSaved();
}
