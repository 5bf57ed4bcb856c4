/*
 * Draws single pictures and streams of moving particles, with the pictures borrowed from a shared
 * image cache. A plain sprite is acquired, placed by its transform and drawn on demand. A particle
 * sprite clears itself, takes its pictures, then runs its own Update many times; Update calls
 * Spawn, moves the particles and removes those that left. Both balance each Acquire with one
 * Release, and a particle refers to its picture by slot number, so pictures and particles must be
 * cleared together.
 */
#include "scripting/sandbox_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/logger.h"
#include "foundation/matrix.h"
#include "image/image_cache.h"
#include "image/tiled_texture_image.h"
#include "ui/ui_colour.h"

namespace {

constexpr uint32_t kSpriteColourKey = 0xFF00FF00u;
constexpr int kWarmUpUpdates = 1000;
constexpr uint32_t kSpawnChance = 1000;
constexpr int kParticlesPerCount = 20;
constexpr float kImageSpeedFactor[CSandboxParticleSprite::kImageCount] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f};
constexpr float kDegree = 3.14159265358979323846f / 180.0f;

// The next output modulo n as a float (0 for n = 0).
float R(CRandom& random, uint32_t n) { return float(random.Random(n)); }

// Twice an area side, as the unsigned modulus the draws take.
uint32_t Twice(int side) { return 2u * uint32_t(side); }

}  // namespace

// ---- plain sprite ----

bool CSandboxSprite::Create(const std::string& fileName, bool keyed) {
  // Releasing first keeps the reference count balanced when a sprite is loaded twice, and leaves
  // the sprite empty if the new picture fails.
  Release();
  m_pImage = m_pCache ? m_pCache->Acquire(fileName, keyed, kSpriteColourKey) : nullptr;
  if (!m_pImage) return false;
  m_X = m_Y = 0;
  m_Bright = 255;
  m_Transform = CSpriteTransform();
  m_Transform.Centre(m_pImage->GetSize());
  m_Linear = true;
  m_Loaded = true;
  return true;
}

void CSandboxSprite::Release() {
  // The null test and the reset below make a second call harmless, which the destructor relies on
  // after an explicit Release.
  if (m_pImage && m_pCache) m_pCache->Release(m_pImage);
  m_pImage = nullptr;
  m_Loaded = false;
}

SIZE CSandboxSprite::GetSize() { return m_pImage ? m_pImage->GetSize() : SIZE{0, 0}; }

void CSandboxSprite::Draw() {
  if (!m_Loaded) return;
  // The position is already in the matrix, so the draw call gets 0, 0; passing it there too would
  // move the picture twice.
  D3DMATRIX m = m_Transform.MatrixAt(m_X, m_Y);
  CD3DDevice* device = m_Linear ? GetD3DDevice() : nullptr;
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  m_pImage->DrawTransformedImage(&m, 0.0f, 0.0f, AlphaColour(m_Bright));
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

// ---- particle sprite ----

CRandom& GetParticleRandom() {
  static CRandom random;
  return random;
}

void CSandboxParticleSprite::Clear() {
  m_Active = false;
  m_Angle = m_Speed = m_Count = 0;
  m_Particles.clear();
  for (CTiledTextureImage*& image : m_Images) {
    if (image && m_pCache) m_pCache->Release(image);
    image = nullptr;
  }
}

bool CSandboxParticleSprite::Create(const std::array<std::string, kImageCount>& files, int angle, int speed,
                                    int count) {
  Clear();
  m_Angle = angle;
  m_Speed = speed;
  m_Count = std::clamp(count, 0, kMaxCount);
  if (m_Count != count)
    LogPrintf("CSandboxParticleSprite::Create() 数が範囲外のため%dとします。[count:%d]", m_Count, count);
  // Must be set before the warm-up below, since Update returns at once while inactive.
  m_Active = true;
  for (int k = 0; k < kImageCount; ++k)
    m_Images[size_t(k)] = m_pCache ? m_pCache->Acquire(files[size_t(k)], true, kSpriteColourKey) : nullptr;
  // With count 50 this makes 50,000 attempts at 1 in 1000, so about 50 spawns.
  for (int i = 0; i < kWarmUpUpdates; ++i) Update();
  m_Bright = 255;
  return true;
}

void CSandboxParticleSprite::Spawn(CRandom& random) {
  int i = int(random.Random(kImageCount));
  // Steps on to the next loaded slot, wrapping round: with only slot 2 loaded, a draw of 4 tries
  // 4, 0, 1, 2.
  for (int tries = 0; tries < kImageCount && !m_Images[size_t(i)]; ++tries) i = (i + 1) % kImageCount;
  // No picture loaded at all: nothing to throw.
  CTiledTextureImage* image = m_Images[size_t(i)];
  if (!image) return;
  const SIZE size = image->GetSize();
  const float w = float(m_AreaWidth), h = float(m_AreaHeight);

  Particle p;
  p.image = i;
  const int a = m_Angle;
  if ((a >= 0 && a <= 45) || (a >= 315 && a <= 360)) {
    p.x = -float(size.cx);
    // Spreads the start past both ends of the edge: height 480 gives -240 to 719.
    p.y = R(random, Twice(m_AreaHeight)) - h * 0.5f;
  } else if (a >= 46 && a <= 135) {
    p.x = R(random, Twice(m_AreaWidth)) - w * 0.5f;
    p.y = h;
  } else if (a >= 136 && a <= 225) {
    p.x = w;
    p.y = R(random, Twice(m_AreaHeight)) - h * 0.5f;
  } else {
    // Reached for 226 to 314 and also for angles outside 0..360.
    p.x = R(random, Twice(m_AreaWidth)) - w * 0.5f;
    p.y = -float(size.cy);
  }
  const float speed = float(m_Speed);
  // Speed 30 gives 29.0 to 31.9 before the picture's factor.
  const float v = speed + (R(random, uint32_t(m_Speed)) - speed * 0.33333334f) * 0.1f;
  // Adds a jitter of -0.55 to 1.1 degrees. Screen y grows downward, hence the minus in vy.
  const float d = (float(a) + (R(random, 100) - 33.0f) * 0.016666668f) * kDegree;
  p.vx = v * std::cos(d) * kImageSpeedFactor[i];
  p.vy = -v * std::sin(d) * kImageSpeedFactor[i];
  m_Particles.push_back(p);
}

void CSandboxParticleSprite::Update() {
  if (!m_Active) return;
  CRandom& random = GetParticleRandom();
  const int64_t limit = int64_t(m_Count) * kParticlesPerCount;
  // The random draw comes first, so each attempt uses one number even when the limit is reached.
  for (int n = 0; n < m_Count; ++n)
    if (random.Random(kSpawnChance) == 0 && int64_t(m_Particles.size()) < limit) Spawn(random);

  const float w = float(m_AreaWidth), h = float(m_AreaHeight);
  for (Particle& p : m_Particles) {
    if (!p.alive || p.dead) continue;
    p.x += p.vx;
    p.y += p.vy;
    // Needs no null test: Spawn stores only loaded slots, and Clear drops particles along with
    // pictures.
    const SIZE size = m_Images[size_t(p.image)]->GetSize();
    // Each edge counts only for a particle moving toward it; otherwise one that starts just
    // outside would die before entering.
    if ((p.vx >= 0.0f && p.x > w) || (p.vx < 0.0f && p.x < -float(size.cx)) || (p.vy >= 0.0f && p.y > h) ||
        (p.vy < 0.0f && p.y < -float(size.cy)))
      p.dead = true;
  }
  std::erase_if(m_Particles, [](const Particle& p) { return p.dead || !p.alive; });
}

void CSandboxParticleSprite::Draw() {
  if (!m_Active) return;
  for (const Particle& p : m_Particles) {
    CTiledTextureImage* image = m_Images[size_t(p.image)];
    if (!p.alive || p.dead || !image) continue;
    D3DMATRIX m;
    MatrixScaling(&m, p.scale, p.scale, 0.0f);
    image->DrawTransformedImageAdd(&m, p.x, p.y, AlphaColour(m_Bright));
  }
}
