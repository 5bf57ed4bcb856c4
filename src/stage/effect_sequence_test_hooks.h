// Test hook of the effect sequences: the sound objects of their slots come
// from a maker a test installs (a recording sound), instead of plain
// CSoundObjects. Install before the sequence is made; null restores.
#pragma once

class CSoundObject;

using EffectSoundMaker = CSoundObject* (*)();
void SetEffectSoundMaker(EffectSoundMaker maker);
