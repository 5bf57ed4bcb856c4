// The five hard-coded effect sequences (effect_sequence.h has the shared
// counters, the shake, the sounds and the cut-in table). Each StepPhase runs
// the row of its current phase and sets the next; a row that falls through
// runs the next row in the same step. "Flash n, wait m" sets the flash and
// wait counters. Pictures that do not load leave their part empty, sounds
// that do not open stay silent; the phases run as usual.
//
// Kind 0, slash combo (a, b unused): three cut-ins P1-P3 shown in turn,
// each followed by a two-frame flash and a slash at (200, 150), (300, 500),
// (650, 200) with sound 0 at half volume and a decaying shake; then P4
// wiped in from the top, flashes, and P5 zoomed out of a white screen
// (destination (-T0, -T1, 800 + T0, 800 + T1), fading) until it finishes.
// It draws P1, P2, P3, the slashes, P4, P5 over the stage (over white in
// phases 17 and 18).
// Kind 1, cut-in (a: sound "se_nuke25" when non-zero, else "se_bun02";
// b: the cut-in number): the cut-in wiped in over black with a decaying
// shake, then a flash. The picture stays drawn after the end.
// Kind 2, triple cut-in (a as kind 1): cut-ins 3, 4, 2 wiped in over black,
// each followed by a flash, the last with a constant shake; then the last
// zoomed out over white (destination (-T0, -T1, 800 + T0, 600 + T1)).
// Kind 3, impact: a wipe of "zanobj\zan007-000.bmp", flashes, three shaken
// frames over white, then two pictures zoomed with the bottom edge fixed.
// Kind 4, cut-in zoom (b: the cut-in number): the cut-in wiped in, flashes,
// then zoomed out over white with a constant shake.
#pragma once

#include "stage/effect_image_part.h"
#include "stage/effect_sequence.h"
#include "stage/slash_effect.h"

class CSlashComboSequence : public CEffectSequence {
 public:
  using CEffectSequence::CEffectSequence;
  using CEffectSequence::Start;
  void Start(int a, int b) override;
  void StepParts() override;
  void StepPhase() override;
  void DrawParts() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;

  CSlashEffect& GetSlash() { return m_Slash; }
  // 1..5 for P1..P5; null otherwise.
  CEffectImagePart* GetPart(int n);

 private:
  CSlashEffect m_Slash;
  CEffectImagePart m_P1, m_P2, m_P3, m_P4, m_P5;
  CLinearInterpolator m_T0, m_T1, m_T2;
};

// Kinds 1, 2 and 4 share the cut-in part and its wipe.
class CCutInSequenceBase : public CEffectSequence {
 public:
  using CEffectSequence::CEffectSequence;
  using CEffectSequence::Start;
  void StepParts() override;
  void RestoreParts() override { m_P.Restore(); }
  void PauseParts() override { m_P.Pause(); }
  void ResumeParts() override { m_P.Resume(); }

  CEffectImagePart& GetPart() { return m_P; }
  int GetDirection() const { return m_Direction; }

 protected:
  bool LoadCutIn(int n) { return CEffectSequence::LoadCutIn(n, m_P, &m_Direction, m_T0); }
  bool WipeStep() { return CEffectSequence::WipeStep(m_P, m_Direction, m_T0); }
  // Steps the three tweens; destination (-T0, -T1, 800 + T0, 600 + T1),
  // alpha T2; true when T0 has ended.
  bool ZoomStep();

  int m_Direction = 0;
  int m_CutIn = 0;
  CEffectImagePart m_P;
  CLinearInterpolator m_T0, m_T1, m_T2;
};

class CCutInSequence : public CCutInSequenceBase {
 public:
  using CCutInSequenceBase::CCutInSequenceBase;
  using CEffectSequence::Start;
  void Start(int a, int b) override;
  void StepPhase() override;
  void DrawParts() override;
};

class CTripleCutInSequence : public CCutInSequenceBase {
 public:
  using CCutInSequenceBase::CCutInSequenceBase;
  using CEffectSequence::Start;
  void Start(int a, int b) override;
  void StepPhase() override;
  void DrawParts() override;

 private:
  void CutIn(int n, int mode);
};

class CImpactSequence : public CEffectSequence {
 public:
  using CEffectSequence::CEffectSequence;
  using CEffectSequence::Start;
  void Start(int a, int b) override;
  void StepParts() override;
  void StepPhase() override;
  void DrawParts() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;

  CEffectImagePart& GetP() { return m_P; }
  CEffectImagePart& GetQ() { return m_Q; }

 private:
  void Frame(const char* picture);
  // Destination (-T0, -T1, 800 + T0, 600); alpha T2 when withAlpha.
  bool ZoomStep(CEffectImagePart& part, bool withAlpha);

  CEffectImagePart m_P, m_Q;
  CLinearInterpolator m_T0, m_T1, m_T2;
};

class CCutInZoomSequence : public CCutInSequenceBase {
 public:
  using CCutInSequenceBase::CCutInSequenceBase;
  using CEffectSequence::Start;
  void Start(int a, int b) override;
  void StepPhase() override;
  void DrawParts() override;
};
