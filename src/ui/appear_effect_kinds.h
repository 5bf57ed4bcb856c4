// The numbered appear effects 1-43 and their factory.
//
// Every kind holds one to three linear tweens (A, B, C) with fixed ranges and
// runs them with one protocol: the begin hooks of both directions re-set
// each tween to its range over the current duration and seek back to the
// step it stood at (so a reversal runs back from where it was, on the new
// duration); JumpToShown / JumpToHidden re-set and seek to the last step /
// step 0; StepAppear steps every tween forward and finishes when all are at
// their end; StepDisappear steps back and finishes when all are at the
// start; a disappear draws the appear pose of the current step. A duration
// of 0 counts as 1, a negative one as its absolute value.
//
// The draw of kinds 1-41 (DrawAppearing; nothing without an image), with
// w x h the source rectangle, (x, y) the position, C the caller's matrix,
// S(a) = FixedSin(a) / 65536 in single precision, T a translation, D a
// scaling, R(a) the rotation [[cos, sin], [-sin, cos]] with cos = S(a + 128)
// and sin = S(a), products in row-vector order (the left factor first):
//   kind 1: C x T(x, y), colour fade with f = t (A 0..256);
//   scale kinds 2-25: T(-p) x D(sx, sy) x T(p) x C x T(x, y) about the
//     pivot p (the centre, or the middle of an edge for 18-25), the scales
//     of the table in appear_effect_kinds.cpp, linear filtering for the
//     draw and point filtering after it;
//   offset kinds 26-37: C x T(x, y + dy), dy = (FixedSin(angle) x k) >> 16
//     with k = -(h / 2) (up) or +(h / 2) (down);
//   turn kinds 38-41: T(-w/2, -h/2) x R(FixedSin(t / 8) >> 6) x D(s, s) x
//     T(w/2, h/2) x C x T(x, y), s from tween B, linear filtering;
// the even kinds from 2 up (and 38, 40) draw with alpha << 24 | 0xFFFFFF,
// the odd ones from 3 up with the fade colour (f x alpha / 256) << 24 |
// 0xFFFFFF, f being the last tween (0..256).
//
// Kinds 42 and 43 (jitter_appear_effect.h) use the protocol with one tween A
// 0..256 and draw their own way.
#pragma once

#include "foundation/interpolator.h"
#include "ui/appear_effect.h"

// The tween protocol shared by every numbered kind.
class CTweenAppearEffect : public CAppearEffect {
 public:
  struct Range {
    int32_t from, to;
  };
  // count tweens (1-3) with these ranges; hidden.
  CTweenAppearEffect(int kind, int count, const Range* ranges);

  void OnBeginAppear() override { Begin(); }
  void OnBeginDisappear() override { Begin(); }
  void JumpToShown() override;
  void JumpToHidden() override;
  bool StepAppear() override;
  bool StepDisappear() override;
  void DrawDisappearing(const D3DMATRIX* matrix) override { DrawAppearing(matrix); }

  int GetKind() const { return m_Kind; }
  int GetTweenCount() const { return m_Count; }
  // Tween 0 (A), 1 (B) or 2 (C).
  const CLinearInterpolator& GetTween(int i) const { return m_Tweens[i]; }

 protected:
  void Begin();

  int m_Kind;
  int m_Count;
  Range m_Ranges[3];
  CLinearInterpolator m_Tweens[3];
};

// Kinds 1-41: the pose and colour of the current tween values.
class CTweenKindAppearEffect : public CTweenAppearEffect {
 public:
  explicit CTweenKindAppearEffect(int kind);
  void DrawAppearing(const D3DMATRIX* matrix) override;

  // The matrix and colour the draw uses now (for the draw and its tests),
  // and whether it filters linearly.
  void ComputePose(const D3DMATRIX* caller, D3DMATRIX* out, D3DCOLOR* colour);
  bool IsLinear() const;
};

template <int Kind>
class CAppearEffectKind : public CTweenKindAppearEffect {
 public:
  CAppearEffectKind() : CTweenKindAppearEffect(Kind) {}
};

using CAppearEffect01 = CAppearEffectKind<1>;
using CAppearEffect02 = CAppearEffectKind<2>;
using CAppearEffect03 = CAppearEffectKind<3>;
using CAppearEffect04 = CAppearEffectKind<4>;
using CAppearEffect05 = CAppearEffectKind<5>;
using CAppearEffect06 = CAppearEffectKind<6>;
using CAppearEffect07 = CAppearEffectKind<7>;
using CAppearEffect08 = CAppearEffectKind<8>;
using CAppearEffect09 = CAppearEffectKind<9>;
using CAppearEffect10 = CAppearEffectKind<10>;
using CAppearEffect11 = CAppearEffectKind<11>;
using CAppearEffect12 = CAppearEffectKind<12>;
using CAppearEffect13 = CAppearEffectKind<13>;
using CAppearEffect14 = CAppearEffectKind<14>;
using CAppearEffect15 = CAppearEffectKind<15>;
using CAppearEffect16 = CAppearEffectKind<16>;
using CAppearEffect17 = CAppearEffectKind<17>;
using CAppearEffect18 = CAppearEffectKind<18>;
using CAppearEffect19 = CAppearEffectKind<19>;
using CAppearEffect20 = CAppearEffectKind<20>;
using CAppearEffect21 = CAppearEffectKind<21>;
using CAppearEffect22 = CAppearEffectKind<22>;
using CAppearEffect23 = CAppearEffectKind<23>;
using CAppearEffect24 = CAppearEffectKind<24>;
using CAppearEffect25 = CAppearEffectKind<25>;
using CAppearEffect26 = CAppearEffectKind<26>;
using CAppearEffect27 = CAppearEffectKind<27>;
using CAppearEffect28 = CAppearEffectKind<28>;
using CAppearEffect29 = CAppearEffectKind<29>;
using CAppearEffect30 = CAppearEffectKind<30>;
using CAppearEffect31 = CAppearEffectKind<31>;
using CAppearEffect32 = CAppearEffectKind<32>;
using CAppearEffect33 = CAppearEffectKind<33>;
using CAppearEffect34 = CAppearEffectKind<34>;
using CAppearEffect35 = CAppearEffectKind<35>;
using CAppearEffect36 = CAppearEffectKind<36>;
using CAppearEffect37 = CAppearEffectKind<37>;
using CAppearEffect38 = CAppearEffectKind<38>;
using CAppearEffect39 = CAppearEffectKind<39>;
using CAppearEffect40 = CAppearEffectKind<40>;
using CAppearEffect41 = CAppearEffectKind<41>;

class IAppearEffectFactory {
 public:
  virtual CAppearEffect* Create(int kind) = 0;
  virtual void Destroy(CAppearEffect* effect) = 0;
  virtual ~IAppearEffectFactory() = default;
};

class CAppearEffectFactory : public IAppearEffectFactory {
 public:
  // Kinds 1-43 make that kind, any other number a CPlainAppearEffect; hidden,
  // without image, alpha 255, duration 0. Null when memory runs out.
  CAppearEffect* Create(int kind) override;
  // Null is ignored.
  void Destroy(CAppearEffect* effect) override { delete effect; }
};
