/*
 * Plays scripted full-screen effects as small state machines, one class per kind, made by
 * CreateEffectSequence. Start opens the sounds and sets phase 1; StepPhase then runs the row of
 * the current phase, which changes pictures, starts a shake, flash or wait, and picks the phase to
 * follow. StepParts hands the shake offset to the parts, and DrawParts draws them in a fixed order
 * over a ground that can depend on the phase. The tweens T0 to T2 are shared between rows, so a
 * row that steps them relies on their ranges having been set before.
 */
#include "stage/effect_sequences.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kW = CEffectSequence::kScreenWidth;
constexpr int kH = CEffectSequence::kScreenHeight;

// Used in two ways: with alpha 0 to load a picture that is not to be seen yet, and with alpha 255
// to load and show it at once.
void Place(CEffectImagePart& part, const char* picture, int x, int y, int alpha) {
  part.Load(picture);
  part.SetPosition(x, y);
  part.SetAlpha(alpha);
}

}  // namespace

// The caller owns the new object and must handle null, which a kind outside 0 to 4 gives.
CEffectSequence* CreateEffectSequence(int kind, CSystemData* config) {
  switch (kind) {
    case 0: return new CSlashComboSequence(config);
    case 1: return new CCutInSequence(config);
    case 2: return new CTripleCutInSequence(config);
    case 3: return new CImpactSequence(config);
    case 4: return new CCutInZoomSequence(config);
    default: return nullptr;
  }
}

// ---- kind 0: slash combo ----

void CSlashComboSequence::Start(int, int) {
  SetPhase(1);
  m_Slash.Init();
  Place(m_P1, "zanobj\\zan005-002.bmp", 39, -11, 0);
  Place(m_P2, "zanobj\\zan005-000.bmp", 139, 339, 0);
  Place(m_P3, "zanobj\\zan005-001.bmp", 513, 49, 0);
  Place(m_P4, "zanobj\\zan007-000.bmp", 0, 0, 0);
  OpenSound(0, "se\\se_kin01.ogg");
  OpenSound(1, "se\\se_kin02.ogg");
  OpenSound(2, "se\\se_bun01.ogg");
}

CEffectImagePart* CSlashComboSequence::GetPart(int n) {
  CEffectImagePart* parts[] = {&m_P1, &m_P2, &m_P3, &m_P4, &m_P5};
  return n >= 1 && n <= 5 ? parts[n - 1] : nullptr;
}

void CSlashComboSequence::StepParts() {
  for (int n = 1; n <= 5; ++n) GetPart(n)->SetOffset(m_ShakeX, m_ShakeY);
  m_Slash.SetOffset(m_ShakeX, m_ShakeY);
  m_Slash.Update();
}

void CSlashComboSequence::StepPhase() {
  auto slash = [this](int x, int y, int wait) {
    PlaySe(0, 50);
    m_Slash.AddSlash(x, y);
    StartShake(1);
    SetWait(wait);
  };
  switch (m_Phase) {
    case 1: m_P1.SetAlpha(255); SetPhase(2); break;
    case 2: SetFlash(2); SetWait(6); SetPhase(3); break;
    case 3: slash(200, 150, 14); SetPhase(4); break;
    case 4: m_P1.SetAlpha(0); m_P2.SetAlpha(255); SetPhase(5); break;
    case 5: SetFlash(2); SetWait(6); SetPhase(6); break;
    case 6: slash(300, 500, 12); SetPhase(7); break;
    case 7: m_P2.SetAlpha(0); m_P3.SetAlpha(255); SetPhase(8); break;
    case 8: SetFlash(2); SetWait(6); SetPhase(9); break;
    case 9: slash(650, 200, 14); SetPhase(10); break;
    case 10:
      m_P3.SetAlpha(0);
      PlaySe(2, 100);
      StopShake();
      m_T0.Set(0, kH, 10);
      [[fallthrough]];
    case 11:
      m_T0.StepForward();
      m_P4.SetDestRect(0, 0, kW, m_T0.GetValue());
      m_P4.SetSourceRect(0, 0, kW, m_T0.GetValue());
      // Going to 11 and not 10 keeps the tween running; phase 10 would set it back to 0.
      SetPhase(m_T0.IsAtEnd() ? 12 : 11);
      break;
    case 12: SetWait(4); SetPhase(13); break;
    case 13: SetFlash(3); SetWait(12); SetPhase(14); break;
    case 14: PlaySe(1, 100); SetFlash(4); SetWait(12); SetPhase(15); break;
    case 15:
    case 16:
      Place(m_P5, "zanobj\\zan003-000.bmp", 0, 0, 255);
      StartShake(2);
      // All three tweens take 30 steps, so T0 alone can decide when the zoom and the fade are
      // over.
      m_T0.Set(0, kW, 30);
      m_T1.Set(0, kH, 30);
      m_T2.Set(255, 0, 30);
      SetPhase(17);
      break;
    case 17:
      // Halfway T0 is 400, T1 is 300 and T2 about 127, which gives the corners (-400, -300) and
      // (1200, 1100) at half opacity.
      m_T0.StepForward();
      m_T1.StepForward();
      m_T2.StepForward();
      // This kind's zoom reaches 800 below the top from its first frame.
      m_P5.SetDestRect(-m_T0.GetValue(), -m_T1.GetValue(), kW + m_T0.GetValue(), kW + m_T1.GetValue());
      m_P5.SetAlpha(m_T2.GetValue());
      SetPhase(m_T0.IsAtEnd() ? 18 : 17);
      break;
    case 18: Finish(); break;
    default: break;
  }
}

void CSlashComboSequence::DrawParts() {
  if (m_Phase == 17 || m_Phase == 18) FillScreen(kWhite);
  m_P1.Draw();
  m_P2.Draw();
  m_P3.Draw();
  m_Slash.Draw();
  m_P4.Draw();
  m_P5.Draw();
}

void CSlashComboSequence::RestoreParts() {
  for (int n = 1; n <= 5; ++n) GetPart(n)->Restore();
  m_Slash.Restore();
}

void CSlashComboSequence::PauseParts() {
  for (int n = 1; n <= 5; ++n) GetPart(n)->Pause();
  m_Slash.Pause();
}

void CSlashComboSequence::ResumeParts() {
  for (int n = 1; n <= 5; ++n) GetPart(n)->Resume();
  m_Slash.Resume();
}

// ---- kinds 1, 2, 4: cut-ins ----

void CCutInSequenceBase::StepParts() { m_P.SetOffset(m_ShakeX, m_ShakeY); }

// With the ranges both callers set, 0 to 400 and 0 to 300, the last step gives (-400, -300, 1200,
// 900): twice the 800 by 600 screen, about its centre. T0 is also the wipe's tween, so callers
// must set it again before the first call.
bool CCutInSequenceBase::ZoomStep() {
  m_T0.StepForward();
  m_T1.StepForward();
  m_T2.StepForward();
  m_P.SetDestRect(-m_T0.GetValue(), -m_T1.GetValue(), kW + m_T0.GetValue(), kH + m_T1.GetValue());
  m_P.SetAlpha(m_T2.GetValue());
  return m_T0.IsAtEnd();
}

void CCutInSequence::Start(int a, int b) {
  SetPhase(1);
  OpenSound(0, a ? "se\\se_nuke25.ogg" : "se\\se_bun02.ogg");
  m_CutIn = b;
  // Prepares the direction and T0 for WipeStep, so it has to run before phase 1, which goes
  // straight into the wipe.
  LoadCutIn(b);
}

void CCutInSequence::StepPhase() {
  switch (m_Phase) {
    // Phase 1 lasts one call: it falls into the first wipe step, and staying in phase 2 keeps
    // later calls from restarting the sound and shake.
    case 1: PlaySe(0, 100); StartShake(1); [[fallthrough]];
    case 2: SetPhase(WipeStep() ? 3 : 2); break;
    case 3: SetFlash(4); SetWait(6); SetPhase(4); break;
    case 4: Finish(); break;
    default: break;
  }
}

void CCutInSequence::DrawParts() {
  FillScreen(kBlack);
  m_P.Draw();
}

void CTripleCutInSequence::Start(int a, int) {
  SetPhase(1);
  OpenSound(0, a ? "se\\se_nuke25.ogg" : "se\\se_bun02.ogg");
}

// Loads into the one shared part and wipe tween, replacing the cut-in before it, so it may run
// only once the previous wipe has ended. Mode 1 is the decaying shake, mode 2 the constant one.
void CTripleCutInSequence::CutIn(int n, int mode) {
  PlaySe(0, 100);
  m_CutIn = n;
  LoadCutIn(n);
  StartShake(mode);
}

void CTripleCutInSequence::StepPhase() {
  switch (m_Phase) {
    case 1: CutIn(3, 1); [[fallthrough]];
    case 2: SetPhase(WipeStep() ? 3 : 2); break;
    case 3: SetFlash(4); SetWait(12); SetPhase(4); break;
    case 4: CutIn(4, 1); [[fallthrough]];
    case 5: SetPhase(WipeStep() ? 6 : 5); break;
    case 6: SetFlash(4); SetWait(12); SetPhase(7); break;
    case 7: CutIn(2, 2); [[fallthrough]];
    case 8: SetPhase(WipeStep() ? 9 : 8); break;
    case 9: SetFlash(4); SetWait(12); SetPhase(10); break;
    case 10:
      // T0 still stands at the end of the last wipe and would end the zoom on its first step if it
      // were not set again.
      m_T0.Set(0, 400, 30);
      m_T1.Set(0, 300, 30);
      m_T2.Set(255, 0, 30);
      SetPhase(11);
      break;
    case 11: SetPhase(ZoomStep() ? 12 : 11); break;
    case 12: Finish(); break;
    default: break;
  }
}

void CTripleCutInSequence::DrawParts() {
  FillScreen(m_Phase == 10 || m_Phase == 11 ? kWhite : kBlack);
  m_P.Draw();
}

void CCutInZoomSequence::Start(int, int b) {
  SetPhase(1);
  OpenSound(0, "se\\se_bun01.ogg");
  OpenSound(1, "se\\se_bun02.ogg");
  OpenSound(2, "se\\se_bakin.ogg");
  m_CutIn = b;
}

void CCutInZoomSequence::StepPhase() {
  switch (m_Phase) {
    case 1: PlaySe(0, 100); LoadCutIn(m_CutIn); StartShake(1); [[fallthrough]];
    case 2: SetPhase(WipeStep() ? 3 : 2); break;
    // The wiped-in picture is hidden by alpha alone and stays loaded, so phase 6 can bring it back
    // without another load.
    case 3: m_P.SetAlpha(0); SetFlash(4); SetWait(6); SetPhase(4); break;
    case 4: PlaySe(2, 100); SetWait(6); SetPhase(5); break;
    case 5: SetFlash(12); SetPhase(6); break;
    case 6:
    case 7:
      StartShake(2);
      m_P.SetAlpha(255);
      m_T0.Set(0, 400, 30);
      m_T1.Set(0, 300, 30);
      m_T2.Set(255, 0, 30);
      SetPhase(8);
      break;
    case 8: SetPhase(ZoomStep() ? 9 : 8); break;
    case 9: Finish(); break;
    default: break;
  }
}

void CCutInZoomSequence::DrawParts() {
  FillScreen(m_Phase == 7 || m_Phase == 8 ? kWhite : kBlack);
  m_P.Draw();
}

// ---- kind 3: impact ----

void CImpactSequence::Start(int, int) {
  SetPhase(1);
  OpenSound(0, "se\\se_bun02.ogg");
  OpenSound(1, "se\\se_gusya.ogg");
}

void CImpactSequence::StepParts() {
  m_P.SetOffset(m_ShakeX, m_ShakeY);
  m_Q.SetOffset(m_ShakeX, m_ShakeY);
}

void CImpactSequence::Frame(const char* picture) {
  Place(m_P, picture, 0, 0, 255);
  StartShake(1);
  SetWait(10);
}

// Without alpha, T2 is neither stepped nor read, so phase 12 needs only T0 and T1. The lower edge
// stays at 600 while the top rises: T0 at 50 and T1 at 75 give (-50, -75, 850, 600).
bool CImpactSequence::ZoomStep(CEffectImagePart& part, bool withAlpha) {
  m_T0.StepForward();
  m_T1.StepForward();
  if (withAlpha) m_T2.StepForward();
  part.SetDestRect(-m_T0.GetValue(), -m_T1.GetValue(), kW + m_T0.GetValue(), kH);
  if (withAlpha) part.SetAlpha(m_T2.GetValue());
  return m_T0.IsAtEnd();
}

void CImpactSequence::StepPhase() {
  switch (m_Phase) {
    case 1:
      PlaySe(0, 100);
      Place(m_P, "zanobj\\zan007-000.bmp", 0, 0, 255);
      m_T0.Set(0, kH, 10);
      [[fallthrough]];
    case 2:
      m_T0.StepForward();
      // Source and destination grow by the same height, so the picture is uncovered from the top
      // at its own scale rather than stretched.
      m_P.SetDestRect(0, 0, kW, m_T0.GetValue());
      m_P.SetSourceRect(0, 0, kW, m_T0.GetValue());
      SetPhase(m_T0.IsAtEnd() ? 3 : 2);
      break;
    case 3: SetWait(4); m_P.SetAlpha(0); SetPhase(4); break;
    case 4: SetFlash(4); SetWait(6); SetPhase(5); break;
    case 5: SetFlash(4); SetWait(6); SetPhase(6); break;
    case 6:
    case 7: PlaySe(1, 100); Frame("zanobj\\zan002-000.bmp"); SetPhase(8); break;
    case 8: Frame("zanobj\\zan002-001.bmp"); SetPhase(9); break;
    case 9: Frame("zanobj\\zan002-002.bmp"); SetPhase(10); break;
    case 10:
      StopShake();
      Place(m_P, "zanobj\\zan002-003.bmp", 0, 0, 255);
      // Q is loaded before the first zoom starts, so phase 13 can swap the pictures by alpha in
      // the middle of the movement.
      Place(m_Q, "zanobj\\zan001-003.bmp", 0, 0, 255);
      SetPhase(11);
      break;
    case 11:
      m_Q.SetAlpha(0);
      m_T0.Set(0, 50, 84);
      m_T1.Set(0, 75, 84);
      SetPhase(12);
      break;
    case 12: SetPhase(ZoomStep(m_P, false) ? 13 : 12); break;
    case 13:
      m_P.SetAlpha(0);
      m_Q.SetAlpha(255);
      // Starts from 50 and 75, where phase 12 ended, so Q takes over at the size P had reached.
      // The fall-through steps the tweens before the alpha is set, so T2's start value of 256 is
      // not passed to SetAlpha.
      m_T0.Set(50, 210, 20);
      m_T1.Set(75, 200, 20);
      m_T2.Set(256, 0, 20);
      [[fallthrough]];
    case 14: SetPhase(ZoomStep(m_Q, true) ? 15 : 14); break;
    case 15: Finish(); break;
    default: break;
  }
}

void CImpactSequence::DrawParts() {
  FillScreen(m_Phase == 7 || m_Phase == 8 || m_Phase == 12 ? kWhite : kBlack);
  m_P.Draw();
  m_Q.Draw();
}

void CImpactSequence::RestoreParts() {
  m_P.Restore();
  m_Q.Restore();
}

void CImpactSequence::PauseParts() {
  m_P.Pause();
  m_Q.Pause();
}

void CImpactSequence::ResumeParts() {
  m_P.Resume();
  m_Q.Resume();
}
