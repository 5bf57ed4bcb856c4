/*
 * Simulates six particle patterns and draws them as additive quads. Begin empties the particle
 * list and lets PatternStart fill it in advance; each Update then spawns by pattern, moves the
 * particles and erases the finished ones, and Draw turns the rest into matrices and grey levels.
 * Parameters and pictures have to be set before Begin, since the first spawns read them. The
 * random generators belong to the patterns, so systems of the same pattern draw from one sequence.
 */
#include "stage/particle_system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "foundation/matrix.h"
#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "image/texture_draw.h"
#include "stage/fixed_matrix.h"
#include "stage/particle_system_test_hooks.h"
#include "stage/quad_batch.h"

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

std::unique_ptr<CRandom>& PatternRandomSlot(int pattern) {
  static std::unique_ptr<CRandom> randoms[CParticleSystem::kPatternCount];
  return randoms[pattern];
}

CRandom& PatternRandom(int pattern) {
  std::unique_ptr<CRandom>& slot = PatternRandomSlot(pattern);
  // Made on first use, so after ResetParticleRandoms the next call starts a new generator.
  if (!slot) slot = std::make_unique<CRandom>();
  return *slot;
}

float Sin(int a) { return float(FixedSin(a)) / 65536.0f; }
// A turn has 512 steps, so the cosine is the sine 128 steps, a quarter turn, ahead.
float Cos(int a) { return float(FixedSin(a + 128)) / 65536.0f; }

// The remainder keeps the sign of a, hence the second step: -40 gives -40, then 472.
int Reduce512(int64_t a) { return int(((a % 512) + 512) % 512); }

// A float truncated toward zero, limited to what an int holds (NaN as 0):
// records read from a saved game may carry any float.
int32_t TruncInt(float v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, so what passes both limits converts without
  // overflow.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

// A float truncated toward zero as a 512-step angle; 0 for what no integer
// holds.
int TruncAngle(float a) {
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0. The
  // mask wraps negative angles correctly: -1.5 becomes -1, then 511.
  if (!(std::fabs(a) < 9.0e18f)) return 0;
  return int(int64_t(a) & 511);
}

}  // namespace

void ResetParticleRandoms() {
  for (int i = 0; i < CParticleSystem::kPatternCount; ++i) PatternRandomSlot(i).reset();
}

bool SameParticleParams(const CParticleParams& a, const CParticleParams& b) {
  for (int i = 0; i < 5; ++i)
    if (a.m_Images[i] != b.m_Images[i]) return false;
  // Floats are compared exactly, and a NaN makes a set differ even from itself.
  return a.m_Float1 == b.m_Float1 && a.m_Float2 == b.m_Float2 && a.m_Int1 == b.m_Int1 && a.m_Int2 == b.m_Int2 &&
         a.m_Int3 == b.m_Int3 && a.m_Float3 == b.m_Float3 && a.m_Float4 == b.m_Float4;
}

bool CParticleSystem::SetParams(const CParticleParams& params) {
  m_Params = params;
  bool ok = true;
  for (int i = 0; i < 5; ++i) {
    if (params.m_Images[i].empty()) continue;
    // One failure does not end the loop; the other pictures still load and can be used.
    if (!m_Images[i].LoadFromFile(params.m_Images[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) ok = false;
  }
  return ok;
}

void CParticleSystem::Clear() {
  m_Params.Reset();
  for (CTiledTextureImage& image : m_Images) image.Release();
}

bool CParticleSystem::HasImage() {
  for (CTiledTextureImage& image : m_Images)
    if (image.IsValid()) return true;
  return false;
}

void CParticleSystem::Begin() {
  m_Particles.clear();
  m_Running = true;
  PatternStart();
}

void CParticleSystem::Update() {
  if (m_Running) PatternStep();
}

// The lower limit matters to PatternStep, where a negative amount would turn into a huge unsigned
// count.
int64_t CParticleSystem::Amount() const { return std::clamp<int64_t>(m_Params.m_Int3, 0, kMaxAmount); }

bool CParticleSystem::InArc(int a) const {
  const int64_t angle = m_Params.m_Int1, half = m_Params.m_Int2 / 2;
  const int lower = Reduce512(angle - half), upper = Reduce512(angle + half);
  // Equal ends mean every direction passes: a width of 512 about 0 gives 256 for both, and a width
  // of 0 does the same.
  if (lower == upper) return true;
  if (lower < upper) return lower <= a && a <= upper;
  // The arc crosses step 0: angle 0 with width 100 gives 462 and 50, so 470 and 20 pass but 100
  // does not.
  return a >= lower || a <= upper;
}

CParticle* CParticleSystem::Spawn(CRandom& random) {
  // Without a valid picture the loop below would never end.
  if (!HasImage() || m_Particles.size() >= kMaxParticles) return nullptr;
  CParticle p;
  do {
    p.image = int32_t(random.Random(5));
  } while (!m_Images[p.image].IsValid());
  MatrixIdentity(&p.matrix);
  p.swayAmplitude = m_Params.m_Float2 * 30.0f;
  p.swayAngle = 0;
  m_Particles.push_back(p);
  // Points into the list, so the caller has to fill the particle in before the next spawn.
  return &m_Particles.back();
}

// Patterns 0 and 2: from the emitter outward.
void CParticleSystem::SpawnOutward(CRandom& random, int a, float speed, float lifeStep) {
  CParticle* p = Spawn(random);
  if (!p) return;
  p->x = m_Params.m_Float3;
  p->y = m_Params.m_Float4;
  p->life = 255.0f;
  p->vx = Cos(a) * speed;
  p->vy = Sin(a) * speed;
  // Life falls from 255 to 0: at m_Float1 = 1 pattern 0 loses 3 a step, lasting 85 steps and
  // travelling 680 pixels.
  p->lifeStep = lifeStep;
  p->swaySpeed = speed * 0.6f;
}

// Patterns 1 and 3: from the circle of radius V + 512 toward the emitter.
void CParticleSystem::SpawnInward(CRandom& random, int a) {
  CParticle* p = Spawn(random);
  if (!p) return;
  // Negative for a positive speed, so the angle that places the particle also sends it back to the
  // centre. At m_Float1 = 1 it starts 504 away and moves 8 a step, arriving at step 63; its life,
  // growing by 4, passes 255 at step 64.
  const float v = m_Params.m_Float1 * -8.0f;
  const float radius = v + 512.0f;
  p->x = m_Params.m_Float3 + float(TruncInt(Cos(a) * radius));
  p->y = m_Params.m_Float4 + float(TruncInt(Sin(a) * radius));
  p->life = 0;
  p->vx = Cos(a) * v;
  p->vy = Sin(a) * v;
  p->lifeStep = m_Params.m_Float1 * 4.0f;
  p->swaySpeed = v * 0.6f;
}

void CParticleSystem::SpawnStream(CRandom& random) {
  if (random.Random(10) != 0) return;
  // Repeats the test in Spawn, so that no random numbers are used up in vain and the pointer below
  // cannot be null.
  if (!HasImage() || m_Particles.size() >= kMaxParticles) return;
  const int r = int(random.Random(200));
  // r runs from 0 to 199, which varies the speed from 6 to 9.98 times m_Float1.
  const float factor = m_Params.m_Float1 * (8.0f + 0.02f * float(r - 100));
  const int b = int(random.Random(1024));
  CParticle* p = Spawn(random);
  p->x = 400.0f + 512.0f * Cos(b);
  p->y = 300.0f + 512.0f * Sin(b);
  p->life = 255.0f;
  const int direction = Reduce512(m_Params.m_Int1);
  p->vx = Cos(direction) * factor;
  p->vy = Sin(direction) * factor;
  p->lifeStep = 0;
  p->swayAngle = float(random.Random(1024));
  p->swaySpeed = factor * 0.6f;
}

void CParticleSystem::PatternStart() {
  const float speed = m_Params.m_Float1;
  switch (m_Pattern) {
    case 0:
    case 1: {
      CRandom& random = PatternRandom(m_Pattern);
      // Amount 1000 gives 30 evenly spaced directions: 0, 17, 34 and so on. Below 34 n is 0 and
      // the loop, with its division by n, is not entered.
      const int64_t n = Amount() * 30 / 1000;
      for (int64_t k = 0; k < n; ++k) {
        const int a = int(k * 512 / n);
        if (!InArc(a)) continue;
        if (m_Pattern == 0)
          SpawnOutward(random, a, speed * 8.0f, speed * -3.0f);
        else
          SpawnInward(random, a);
      }
      break;
    }
    case 5:
      // Runs the stream ahead so that it is already spread out at the first Draw; pattern 4 starts
      // empty instead.
      for (int i = 0; i < 1000; ++i) PatternStep();
      break;
    default:
      break;
  }
}

void CParticleSystem::Move() {
  for (CParticle& p : m_Particles) {
    p.x += p.vx;
    p.y += p.vy;
    p.life += p.lifeStep;
    p.swayAngle += p.swaySpeed;
  }
}

void CParticleSystem::PatternStep() {
  CRandom& random = PatternRandom(m_Pattern);
  const float speed = m_Params.m_Float1;
  switch (m_Pattern) {
    case 2:
    case 3: {
      const uint32_t n = random.Random(uint32_t(Amount() * 6 / 1000));
      for (uint32_t i = 0; i < n; ++i) {
        const int a = int(random.Random(512));
        if (!InArc(a)) continue;
        if (m_Pattern == 2)
          SpawnOutward(random, a, speed * 8.0f, speed * -4.0f);
        else
          SpawnInward(random, a);
      }
      break;
    }
    case 4:
    case 5: {
      // Each try succeeds one time in ten: amount 1000 makes up to 59 tries, about 3 particles a
      // step.
      const uint32_t n = random.Random(uint32_t(Amount() * 60 / 1000));
      for (uint32_t i = 0; i < n; ++i) SpawnStream(random);
      break;
    }
    default:
      break;
  }
  // Moves the new particles as well, and comes before the erasing so that finished ones are not
  // left for Draw.
  Move();
  std::erase_if(m_Particles, [this](const CParticle& p) {
    switch (m_Pattern) {
      case 0:
      case 2:
        return p.life <= 0;
      case 1:
      case 3:
        return p.life >= 255.0f;
      default: {
        // The limits are the spawn circle's extent, 400 and 300 plus or minus 512. An axis counts
        // while the particle has not passed the limit it is heading for, so one starting on the
        // edge survives; an axis without movement leaves the decision to the other.
        const bool insideX = (p.vx > 0 && p.x <= 912.0f) || (p.vx < 0 && p.x >= -112.0f);
        const bool insideY = (p.vy > 0 && p.y <= 812.0f) || (p.vy < 0 && p.y >= -212.0f);
        return !insideX && !insideY;
      }
    }
  });
}

D3DMATRIX CParticleSystem::ParticleMatrix(const CParticle& p) {
  const SIZE size = m_Images[p.image].GetSize();
  const float d = (p.vx == 0 && p.vy == 0) ? 0.0f : std::atan2(p.vy, p.vx);
  const float w = Sin(TruncAngle(p.swayAngle)) * p.swayAmplitude;
  // A quarter turn from the direction of travel, so the sway is sideways: a particle moving right
  // sways up and down. It is added only here and does not affect when the particle is erased.
  const float wx = w * std::cos(d + kHalfPi), wy = w * std::sin(d + kHalfPi);
  D3DMATRIX m = FixedTranslation(float(size.cx) * -0.5f, float(size.cy) * -0.5f);
  m = MatrixThen(m, p.matrix);
  m = MatrixThen(m, FixedTranslation(float(size.cx) * 0.5f, float(size.cy) * 0.5f));
  m = MatrixThen(m, FixedTranslation(p.x - float(size.cx / 2), p.y - float(size.cy / 2)));
  return MatrixThen(m, FixedTranslation(wx, wy));
}

bool CParticleSystem::IsOnScreen(const CParticle& p, const D3DMATRIX& m) {
  const SIZE size = m_Images[p.image].GetSize();
  CVector3 a(0, 0, 0), b(float(size.cx), float(size.cy), 0);
  a.Vec3TransformCoord(nullptr, &m);
  b.Vec3TransformCoord(nullptr, &m);
  // A matrix that mirrors the picture swaps the corners, so they are sorted first.
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  // Beyond what an int holds the particle is far off the screen anyway.
  if (!(left < 1.0e9f && right > -1.0e9f && top < 1.0e9f && bottom > -1.0e9f)) return false;
  // Conversion cuts toward zero, so the box grows by a pixel on each side: a right edge at 0.5
  // becomes 1 and still counts as visible.
  const int l = int(left) - 1, r = int(right) + 1, t = int(top) - 1, bt = int(bottom) + 1;
  return l < kScreenWidth && r > 0 && t < kScreenHeight && bt > 0 && l < r && t < bt;
}

D3DCOLOR CParticleSystem::ParticleColour(const CParticle& p) const {
  // Blending is additive, so darkening the colour fades the particle: bright 128 with life 51
  // gives 25.
  const float v = float(m_Bright) * p.life * (1.0f / 255.0f);
  const uint32_t b = !(v > 0) ? 0u : v >= 255.0f ? 255u : uint32_t(v);
  return D3DCOLOR(0xFF000000u | b << 16 | b << 8 | b);
}

void CParticleSystem::Draw() {
  if (!m_Running) return;
  CQuadBatch batch(CQuadBatch::kAdd);
  for (const CParticle& p : m_Particles) {
    CTiledTextureImage& image = m_Images[p.image];
    // Clear releases the pictures but leaves the particles in the list.
    if (!image.IsValid()) continue;
    const D3DMATRIX m = ParticleMatrix(p);
    if (IsOnScreen(p, m)) batch.AddTransformedImage(image, m, ParticleColour(p));
  }
}
