/*
 * Emits, moves and draws streaks of one shared picture: CRainObject sends them in from around the
 * screen, CRainExObject outward from near one point. Create builds the picture and prefills the
 * field through Update, which runs the emitter loop and speed rules shared with CPartsObject. Draw
 * turns each streak's position and direction into a matrix; the burst also computes its own
 * vertices, because each end has its own alpha.
 */
#include "stage/rain_object.h"

#include <algorithm>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "stage/fixed_matrix.h"
#include "stage/quad_batch.h"

namespace {

constexpr float kHalfLength = 202.0f;  // the streak picture's centre
constexpr float kHalfHeight = 3.0f;
constexpr float kScreenCentreX = 400.0f, kScreenCentreY = 300.0f;
// The bounds lie 404 pixels, twice kHalfLength, outside the 800 x 600 screen; kNear serves both x
// and y.
constexpr int32_t kFar = 1204, kNear = -404, kFarY = 1004;
constexpr D3DCOLOR kRainColour = 0x80C8C8C8u;
constexpr int kDrawnAlphaMax = 200;

int32_t Rand(CRandom& r, int64_t n) { return int32_t(r.Random(uint32_t(n))); }

// Past the fixed bounds on the sides the direction moves toward.
bool HasLeft(int32_t x, int32_t y, int32_t direction) {
  // Masking also brings negative directions into 0..511. The sides a drop comes from are not
  // tested, so one entering rightward from x = -888 survives its way in.
  const int d = direction & 511;
  if (d < 128) return x > kFar || y < kNear;
  if (d < 256) return x < kNear || y < kNear;
  if (d < 384) return x < kNear || y > kFarY;
  return x > kFar || y > kFarY;
}

int32_t Grow(int32_t alpha, int32_t speed) {
  // At speed 120 a step adds 2.4, and the cut to an integer keeps 2; the fraction is not carried
  // over.
  const float grown = float(alpha) + float(speed) * 0.02f;
  return std::min(int32_t(grown), int32_t(255));
}

}  // namespace

void RainDrop::Step() {
  Move();
  if (HasLeft(drawX, drawY, direction)) alive = false;
}

void RainExDrop::Step() {
  Move();
  trailingAlpha = Grow(trailingAlpha, speed);
  leadingAlpha = Grow(leadingAlpha, speed);
  if (HasLeft(drawX, drawY, direction)) alive = false;
}

// ---- shared ----

CRainBase::~CRainBase() { ReleasePicture(); }

void CRainBase::ReleasePicture() {
  m_DropPicture.Release();
  m_SourcePicture.Release();
}

void CRainBase::BuildDropPicture() {
  ReleasePicture();
  // After a failed load the drop picture stays empty: the streaks still move, but nothing is
  // drawn.
  if (!m_SourcePicture.LoadFromFile("sys\\rain.bmp", D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, false)) return;
  const SIZE s = m_SourcePicture.GetSize();
  if (!m_DropPicture.Create(s.cx, kDropRows, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return;
  m_DropPicture.Clear();
  m_DropPicture.CopyFromTextureImage(&m_SourcePicture, 0, 0, 0, 0, s.cx, std::min<int>(s.cy, kDropRows));
}

D3DMATRIX CRainBase::StreakMatrix(int drawX, int drawY, int direction, int fieldRotation) {
  // Two rotations about different centres: the streak turns about its own, then the placed streak
  // turns with the field about (400, 300). At drawX 198, drawY 297 both centres coincide, so the
  // field rotation leaves that streak's centre in place.
  D3DMATRIX m = FixedTranslation(-kHalfLength, -kHalfHeight);
  m = MatrixThen(m, FixedScaling(0.5f, 0.3f, 0));
  m = MatrixThen(m, FixedRotation(-direction));
  m = MatrixThen(m, FixedTranslation(float(drawX) + kHalfLength, float(drawY) + kHalfHeight));
  m = MatrixThen(m, FixedTranslation(-kScreenCentreX, -kScreenCentreY));
  m = MatrixThen(m, FixedRotation(2 * fieldRotation));
  return MatrixThen(m, FixedTranslation(kScreenCentreX, kScreenCentreY));
}

// ---- rain ----

CRainObject::~CRainObject() {
  m_Running = false;
  m_Streaks.clear();
}

bool CRainObject::Create(int speed, int rotation, int maximum, bool) {
  m_Speed = speed;
  m_Rotation = rotation;
  m_Maximum = std::min(maximum, CPartsObject::kMaxParts);
  BuildDropPicture();
  m_Running = true;
  for (int i = 0; i < kPrefillUpdates; ++i) Update();
  return true;
}

void CRainObject::EmitDrop() {
  RainDrop d;
  d.picture = Rand(m_Random, kPictureCount);
  // Gives -10..0, wrapped to 502..511 or 0: to the right, at most slightly downward.
  d.direction = Rand(m_Random, 11) - 10;
  if (d.direction < 0) d.direction += 512;
  // Removing this draw would shift every later value taken from the generator.
  Rand(m_Random, 20480);  // drawn and not used
  switch (Rand(m_Random, 4)) {
    case 0:
      d.x = -888;
      d.y = Rand(m_Random, 900) - 90;
      break;
    case 1:
      // Already past kFar, and every direction chosen above tests that side, so at a positive
      // speed these drops die in the same update.
      d.x = 1688;
      d.y = Rand(m_Random, 900) - 90;
      break;
    case 2:
      d.x = Rand(m_Random, 1200) - 120;
      d.y = -888;
      break;
    default:
      d.x = Rand(m_Random, 1200) - 120;
      d.y = 1488;
      break;
  }
  d.x *= 16;
  d.y *= 16;
  d.speed = EmitterSpeed(m_Random, d.picture, m_Speed);
  m_Streaks.push_back(d);
}

void CRainObject::Update() {
  if (m_Running) UpdateEmitter(m_Random, m_Maximum, m_Streaks, [this] { EmitDrop(); });
}

void CRainObject::Draw() {
  if (!IsEffectsOn()) return;
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  {
    CQuadBatch batch;
    for (const RainDrop& d : m_Streaks)
      batch.AddTransformedImage(m_DropPicture, StreakMatrix(d.drawX, d.drawY, d.direction, m_Rotation), kRainColour);
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

// ---- burst ----

CRainExObject::~CRainExObject() {
  m_Running = false;
  m_Streaks.clear();
}

bool CRainExObject::Create(int speed, int, int maximum, int x, int y, bool) {
  m_Speed = speed;
  m_Maximum = std::min(maximum, CPartsObject::kMaxParts);
  m_Emitter = POINT{x, y};
  BuildDropPicture();
  m_Running = true;
  for (int i = 0; i < kPrefillUpdates; ++i) Update();
  return true;
}

void CRainExObject::EmitDrop() {
  RainExDrop d;
  d.picture = Rand(m_Random, kPictureCount);
  d.direction = Rand(m_Random, 512);
  Rand(m_Random, 20480);  // drawn and not used
  const int32_t rx = Rand(m_Random, 20);
  // The 202 cancels the half length StreakMatrix adds: emitter x 400 with rx 10 stores 198 * 16,
  // and the streak's centre lands on 400.
  d.x = int32_t((int64_t(m_Emitter.x) + rx - 10 - 202) * 16);
  d.y = int32_t((int64_t(m_Emitter.y) + Rand(m_Random, 20) - 10) * 16);
  d.speed = EmitterSpeed(m_Random, d.picture, m_Speed);
  Rand(m_Random, 512);  // drawn and not used
  m_Streaks.push_back(d);
}

void CRainExObject::Update() {
  if (m_Running) UpdateEmitter(m_Random, m_Maximum, m_Streaks, [this] { EmitDrop(); });
}

bool CRainExObject::StreakVertices(const RainExDrop& d, CTexturedVertex out[4]) {
  CSingleTextureImage& picture = m_DropPicture;
  if (!picture.IsValid()) return false;
  const SIZE s = picture.GetSize();
  const SIZE t = picture.GetTextureSize();
  const float w = float(s.cx), h = float(s.cy);
  // The texture may be larger than the picture: 400 pixels in a 512 texture end at u = 0.78125.
  const float u = w / float(t.cx), v = h / float(t.cy);
  // The stored alphas can grow to 255, but drawing stops at 200.
  const D3DCOLOR back = D3DCOLOR(uint32_t(std::clamp(d.trailingAlpha, 0, kDrawnAlphaMax)) << 24 | 0xFFFFFFu);
  const D3DCOLOR front = D3DCOLOR(uint32_t(std::clamp(d.leadingAlpha, 0, kDrawnAlphaMax)) << 24 | 0xFFFFFFu);
  const D3DMATRIX m = StreakMatrix(d.drawX, d.drawY, d.direction, 0);
  // The half-pixel shift lines texels up with pixels in Direct3D 8.
  const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {w - 0.5f, -0.5f, u, 0}, {-0.5f, h - 0.5f, 0, v},
                               {w - 0.5f, h - 0.5f, u, v}};
  for (int i = 0; i < 4; ++i) {
    CVector3 p(corners[i][0], corners[i][1], 0);
    p.Vec3TransformCoord(nullptr, &m);
    // The left corners carry a literal u of 0, so the exact comparison gives them the trailing
    // alpha and the right corners the leading one.
    out[i] = {p.x, p.y, p.z, 1.0f, corners[i][2] == 0 ? back : front, corners[i][2], corners[i][3]};
  }
  return true;
}

void CRainExObject::Draw() {
  if (!IsEffectsOn()) return;
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  {
    CQuadBatch batch;
    CTexturedVertex q[4];
    // The quads share one tile, so the batch stays a single run however many streaks there are.
    for (const RainExDrop& d : m_Streaks)
      if (StreakVertices(d, q)) batch.AddQuad(m_DropPicture.GetTile(0, 0), q);
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}
