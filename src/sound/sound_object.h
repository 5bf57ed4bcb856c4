// The sound the game holds: an ISound whose every call into the sound chain
// runs under the object's critical section (a sound may be opened on a loader
// thread and driven from the game thread and the timer thread), with the
// game's units on top: volume 0..1000 and pan -1000..1000 on logarithmic
// curves over DirectSound's hundredths of a decibel, timed fades of volume and
// pan, and counted plays.
//
// Fades and repeats run on the timer service of the creating thread's
// application (none: a fade jumps to its target at once and a counted play
// plays once). Their fields sit under a second, small lock that is never held
// while calling the timer service. Timers are killed only after the object's
// own section has been left (a tick takes that section, and KillTimer waits
// for a running tick), and the destructor kills them before anything goes, so
// no tick runs on a destroyed object.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/interpolator.h"
#include "sound/sound_player.h"

class IApp;
class ITimerService;

// Every CSoundPlayerBase operation under one critical section.
class CLockedSoundPlayer : public CSoundPlayerBase {
 public:
  CLockedSoundPlayer() = default;
  // Closes the sound under the section.
  ~CLockedSoundPlayer() override;

  bool Open(const char* path) override;
  void Close() override;
  bool Play(bool loop, double start) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetCurrentPos(double seconds) override;
  double GetCurrentPos() override;
  bool SetVolumeRaw(LONG volume) override;
  LONG GetVolumeRaw() override;
  bool SetPanRaw(LONG pan) override;
  LONG GetPanRaw() override;
  bool SetFrequency(DWORD hz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override;
  bool IsLoop() override;
  double GetLength() override;
  std::string GetName() override;
  void SetWindow(HWND window) override;

 protected:
  CCriticalSection m_Section;
};

class CSoundObject : public CLockedSoundPlayer {
 public:
  CSoundObject();
  // Ends fades and repeats and kills their timers, then closes.
  ~CSoundObject() override;

  bool Open(const char* path) override;
  void Close() override;
  // The raw play with a loop flag (the counted Play below is the usual one).
  bool Play(bool loop, double start) override;
  // Ends a volume fade at its target (a fade-out stops the sound first), a pan
  // fade at its target, and the repeats; then stops.
  bool Stop() override;
  // Freezes the fade and repeat timers; Replay lets them run on.
  bool Pause() override;
  bool Replay() override;
  bool SetVolumeRaw(LONG volume) override;
  bool SetPanRaw(LONG pan) override;

  // count 0 loops, 1 plays once (both answer the play's result); any other
  // count goes to PlayRepeat and answers true: n > 1 plays n times, a negative
  // count loops. False when not open.
  virtual bool Play(int count, double start);
  // Starts at volume 0 and fades to the volume it had over ms.
  virtual bool FadeIn(int count, uint32_t ms, double start);
  // Fades to 0 over ms and stops; false when not open.
  virtual bool FadeOut(uint32_t ms);
  virtual void FadeVolume(int volume, uint32_t ms);
  virtual void FadePan(int pan, uint32_t ms);
  // 0..1000 (the sign is dropped, above 1000 acts as 1000).
  virtual bool SetVolume(int volume);
  virtual int GetVolume();
  // -1000..1000.
  virtual bool SetPan(int pan);
  virtual int GetPan();

  // The curves: game units to hundredths of a dB and back.
  static LONG VolumeToRaw(int volume);
  static int RawToVolume(LONG raw);
  static LONG PanToRaw(int pan);
  static int RawToPan(LONG raw);

  // Ids of the running timers (0 when none); for tests.
  uint32_t GetVolumeFadeTimer();
  uint32_t GetRepeatTimer();

 protected:
  // Timer ticks, on the timer thread; gen names the fade or repeat the timer
  // was started for, so a late tick of an older one does nothing.
  void OnVolumeFadeTick(uint32_t gen);
  void OnPanFadeTick(uint32_t gen);
  void OnRepeatTick(uint32_t gen);

 private:
  enum class Kind { kVolume, kPan, kRepeat };
  class CTimerCallback;

  ITimerService* TimerService();
  bool SetVolumeLinear(int volume);
  int GetVolumeLinear();
  bool SetPanLinear(int pan);
  int GetPanLinear();
  void PlayRepeat(int count, double start);
  void StartVolumeFade(int target, uint32_t ms, bool stopAtEnd);
  void StartPanFade(int target, uint32_t ms);
  // The Inner operations run with or without the section held and only queue
  // timers to kill; the public ones then call KillQueuedTimers.
  bool StopInner();
  void EndVolumeFadeInner();
  void EndPanFadeInner();
  void CancelRepeatInner();
  // Adds a timer for the fade or repeat of that generation and stores its id,
  // or kills it again when that one has ended meanwhile.
  void AddTickTimer(Kind kind, uint32_t gen, uint32_t firstMs, uint32_t intervalMs);
  void QueueKill(uint32_t id);
  // Kills the queued timers. Never called with the section held.
  void KillQueuedTimers();

  bool m_VolumeFadeActive;
  bool m_PanFadeActive;
  bool m_RepeatActive;
  uint32_t m_VolumeFadeTimer;
  uint32_t m_PanFadeTimer;
  uint32_t m_RepeatTimer;
  CLinearInterpolator m_VolumeTween;
  CLinearInterpolator m_PanTween;
  bool m_StopAtEnd;
  int m_RepeatsLeft;
  IApp* m_pApp;
  uint32_t m_VolumeFadeGen;
  uint32_t m_PanFadeGen;
  uint32_t m_RepeatGen;
  std::vector<uint32_t> m_TimersToKill;
  CCriticalSection m_StateSection;  // the fields above; never held across a call out
};
