/*
 * Forwards the stage calls to one owned sequence, which stays in place after finishing until
 * StartSequence replaces it or the object dies.
 */
#include "stage/effect_object.h"

#include "stage/effect_sequence.h"

CEffectObject::CEffectObject() = default;
CEffectObject::~CEffectObject() = default;

bool CEffectObject::StartSequence(int kind, int a, int b) {
  // Destroys the old sequence before the new one is built; the next reset alone would build first,
  // with both alive at once.
  m_pSequence.reset();
  m_pSequence.reset(CreateEffectSequence(kind, m_pConfig));
  if (!m_pSequence) return false;
  m_pSequence->Start(a, b);
  return true;
}

bool CEffectObject::IsSequenceFinished() { return !m_pSequence || m_pSequence->IsFinished(); }

void CEffectObject::Update() {
  if (m_pSequence) m_pSequence->Update();
}

void CEffectObject::Draw() {
  if (m_pSequence) m_pSequence->Draw();
}

void CEffectObject::Restore() {
  if (m_pSequence) m_pSequence->Restore();
}

void CEffectObject::Pause() {
  if (m_pSequence) m_pSequence->Pause();
}

void CEffectObject::Resume() {
  if (m_pSequence) m_pSequence->Resume();
}

bool CEffectObject::DrawSmall() {
  Draw();
  return true;
}
