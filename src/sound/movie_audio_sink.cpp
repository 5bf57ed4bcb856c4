/*
 * Keeps a movie's sound and its clock on one frame count. Open makes the device and the ring
 * buffer, Start silences the ring and sets the counters to zero, and Write places incoming frames
 * by their number since Start. Write and Clock both call _Update before they use m_Played, so a
 * late writer and the clock see the same position. Buffer memory is touched in _Fill alone, for
 * sound and silence alike. m_Section covers all of this, and Write leaves it only while it waits
 * for room.
 */
#include "sound/movie_audio_sink.h"

#include <algorithm>
#include <cstring>

#include "foundation/logger.h"
#include "foundation/thread_registry.h"
#include "platform/win32/com.h"

namespace {
constexpr int kMinRate = DSBFREQUENCY_MIN;
constexpr int kMaxRate = DSBFREQUENCY_MAX;
constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;
// dwSize of DSBUFFERDESC as the engine fills it.
constexpr DWORD kBufferDescSize = 36;
}  // namespace

CMovieAudioSink::CMovieAudioSink()
    : m_pDirectSound(nullptr),
      m_pBuffer(nullptr),
      m_Rate(0),
      m_Channels(0),
      m_RingFrames(0),
      m_WriteLimit(0),
      m_LastCursor(0),
      m_Played(0),
      m_Filled(0),
      m_Received(0),
      m_Running(false) {}

CMovieAudioSink::~CMovieAudioSink() {
  Stop();
  CCriticalLock lock(&m_Section);
  _Release();
}

// The buffer goes before the device that made it, and nulled pointers make a second call harmless,
// so Open can use this to clean up after any step.
void CMovieAudioSink::_Release() {
  if (m_pBuffer) {
    m_pBuffer->Stop();
    m_pBuffer->Release();
    m_pBuffer = nullptr;
  }
  if (m_pDirectSound) {
    m_pDirectSound->Release();
    m_pDirectSound = nullptr;
  }
  m_RingFrames = 0;
}

bool CMovieAudioSink::Open(int samplesPerSecond, int channels) {
  CCriticalLock lock(&m_Section);
  _Release();
  // _Update relies on this flag alone before it uses m_pBuffer and divides by m_RingFrames, so it
  // must not stay true once both are gone.
  m_Running = false;
  if ((channels != 1 && channels != 2) || samplesPerSecond < kMinRate || samplesPerSecond > kMaxRate) {
    LogPrintf("CMovieAudioSink::Open() 再生できない形式です[rate:%d][channels:%d]", samplesPerSecond, channels);
    return false;
  }
  if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                              reinterpret_cast<void**>(&m_pDirectSound)))) {
    m_pDirectSound = nullptr;
    LogPrintf("CMovieAudioSink::Open() CoCreateInstanceに失敗しました");
    return false;
  }
  // A device made by CoCreateInstance has to be initialised before other calls; null picks the
  // default output.
  HRESULT hr = m_pDirectSound->Initialize(nullptr);
  if (hr == DS_OK) hr = m_pDirectSound->SetCooperativeLevel(GetCurrentThreadHWnd(), DSSCL_NORMAL);
  if (hr != DS_OK) {
    LogPrintf("CMovieAudioSink::Open() DirectSoundの初期化に失敗しました[hr:%08X]", unsigned(hr));
    _Release();
    return false;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = WORD(channels);
  format.nSamplesPerSec = DWORD(samplesPerSecond);
  format.wBitsPerSample = 16;
  format.nBlockAlign = WORD(channels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  // At 44100 Hz stereo this gives 88200 frames of 4 bytes, a buffer of 352800 bytes.
  const DWORD ringFrames = DWORD(samplesPerSecond) * kRingSeconds;
  DSBUFFERDESC desc{};
  desc.dwSize = kBufferDescSize;
  // The clock is counted from the play cursor, hence the precise position flag; SetVolume needs
  // CTRLVOLUME; GLOBALFOCUS keeps the sound audible when another window has the focus.
  desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = ringFrames * format.nBlockAlign;
  desc.lpwfxFormat = &format;
  hr = m_pDirectSound->CreateSoundBuffer(&desc, &m_pBuffer, nullptr);
  if (hr != DS_OK) {
    m_pBuffer = nullptr;
    LogPrintf("CMovieAudioSink::Open() バッファ作成に失敗しました[hr:%08X]", unsigned(hr));
    _Release();
    return false;
  }
  m_Rate = samplesPerSecond;
  m_Channels = channels;
  m_RingFrames = ringFrames;
  // At 44100 Hz: 88200 - 11025 = 77175 frames, so Write runs at most 1.75 s ahead.
  m_WriteLimit = ringFrames - DWORD(samplesPerSecond) / kReserveDivisor;
  m_LastCursor = 0;
  m_Played = m_Filled = m_Received = 0;
  return true;
}

void CMovieAudioSink::Start() {
  CCriticalLock lock(&m_Section);
  if (!m_pBuffer) return;
  // Stopped and rewound before the counters are cleared, so that cursor 0, slot 0 and frame 0 mean
  // the same place.
  m_pBuffer->Stop();
  m_pBuffer->SetCurrentPosition(0);
  // Nothing of an earlier run may sound again.
  _Fill(0, nullptr, m_RingFrames);
  m_LastCursor = 0;
  m_Played = m_Filled = m_Received = 0;
  // Stop leaves the event set; without the reset, waits in Write would return at once and its loop
  // would spin.
  m_StopEvent.Reset();
  m_Running = m_pBuffer->Play(0, 0, DSBPLAY_LOOPING) == DS_OK;
  if (!m_Running) LogPrintf("CMovieAudioSink::Start() 再生に失敗しました");
}

void CMovieAudioSink::Stop() {
  CCriticalLock lock(&m_Section);
  if (m_Running) {
    // Counts the frames heard since the last update while m_Running still lets _Update work; they
    // would be lacking from the frozen clock otherwise.
    _Update();
    m_pBuffer->Stop();
    m_Running = false;
  }
  m_StopEvent.Set();
}

void CMovieAudioSink::Write(const int16_t* samples, size_t frames) {
  CCriticalLock lock(&m_Section);
  if (!m_Running || !samples) return;
  uint64_t position = m_Received;
  // The whole block is numbered at once, so later frames keep their place even when part of this
  // block is skipped.
  m_Received += frames;
  size_t done = 0;
  while (done < frames) {
    _Update();
    uint64_t at = position + done;
    // With at 1000, m_Played 1500 and 800 frames left, 500 are dropped and the loop goes on at
    // frame 1500.
    if (at < m_Played) {
      // Its time has passed: skipped, so that the sound keeps pace.
      done += size_t(std::min<uint64_t>(frames - done, m_Played - at));
      continue;
    }
    uint64_t limit = m_Played + m_WriteLimit;
    if (at >= limit) {
      // Clock and Stop need the section during the wait. Stop may have run by the time it is
      // entered again, so m_Running is checked once more.
      lock.Leave();
      m_StopEvent.Wait(kRetryMs);
      lock.Enter();
      if (!m_Running) return;
      continue;
    }
    DWORD n = DWORD(std::min<uint64_t>(frames - done, limit - at));
    // Frames between what was written and `at` are silence already.
    _Fill(at, samples + done * m_Channels, n);
    m_Filled = at + n;
    done += n;
  }
}

REFERENCE_TIME CMovieAudioSink::Clock() {
  CCriticalLock lock(&m_Section);
  // The rate is 0 until an Open succeeds, and it is the divisor below.
  if (m_Rate == 0) return 0;
  _Update();
  return REFERENCE_TIME(m_Played * kUnitsPerSecond / uint64_t(m_Rate));
}

void CMovieAudioSink::SetVolume(LONG volume) {
  CCriticalLock lock(&m_Section);
  if (m_pBuffer) m_pBuffer->SetVolume(volume);
}

void CMovieAudioSink::_Update() {
  if (!m_Running) return;
  DWORD play = 0;
  if (m_pBuffer->GetCurrentPosition(&play, nullptr) != DS_OK) return;
  const DWORD cursor = play / (2 * m_Channels);
  // Adding the ring first keeps the unsigned difference from going below zero when the cursor
  // wraps: ring 88200, last 88000, cursor 300 gives 500. A whole turn between two updates would go
  // uncounted.
  const DWORD delta = (cursor + m_RingFrames - m_LastCursor) % m_RingFrames;
  m_LastCursor = cursor;
  if (delta == 0) return;
  const uint64_t played = m_Played + delta;
  // The slots just played come round again a turn later: what they held must
  // not sound then.
  if (m_Filled > m_Played) _Fill(m_Played, nullptr, DWORD(std::min(played, m_Filled) - m_Played));
  m_Played = played;
  // After an underrun the cursor has passed the written end, which is moved up to keep m_Filled at
  // or above m_Played.
  m_Filled = std::max(m_Filled, m_Played);
}

// Lock splits a range that crosses the ring's end in two. For 500 stereo frames from 88000 in a
// ring of 88200, the offset is 352000 bytes, the first part 800 bytes and the second 1200. When
// Lock fails the slots stay as they were.
void CMovieAudioSink::_Fill(uint64_t from, const int16_t* samples, DWORD frames) {
  if (frames == 0) return;
  const DWORD block = DWORD(2 * m_Channels);
  const DWORD offset = DWORD(from % m_RingFrames) * block;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0;
  DWORD n2 = 0;
  if (m_pBuffer->Lock(offset, frames * block, &p1, &n1, &p2, &n2, 0) != DS_OK) return;
  if (samples) {
    std::memcpy(p1, samples, n1);
    if (p2) std::memcpy(p2, reinterpret_cast<const uint8_t*>(samples) + n1, n2);
  } else {
    std::memset(p1, 0, n1);
    if (p2) std::memset(p2, 0, n2);
  }
  m_pBuffer->Unlock(p1, n1, p2, n2);
}

std::unique_ptr<dshow::IMovieAudioSink> CreateMovieAudioSink() { return std::make_unique<CMovieAudioSink>(); }

void InstallMovieAudioSink() { dshow::SetAudioSinkFactory(&CreateMovieAudioSink); }
