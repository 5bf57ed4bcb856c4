// The device: initialisation, its place in the shared output, buffer
// creation and the mix of all its buffers.
#include <algorithm>
#include <cstring>

#include "platform/dsound/dsound_internal.h"
#include "platform/win32/clock.h"
#include "platform/win32/com.h"

// Class and interface ids of this layer (our own values: nothing stored
// depends on them).
const CLSID CLSID_DirectSound = {0x5a1d0001, 0x7e31, 0x4c2b, {0x9d, 0x10, 0x53, 0x4f, 0x55, 0x4e, 0x44, 0x01}};
const IID IID_IDirectSound = {0x5a1d0002, 0x7e31, 0x4c2b, {0x9d, 0x10, 0x53, 0x4f, 0x55, 0x4e, 0x44, 0x02}};
const IID IID_IDirectSoundBuffer = {0x5a1d0003, 0x7e31, 0x4c2b, {0x9d, 0x10, 0x53, 0x4f, 0x55, 0x4e, 0x44, 0x03}};
const IID IID_IDirectSoundNotify = {0x5a1d0004, 0x7e31, 0x4c2b, {0x9d, 0x10, 0x53, 0x4f, 0x55, 0x4e, 0x44, 0x04}};

namespace dsound {

const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HookState& Hooks() {
  static HookState* state = new HookState;  // never destroyed: buffers may die at exit
  // The local static is built on first use and C++ makes that step thread-safe, so code that runs
  // before main can call this too.
  return *state;
}

namespace {

// The largest buffer a description may ask for.
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;
// The 32-bit layout of DSBUFFERDESC, which the engine writes into dwSize.
constexpr DWORD kDescSize32 = 36;

HRESULT CreateDevice(REFIID iid, void** object) {
  Device* d = new Device;
  HRESULT hr = d->QueryInterface(iid, object);
  // A new Device starts with one reference and QueryInterface adds the caller's. Dropping the
  // first leaves the count at 1 on success; on a refused interface it reaches 0 and deletes the
  // device. Initialize has not run here, so the caller must call it before creating buffers.
  d->Release();
  return hr;
}

// Registers the class with the COM layer when this file is linked in (it is,
// whenever CLSID_DirectSound is used).
struct Registrar {
  Registrar() { win32::RegisterComClass(CLSID_DirectSound, &CreateDevice); }
} g_Registrar;

// The mixer steps through the data by nBlockAlign and reads samples by depth and channel, so the
// three must agree: 16-bit stereo needs 2 * 16 / 8 = 4, and 8-bit mono needs 1.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

}  // namespace

Device::Device() {}

Device::~Device() { CloseOutput(); }

// Null comes back both for a null pointer and for an IDirectSound that is not a Device, so callers
// need one test only.
Device* Device::From(IDirectSound* ds) { return dynamic_cast<Device*>(ds); }

HRESULT Device::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirectSound || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirectSound*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++m_Ref; }

ULONG Device::Release() {
  // The count is kept in a local because the object, m_Ref included, is gone after the delete.
  ULONG n = --m_Ref;
  if (n == 0) delete this;
  return n;
}

// The GUID is ignored: there is one shared output to attach to. A failed call leaves m_Initialized
// false, so it can be tried again.
HRESULT Device::Initialize(const GUID*) {
  std::lock_guard<std::mutex> lock(m_StateMutex);
  if (m_Initialized) return DSERR_ALREADYINITIALIZED;
  if (Hooks().initializeFails.load()) return DSERR_NODRIVER;
  // The mixing mode is copied from the hooks once, here. Switching a hook later leaves this device
  // as it is, and manual mixing wins when both are on.
  m_Manual = Hooks().manualMixing.load();
  m_ClockPaced = !m_Manual && Hooks().clockPacedMixing.load();
  if (!m_Manual && !m_ClockPaced) {
    // Attach may call AdoptFormat on this device, which takes the mix lock. That is allowed while
    // the state lock is held, but it must not be held with the mix lock.
    if (!Output::Get().Attach(this)) return DSERR_NODRIVER;
    m_Attached = true;
  }
  m_Initialized = true;
  return DS_OK;
}

void Device::CloseOutput() {
  if (!m_Attached) return;
  Output::Get().Detach(this);  // returns once no callback mixes this device
  m_Attached = false;
}

void Device::AdoptFormat(uint32_t rate, uint32_t channels) {
  // FollowClock reads rate and channels under this same lock, so it gets a matching pair and never
  // a new rate with the old channel count.
  std::lock_guard<std::mutex> mix(m_MixMutex);
  m_Rate = rate;
  m_Channels = channels;
}

// Only the rate and channel count are kept. An 8-bit request is accepted, yet the mix stays
// 16-bit, which is what GetOutputFormat reports.
HRESULT Device::SetOutputFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2) ||
      (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nSamplesPerSec < DSBFREQUENCY_MIN ||
      f.nSamplesPerSec > DSBFREQUENCY_MAX)
    return DSERR_BADFORMAT;
  std::lock_guard<std::mutex> lock(m_StateMutex);
  if (f.nSamplesPerSec == m_Rate.load() && f.nChannels == m_Channels.load()) return DS_OK;
  // Attached, the output reopens and every device on it takes the format.
  if (m_Attached) return Output::Get().Reformat(f.nSamplesPerSec, f.nChannels) ? DS_OK : DSERR_GENERIC;
  AdoptFormat(f.nSamplesPerSec, f.nChannels);
  return DS_OK;
}

void Device::GetOutputFormat(WAVEFORMATEX& f) {
  f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = WORD(m_Channels.load());
  f.nSamplesPerSec = m_Rate.load();
  f.wBitsPerSample = 16;
  f.nBlockAlign = WORD(f.nChannels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
}

HRESULT Device::GetCaps(LPDSCAPS caps) {
  if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  {
    HookState& h = Hooks();
    std::lock_guard<std::mutex> lock(h.capsMutex);
    if (h.capsOverridden) {
      *caps = h.caps;
      // The override was copied whole, with whatever size its author left in it, so the size the
      // caller was checked against is put back.
      caps->dwSize = sizeof(DSCAPS);
      return DS_OK;
    }
  }
  *caps = {};
  caps->dwSize = sizeof(DSCAPS);
  caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                  DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                  DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  caps->dwPrimaryBuffers = 1;
  return DS_OK;
}

HRESULT Device::SetCooperativeLevel(HWND, DWORD level) {
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  // The hook's idle value 0 lies below DSSCL_NORMAL and was turned away above, so it matches no
  // level that gets here.
  if (Hooks().refusedLevel.load() == level) return DSERR_ALLOCATED;
  m_Level = level;
  return DS_OK;
}

HRESULT Device::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || (desc->dwSize != kDescSize32 && desc->dwSize != sizeof(DSBUFFERDESC))) return DSERR_INVALIDPARAM;
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  // Level 0 means that SetCooperativeLevel has not succeeded yet.
  if (m_Level.load() == 0) return DSERR_PRIOLEVELNEEDED;
  if (desc->dwFlags & DSBCAPS_CTRL3D) return DSERR_CONTROLUNAVAIL;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer has no size or format of its own in the description. It is not put on the
    // mix list, so BufferCount and LoseBuffers pass over it.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    *out = new Buffer(this, desc->dwFlags, nullptr, 0);
    return DS_OK;
  }
  const WAVEFORMATEX* f = desc->lpwfxFormat;
  if (!f) return DSERR_INVALIDPARAM;
  if (!IsPlayableFormat(*f)) return DSERR_BADFORMAT;
  // At least one whole frame must fit, or the mixer would have nothing to play.
  if (desc->dwBufferBytes < f->nBlockAlign || desc->dwBufferBytes > kMaxBufferBytes) return DSERR_INVALIDPARAM;
  // The countdown comes after the checks, so a rejected description or a primary buffer does not
  // use it up. With 2, two creations succeed (2 to 1, 1 to 0) and the third fails; -1 is never
  // counted down.
  int left = Hooks().creationsBeforeFailure.load();
  if (left == 0) return DSERR_OUTOFMEMORY;
  if (left > 0) Hooks().creationsBeforeFailure = left - 1;
  Buffer* b = new Buffer(this, desc->dwFlags, f, desc->dwBufferBytes);
  AddBuffer(b);
  *out = b;
  return DS_OK;
}

HRESULT Device::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER* duplicate) {
  if (duplicate) *duplicate = nullptr;
  return DSERR_UNSUPPORTED;
}

HRESULT Device::Compact() { return m_Initialized ? DS_OK : DSERR_UNINITIALIZED; }

HRESULT Device::GetSpeakerConfig(LPDWORD config) {
  if (!config) return DSERR_INVALIDPARAM;
  *config = m_Channels.load() == 1 ? 2 : 4;  // mono or stereo speakers
  return DS_OK;
}

HRESULT Device::SetSpeakerConfig(DWORD) { return DS_OK; }

// The list holds plain pointers and takes no reference, so a buffer must be removed before it is
// destroyed.
void Device::AddBuffer(Buffer* buffer) {
  std::lock_guard<std::mutex> lock(m_MixMutex);
  m_Buffers.push_back(buffer);
}

void Device::RemoveBuffer(Buffer* buffer) {
  // Waiting for the mix lock means that no mix is still using the buffer on return. A pointer that
  // is not listed changes nothing.
  std::lock_guard<std::mutex> lock(m_MixMutex);
  m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), buffer), m_Buffers.end());
}

void Device::Mix(int16_t* out, uint32_t frames) {
  const uint32_t channels = m_Channels.load();
  std::vector<float> acc(size_t(frames) * channels, 0.0f);  // a test's pull: no need to keep it
  MixInto(acc.data(), frames, channels, m_Rate.load());
  ClampInto(acc.data(), out, acc.size());
}

void Device::MixInto(float* acc, uint32_t frames, uint32_t channels, uint32_t rate) {
  std::lock_guard<std::mutex> lock(m_MixMutex);
  MixLocked(acc, frames, channels, rate);
}

// The caller holds m_MixMutex; it is not recursive, so FollowClock calls this and not MixInto.
// Frames are counted once a pass, however many buffers play, even with none.
void Device::MixLocked(float* acc, uint32_t frames, uint32_t channels, uint32_t rate) {
  for (Buffer* b : m_Buffers) b->MixInto(acc, frames, channels, rate);
  m_MixedFrames += frames;
}

void Device::FollowClock() {
  if (!m_ClockPaced) return;
  // The frames one pass mixes at most (the scratch space they need).
  constexpr uint64_t kChunkFrames = 4096;
  std::lock_guard<std::mutex> lock(m_MixMutex);
  win32::Clock& clock = win32::GetClock();
  const uint64_t now = clock.NowNs();
  const uint32_t rate = m_Rate.load(), channels = m_Channels.load();
  // A new clock or rate: count again from now (nothing owed from before).
  if (m_PaceClock != &clock || m_PaceRate != rate || now < m_PaceOriginNs) {
    m_PaceClock = &clock;
    m_PaceRate = rate;
    m_PaceOriginNs = now;
    m_PaceFrames = 0;
    return;
  }
  // Dividing to microseconds first keeps the product small: 10 ms at 44100 Hz is 10000 * 44100 /
  // 1000000 = 441 frames. Counting the total from the origin, not from the last call, keeps
  // rounding losses from adding up.
  const uint64_t due = (now - m_PaceOriginNs) / 1000 * rate / 1000000;
  while (m_PaceFrames < due) {
    // With 10000 frames due, the passes mix 4096, 4096 and 1808.
    const uint32_t n = uint32_t(std::min(due - m_PaceFrames, kChunkFrames));
    m_PaceScratch.assign(size_t(n) * channels, 0.0f);
    MixLocked(m_PaceScratch.data(), n, channels, rate);
    // Clamped as for an output, so the mix's level is measured as it would be heard.
    m_PaceOut.resize(m_PaceScratch.size());
    ClampInto(m_PaceScratch.data(), m_PaceOut.data(), m_PaceScratch.size());
    m_PaceFrames += n;
  }
}

void Device::LoseBuffers() {
  std::lock_guard<std::mutex> lock(m_MixMutex);
  for (Buffer* b : m_Buffers) b->Lose();
}

int Device::BufferCount() {
  std::lock_guard<std::mutex> lock(m_MixMutex);
  return int(m_Buffers.size());
}

}  // namespace dsound

HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* ds, LPUNKNOWN outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  auto* d = new dsound::Device;
  HRESULT hr = d->Initialize(device);
  if (FAILED(hr)) {
    // This drops the only reference and deletes the device, while the caller's pointer stays null.
    d->Release();
    return hr;
  }
  *ds = d;
  return DS_OK;
}
