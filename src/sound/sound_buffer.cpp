/*
 * Puts a DirectSound buffer behind a section and turns its results into plain answers. Most calls
 * give a bool; Play, Lock, GetStatus and Restore give 1 for success, 0 for failure and -1 for a
 * lost buffer, which the caller can try to Restore and then has to fill again. Create makes a
 * silent secondary buffer, CreatePrimary the primary one. Methods here call each other with the
 * section held, so it has to allow nested entry by one thread.
 */
#include "sound/sound_buffer.h"

#include <cstring>

#include "sound/direct_sound.h"

namespace {
// The 32-bit size of DSBUFFERDESC, which DirectSound is given.
constexpr DWORD kBufferDescSize = 36;

// Compare the answer with 1, as Create does: -1 would pass as true in a plain condition.
int TriState(HRESULT hr) {
  if (hr == DS_OK) return 1;
  return hr == DSERR_BUFFERLOST ? -1 : 0;
}
}  // namespace

CSoundBuffer::CSoundBuffer(CDirectSound* device) : m_pDevice(device), m_pBuffer(nullptr), m_pNotify(nullptr) {}

CSoundBuffer::~CSoundBuffer() { Release(); }

IDirectSound* CSoundBuffer::DeviceInterface() const { return m_pDevice ? m_pDevice->GetInterface() : nullptr; }

bool CSoundBuffer::Create(const WAVEFORMATEX* format, uint32_t bytes, bool wantNotify) {
  CCriticalLock lock(&m_Section);
  // The old buffer goes first, so a failed Create leaves none behind, not the former one.
  Release();
  IDirectSound* ds = DeviceInterface();
  if (!ds || !format) return false;
  DSBUFFERDESC desc{};
  desc.dwSize = kBufferDescSize;
  desc.dwFlags = CSoundBufferSettings::GetInstance()->GetSecondaryFlags(wantNotify);
  desc.dwBufferBytes = bytes;
  // The field is not const in DSBUFFERDESC, but DirectSound only reads the format.
  desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  if (ds->CreateSoundBuffer(&desc, &m_pBuffer, nullptr) != DS_OK) {
    m_pBuffer = nullptr;
    return false;
  }
  // A buffer without the notify interface is still kept: Create succeeds, and GetNotify answers
  // null.
  if (wantNotify && m_pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&m_pNotify)) != S_OK)
    m_pNotify = nullptr;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD s1 = 0, s2 = 0;
  // The lock starts at 0 and spans the whole buffer, so it cannot wrap. The second part is empty,
  // and only the first is cleared and unlocked.
  if (Lock(0, bytes, &p1, &s1, &p2, &s2) != 1) {
    Release();
    return false;
  }
  // DirectSound does not promise silence in a new buffer, so playing it before the first write
  // could give noise.
  std::memset(p1, 0, s1);
  if (!Unlock(p1, s1, nullptr, 0)) {
    Release();
    return false;
  }
  return true;
}

void CSoundBuffer::Release() {
  CCriticalLock lock(&m_Section);
  // The notify interface holds its own reference to the buffer object, so both have to be released
  // for the buffer to go away.
  if (m_pNotify) {
    m_pNotify->Release();
    m_pNotify = nullptr;
  }
  if (m_pBuffer) {
    m_pBuffer->Release();
    m_pBuffer = nullptr;
  }
}

// DirectSound accepts this for the primary buffer only; a secondary one keeps the format it was
// created with.
bool CSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetFormat(format) == DS_OK;
}

bool CSoundBuffer::GetFormat(WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->GetFormat(format, sizeof(WAVEFORMATEX), nullptr) == DS_OK;
}

// DirectSound refuses volume, pan or frequency changes unless the matching control flag was given
// at creation, and the answer is then false.
bool CSoundBuffer::SetVolume(LONG volume) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetVolume(volume) == DS_OK;
}

bool CSoundBuffer::GetVolume(LONG* volume) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->GetVolume(volume) == DS_OK;
}

bool CSoundBuffer::SetPan(LONG pan) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetPan(pan) == DS_OK;
}

bool CSoundBuffer::GetPan(LONG* pan) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->GetPan(pan) == DS_OK;
}

bool CSoundBuffer::SetFrequency(DWORD frequency) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetFrequency(frequency) == DS_OK;
}

bool CSoundBuffer::GetFrequency(DWORD* frequency) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->GetFrequency(frequency) == DS_OK;
}

bool CSoundBuffer::SetCurrentPosition(DWORD position) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->SetCurrentPosition(position) == DS_OK;
}

bool CSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->GetCurrentPosition(playCursor, writeCursor) == DS_OK;
}

int CSoundBuffer::Play(bool loop) {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return 0;
  return TriState(m_pBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0));
}

bool CSoundBuffer::Stop() {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->Stop() == DS_OK;
}

// The section is left on return, so it guards the call and not the time until Unlock. The caller
// has to pair the two and pass Unlock the same pointers.
int CSoundBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* size1, void** ptr2, DWORD* size2) {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return 0;
  return TriState(m_pBuffer->Lock(offset, bytes, ptr1, size1, ptr2, size2, 0));
}

bool CSoundBuffer::Unlock(void* ptr1, DWORD size1, void* ptr2, DWORD size2) {
  CCriticalLock lock(&m_Section);
  return Ready() && m_pBuffer->Unlock(ptr1, size1, ptr2, size2) == DS_OK;
}

int CSoundBuffer::GetStatus(DWORD* flags) {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return 0;
  DWORD f = 0;
  if (m_pBuffer->GetStatus(&f) != DS_OK) return 0;
  if (flags) *flags = f;
  // The query itself succeeds on a lost buffer, so the loss is read from the status bits; *flags
  // is filled in that case too.
  return (f & DSBSTATUS_BUFFERLOST) ? -1 : 1;
}

int CSoundBuffer::Restore() {
  CCriticalLock lock(&m_Section);
  if (!Ready()) return 0;
  return TriState(m_pBuffer->Restore());
}

IUnknown* CSoundBuffer::GetNotify() {
  CCriticalLock lock(&m_Section);
  // No reference is added: the pointer is good only until the buffer is released, and the caller
  // must not release it.
  return Ready() ? m_pNotify : nullptr;
}

bool CPrimarySoundBuffer::CreatePrimary(const WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Section);
  Release();
  IDirectSound* ds = DeviceInterface();
  if (!ds) return false;
  // Size and format stay zero because DirectSound takes neither for a primary buffer; the format
  // is set afterwards.
  DSBUFFERDESC desc{};
  desc.dwSize = kBufferDescSize;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
  if (ds->CreateSoundBuffer(&desc, &m_pBuffer, nullptr) != DS_OK) {
    m_pBuffer = nullptr;
    return false;
  }
  // DirectSound refuses this at the normal cooperative level, so the device needs a higher one by
  // now. On refusal the buffer is dropped, so success means that the format was accepted.
  if (!SetFormat(format)) {
    Release();
    return false;
  }
  return true;
}
