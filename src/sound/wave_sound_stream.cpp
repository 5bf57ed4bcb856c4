/*
 * Plays a long sound through a looping three-second DirectSound ring that a worker thread keeps
 * filling from a decoder. Play and Replay set the decoder position, raise m_Starting and start the
 * thread, which runs ThreadProc, then RefillLoop and, for a sound that ends, Drain. The section
 * guards the ring, decoder and flags, and helpers called while it is held enter it again. Two ring
 * offsets steer the work: the fill position, where the next write goes, and m_DataEnd, where
 * decoded sound ends. Until Open succeeds, Play and Replay return false.
 */
#include "sound/wave_sound_stream.h"

#include <cstring>

#include "foundation/logger.h"
#include "platform/win32/thread.h"
#include "sound/direct_sound.h"
#include "sound/sound_buffer.h"

namespace {
constexpr DWORD kStartWaitMs = 500;
// With a lead of two seconds, one refill a second leaves about a second to spare when the thread
// wakes late.
constexpr DWORD kRefillPeriodMs = 1000;
constexpr DWORD kDrainPeriodMs = 10;
constexpr int kMaxAttempts = 5;
// The largest ring DirectSound makes.
constexpr uint64_t kMaxRingBytes = 0x0FFFFFFF;
constexpr DWORD kPlayingBits = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;

// Gives the ring back to DirectSound and deletes its wrapper; nothing for null.
void DropBuffer(CSoundBuffer** buffer) {
  if (!*buffer) return;
  (*buffer)->Release();
  delete *buffer;
  *buffer = nullptr;
}
}  // namespace

CWaveSoundDSStream::CWaveSoundDSStream(CDirectSound* device)
    : m_pDevice(device),
      m_pBuffer(nullptr),
      m_Loop(false),
      m_Paused(false),
      m_Starting(false),
      m_DataEnd(0),
      m_SavedPos(0.0),
      m_InRestore(false) {
  m_Thread.SetCallback(make_callback(this, &CWaveSoundDSStream::ThreadProc));
}

CWaveSoundDSStream::~CWaveSoundDSStream() { Close(); }

bool CWaveSoundDSStream::Ready() const { return m_pDevice && m_pDevice->GetInterface() && m_pBuffer; }

bool CWaveSoundDSStream::IsPlayingState() {
  if (!m_pBuffer) return m_Starting;
  DWORD flags = 0;
  if (m_pBuffer->GetStatus(&flags) == 0) flags = 0;
  return (flags & kPlayingBits) != 0 || m_Starting;
}

bool CWaveSoundDSStream::_CreateBuffer() {
  DropBuffer(&m_pBuffer);
  const WAVEFORMATEX* f = m_Decoder.GetFormat();
  // The product is taken in 64 bits because it could wrap in 32: 1431655766 times 3 would come out
  // as 2 and pass. The highest rate let through is 89478485, which makes a ring of exactly
  // kMaxRingBytes. The zero test also turns away a WAV without data, whose reader opens closed
  // with an all-zero format.
  if (!f || f->nAvgBytesPerSec == 0 || uint64_t(f->nAvgBytesPerSec) * 3 > kMaxRingBytes) return false;
  m_pBuffer = new CSoundBuffer(m_pDevice);
  if (!m_pBuffer->Create(f, f->nAvgBytesPerSec * 3, false)) {
    DropBuffer(&m_pBuffer);
    return false;
  }
  return true;
}

bool CWaveSoundDSStream::Open(const char* path) {
  Close();
  if (!m_Decoder.Open(path)) return false;
  if (!m_Decoder.GetFormat() || !_CreateBuffer()) {
    m_Decoder.Close();
    return false;
  }
  m_Name = path ? path : "";
  m_Loop = false;
  m_Paused = false;
  m_Starting = false;
  m_DataEnd = 0;
  m_SavedPos = 0.0;
  SetCurrentPos(0.0);
  return true;
}

bool CWaveSoundDSStream::Create(const char* path, IWaveSource* source) {
  if (!source || !source->GetFormat()) return false;
  return Open(path);
}

void CWaveSoundDSStream::Close() {
  CCriticalLock lock(&m_Section);
  bool playing = Ready() && IsPlayingState();
  lock.Leave();
  if (playing) Stop();
  // Needed even when nothing plays: a thread that ended by itself has still to be joined before
  // the buffer and decoder go.
  m_Thread.Stop();
  // The teardown runs outside the section: the thread has ended and the sound
  // object above serialises its callers.
  DropBuffer(&m_pBuffer);
  m_Decoder.Close();
  m_Name.clear();
  m_Loop = false;
  m_Paused = false;
  m_Starting = false;
  m_DataEnd = 0;
  m_SavedPos = 0.0;
}

bool CWaveSoundDSStream::StartThread(const char* failureLog) {
  // Raised before the thread exists, so IsPlay reports a playing stream during the gap until the
  // buffer itself plays; the thread lowers it once the buffer runs.
  m_Starting = true;
  if (!m_Thread.Start(THREAD_PRIORITY_TIME_CRITICAL)) {
    m_Starting = false;
    LogPrintf("%s", failureLog);
    return false;
  }
  return true;
}

bool CWaveSoundDSStream::Play(bool loop, double start) {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return false;
  bool playing = IsPlayingState();
  lock.Leave();
  if (playing) Stop();
  m_Thread.Stop();  // a thread that ended by itself is joined here, outside the section
  lock.Enter();
  if (!Ready()) return false;
  m_SavedPos = 0.0;
  m_Loop = loop;
  m_Paused = false;
  m_DataEnd = 0;
  m_Decoder.SetPosition(start);
  m_pBuffer->SetCurrentPosition(0);
  // Must be cleared before the section is released, or an earlier start's signal could be taken
  // for this one.
  m_StartedEvent.Reset();
  if (!StartThread("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗")) return false;
  // The new thread's first step is to enter the section, so waiting before this release would hold
  // it up for the whole 500 ms.
  lock.Leave();
  m_StartedEvent.Wait(kStartWaitMs);
  return true;
}

// Shared body of Stop and Pause. The stop is requested under the section but joined outside it,
// because the thread may be waiting for the section. Both rewind the decoder and ring; Pause keeps
// the position and m_Loop for Replay, Stop clears them. With nothing playing the state is still
// reset, and the result is whether the stream was ready.
bool CWaveSoundDSStream::StopOrPause(bool pause) {
  CCriticalLock lock(&m_Section);
  if (pause && m_Paused) return false;
  bool ready = Ready();
  bool result = ready;
  if (ready && IsPlayingState()) result = RampStop(m_pBuffer);
  m_Thread.RequestStop();
  lock.Leave();
  m_Thread.Stop();
  lock.Enter();
  if (pause) {
    // Read before the lines below reset m_DataEnd, the decoder and the cursor, from which
    // GetCurrentPos works the position out.
    m_SavedPos = GetCurrentPos();
    m_Paused = true;
  } else {
    m_SavedPos = 0.0;
    m_Loop = false;
    m_Paused = false;
  }
  m_Starting = false;
  m_DataEnd = 0;
  m_Decoder.SetPosition(0.0);
  if (m_pBuffer) m_pBuffer->SetCurrentPosition(0);
  return result;
}

bool CWaveSoundDSStream::Stop() { return StopOrPause(false); }

bool CWaveSoundDSStream::Pause() { return StopOrPause(true); }

bool CWaveSoundDSStream::Replay() {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return false;
  // Stop clears m_SavedPos and m_Loop, so a stream still playing starts over at 0.0 and without
  // looping.
  if (IsPlayingState()) {
    lock.Leave();
    Stop();
    lock.Enter();
    if (!Ready()) return false;
  }
  lock.Leave();
  m_Thread.Stop();
  lock.Enter();
  m_Paused = false;
  m_DataEnd = 0;
  m_Decoder.SetPosition(m_SavedPos);
  m_SavedPos = 0.0;
  m_pBuffer->SetCurrentPosition(0);
  m_StartedEvent.Reset();
  if (!StartThread("CWaveSoundDSStream::Replay() サウンド再生スレッド作成失敗")) return false;
  lock.Leave();
  m_StartedEvent.Wait(kStartWaitMs);
  return true;
}

bool CWaveSoundDSStream::SetCurrentPos(double seconds) {
  CCriticalLock lock(&m_Section);
  return m_Decoder.SetPosition(seconds);
}

double CWaveSoundDSStream::GetCurrentPos() {
  CCriticalLock lock(&m_Section);
  const WAVEFORMATEX* f = m_Decoder.GetFormat();
  if (!Ready() || !f || f->nAvgBytesPerSec == 0) return 0.0;
  DWORD play = 0, write = 0;
  if (!m_pBuffer->GetCurrentPosition(&play, &write)) return 0.0;
  DWORD ring = f->nAvgBytesPerSec * 3;
  // Decoded bytes not yet heard, counted around the ring. With 176400 bytes a second the ring is
  // 529200; play at 500000 and m_DataEnd at 100000 leave 129200 bytes, so the listener is about
  // 0.73 s behind the decoder.
  DWORD queued = m_DataEnd >= play ? m_DataEnd - play : m_DataEnd + ring - play;
  double pos = m_Decoder.GetPosition() - double(queued) / double(f->nAvgBytesPerSec);
  // A looping decoder may have wrapped while the end of the last pass is still queued: at 0.5 s
  // with 1.5 s queued in a 60 s sound, -1.0 becomes 59.0.
  if (pos < 0.0) pos += m_Decoder.GetLength();
  return pos < 0.0 ? 0.0 : pos;
}

bool CWaveSoundDSStream::SetVolumeRaw(LONG volume) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetVolume(volume);
}

LONG CWaveSoundDSStream::GetVolumeRaw() {
  CCriticalLock lock(&m_Section);
  LONG v = 0;
  return Ready() && m_pBuffer->GetVolume(&v) ? v : 0;
}

bool CWaveSoundDSStream::SetPanRaw(LONG pan) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetPan(pan);
}

LONG CWaveSoundDSStream::GetPanRaw() {
  CCriticalLock lock(&m_Section);
  LONG p = 0;
  return Ready() && m_pBuffer->GetPan(&p) ? p : 0;
}

bool CWaveSoundDSStream::SetFrequency(DWORD hz) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetFrequency(hz);
}

DWORD CWaveSoundDSStream::GetFrequency() {
  CCriticalLock lock(&m_Section);
  DWORD f = 0;
  return Ready() && m_pBuffer->GetFrequency(&f) ? f : 0;
}

bool CWaveSoundDSStream::IsPlay() {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return false;
  DWORD flags = 0;
  int r = m_pBuffer->GetStatus(&flags);
  if (r == 0) return false;
  // A status of -1 leads to a restore unless one is under way. The section is left first because
  // Restore joins the refill thread, and Ready is asked again since the stream may have been
  // closed in between.
  if (r == -1 && !m_InRestore) {
    lock.Leave();
    if (!Restore()) return false;
    lock.Enter();
    if (!Ready()) return false;
    flags = 0;
    if (m_pBuffer->GetStatus(&flags) == 0) return false;
  }
  return (flags & kPlayingBits) != 0 || m_Starting;
}

bool CWaveSoundDSStream::IsPause() {
  CCriticalLock lock(&m_Section);
  return m_Paused;
}

bool CWaveSoundDSStream::IsLoop() {
  CCriticalLock lock(&m_Section);
  return m_Loop;
}

double CWaveSoundDSStream::GetLength() {
  CCriticalLock lock(&m_Section);
  return m_Decoder.GetLength();
}

std::string CWaveSoundDSStream::GetName() {
  CCriticalLock lock(&m_Section);
  return m_Name;
}

bool CWaveSoundDSStream::RebuildRing() {
  CSoundBufferSettings* settings = CSoundBufferSettings::GetInstance();
  m_InRestore = true;
  LONG volume = GetVolumeRaw();
  LONG pan = settings->IsPanControl() ? GetPanRaw() : 0;
  DWORD frequency = settings->IsFrequencyControl() ? GetFrequency() : 0;
  // Worked out from the old ring's cursor and m_DataEnd, so it has to come before _CreateBuffer
  // drops that ring.
  double position = GetCurrentPos();
  double saved = m_SavedPos;
  bool paused = m_Paused;
  bool loop = m_Loop;
  bool made = _CreateBuffer();
  if (made) {
    m_Decoder.SetPosition(position);
    m_pBuffer->SetCurrentPosition(0);
    m_pBuffer->SetVolume(volume);
    if (settings->IsPanControl()) m_pBuffer->SetPan(pan);
    if (settings->IsFrequencyControl()) m_pBuffer->SetFrequency(frequency);
    m_SavedPos = saved;
    m_Paused = paused;
    m_Loop = loop;
    m_DataEnd = 0;
  }
  m_InRestore = false;
  return made;
}

bool CWaveSoundDSStream::Restore() {
  LogPrintf("CWaveSoundDSStream::Restore()");
  CCriticalLock lock(&m_Section);
  if (!Ready() || !m_Decoder.GetFormat()) return false;
  DWORD flags = 0;
  if (m_pBuffer->GetStatus(&flags) == 1) return true;
  bool playing = (flags & kPlayingBits) != 0 || m_Starting;
  if (playing) m_pBuffer->Stop();
  m_Thread.RequestStop();
  lock.Leave();
  m_Thread.Stop();
  lock.Enter();
  if (!m_pBuffer) return false;
  if (!RebuildRing()) return false;
  m_Starting = false;
  if (playing) {
    m_StartedEvent.Reset();
    // There is no wait for m_StartedEvent here: m_Starting makes IsPlay answer true meanwhile.
    return StartThread("CWaveSoundDSStream::Restore() サウンド再生スレッド作成失敗");
  }
  return true;
}

// The restore for the refill thread itself, with the section held by the caller. It joins and
// starts no thread, as a thread cannot wait for its own end; a caller with attempts left goes back
// to the start-up step instead. m_Starting is raised because the new buffer is not playing yet.
bool CWaveSoundDSStream::_RestoreInnerThread() {
  LogPrintf("CWaveSoundDSStream::_RestoreInnerThread()");
  if (!Ready() || !m_Decoder.GetFormat()) return false;
  DWORD flags = 0;
  if (m_pBuffer->GetStatus(&flags) == 1) return true;
  m_pBuffer->Stop();
  if (!RebuildRing()) return false;
  m_Starting = true;
  return true;
}

// The same state reset as Stop, made by the thread for itself and so without a join. The caller
// holds the section.
void CWaveSoundDSStream::_StopFromThread() {
  if (m_pBuffer) m_pBuffer->Stop();
  m_SavedPos = 0.0;
  m_Loop = false;
  m_Paused = false;
  m_Starting = false;
  m_DataEnd = 0;
  m_Decoder.SetPosition(0.0);
  if (m_pBuffer) m_pBuffer->SetCurrentPosition(0);
}

// The span may wrap: in a ring of 529200, 352800 bytes at 300000 lock as 229200 up to the end and
// 123600 from the start. decoded counts only what the source gave, not the silence behind it, so
// the caller can place m_DataEnd at the true end of the sound.
int CWaveSoundDSStream::_FillBuffer(DWORD offset, DWORD bytes, DWORD* decoded) {
  *decoded = 0;
  if (!Ready()) return -1;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD s1 = 0, s2 = 0;
  if (m_pBuffer->Lock(offset, bytes, &p1, &s1, &p2, &s2) != 1) return -1;
  bool ended = false;
  // Decodes into one part of the locked span, silence after what the source gave.
  auto readPart = [&](void* part, DWORD size) {
    int end = 0;
    uint32_t got = m_Decoder.Read(part, size, m_Loop, &end);
    *decoded += got;
    if (!m_Loop && end) ended = true;
    if (got < size) std::memset(static_cast<uint8_t*>(part) + got, 0, size - got);
  };
  readPart(p1, s1);
  if (p2 && s2) {
    if (ended) {
      std::memset(p2, 0, s2);
    } else {
      readPart(p2, s2);
    }
  }
  m_pBuffer->Unlock(p1, s1, p2, s2);
  return ended ? 1 : 0;
}

int CWaveSoundDSStream::_WriteBufferZero(DWORD offset, DWORD bytes) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD s1 = 0, s2 = 0;
  if (!m_pBuffer || m_pBuffer->Lock(offset, bytes, &p1, &s1, &p2, &s2) != 1) {
    LogPrintf("CWaveSoundDSStream::_WriteBufferZero() Lock()に失敗しました");
    return -1;
  }
  if (p1) std::memset(p1, 0, s1);
  if (p2) std::memset(p2, 0, s2);
  m_pBuffer->Unlock(p1, s1, p2, s2);
  return 0;
}

void CWaveSoundDSStream::ThreadProc() {
  int attempt = 1;
  for (;;) {
    // Start-up: a silent ring, two seconds decoded from the write cursor, play.
    CCriticalLock lock(&m_Section);
    if (!m_Thread.IsRunning()) return;
    const WAVEFORMATEX* f = m_Decoder.GetFormat();
    if (!Ready() || !f || f->nAvgBytesPerSec == 0) {
      m_Starting = false;
      return;
    }
    const DWORD second = f->nAvgBytesPerSec;
    const DWORD ring = 3 * second;
    bool ended = false;
    // Filling begins at the write cursor and covers two of the three seconds; without this the
    // remaining second could play what an earlier run left.
    _WriteBufferZero(0, ring);
    DWORD play = 0, write = 0;
    m_pBuffer->GetCurrentPosition(&play, &write);
    DWORD decoded = 0;
    int r = _FillBuffer(write, 2 * second, &decoded);
    DWORD fill = (write + 2 * second) % ring;
    // fill and m_DataEnd differ when the sound ends early: with write at 0 and 1.5 s decoded, fill
    // is at 2.0 s and m_DataEnd at 1.5 s.
    m_DataEnd = (write + decoded) % ring;
    // A ring lost while filling or refusing to play is restored and started again.
    bool retry = r == -1;
    if (retry) {
      LogPrintf("CWaveSoundDSStream::ThreadProc() バッファ初期化中にロスト");
    } else {
      ended = r == 1;
      retry = m_pBuffer->Play(true) != 1;
    }
    if (retry && !_RestoreInnerThread()) {
      m_Starting = false;
      return;
    }
    if (!retry) {
      m_Starting = false;
      lock.Leave();
      m_StartedEvent.Set();
      m_Thread.WaitStop(kRefillPeriodMs);
      Outcome outcome = ended ? Outcome::kDrain : RefillLoop(fill, attempt);
      if (outcome == Outcome::kDrain) Drain(fill);
      if (outcome != Outcome::kRetry) return;
      continue;  // RefillLoop counted the attempt
    }
    // The next attempt, counted under the lock the restore ran in.
    if (++attempt > kMaxAttempts) {
      m_Starting = false;
      return;
    }
  }
}

CWaveSoundDSStream::Outcome CWaveSoundDSStream::RefillLoop(DWORD& fill, int& attempt) {
  for (;;) {
    CCriticalLock lock(&m_Section);
    if (!m_Thread.IsRunning()) return Outcome::kEnd;
    const WAVEFORMATEX* f = m_Decoder.GetFormat();
    if (!Ready() || !f || f->nAvgBytesPerSec == 0) return Outcome::kEnd;
    const DWORD second = f->nAvgBytesPerSec;
    const DWORD ring = 3 * second;
    DWORD play = 0, write = 0;
    m_pBuffer->GetCurrentPosition(&play, &write);
    // Measures how far the fill point leads the write cursor. In seconds of the 3 s ring, write
    // 2.6 and fill 0.6 unwrap to 3.6, a lead of 1.0, so one more second is filled to reach two.
    // Write 1.7 and fill 1.5 give 2.8, more than is filled ahead, so the cursor is 0.2 past the
    // fill point.
    DWORD unwrapped = write <= fill ? fill : fill + ring;
    DWORD amount;
    if (unwrapped - write > 2 * second) {
      // The write cursor passed the fill point (the thread is over two seconds
      // late): what lay ahead has played; go on from the write cursor.
      LogPrintf("CWaveSoundDSStream::ThreadProc() 書き込みカーソルが補充位置を越えました[late:%u]",
                unsigned(ring - (unwrapped - write)));
      fill = write;
      amount = 2 * second;
    } else {
      amount = write + 2 * second - unwrapped;
    }
    int r = 0;
    if (amount > 0) {  // nothing to fill: no lock
      DWORD decoded = 0;
      r = _FillBuffer(fill, amount, &decoded);
      if (r != -1) {
        m_DataEnd = (fill + decoded) % ring;
        fill = (fill + amount) % ring;
      }
    }
    if (r == 1) return Outcome::kDrain;
    if (r == -1) {
      if (!_RestoreInnerThread()) return Outcome::kEnd;
      // Shares the counter with ThreadProc, so losses during steady play use up the same five
      // attempts.
      if (++attempt > kMaxAttempts) {
        m_Starting = false;
        return Outcome::kEnd;
      }
      return Outcome::kRetry;
    }
    lock.Leave();
    m_Thread.WaitStop(kRefillPeriodMs);
  }
}

void CWaveSoundDSStream::Drain(DWORD fill) {
  DWORD play = 0, write = 0;
  bool wrapPending;
  {
    CCriticalLock lock(&m_Section);
    if (!m_Thread.IsRunning() || !Ready()) return;
    m_pBuffer->GetCurrentPosition(&play, &write);
    // With m_DataEnd at 0.5 s and play at 1.8 s the end lies in the next lap, so a greater play
    // does not yet mean the sound is over.
    wrapPending = play >= m_DataEnd;  // the cursor must wrap before it can pass the end
  }
  for (;;) {
    CCriticalLock lock(&m_Section);
    if (!m_Thread.IsRunning()) return;
    const WAVEFORMATEX* f = m_Decoder.GetFormat();
    if (!Ready() || !f || f->nAvgBytesPerSec == 0) return;
    const DWORD second = f->nAvgBytesPerSec;
    const DWORD ring = 3 * second;
    DWORD prev = play;
    m_pBuffer->GetCurrentPosition(&play, &write);
    // Silence ahead, so that the cursor never replays old sound.
    DWORD unwrapped = write <= fill ? fill : fill + ring;
    // Topped up to two seconds only when a second or less remains, so most of the 10 ms passes
    // write nothing: a lead of 0.9 s gets 1.1 s more.
    if (unwrapped - write <= second) {
      DWORD n = write + 2 * second - unwrapped;
      if (n > 0 && _WriteBufferZero(fill, n) == 0) fill = (fill + n) % ring;
    }
    if (wrapPending) {
      if (prev > play) {
        wrapPending = false;
        continue;  // check again at once
      }
    } else if (play > m_DataEnd || prev > play) {
      // A further wrap counts as the end too: with m_DataEnd near the top of the ring, the cursor
      // can go from just below it to the ring's start between two passes and never be seen above
      // it.
      _StopFromThread();
      return;
    }
    lock.Leave();
    m_Thread.WaitStop(kDrainPeriodMs);
  }
}
