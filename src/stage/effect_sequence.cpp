/*
 * Drives a battle effect frame by frame: Update moves the parts, then the wait or the phase, the
 * flash and the shake, and Draw shows either the flash or the parts. The derived kind supplies the
 * parts and phases and uses the helpers here for sounds, shakes and cut-in wipes. A cut-in needs
 * LoadCutIn first, then one WipeStep a frame until it returns true.
 */
#include "stage/effect_sequence.h"

#include <algorithm>

#include "d3d/direct3d8.h"
#include "files/system_data.h"
#include "foundation/sine_table.h"
#include "image/texture_draw.h"
#include "sound/sound_object.h"
#include "stage/effect_image_part.h"
#include "stage/effect_sequence_test_hooks.h"

namespace {

constexpr int kSoundVolumeIndex = 9;
constexpr int kDecayingAmplitude = 30;
constexpr int kConstantAmplitude = 20;

EffectSoundMaker g_SoundMaker = nullptr;

struct CutIn {
  const char* picture;
  int direction;
};

const CutIn kCutIns[CEffectSequence::kCutInCount] = {
    {"zan\\zan000-000.bmp", 0}, {"zan\\zan000-001.bmp", 0}, {"zan\\zan000-002.bmp", 0},
    {"zan\\zan000-003.bmp", 0}, {"zan\\zan000-004.bmp", 1}, {"zan\\zan000-005.bmp", 1},
    {"zan\\zan000-006.bmp", 0}, {"zan\\zan000-007.bmp", 0}, {"zan\\zan000-008.bmp", 2},
    {"zan\\zan000-009.bmp", 3}, {"zan\\zan004-000.bmp", 2}, {"zan\\zan004-001.bmp", 3},
};

}  // namespace

// Affects only sequences constructed later, since the slots are filled in the constructor; null
// brings back CSoundObject.
void SetEffectSoundMaker(EffectSoundMaker maker) { g_SoundMaker = maker; }

CEffectSequence::CEffectSequence(CSystemData* config) : m_pConfig(config) {
  for (auto& slot : m_Sounds) slot.reset(g_SoundMaker ? g_SoundMaker() : new CSoundObject);
}

CEffectSequence::~CEffectSequence() = default;

void CEffectSequence::Update() {
  StepParts();
  if (m_Wait > 0)
    --m_Wait;
  else
    StepPhase();
  if (m_Flash > 0) --m_Flash;
  // Runs last, so StepParts sees the offset of the frame before. A shake started in StepPhase is
  // stepped again here, which replaces its first offset.
  StepQuake();
}

void CEffectSequence::Draw() {
  if (m_Flash >= 1)
    FillScreen();
  else
    DrawParts();
}

void CEffectSequence::StepQuake() {
  const int s = m_ShakeStep;
  if (m_ShakeMode == 1) {
    // Steps 0 and 1 both use amplitude 29, and from step 30 on it is 0. The mode stays 1 and the
    // count goes on until StopShake or a new StartShake.
    const int amplitude = std::max(kDecayingAmplitude - std::max(s, 1), 0);
    m_ShakeX = (FixedSin((s + 3) * 64) * amplitude) >> 16;
  } else if (m_ShakeMode == 2) {
    // Eight steps make a turn. The offsets begin 20, 14, 0, -15: the shift rounds down, so
    // negative values land one further out.
    m_ShakeX = (FixedSin((s + 2) * 64) * kConstantAmplitude) >> 16;
  } else {
    return;
  }
  m_ShakeY = 0;
  ++m_ShakeStep;
}

void CEffectSequence::StartShake(int mode) {
  m_ShakeX = m_ShakeY = 0;
  m_ShakeStep = 0;
  m_ShakeMode = mode;
  StepQuake();
}

void CEffectSequence::PlaySe(int slot, int volume) {
  CSoundObject* sound = GetSound(slot);
  if (!sound) return;
  int setting = 100;
  if (m_pConfig && m_pConfig->ConfigData.size() > size_t(kSoundVolumeIndex))
    setting = m_pConfig->ConfigData[kSoundVolumeIndex];
  // Integer division drops the fraction before the last factor: volume 75 at setting 50 gives 37,
  // then 370, not 375.
  sound->SetVolume(volume * setting / 100 * 10);
  sound->SetPanRaw(0);
  sound->Play(false, 0.0);
}

void CEffectSequence::FillScreen(uint32_t colour) {
  DrawColouredRect(GetD3DDevice(), 0, 0, float(kScreenWidth), float(kScreenHeight), colour);
}

bool CEffectSequence::LoadCutIn(int n, CEffectImagePart& part, int* direction, CLinearInterpolator& wipe) {
  if (n < 0 || n >= kCutInCount) {
    // Outside the table: no picture, and a wipe that has already ended.
    part.Unload();
    *direction = 0;
    // With the tween already at its end, a phase that waits for the wipe moves on instead of
    // hanging.
    wipe.Set(0, 0, 1);
    wipe.Seek(1);
    return false;
  }
  const CutIn& c = kCutIns[n];
  // A failed load still gets its direction and full-length wipe, so the timing holds while nothing
  // is drawn.
  const bool loaded = part.Load(c.picture);
  *direction = c.direction;
  switch (c.direction) {
    case 0: wipe.Set(0, kScreenHeight, kCutInFrames); break;
    case 1: wipe.Set(kScreenHeight, 0, kCutInFrames); break;
    case 2: wipe.Set(0, kScreenWidth, kCutInFrames); break;
    default: wipe.Set(kScreenWidth, 0, kCutInFrames); break;
  }
  part.SetPosition(0, 0);
  part.SetAlpha(255);
  return loaded;
}

bool CEffectSequence::WipeStep(CEffectImagePart& part, int direction, CLinearInterpolator& wipe) {
  wipe.StepForward();
  const int v = wipe.GetValue();
  RECT r{0, 0, kScreenWidth, kScreenHeight};
  switch (direction) {
    case 0: r.bottom = v; break;
    case 1: r.top = v; break;
    case 2: r.right = v; break;
    default: r.left = v; break;
  }
  // The same rectangle for source and destination uncovers the picture in place without stretching
  // or sliding it. In direction 2, three steps of the 10 give a right edge of 240.
  part.SetDestRect(r.left, r.top, r.right, r.bottom);
  part.SetSourceRect(r.left, r.top, r.right, r.bottom);
  return wipe.IsAtEnd();
}

CSoundObject* CEffectSequence::GetSound(int slot) {
  if (slot < 0 || slot >= kSoundSlots) return nullptr;
  return m_Sounds[slot].get();
}

void CEffectSequence::OpenSound(int slot, const char* path) {
  if (CSoundObject* sound = GetSound(slot)) sound->Open(path);
}
