#include "ui/appear_effect_kinds.h"

#include <new>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "foundation/sine_table.h"
#include "image/texture_image.h"
#include "ui/jitter_appear_effect.h"

namespace {

using Range = CTweenAppearEffect::Range;

// The tweens of kinds 1-41: A, then B, then C where the kind has them.
struct KindTweens {
  int count;
  Range ranges[3];
};

KindTweens TweensOf(int kind) {
  const Range fade{0, 256};
  if (kind == 1) return {1, {fade}};
  if (kind >= 38) {
    const Range turn{0, 1024};
    return (kind & 1) ? KindTweens{3, {turn, turn, fade}} : KindTweens{2, {turn, turn}};
  }
  Range a{0, 1024};
  if (kind == 6 || kind == 7) a = {0, 384};
  else if (kind == 8 || kind == 9) a = {256, 640};
  else if (kind >= 10 && kind <= 13) a = {0, 512};
  else if ((kind >= 14 && kind <= 25) || kind >= 34) a = {0, 128};
  return (kind & 1) ? KindTweens{2, {a, fade}} : KindTweens{1, {a}};
}

float S(int32_t angle) { return float(FixedSin(angle)) / 65536.0f; }

D3DMATRIX Translation(float x, float y) {
  D3DMATRIX m;
  MatrixTranslation(&m, x, y, 0.0f);
  return m;
}

D3DMATRIX Scaling(float sx, float sy) {
  D3DMATRIX m;
  MatrixScaling(&m, sx, sy, 1.0f);
  return m;
}

D3DMATRIX Times(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX m;
  MultiplyMatrix(&m, &a, &b);
  return m;
}

}  // namespace

CTweenAppearEffect::CTweenAppearEffect(int kind, int count, const Range* ranges) : m_Kind(kind), m_Count(count) {
  for (int i = 0; i < 3; ++i) m_Ranges[i] = i < count ? ranges[i] : Range{0, 0};
  SetHidden();
}

void CTweenAppearEffect::Begin() {
  for (int i = 0; i < m_Count; ++i) {
    const int32_t step = m_Tweens[i].GetStep();
    m_Tweens[i].Set(m_Ranges[i].from, m_Ranges[i].to, GetDuration());
    m_Tweens[i].Seek(step);
  }
}

void CTweenAppearEffect::JumpToShown() {
  for (int i = 0; i < m_Count; ++i) {
    m_Tweens[i].Set(m_Ranges[i].from, m_Ranges[i].to, GetDuration());
    m_Tweens[i].Seek(GetDuration());
  }
}

void CTweenAppearEffect::JumpToHidden() {
  for (int i = 0; i < m_Count; ++i) {
    m_Tweens[i].Set(m_Ranges[i].from, m_Ranges[i].to, GetDuration());
    m_Tweens[i].Seek(0);
  }
}

bool CTweenAppearEffect::StepAppear() {
  bool done = true;
  for (int i = 0; i < m_Count; ++i) {
    m_Tweens[i].StepForward();
    done = done && m_Tweens[i].IsAtEnd();
  }
  return done;
}

bool CTweenAppearEffect::StepDisappear() {
  bool done = true;
  for (int i = 0; i < m_Count; ++i) {
    m_Tweens[i].StepBack();
    done = done && m_Tweens[i].IsAtStart();
  }
  return done;
}

CTweenKindAppearEffect::CTweenKindAppearEffect(int kind)
    : CTweenAppearEffect(kind, TweensOf(kind).count, TweensOf(kind).ranges) {}

bool CTweenKindAppearEffect::IsLinear() const { return (m_Kind >= 2 && m_Kind <= 25) || m_Kind >= 38; }

void CTweenKindAppearEffect::ComputePose(const D3DMATRIX* caller, D3DMATRIX* out, D3DCOLOR* colour) {
  const int k = m_Kind;
  const int32_t t = m_Tweens[0].GetValue();
  const int32_t u = m_Tweens[1].GetValue();
  const int w = m_SourceRect.right - m_SourceRect.left;
  const int h = m_SourceRect.bottom - m_SourceRect.top;
  const float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
  const D3DMATRIX placed = Times(*caller, Translation(float(m_X), float(m_Y)));

  // The fade tween is the last one of the odd kinds and the only one of kind 1.
  const bool fades = k == 1 || (k & 1);
  const int32_t f = m_Tweens[m_Count - 1].GetValue();
  *colour = fades ? D3DCOLOR(uint32_t(f * m_Alpha / 256) << 24 | 0xFFFFFFu) : AlphaColour();

  if (k == 1) {
    *out = placed;
  } else if (k <= 25) {
    float sx = 1.0f, sy = 1.0f, px = hw, py = hh;
    switch ((k - 2) / 2) {
      case 0:  // 2, 3
        sx = sy = float(t) / 1024.0f;
        break;
      case 1:  // 4, 5
        sx = sy = 1.0f + float(1024 - t) / 1024.0f;
        break;
      case 2:  // 6, 7
      case 3:  // 8, 9
        sx = sy = 1.0f + 0.7f * S(t + 128);
        break;
      case 4:  // 10, 11
        sx = 1.0f + 0.6f * S(t);
        sy = 1.0f + 0.6f * S(t + 256);
        break;
      case 5:  // 12, 13
        sx = 1.0f + 0.6f * S(t + 256);
        sy = 1.0f + 0.6f * S(t);
        break;
      case 6:  // 14, 15
        sx = 1.0f + S(t + 128);
        sy = 1.0f + S(t - 128);
        break;
      case 7:  // 16, 17
        sx = 1.0f + S(t - 128);
        sy = 1.0f + S(t + 128);
        break;
      case 8:  // 18, 19: the top edge stays
        sy = S(t);
        py = 0.0f;
        break;
      case 9:  // 20, 21: the bottom edge stays
        sy = S(t);
        py = float(h);
        break;
      case 10:  // 22, 23: the left edge stays
        sx = S(t);
        px = 0.0f;
        break;
      default:  // 24, 25: the right edge stays
        sx = S(t);
        px = float(w);
        break;
    }
    *out = Times(Times(Times(Translation(-px, -py), Scaling(sx, sy)), Translation(px, py)), placed);
  } else if (k <= 37) {
    int32_t angle;
    int32_t sign;
    switch ((k - 26) / 2) {
      case 0:  // 26, 27
        angle = t >> 2, sign = -1;
        break;
      case 1:  // 28, 29
        angle = t >> 2, sign = 1;
        break;
      case 2:  // 30, 31
        angle = t >> 1, sign = -1;
        break;
      case 3:  // 32, 33
        angle = t >> 1, sign = 1;
        break;
      case 4:  // 34, 35
        angle = t + 128, sign = 1;
        break;
      default:  // 36, 37
        angle = t + 384, sign = 1;
        break;
    }
    const int64_t half = int64_t(sign) * (h / 2);
    const int32_t dy = int32_t((int64_t(FixedSin(angle)) * half) >> 16);
    *out = Times(*caller, Translation(float(m_X), float(m_Y + dy)));
  } else {
    const int32_t a = FixedSin(t / 8) >> 6;
    const float s = k <= 39 ? float(u) / 1024.0f : 1.0f + float(1024 - u) / 1024.0f;
    D3DMATRIX rot;
    const float c = S(a + 128), sn = S(a);
    MatrixSet(&rot, c, sn, 0, 0, -sn, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    *out = Times(Times(Times(Times(Translation(-hw, -hh), rot), Scaling(s, s)), Translation(hw, hh)), placed);
  }
}

void CTweenKindAppearEffect::DrawAppearing(const D3DMATRIX* matrix) {
  if (!GetSource()) return;
  D3DMATRIX m;
  D3DCOLOR colour;
  ComputePose(matrix, &m, &colour);
  CD3DDevice* device = IsLinear() ? GetD3DDevice() : nullptr;
  if (device) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  DrawSourceRect(&m, colour);
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

CAppearEffect* CAppearEffectFactory::Create(int kind) {
  if (unsigned(kind) - 1u >= 43u) return new (std::nothrow) CPlainAppearEffect();
  if (kind == 42) return new (std::nothrow) CAppearEffect42();
  if (kind == 43) return new (std::nothrow) CAppearEffect43();
  return new (std::nothrow) CTweenKindAppearEffect(kind);
}
