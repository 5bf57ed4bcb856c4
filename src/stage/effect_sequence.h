// CEffectSequence: the base of the hard-coded battle effects the effect host
// runs (effect_object.h). A sequence is a state machine of numbered phases
// (0 = finished, every Start(a, b) begins at 1) with a wait counter, a flash
// counter, a horizontal shake and ten sound slots shared here.
//
// Update, once a frame:
//   1. StepParts (the kind gives its parts the shake offset and updates them);
//   2. wait > 0: wait -= 1; otherwise StepPhase;
//   3. flash > 0: flash -= 1;
//   4. StepQuake.
// So a phase step that sets wait n skips the next n phase steps, and a flash
// of n set by a phase step is n - 1 when the frame is drawn: n - 1 white
// frames. Draw: flash >= 1 fills (0, 0)-(800, 600) opaque white and draws
// nothing else; otherwise DrawParts.
//
// StepQuake, s the shake step count, FixedSin 512 a turn times 65536:
//   mode 1 (decaying): amp = max(30 - max(s, 1), 0),
//                      x = (FixedSin((s + 3) * 64) * amp) >> 16;
//   mode 2 (constant): x = (FixedSin((s + 2) * 64) * 20) >> 16;
//   both: y = 0, s += 1; mode 0 changes nothing.
// StartShake(m): offsets 0, s = 0, mode m, then one StepQuake at once.
//
// PlaySe(i, v): slot i gets the volume v * ConfigData[9] / 100 * 10 (integer
// steps in that order; no configuration link counts as 100), centre pan,
// and plays once from the start. A slot whose file did not open stays silent.
//
// The cut-in table (LoadCutIn): pictures "zan\zan000-000.bmp" ..
// "zan\zan000-009.bmp", "zan\zan004-000.bmp", "zan\zan004-001.bmp" with
// their wipe direction (0 top down, 1 bottom up, 2 left to right, 3 right
// to left) and the wipe tween over 10 frames. A number outside 0..11 loads
// no picture, sets direction 0 and a wipe that has already ended.
//
// Window thread, except Start(a, b), which the layer manager may run on its
// creation thread under its lock (it loads pictures and opens sounds).
#pragma once

#include <memory>

#include "app/stage_object.h"
#include "foundation/interpolator.h"

class CSystemData;
class CSoundObject;
class CEffectImagePart;

class CEffectSequence : public CStageObject {
 public:
  static constexpr int kSoundSlots = 10;
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;
  static constexpr int kCutInCount = 12;
  static constexpr int kCutInFrames = 10;

  // config: the system data for the sound-effect volume; may be null.
  explicit CEffectSequence(CSystemData* config);
  // Deletes the sound slots (each stops and closes).
  ~CEffectSequence() override;

  // The stage slots: Update and Draw as above, the others do nothing.
  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // Opens the kind's sounds, loads its pictures, phase 1.
  virtual void Start(int a, int b) = 0;
  virtual void Finish() { m_Phase = 0; }
  virtual bool IsFinished() { return m_Phase == 0; }
  virtual void StepParts() = 0;
  virtual void StepPhase() = 0;
  virtual void DrawParts() = 0;
  // Forward to every part; the host does not call them.
  virtual void RestoreParts() {}
  virtual void PauseParts() {}
  virtual void ResumeParts() {}

  void StepQuake();
  void StartShake(int mode);
  void PlaySe(int slot, int volume);
  // The untextured opaque white rectangle over the screen.
  void FillScreen() { FillScreen(0xFFFFFFFFu); }
  // The same in any opaque colour (the kinds fill black or white).
  void FillScreen(uint32_t colour);
  // Picture n of the cut-in table into part, its direction and wipe tween;
  // the part placed at (0, 0) with alpha 255. False when the number is
  // outside the table or the picture did not load.
  bool LoadCutIn(int n, CEffectImagePart& part, int* direction, CLinearInterpolator& wipe);
  // One wipe frame: steps the tween and reveals the part up to its value
  // along the direction; true when the tween has reached its end.
  static bool WipeStep(CEffectImagePart& part, int direction, CLinearInterpolator& wipe);

  int GetPhase() const { return m_Phase; }
  int GetWait() const { return m_Wait; }
  int GetFlash() const { return m_Flash; }
  int GetShakeMode() const { return m_ShakeMode; }
  int GetShakeX() const { return m_ShakeX; }
  int GetShakeY() const { return m_ShakeY; }
  int GetShakeStep() const { return m_ShakeStep; }
  // Null for a number outside 0..9.
  CSoundObject* GetSound(int slot);

 protected:
  // Slot i opens the file (a file that does not open leaves it silent).
  void OpenSound(int slot, const char* path);
  void SetFlash(int frames) { m_Flash = frames; }
  void SetWait(int frames) { m_Wait = frames; }
  void SetPhase(int phase) { m_Phase = phase; }
  void StopShake() {
    m_ShakeMode = 0;
    m_ShakeX = m_ShakeY = 0;
  }

  int m_ShakeMode = 0;
  int m_ShakeX = 0, m_ShakeY = 0;
  int m_ShakeStep = 0;
  int m_Flash = 0;
  int m_Wait = 0;
  CSystemData* m_pConfig;
  std::unique_ptr<CSoundObject> m_Sounds[kSoundSlots];
  int m_Phase = 0;
};

// The sequence of a kind (0..4) with that configuration link, not started;
// null for any other kind.
CEffectSequence* CreateEffectSequence(int kind, CSystemData* config);
