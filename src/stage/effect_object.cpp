#include "stage/effect_object.h"

#include "stage/effect_sequence.h"

CEffectObject::CEffectObject() = default;
CEffectObject::~CEffectObject() = default;

bool CEffectObject::StartSequence(int, int, int) { return false; }
bool CEffectObject::IsSequenceFinished() { return true; }
void CEffectObject::Update() {}
void CEffectObject::Draw() {}
void CEffectObject::Restore() {}
void CEffectObject::Pause() {}
void CEffectObject::Resume() {}
bool CEffectObject::DrawSmall() { return true; }
