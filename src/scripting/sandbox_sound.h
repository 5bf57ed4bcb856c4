// One sound of a scene script: a sound object in one of three volume groups
// (0 music, 1 sound effects, 2 voices; any other type is in none). The volume
// given to the sound is always volume x master / 1000 (integers, truncated),
// both on the sound object's 0..1000 scale; the master volume is the group's
// as the sandbox last gave it (1000 until then). Its per-frame operations do
// nothing: fades and repeats run on the sound object's own timers. The
// destructor closes the sound, which ends its fades and timers.
#pragma once

#include <memory>

#include "app/stage_object.h"
#include "sound/sound_object.h"

class CSandboxSound : public CStageObject {
 public:
  static constexpr int kNoType = -1;

  // Takes the sound object (closed); type kNoType until SetType.
  explicit CSandboxSound(std::unique_ptr<CSoundObject> sound);
  ~CSandboxSound() override;
  CSandboxSound(const CSandboxSound&) = delete;
  CSandboxSound& operator=(const CSandboxSound&) = delete;

  void Start() override {}
  void Update() override {}
  void Draw() override {}
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // Types outside 0..2 leave the sound in no group.
  void SetType(int type);
  int GetType() const { return m_Type; }
  // The master volume of the group; sets the sound to the scaled volume, which
  // also ends a running volume fade.
  void SetMasterVolume(int master);
  int GetMasterVolume() const { return m_MasterVolume; }
  // The script's volume (0..1000); sets the sound to the scaled volume.
  bool SetVolume(int volume);
  // Fades the sound to the scaled volume over ms.
  void FadeVolume(int volume, uint32_t ms);
  int GetVolume() const { return m_Volume; }
  // volume x master / 1000.
  int GetScaledVolume() const;

  CSoundObject& GetSound() { return *m_pSound; }

 private:
  std::unique_ptr<CSoundObject> m_pSound;
  int m_MasterVolume = 1000;
  int m_Volume = 1000;
  int m_Type = kNoType;
};
