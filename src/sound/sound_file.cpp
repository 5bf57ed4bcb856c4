/*
 * Puts one set of playback calls over two kinds of wave sound and keeps a list of sound files by
 * device. Open measures the file with a wave source, builds one implementation and hands it that
 * same source; until Close, the calls forward to it through m_pImpl. A null m_pImpl means closed,
 * and the calls then answer false, 0 or an empty string. The constructor and destructor enter and
 * leave the registry, so CloseAll also meets files that are not open.
 */
#include "sound/sound_file.h"

#include <algorithm>

#include "foundation/singleton.h"
#include "sound/wave_sound_static.h"
#include "sound/wave_sound_stream.h"

namespace {
// Sounds at least this long are streamed.
constexpr double kStreamSeconds = 3.0;
}

CSoundFile::CSoundFile(CDirectSound* device) : m_pDevice(device), m_pImpl(nullptr) {
  CSoundFileRegistry::GetInstance()->Add(this, device);
}

CSoundFile::~CSoundFile() {
  Close();
  CSoundFileRegistry::GetInstance()->Remove(this);
}

bool CSoundFile::Open(const char* path) {
  // Closing first means that a failed Open leaves the object closed, with the earlier sound gone.
  Close();
  CWaveSource source;
  if (!source.Open(path)) return false;
  double length = source.GetLength();
  if (length < kStreamSeconds)
    m_pImpl = new CWaveSoundStatic(m_pDevice);
  else
    m_pImpl = new CWaveSoundDSStream(m_pDevice);
  // The source is a local that dies when Open returns, so a pointer to it must not be kept. On
  // failure Close deletes the implementation.
  if (!m_pImpl->Create(path, &source)) {
    Close();
    return false;
  }
  return true;
}

void CSoundFile::Close() {
  if (!m_pImpl) return;
  m_pImpl->Close();
  delete m_pImpl;
  m_pImpl = nullptr;
}

bool CSoundFile::Play(bool loop, double start) { return m_pImpl && m_pImpl->Play(loop, start); }
bool CSoundFile::Stop() { return m_pImpl && m_pImpl->Stop(); }
bool CSoundFile::Pause() { return m_pImpl && m_pImpl->Pause(); }
bool CSoundFile::Replay() { return m_pImpl && m_pImpl->Replay(); }
bool CSoundFile::SetCurrentPos(double seconds) { return m_pImpl && m_pImpl->SetCurrentPos(seconds); }
double CSoundFile::GetCurrentPos() { return m_pImpl ? m_pImpl->GetCurrentPos() : 0.0; }
bool CSoundFile::SetVolumeRaw(LONG volume) { return m_pImpl && m_pImpl->SetVolumeRaw(volume); }
// Closed answers 0, which in DirectSound units is also full volume.
LONG CSoundFile::GetVolumeRaw() { return m_pImpl ? m_pImpl->GetVolumeRaw() : 0; }
bool CSoundFile::SetPanRaw(LONG pan) { return m_pImpl && m_pImpl->SetPanRaw(pan); }
LONG CSoundFile::GetPanRaw() { return m_pImpl ? m_pImpl->GetPanRaw() : 0; }
bool CSoundFile::SetFrequency(DWORD hz) { return m_pImpl && m_pImpl->SetFrequency(hz); }
DWORD CSoundFile::GetFrequency() { return m_pImpl ? m_pImpl->GetFrequency() : 0; }
bool CSoundFile::IsPlay() { return m_pImpl && m_pImpl->IsPlay(); }
bool CSoundFile::IsPause() { return m_pImpl && m_pImpl->IsPause(); }
bool CSoundFile::IsLoop() { return m_pImpl && m_pImpl->IsLoop(); }
double CSoundFile::GetLength() { return m_pImpl ? m_pImpl->GetLength() : 0.0; }
std::string CSoundFile::GetName() { return m_pImpl ? m_pImpl->GetName() : std::string(); }
bool CSoundFile::Restore() { return m_pImpl && m_pImpl->Restore(); }

CSoundFileRegistry* CSoundFileRegistry::GetInstance() { return CSingleton<CSoundFileRegistry>::GetInstance(); }

void CSoundFileRegistry::Add(CSoundFile* file, CDirectSound* device) {
  CCriticalLock lock(&m_Section);
  m_Files.emplace_back(device, file);
}

void CSoundFileRegistry::Remove(CSoundFile* file) {
  CCriticalLock lock(&m_Section);
  m_Files.erase(std::remove_if(m_Files.begin(), m_Files.end(), [&](const auto& e) { return e.second == file; }),
                m_Files.end());
}

void CSoundFileRegistry::CloseAll(CDirectSound* device) {
  CCriticalLock lock(&m_Section);
  // Close leaves the list as it is, since entries go only in Remove, so the loop can walk it
  // directly.
  for (auto& e : m_Files)
    if (e.first == device) e.second->Close();
}
