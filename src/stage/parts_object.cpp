/*
 * Keeps a field of straight-moving pictures filled and draws it. Create loads the pictures and
 * runs the field forward; from then on Update emits parts, steps them and removes the dead in one
 * pass, and Draw reads the positions the last step left. The random choices share the object's one
 * generator, so their order shapes the field. The Emitter functions hold the rules the rain
 * objects use too.
 */
#include "stage/parts_object.h"

#include <algorithm>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/sine_table.h"
#include "stage/fixed_matrix.h"
#include "stage/quad_batch.h"

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kMinSpawn = 5;
constexpr float kCentre = 32.0f;  // the scaling centre of a 64 x 64 part

const char* const kPictures[CPartsObject::kPictureCount] = {"parts\\0_000_000.bmp", "parts\\0_000_001.bmp",
                                                            "parts\\0_000_002.bmp"};

int32_t Rand(CRandom& r, int64_t n) { return int32_t(r.Random(uint32_t(n))); }

}  // namespace

int EmitterSpawnCount(CRandom& random, size_t n, int m) {
  // The sign is tested first, because a negative m cast to size_t would become a huge limit. The
  // limit is soft: a batch may start at n == m and overshoot it. With m = 3000, 900 live parts
  // give max(Random(23), 5) and 1000 give max(Random(125), 5).
  if (m < 0 || n > size_t(m)) return 0;
  const int k = n < size_t(m / 3) ? Rand(random, m / 128) : Rand(random, m / 24);
  return std::max(k, kMinSpawn);
}

int32_t EmitterSpeed(CRandom& random, int picture, int s) {
  // Wide arithmetic: the base speed comes from a script.
  const int64_t S = s;
  // With S = 400 the speeds are 300..499 for picture 0, 150..249 for picture 1 and 83..182 for the
  // rest.
  switch (picture) {
    case 0: return int32_t(Rand(random, S / 2) + S - S / 4);
    case 1: return int32_t(Rand(random, S / 4) + S / 2 - S / 8);
    default: return int32_t(Rand(random, S / 4) + S / 3 - S / 8);
  }
}

void EmitterMove(int32_t* x, int32_t* y, int32_t direction, int32_t speed) {
  *x = int32_t(int64_t(*x) - ((int64_t(speed) * FixedSin(direction + 384)) >> 16));
  *y = int32_t(int64_t(*y) + ((int64_t(speed) * FixedSin(direction + 256)) >> 16));
}

void EmitterRecord::Move() {
  EmitterMove(&x, &y, direction, speed);
  // Division truncates toward zero, so x = -15 draws at 0 and -16 at -1; x and y keep the fraction
  // for the next move.
  drawX = x / 16;
  drawY = y / 16;
  if (speed == 0) alive = false;
}

void PartRecord::Step() {
  Move();
  // The same margin EmitPart spawns with, tested strictly: scale 1.5 gives u = 192, so x = -192 is
  // on the bound, not past it.
  const int u = int(scale * 128.0f);
  const int d = direction & 511;
  const bool right = drawX > u + kScreenW, left = drawX < -u;
  const bool top = drawY < -u, bottom = drawY > u + kScreenH;
  if (d < 128) {
    if (right || top) alive = false;
  } else if (d < 256) {
    if (left || top) alive = false;
  } else if (d < 384) {
    if (left || bottom) alive = false;
  } else if (right || bottom) {
    alive = false;
  }
}

CPartsObject::~CPartsObject() {
  m_Running = false;
  for (auto& p : m_Pictures) p.Release();
  m_Parts.clear();
}

bool CPartsObject::Create(int speed, int rotation, int maximum, bool) {
  m_Speed = speed;
  m_Rotation = rotation;
  m_Maximum = std::min(maximum, kMaxParts);
  for (int i = 0; i < kPictureCount; ++i)
    m_Pictures[i].LoadFromFile(kPictures[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  // Update does nothing until this is set, so it must precede the prefill.
  m_Running = true;
  for (int i = 0; i < kPrefillUpdates; ++i) Update();
  return true;
}

void CPartsObject::EmitPart() {
  PartRecord p;
  p.picture = Rand(m_Random, kPictureCount);
  p.direction = Rand(m_Random, 40) - 20;
  if (p.direction < 0) p.direction += 512;
  p.scale = float(Rand(m_Random, 20480)) / 1024.0f;
  const int u = int(p.scale * 128.0f);
  switch (Rand(m_Random, 4)) {
    case 0:
      p.x = -u;
      p.y = Rand(m_Random, kScreenH);
      break;
    case 1:
      p.x = u + kScreenW;
      p.y = Rand(m_Random, kScreenH);
      break;
    case 2:
      p.x = Rand(m_Random, kScreenW);
      p.y = -u;
      break;
    default:
      p.x = Rand(m_Random, kScreenW);
      p.y = u + kScreenH;
      break;
  }
  p.x *= 16;
  p.y *= 16;
  p.speed = EmitterSpeed(m_Random, p.picture, m_Speed);
  m_Parts.push_back(p);
}

void CPartsObject::RemoveDeadParts() {
  m_Parts.remove_if([](const PartRecord& p) { return !p.alive; });
}

void CPartsObject::Update() {
  if (m_Running) UpdateEmitter(m_Random, m_Maximum, m_Parts, [this] { EmitPart(); });
}

D3DMATRIX CPartsObject::PartMatrix(const PartRecord& p) const {
  // Scaling about the part's centre needs this shift first; the rotation comes last and so turns
  // the placed part about the screen's origin.
  D3DMATRIX m = FixedTranslation(-kCentre, -kCentre);
  m = MatrixThen(m, FixedScaling(p.scale, p.scale, 0));
  m = MatrixThen(m, FixedTranslation(float(p.drawX) + kCentre, float(p.drawY) + kCentre));
  return MatrixThen(m, FixedRotation(2 * m_Rotation));
}

void CPartsObject::Draw() {
  if (!IsEffectsOn()) return;
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  {
    // The inner block makes the batch's destructor flush while linear filtering is still set.
    CQuadBatch batch;
    for (const PartRecord& p : m_Parts) batch.AddTransformedImage(m_Pictures[p.picture], PartMatrix(p), 0xFFFFFFFFu);
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void CPartsObject::Pause() {
  for (auto& p : m_Pictures)
    if (p.IsValid()) p.SaveAndRelease();
}

void CPartsObject::Resume() {
  for (auto& p : m_Pictures) p.RestoreSaved();
}
