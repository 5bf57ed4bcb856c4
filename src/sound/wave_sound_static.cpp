#include "sound/wave_sound_static.h"

#include <cstring>

#include "sound/direct_sound.h"
#include "sound/sound_buffer.h"

CWaveSoundStatic::CWaveSoundStatic(CDirectSound* device)
    : m_pDevice(device),
      m_pBuffer(nullptr),
      m_Length(0.0),
      m_BytesPerSec(0),
      m_BlockAlign(0),
      m_Loop(false),
      m_Paused(false),
      m_InRestore(false) {}

CWaveSoundStatic::~CWaveSoundStatic() { Close(); }

bool CWaveSoundStatic::Open(const char* path) {
  Close();
  CWaveSource source;
  if (!source.Open(path)) return false;
  return Create(path, &source);
}

bool CWaveSoundStatic::Create(const char* path, IWaveSource* source) {
  Close();
  const WAVEFORMATEX* format = source ? source->GetFormat() : nullptr;
  if (!format) return false;
  uint32_t bytes = uint32_t(source->GetLength() * double(format->nAvgBytesPerSec));
  if (bytes == 0) return false;
  m_pBuffer = new CSoundBuffer(m_pDevice);
  if (!m_pBuffer->Create(format, bytes, false)) {
    delete m_pBuffer;
    m_pBuffer = nullptr;
    return false;
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD s1 = 0, s2 = 0;
  if (m_pBuffer->Lock(0, bytes, &p1, &s1, &p2, &s2) != 1) {
    Close();
    return false;
  }
  uint32_t got = source->Read(p1, s1, false, nullptr);
  // A source shorter than its measured length leaves silence, not old bytes.
  if (got < s1) std::memset(static_cast<uint8_t*>(p1) + got, 0, s1 - got);
  if (!m_pBuffer->Unlock(p1, s1, nullptr, 0)) {
    Close();
    return false;
  }
  m_Name = path ? path : "";
  m_Length = source->GetLength();
  m_BytesPerSec = format->nAvgBytesPerSec;
  m_BlockAlign = format->nBlockAlign;
  m_Loop = false;
  m_Paused = false;
  SetCurrentPos(0.0);
  return true;
}

void CWaveSoundStatic::Close() {
  if (m_pBuffer) {
    Stop();
    m_pBuffer->Release();
    delete m_pBuffer;
    m_pBuffer = nullptr;
  }
  m_Name.clear();
  m_Length = 0.0;
  m_BytesPerSec = 0;
  m_BlockAlign = 0;
  m_Loop = false;
  m_Paused = false;
}

bool CWaveSoundStatic::SetCurrentPos(double seconds) {
  if (!m_pBuffer || m_BytesPerSec == 0) return false;
  uint32_t pos = uint32_t(seconds * double(m_BytesPerSec));
  if (m_BlockAlign) pos -= pos % m_BlockAlign;
  return m_pBuffer->SetCurrentPosition(pos);
}

double CWaveSoundStatic::GetCurrentPos() {
  if (!m_pBuffer || m_BytesPerSec == 0) return 0.0;
  DWORD play = 0, write = 0;
  if (!m_pBuffer->GetCurrentPosition(&play, &write)) return 0.0;
  return double(play) / double(m_BytesPerSec);
}

bool CWaveSoundStatic::SetVolumeRaw(LONG volume) { return m_pBuffer && m_pBuffer->SetVolume(volume); }

LONG CWaveSoundStatic::GetVolumeRaw() {
  LONG v = 0;
  return m_pBuffer && m_pBuffer->GetVolume(&v) ? v : 0;
}

bool CWaveSoundStatic::SetPanRaw(LONG pan) { return m_pBuffer && m_pBuffer->SetPan(pan); }

LONG CWaveSoundStatic::GetPanRaw() {
  LONG p = 0;
  return m_pBuffer && m_pBuffer->GetPan(&p) ? p : 0;
}

bool CWaveSoundStatic::SetFrequency(DWORD hz) { return m_pBuffer && m_pBuffer->SetFrequency(hz); }

DWORD CWaveSoundStatic::GetFrequency() {
  DWORD f = 0;
  return m_pBuffer && m_pBuffer->GetFrequency(&f) ? f : 0;
}

bool CWaveSoundStatic::IsPlayingFlag() {
  DWORD flags = 0;
  return m_pBuffer && m_pBuffer->GetStatus(&flags) != 0 && (flags & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

bool CWaveSoundStatic::PlayBuffer() {
  int r = m_pBuffer->Play(m_Loop);
  if (r == 1) return true;
  if (r == 0 || m_InRestore) return false;
  if (!Restore() || !m_pBuffer) return false;
  return m_pBuffer->Play(m_Loop) == 1;
}

bool CWaveSoundStatic::Play(bool loop, double start) {
  if (!m_pBuffer) return false;
  m_Paused = false;
  if (IsPlayingFlag()) Stop();
  SetCurrentPos(start);
  m_Loop = loop;
  return PlayBuffer();
}

bool CWaveSoundStatic::Stop() {
  if (!m_pBuffer) return false;
  m_Paused = false;
  if (!IsPlayingFlag()) return true;
  bool r = RampStop(m_pBuffer);
  SetCurrentPos(0.0);
  return r;
}

bool CWaveSoundStatic::Pause() {
  if (!m_pBuffer || m_Paused) return false;
  m_Paused = true;
  if (!IsPlayingFlag()) return true;
  return RampStop(m_pBuffer);
}

bool CWaveSoundStatic::Replay() {
  if (!m_pBuffer || !m_Paused) return false;
  m_Paused = false;
  return PlayBuffer();
}

bool CWaveSoundStatic::IsPlay() {
  if (!m_pBuffer) return false;
  DWORD flags = 0;
  int r = m_pBuffer->GetStatus(&flags);
  if (r == 0) return false;
  if (r == -1) {
    if (m_InRestore || !Restore() || !m_pBuffer) return false;
    flags = 0;
    if (m_pBuffer->GetStatus(&flags) == 0) return false;
  }
  return (flags & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

bool CWaveSoundStatic::Restore() {
  if (!m_pDevice || !m_pBuffer) return false;
  DWORD flags = 0;
  if (m_pBuffer->GetStatus(&flags) == 1) return true;
  m_pBuffer->Restore();
  m_InRestore = true;
  CSoundBufferSettings* settings = CSoundBufferSettings::GetInstance();
  std::string name = m_Name;
  LONG volume = GetVolumeRaw();
  LONG pan = settings->IsPanControl() ? GetPanRaw() : 0;
  DWORD frequency = settings->IsFrequencyControl() ? GetFrequency() : 0;
  double position = GetCurrentPos();
  bool paused = m_Paused;
  bool loop = m_Loop;
  bool playing = (flags & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
  bool opened = Open(name.c_str());
  if (opened) {
    SetCurrentPos(position);
    SetVolumeRaw(volume);
    if (settings->IsPanControl()) SetPanRaw(pan);
    if (settings->IsFrequencyControl()) SetFrequency(frequency);
    m_Loop = loop;
    if (playing)
      m_pBuffer->Play(m_Loop);
    else
      m_Paused = paused;
  }
  m_InRestore = false;
  return opened;
}
