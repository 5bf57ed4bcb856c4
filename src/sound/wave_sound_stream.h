// A streamed wave sound (3 seconds and longer: music). A ring of three
// seconds of sound is refilled from the stream's own decoder by a refill
// thread at time-critical priority (normal when the system refuses it), two
// seconds ahead of the write cursor, once a second. At the end of a sound that
// does not loop the thread writes silence ahead of the cursor and stops the
// buffer once the last decoded byte has played.
//
// Threads: every public operation (but the teardown at the end of Close) and
// every step of the refill thread hold the stream's critical section; the
// thread never waits while holding it. Stop, Pause, Close and Restore ask the
// thread to stop and release the section before joining it, so none of them
// may be called by a caller that holds the section.
//
// Loss: a lost ring is rebuilt when the game asks whether the stream plays, and
// by the thread when its lock or play fails (at most five times a start: after
// the fifth loss the sound stays stopped).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/thread.h"
#include "sound/wave_sound.h"
#include "sound/wave_source.h"

class CDirectSound;
class CSoundBuffer;

class CWaveSoundDSStream : public CWaveSound {
 public:
  explicit CWaveSoundDSStream(CDirectSound* device);
  ~CWaveSoundDSStream() override;
  CWaveSoundDSStream(const CWaveSoundDSStream&) = delete;
  CWaveSoundDSStream& operator=(const CWaveSoundDSStream&) = delete;

  bool Open(const char* path) override;
  void Close() override;
  // Waits up to 500 ms for the buffer to start playing; true also when the
  // wait runs out. IsPlay is true from the return on.
  bool Play(bool loop, double start) override;
  bool Stop() override;
  // Keeps the position for Replay; false when already paused.
  bool Pause() override;
  // From the paused position; a stream that was not paused starts from the
  // beginning.
  bool Replay() override;
  // Moves the decoder: a playing stream hears it after what the ring holds.
  bool SetCurrentPos(double seconds) override;
  // The decoder's position less what the ring still holds, within 0 .. length.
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

  bool Restore() override;
  // False when the source has no format; the stream opens its own decoder.
  bool Create(const char* path, IWaveSource* source) override;

  // The refill thread's body.
  void ThreadProc();

  CSoundBuffer* GetBuffer() { return m_pBuffer; }

 private:
  enum class Outcome { kEnd, kDrain, kRetry };

  bool Ready() const;
  // The status flags' playing bits or the starting flag; never restores.
  bool IsPlayingState();
  bool StopOrPause(bool pause);
  bool StartThread(const char* failureLog);
  bool _CreateBuffer();
  // 1 a sound that does not loop has ended, 0 filled, -1 no buffer or a lock
  // that failed.
  int _FillBuffer(DWORD offset, DWORD bytes, DWORD* decoded);
  int _WriteBufferZero(DWORD offset, DWORD bytes);
  bool _RestoreInnerThread();
  void _StopFromThread();
  // The steady refill, once a second, from fill position F; a restore counts
  // an attempt (kEnd past the last one).
  Outcome RefillLoop(DWORD& fill, int& attempt);
  void Drain(DWORD fill);
  // Saves the settings and the position, makes a new ring and puts them back.
  bool RebuildRing();

  CThread m_Thread;
  CDirectSound* m_pDevice;
  CSoundBuffer* m_pBuffer;
  std::string m_Name;
  CWaveSource m_Decoder;
  bool m_Loop;
  bool m_Paused;
  bool m_Starting;
  DWORD m_DataEnd;
  double m_SavedPos;
  CEvent m_StartedEvent;
  CCriticalSection m_Section;
  bool m_InRestore;  // state queries made by a restore do not restore again
};
