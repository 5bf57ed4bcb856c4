/*
 * Keeps a list of short-lived slash pictures that fade out and then disappear. Two clocks run
 * separately: Draw steps the alpha and Update steps the life, so the fade follows the number of
 * draws and the removal the number of updates. Init has to come before AddSlash, because a slash
 * fixes its rectangles from the picture size when it is added.
 */
#include "stage/slash_effect.h"

#include <algorithm>

namespace {

constexpr int kAlphaFrom = 256;
constexpr int kAlphaFrames = 30;
// The life outlasts the fade by five frames, so with one draw per update a slash is already
// invisible when it is erased.
constexpr int kLifeEnd = 30;
constexpr int kLifeFrames = 35;

SIZE SizeOf(CTiledTextureImage& image) { return image.IsValid() ? image.GetSize() : SIZE{0, 0}; }

}  // namespace

CSlashEffect::~CSlashEffect() {
  m_Slashes.clear();
  m_PictureA.Release();
  m_PictureB.Release();
}

void CSlashEffect::Init() {
  m_PictureA.LoadFromFile("zanobj\\zan006-000.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  m_PictureB.LoadFromFile("zanobj\\zan006-001.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CSlashEffect::AddSlash(int x, int y) {
  Slash s;
  s.x = x;
  s.y = y;
  s.pictureA = m_Random.Random(2) == 0;
  const SIZE size = SizeOf(s.pictureA ? m_PictureA : m_PictureB);
  const int hw = int(size.cx) / 2, hh = int(size.cy) / 2;
  s.dest = RECT{x - hw, y - hh, x + hw, y + hh};
  s.source = RECT{0, 0, size.cx, size.cy};
  s.alpha.Set(kAlphaFrom, 0, kAlphaFrames);
  s.life.Set(0, kLifeEnd, kLifeFrames);
  m_Slashes.push_back(s);
}

void CSlashEffect::Update() {
  if (m_Slashes.empty()) return;
  for (Slash& s : m_Slashes) {
    s.life.StepForward();
    // Only marked here; erasing waits until the loop is over, so no element is removed while it is
    // being walked.
    if (s.life.IsAtEnd()) s.active = false;
  }
  RemoveFinished();
}

void CSlashEffect::RemoveFinished() {
  m_Slashes.remove_if([](const Slash& s) { return !s.active; });
}

void CSlashEffect::Draw() {
  for (Slash& s : m_Slashes) {
    s.alpha.StepForward();
    CTiledTextureImage& picture = s.pictureA ? m_PictureA : m_PictureB;
    if (!picture.IsValid() || s.source.right <= 0 || s.source.bottom <= 0) continue;
    // The tween starts at 256, one more than the alpha byte holds, hence the clamp before the
    // shift.
    const uint32_t a = uint32_t(std::clamp(s.alpha.GetValue(), 0, 255));
    const CFloatRect dst{float(s.dest.left + m_OffsetX), float(s.dest.top + m_OffsetY),
                         float(s.dest.right + m_OffsetX), float(s.dest.bottom + m_OffsetY)};
    const CFloatRect src{0, 0, float(s.source.right), float(s.source.bottom)};
    picture.DrawRect(dst, src, D3DCOLOR(a << 24 | 0xFFFFFFu));
  }
}
