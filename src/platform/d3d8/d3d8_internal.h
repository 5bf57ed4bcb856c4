// Implementation classes of the software Direct3D 8 device (private to d3d8/).
#pragma once

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_shader_backend.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/raster/alpha_runs.h"

namespace d3d8 {

class Device;
class Texture;
class Surface;
class VertexBuffer;

inline uint64_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float BitsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

// ---------------------------------------------------------------------------
// Adapter settings (capability profile and test hooks), process-wide.
struct AdapterSettings {
  Profile profile = Profile::kFull;
  std::set<std::pair<DWORD, DWORD>> refusedFormats;  // (format, usage mask)
  std::set<DWORD> refusedPools;
  std::set<DWORD> refusedDeviceTypes;
  bool createFails = false;
  bool squareOnly = false;
  bool pow2Only = false;
  UINT maxTextureWidth = 2048;
  UINT maxTextureHeight = 2048;
  UINT videoMemory = 128u << 20;
  int maxStages = 4;
  DWORD pixelShaderVersion = D3DPS_VERSION(1, 4);
  DWORD vertexShaderVersion = D3DVS_VERSION(1, 1);
  bool hardwareVertexProcessing = true;
};

// A copy of the current settings (taken under the settings lock).
AdapterSettings CurrentSettings();
bool IsFormatRefused(D3DFORMAT format, DWORD usage);
bool IsPoolRefused(D3DPOOL pool);
// The display mode of the adapter: the desktop (SDL's, when SDL video is up).
D3DDISPLAYMODE DesktopMode();
// Client size of a window: its client rectangle, else its registered SDL
// window's size, else 800 x 600.
void WindowClientSize(HWND window, UINT* width, UINT* height);

// Call recording and failure injection. A Call is made at the start of each
// method; Return records the result.
class Call {
 public:
  Call(const char* method, std::initializer_list<uint64_t> args);
  // True when a test made this method fail; Result() is then the result.
  bool Injected() const { return m_injected; }
  HRESULT Return(HRESULT hr);
  HRESULT InjectedResult() { return Return(m_injectedResult); }

 private:
  const char* m_method;
  uint64_t m_args[8];
  int m_count = 0;
  bool m_active = false;
  bool m_injected = false;
  HRESULT m_injectedResult = S_OK;
};

// ---------------------------------------------------------------------------
// State shared by a device and its resources; outlives the device while
// resources remain.
struct DeviceShared {
  std::recursive_mutex mutex;
  Device* device = nullptr;                // null after the device is destroyed
  std::set<class Resource*> defaultPool;   // live D3DPOOL_DEFAULT resources
  uint64_t defaultPoolBytes = 0;
};
typedef std::lock_guard<std::recursive_mutex> SharedLock;

// Reference counting common to every resource: m_ref counts all references,
// m_internal those the device holds itself (bindings), so the application's
// references are m_ref - m_internal.
class Resource {
 public:
  Resource(std::shared_ptr<DeviceShared> shared, D3DPOOL pool, uint64_t bytes);
  virtual ~Resource();
  ULONG AddRefImpl();
  ULONG ReleaseImpl();
  void AddInternalRef();
  void ReleaseInternalRef();
  // The creation reference becomes the device's own.
  void MarkCreationRefInternal() { ++m_internal; }
  int ExternalRefs() const { return (int)m_ref.load() - m_internal.load(); }
  D3DPOOL Pool() const { return m_pool; }
  const std::shared_ptr<DeviceShared>& Shared() const { return m_shared; }
  // Called when the last reference goes.
  virtual void Destroy() { delete this; }

 protected:
  std::shared_ptr<DeviceShared> m_shared;
  D3DPOOL m_pool;
  uint64_t m_bytes;
  std::atomic<ULONG> m_ref{1};
  std::atomic<int> m_internal{0};
};

class Surface final : public IDirect3DSurface8 {
 public:
  // Standalone surface (image surface or back buffer) or level of a texture.
  Surface(std::shared_ptr<DeviceShared> shared, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
          Texture* container, bool lockable);
  ~Surface();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetContainer(REFIID riid, void** container) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  D3DFORMAT Format() const { return m_format; }
  DWORD Usage() const { return m_usage; }
  D3DPOOL PoolOf() const { return m_pool; }
  int Pitch() const { return m_pitch; }
  uint8_t* Bits() { return m_bits.data(); }
  Texture* Container() const { return m_container; }
  size_t Bytes() const { return m_bits.size(); }
  // Standalone surfaces count their own references.
  Resource* Standalone() { return m_standalone.get(); }
  void SetLockable(bool lockable) { m_lockable = lockable; }
  std::recursive_mutex& SharedMutex() { return m_shared->mutex; }
  Device* DeviceOf() const { return m_shared->device; }
  bool IsLocked() const { return m_locked; }
  // The bytes may change or have changed: a lock, a copy into the surface, a
  // draw or clear queued into it. Drops the alpha summary.
  void MarkWritten() {
    m_runsReady = false;
    m_drawsSinceWrite = 0;
    m_cleared = false;
  }
  // Set when a clear of one rectangle (within the surface) was the last
  // thing to change its bytes (every other change passes MarkWritten): a
  // second clear of the same colour inside that rectangle would write the
  // bytes it holds, and is left out.
  bool HoldsClear(D3DCOLOR colour, int l, int t, int r, int b) const {
    return m_cleared && m_clearColour == colour && l >= m_clearRect[0] && t >= m_clearRect[1] &&
           r <= m_clearRect[2] && b <= m_clearRect[3];
  }
  void MarkCleared(D3DCOLOR colour, int l, int t, int r, int b) {
    m_cleared = true;
    m_clearColour = colour;
    m_clearRect[0] = l;
    m_clearRect[1] = t;
    m_clearRect[2] = r;
    m_clearRect[3] = b;
  }
  // The alpha summary of the bytes for a draw that samples the surface, or
  // null: none while locked, and none before the surface's third draw since
  // its bytes last changed (a picture rewritten every frame never pays for
  // one). The caller must not pass the current render target (its queued
  // draws change the bytes); a queue the device left drawing is finished
  // before the bytes are read.
  const raster::AlphaRuns* AlphaRunsForDraw();

 private:
  std::shared_ptr<DeviceShared> m_shared;
  UINT m_width, m_height;
  D3DFORMAT m_format;
  DWORD m_usage;
  D3DPOOL m_pool;
  int m_pitch;
  std::vector<uint8_t> m_bits;
  Texture* m_container;
  bool m_lockable;
  bool m_locked = false;
  raster::AlphaRuns m_runs;
  bool m_runsReady = false;
  int m_drawsSinceWrite = 0;
  bool m_cleared = false;
  D3DCOLOR m_clearColour = 0;
  int m_clearRect[4] = {};
  std::unique_ptr<Resource> m_standalone;  // reference count of a standalone surface
  friend class Device;
};

class Texture final : public IDirect3DTexture8, public Resource {
 public:
  Texture(std::shared_ptr<DeviceShared> shared, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool, uint64_t bytes);
  ~Texture() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return (DWORD)m_levels.size(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surfaceLevel) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  Surface* Level(UINT i) { return i < m_levels.size() ? m_levels[i].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<Surface>> m_levels;
};

// The resource whose references keep a surface alive: its texture, or the
// surface itself when it stands alone.
inline Resource* ResourceOf(Surface* s) {
  if (!s) return nullptr;
  return s->Container() ? static_cast<Resource*>(s->Container()) : s->Standalone();
}

class VertexBuffer final : public IDirect3DVertexBuffer8, public Resource {
 public:
  VertexBuffer(std::shared_ptr<DeviceShared> shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const uint8_t* Data() const { return m_data.data(); }
  UINT Length() const { return (UINT)m_data.size(); }
  DWORD LastLockFlags() const { return m_lastLockFlags; }

 private:
  std::vector<uint8_t> m_data;
  DWORD m_usage;
  DWORD m_fvf;
  int m_locks = 0;
  DWORD m_lastLockFlags = 0;
};

// Resource bookkeeping of a standalone surface.
class SurfaceResource final : public Resource {
 public:
  SurfaceResource(std::shared_ptr<DeviceShared> shared, D3DPOOL pool, uint64_t bytes, Surface* owner)
      : Resource(std::move(shared), pool, bytes), m_owner(owner) {}
  Surface* Owner() const { return m_owner; }
  void Destroy() override;

 private:
  Surface* m_owner;
};

// The Direct3D object.
class Direct3D final : public IDirect3D8 {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* presentationParameters,
                       IDirect3DDevice8** returnedDeviceInterface) override;

 private:
  std::atomic<ULONG> m_ref{1};
};

// The capability record of the current profile.
D3DCAPS8 MakeCaps(D3DDEVTYPE type);
// Whether a texture / surface format may be created with the usage.
bool FormatSupported(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);

// Presents pixels into the SDL window of hwnd, scaled (implemented with SDL).
void PresentToWindow(HWND hwnd, const Surface& backBuffer, const RECT* sourceRect, const RECT* destRect);

// Devices alive (for focus notifications).
void RegisterDevice(Device* device);
void UnregisterDevice(Device* device);
void ForEachDevice(void (*fn)(Device*, void*), void* context);

}  // namespace d3d8
