// Sound buffers: state, cursors, locks and loss.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/dsound_internal.h"

namespace dsound {

namespace {
// The write cursor's lead over the play cursor while playing: 10 ms.
constexpr DWORD kWriteLeadDivisor = 100;
}  // namespace

// The buffer holds a reference on its device from here until the destructor, so m_Device stays
// usable for as long as any method can run. Without a format, m_Format is left alone and m_Data
// stays empty.
Buffer::Buffer(Device* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes)
    : m_Device(device), m_Flags(flags) {
  m_Device->AddRef();
  if (format) {
    m_Format = *format;
    // The byte rate is worked out again rather than taken from the caller: 22050 Hz with 4-byte
    // frames gives 88200. cbSize becomes 0 because only the 18-byte record is kept, with no extra
    // bytes behind it.
    m_Format.nAvgBytesPerSec = m_Format.nSamplesPerSec * m_Format.nBlockAlign;
    m_Format.cbSize = 0;
    m_Data.assign(bytes, 0);
  }
}

Buffer::~Buffer() { m_Device->Release(); }

HRESULT Buffer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirectSoundBuffer || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirectSoundBuffer*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;  // IID_IDirectSoundNotify too
}

ULONG Buffer::AddRef() { return ++m_Ref; }

ULONG Buffer::Release() {
  // The count is kept in a local because the object may be gone by the return. RemoveBuffer has to
  // run before the delete, whose destructor gives up the reference on the device.
  ULONG n = --m_Ref;
  if (n == 0) {
    if (!IsPrimary()) m_Device->RemoveBuffer(this);  // the mixer lets go of it first
    delete this;
  }
  return n;
}

HRESULT Buffer::GetCaps(LPDSBCAPS caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_Mutex);
  caps->dwFlags = m_Flags;
  caps->dwBufferBytes = DWORD(m_Data.size());
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

// The upper 32 bits of m_Position are the whole frame and the lower 32 the fraction between
// frames, so frame 100 of 4-byte frames is byte 400. The caller holds m_Mutex.
DWORD Buffer::PlayCursorLocked() const { return DWORD(m_Position >> 32) * m_Format.nBlockAlign; }

HRESULT Buffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;
  // Called before m_Mutex is taken, as in the other methods that use it: the mixer reads buffers
  // under that same lock, and a std::mutex can't be taken twice by one thread.
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  DWORD play = PlayCursorLocked();
  DWORD write = play;
  if (m_Playing) {
    DWORD frames = Frames();
    DWORD rate = m_Frequency ? m_Frequency : m_Format.nSamplesPerSec;
    DWORD lead = std::max<DWORD>(1, rate / kWriteLeadDivisor);
    // At 22050 Hz the lead is 220 frames; in a buffer of 1000 frames of 4 bytes, play frame 900
    // gives write frame 120, byte 480. A buffer no longer than the lead keeps both cursors equal,
    // and the test also keeps a count of 0 frames away from the modulo.
    if (lead < frames) write = ((play / m_Format.nBlockAlign + lead) % frames) * m_Format.nBlockAlign;
  }
  if (playCursor) *playCursor = play;
  if (writeCursor) *writeCursor = write;
  return DS_OK;
}

HRESULT Buffer::GetFormat(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) {
  if (!format && !written) return DSERR_INVALIDPARAM;
  WAVEFORMATEX f;
  if (IsPrimary()) {
    m_Device->GetOutputFormat(f);
  } else {
    std::lock_guard<std::mutex> lock(m_Mutex);
    f = m_Format;
  }
  DWORD n = std::min<DWORD>(allocated, sizeof(f));
  if (format) std::memcpy(format, &f, n);
  // With no format pointer the full 18 bytes are reported whatever was allocated, so a caller can
  // ask for the size first. Otherwise it is the count copied: 16 allocated gives all but cbSize.
  if (written) *written = format ? n : DWORD(sizeof(f));
  return DS_OK;
}

HRESULT Buffer::GetVolume(PLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(m_Mutex);
  *volume = m_Volume;
  return DS_OK;
}

HRESULT Buffer::GetPan(PLONG pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(m_Mutex);
  *pan = m_Pan;
  return DS_OK;
}

HRESULT Buffer::GetFrequency(LPDWORD frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  // The primary buffer is refused even when it was created with the flag, unlike in GetVolume and
  // GetPan.
  if (!(m_Flags & DSBCAPS_CTRLFREQUENCY) || IsPrimary()) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(m_Mutex);
  *frequency = m_Frequency ? m_Frequency : m_Format.nSamplesPerSec;
  return DS_OK;
}

HRESULT Buffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  if (IsPrimary()) {
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
  }
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  DWORD s = 0;
  if (m_Lost) s |= DSBSTATUS_BUFFERLOST;
  if (m_Playing) s |= DSBSTATUS_PLAYING | (m_Looping ? DSBSTATUS_LOOPING : 0);
  *status = s;
  return DS_OK;
}

HRESULT Buffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) { return DSERR_ALREADYINITIALIZED; }

HRESULT Buffer::Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD size1, LPVOID* ptr2, LPDWORD size2,
                     DWORD flags) {
  // Past this check the outputs are cleared first, so a lock that fails later leaves null pointers
  // and zero sizes.
  if (!ptr1 || !size1) return DSERR_INVALIDPARAM;
  *ptr1 = nullptr;
  *size1 = 0;
  if (ptr2) *ptr2 = nullptr;
  if (size2) *size2 = 0;
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;  // writing the primary buffer is not offered
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Lost) return DSERR_BUFFERLOST;
  DWORD size = DWORD(m_Data.size());
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD write = PlayCursorLocked();
    if (m_Playing) {
      DWORD rate = m_Frequency ? m_Frequency : m_Format.nSamplesPerSec;
      DWORD lead = std::max<DWORD>(1, rate / kWriteLeadDivisor);
      if (lead < Frames()) write = ((write / m_Format.nBlockAlign + lead) % Frames()) * m_Format.nBlockAlign;
    }
    // The caller's offset is ignored with this flag.
    offset = write;
  }
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
  // With 1000 bytes, offset 900 and a length of 300, the first part is 100 bytes and the second
  // 200 from the start. The length is compared with the size alone, so no sum of offset and length
  // can overflow.
  DWORD first = std::min(bytes, size - offset);
  DWORD second = bytes - first;
  // Checked before anything is staged, so a refused lock leaves no entry in m_Locks.
  if (second && (!ptr2 || !size2)) return DSERR_INVALIDPARAM;
  auto stage = [&](DWORD at, DWORD n) {
    // At least one byte is allocated, so even an empty part has a pointer of its own for Unlock to
    // find. That pointer stays valid when m_Locks grows, since only the unique_ptr moves.
    LockedPart part{std::make_unique<uint8_t[]>(std::max<DWORD>(n, 1)), at, n};
    // The copy starts with the current contents, so bytes the caller leaves alone go back as they
    // were at the lock.
    if (n) std::memcpy(part.copy.get(), m_Data.data() + at, n);
    void* p = part.copy.get();
    m_Locks.push_back(std::move(part));
    return p;
  };
  ++m_LockCount;
  *ptr1 = stage(offset, first);
  *size1 = first;
  if (second) {
    *ptr2 = stage(0, second);
    *size2 = second;
  }
  return DS_OK;
}

// Finds the staged part by its pointer, copies its first size bytes into the buffer and drops it.
// The caller holds m_Mutex.
bool Buffer::CommitLocked(void* ptr, DWORD size) {
  for (size_t i = 0; i < m_Locks.size(); ++i) {
    LockedPart& part = m_Locks[i];
    if (part.copy.get() != ptr) continue;
    // The part stays in m_Locks, so the caller can still unlock it with a valid size.
    if (size > part.size) return false;
    // A buffer lost since the lock has no memory to take the bytes.
    if (!m_Lost && size) std::memcpy(m_Data.data() + part.offset, part.copy.get(), size);
    // This frees the memory behind ptr; unlocking the same pointer again finds no part and fails.
    m_Locks.erase(m_Locks.begin() + i);
    return true;
  }
  return false;
}

HRESULT Buffer::Unlock(LPVOID ptr1, DWORD size1, LPVOID ptr2, DWORD size2) {
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  bool ok = true;
  // CommitLocked stands left of && so that the second part is still committed when the first
  // fails.
  if (ptr1) ok = CommitLocked(ptr1, size1) && ok;
  if (ptr2) ok = CommitLocked(ptr2, size2) && ok;
  return ok ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT Buffer::Play(DWORD, DWORD, DWORD flags) {
  if (IsPrimary()) return DS_OK;  // the primary buffer always plays
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Lost) return DSERR_BUFFERLOST;
  // m_Position is not touched: play goes on from where Stop or SetCurrentPosition left it, and a
  // call while playing only changes the looping.
  m_Playing = true;
  m_Looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(DWORD position) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (position >= m_Data.size()) return DSERR_INVALIDPARAM;
  DWORD frame = position / m_Format.nBlockAlign;
  if (frame >= Frames()) frame = 0;  // inside the bytes after the last whole frame
  // The fraction is cleared too. With 4-byte frames, position 1002 becomes frame 250, so the
  // cursor reads back as 1000.
  m_Position = uint64_t(frame) << 32;
  return DS_OK;
}

HRESULT Buffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  if (!format) return DSERR_INVALIDPARAM;
  if (m_Device->GetLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  return m_Device->SetOutputFormat(*format);
}

HRESULT Buffer::SetVolume(LONG volume) {
  if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Volume = volume;
  return DS_OK;
}

HRESULT Buffer::SetPan(LONG pan) {
  if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Pan = pan;
  return DS_OK;
}

HRESULT Buffer::SetFrequency(DWORD frequency) {
  if (!(m_Flags & DSBCAPS_CTRLFREQUENCY) || IsPrimary()) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  // 0 is stored as it is and replaced by the format's rate wherever the frequency is read.
  m_Frequency = frequency;
  return DS_OK;
}

HRESULT Buffer::Stop() {
  if (IsPrimary()) return DS_OK;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Playing = false;
  return DS_OK;
}

HRESULT Buffer::Restore() {
  if (IsPrimary()) return DS_OK;
  m_Device->FollowClock();
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Lost) return DS_OK;
  if (Hooks().restoreRefused.load()) return DSERR_BUFFERLOST;
  // The memory comes back zeroed; cursor and play state are as they were, so
  // the owner refills it and plays on.
  m_Lost = false;
  std::fill(m_Data.begin(), m_Data.end(), 0);
  return DS_OK;
}

// m_Data keeps its size, so GetCaps and the cursors still answer and Restore has nothing to
// allocate.
void Buffer::Lose() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Lost = true;  // silent; the status keeps its playing bits until Restore
  std::fill(m_Data.begin(), m_Data.end(), 0);
}

}  // namespace dsound
