#include "stage/effect_sequence.h"

#include "sound/sound_object.h"

CEffectSequence::CEffectSequence(CSystemData* config) : m_pConfig(config) {}
CEffectSequence::~CEffectSequence() = default;
void CEffectSequence::Update() {}
void CEffectSequence::Draw() {}
void CEffectSequence::StepQuake() {}
void CEffectSequence::StartShake(int) {}
void CEffectSequence::PlaySe(int, int) {}
void CEffectSequence::FillScreen(uint32_t) {}
bool CEffectSequence::LoadCutIn(int, CEffectImagePart&, int*, CLinearInterpolator&) { return false; }
bool CEffectSequence::WipeStep(CEffectImagePart&, int, CLinearInterpolator&) { return true; }
CSoundObject* CEffectSequence::GetSound(int) { return nullptr; }
void CEffectSequence::OpenSound(int, const char*) {}
CEffectSequence* CreateEffectSequence(int, CSystemData*) { return nullptr; }
