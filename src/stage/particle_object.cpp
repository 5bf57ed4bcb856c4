/*
 * Passes the stage calls on to a particle system it owns; while there is none they do nothing.
 */
#include "stage/particle_object.h"

CParticleObject::~CParticleObject() { DropSystem(); }

void CParticleObject::DropSystem() {
  if (!m_pSystem) return;
  m_pSystem->Stop();
  m_pSystem->Clear();
  m_pSystem.reset();
}

#define FORWARD(call) \
  if (m_pSystem) m_pSystem->call
void CParticleObject::Start() { FORWARD(Start()); }
void CParticleObject::Update() { FORWARD(Update()); }
void CParticleObject::Draw() { FORWARD(Draw()); }
void CParticleObject::Restore() { FORWARD(Restore()); }
void CParticleObject::Pause() { FORWARD(Pause()); }
void CParticleObject::Resume() { FORWARD(Resume()); }
void CParticleObject::End() { FORWARD(End()); }
#undef FORWARD

void CParticleObject::SetBright(int v) {
  m_Bright = v;
  if (m_pSystem) m_pSystem->SetBright(v);
}

bool CParticleObject::Create(int pattern, const CParticleParams& params) {
  // The old system goes before the pattern is checked, so a pattern out of range leaves the object
  // with no system at all.
  DropSystem();
  if (pattern < 0 || pattern >= CParticleSystem::kPatternCount) return false;
  m_pSystem = std::make_unique<CParticleSystem>(pattern);
  m_Pattern = pattern;
  // The system is kept on failure but not begun, so the calls forwarded to it still have a target.
  if (!m_pSystem->SetParams(params)) return false;
  m_pSystem->Begin();
  return true;
}
