// The adapter: Direct3DCreate8, the IDirect3D8 object, the capability
// profiles and the test hooks.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_internal.h"
#include "platform/raster/pixel_format.h"
#include "platform/win32/display_mode.h"
#include "platform/win32/sdl_window.h"

const IID IID_IDirect3D8 = {0x1dd9e8da, 0x1c77, 0x4d40, {0xb0, 0xcf, 0x98, 0xfe, 0xfd, 0xff, 0x95, 0x12}};
const IID IID_IDirect3DDevice8 = {0x7385e5df, 0x8fe8, 0x41d5, {0x86, 0xb6, 0xd7, 0xb4, 0x85, 0x47, 0xb6, 0xcf}};
const IID IID_IDirect3DResource8 = {0x1b36bb7b, 0x09b7, 0x410a, {0xb4, 0x45, 0x7d, 0x14, 0x30, 0xd7, 0xb3, 0x3f}};
const IID IID_IDirect3DBaseTexture8 = {0xb4211cfa, 0x51b9, 0x4a9f, {0xab, 0x78, 0xdb, 0x99, 0xb2, 0xbb, 0x67, 0x8e}};
const IID IID_IDirect3DTexture8 = {0xe4cdd575, 0x2866, 0x4f01, {0xb1, 0x2e, 0x7e, 0xec, 0xe1, 0xec, 0x93, 0x58}};
const IID IID_IDirect3DSurface8 = {0xb96eebca, 0xb326, 0x4ea5, {0x88, 0x2f, 0x2f, 0xf5, 0xba, 0xe0, 0x21, 0xdd}};
const IID IID_IDirect3DVertexBuffer8 = {0x8aeeeac7, 0x05f9, 0x44d4, {0xb5, 0x91, 0x00, 0x0b, 0x0d, 0xf1, 0xcb, 0x95}};
static const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace d3d8 {
namespace {

// The adapter's state is made on first use and never destroyed: devices left
// at exit are released by destructors of statics made before it, which run
// after its own would have.
std::mutex& SettingsMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

AdapterSettings DefaultSettings() {
  AdapterSettings s;
  const char* env = std::getenv("ENGINE_D3D_PROFILE");
  if (env && std::strcmp(env, "basic") == 0) s.profile = Profile::kBasic;
  return s;
}

void ApplyProfile(AdapterSettings& s) {
  if (s.profile == Profile::kBasic) {
    s.maxStages = 2;
    s.pixelShaderVersion = 0;
    s.videoMemory = 16u << 20;
    s.hardwareVertexProcessing = false;
  } else {
    s.maxStages = 4;
    s.pixelShaderVersion = D3DPS_VERSION(1, 4);
    s.videoMemory = 128u << 20;
    s.hardwareVertexProcessing = true;
  }
}

AdapterSettings& Settings() {
  static AdapterSettings* settings = [] {
    AdapterSettings s = DefaultSettings();
    ApplyProfile(s);
    return new AdapterSettings(s);
  }();
  return *settings;
}

// Failure injection and recording.
struct CallHooks {
  std::mutex mutex;
  std::atomic<bool> active{false};
  bool recording = false;
  std::map<std::string, HRESULT> failures;
  std::vector<RecordedCall> calls;
  void Update() { active.store(recording || !failures.empty()); }
};

CallHooks& Hooks() {
  static CallHooks* hooks = new CallHooks;
  return *hooks;
}

std::mutex& DevicesMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::set<Device*>& Devices() {
  static std::set<Device*>* devices = new std::set<Device*>;
  return *devices;
}

// A display mode of the window layer (EnumDisplaySettingsA) as Direct3D sees
// it: 16 bits are R5G6B5, every other depth X8R8G8B8.
D3DDISPLAYMODE FromDevMode(const DEVMODEA& dm) {
  D3DDISPLAYMODE mode;
  mode.Width = dm.dmPelsWidth;
  mode.Height = dm.dmPelsHeight;
  mode.RefreshRate = dm.dmDisplayFrequency;
  mode.Format = dm.dmBitsPerPel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  return mode;
}

// The adapter's modes are the window layer's, index for index.
UINT ModeCount() {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  UINT n = 0;
  while (EnumDisplaySettingsA(nullptr, n, &dm)) ++n;
  return n;
}

}  // namespace

AdapterSettings CurrentSettings() {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  return Settings();
}

bool IsFormatRefused(D3DFORMAT format, DWORD usage) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  for (const auto& r : Settings().refusedFormats)
    if (r.first == (DWORD)format && (r.second == 0 || (usage & r.second) != 0)) return true;
  return false;
}

bool IsPoolRefused(D3DPOOL pool) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  return Settings().refusedPools.count(pool) != 0;
}

// The current mode follows ChangeDisplaySettingsA: after a 16-bit full-screen
// switch the adapter reports R5G6B5, so windowed back buffers take that format.
D3DDISPLAYMODE DesktopMode() {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  return FromDevMode(dm);
}

void WindowClientSize(HWND window, UINT* width, UINT* height) {
  *width = 800;
  *height = 600;
  SDL_Window* sdl = window ? win32::SdlWindowFromHwnd(window) : nullptr;
  if (sdl) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    if (w > 0 && h > 0) {
      *width = (UINT)w;
      *height = (UINT)h;
    }
  }
}

// ---------------------------------------------------------------------------
Call::Call(const char* method, std::initializer_list<uint64_t> args) : m_method(method) {
  CallHooks& h = Hooks();
  if (!h.active.load(std::memory_order_relaxed)) return;
  m_active = true;
  for (uint64_t a : args)
    if (m_count < 8) m_args[m_count++] = a;
  std::lock_guard<std::mutex> lock(h.mutex);
  auto it = h.failures.find(method);
  if (it != h.failures.end()) {
    m_injected = true;
    m_injectedResult = it->second;
  }
}

HRESULT Call::Return(HRESULT hr) {
  if (!m_active) return hr;
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (h.recording) {
    RecordedCall c;
    c.method = m_method;
    c.args.assign(m_args, m_args + m_count);
    c.result = hr;
    h.calls.push_back(std::move(c));
  }
  return hr;
}

std::string RecordedCall::ToString() const {
  std::string s = method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += std::to_string(args[i]);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, ") = 0x%X", (unsigned)result);
  return s + buf;
}

void ResetTestHooks() {
  {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings() = DefaultSettings();
    ApplyProfile(Settings());
  }
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.failures.clear();
  h.recording = false;
  h.calls.clear();
  h.Update();
}

void SetProfile(Profile profile) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().profile = profile;
  ApplyProfile(Settings());
}

Profile GetProfile() { return CurrentSettings().profile; }

void SetMaxTextureBlendStages(int stages) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().maxStages = stages;
}
void SetPixelShaderVersion(DWORD version) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().pixelShaderVersion = version;
}

void RefuseFormat(D3DFORMAT format, DWORD usage) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().refusedFormats.insert({(DWORD)format, usage});
}
void RefusePool(D3DPOOL pool) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().refusedPools.insert(pool);
}
void RefuseDeviceType(D3DDEVTYPE type) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().refusedDeviceTypes.insert(type);
}
void SetCreateFails(bool fails) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().createFails = fails;
}
void SetSquareTexturesOnly(bool on) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().squareOnly = on;
}
void SetPow2TexturesOnly(bool on) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().pow2Only = on;
}
void SetMaxTextureSize(UINT width, UINT height) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().maxTextureWidth = width;
  Settings().maxTextureHeight = height;
}
void SetVideoMemory(UINT bytes) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  Settings().videoMemory = bytes;
}
UINT GetVideoMemory() { return CurrentSettings().videoMemory; }

void SetMethodFailure(const std::string& method, HRESULT hr) {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (hr == S_OK)
    h.failures.erase(method);
  else
    h.failures[method] = hr;
  h.Update();
}

void StartRecording() {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.recording = true;
  h.calls.clear();
  h.Update();
}
void StopRecording() {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.recording = false;
  h.Update();
}
std::vector<RecordedCall> TakeRecordedCalls() {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  std::vector<RecordedCall> calls;
  calls.swap(h.calls);
  return calls;
}

void RegisterDevice(Device* device) {
  std::lock_guard<std::mutex> lock(DevicesMutex());
  Devices().insert(device);
}
void UnregisterDevice(Device* device) {
  std::lock_guard<std::mutex> lock(DevicesMutex());
  Devices().erase(device);
}
void ForEachDevice(void (*fn)(Device*, void*), void* context) {
  std::lock_guard<std::mutex> lock(DevicesMutex());
  for (Device* d : Devices()) fn(d, context);
}

void NotifyWindowFocus(HWND window, bool focused) {
  struct Ctx {
    HWND window;
    bool focused;
  } ctx = {window, focused};
  ForEachDevice(
      [](Device* d, void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        d->OnWindowFocus(c->window, c->focused);
      },
      &ctx);
}

void NotifyDisplayModeChange(HWND window) {
  ForEachDevice([](Device* d, void* p) { d->OnDisplayModeChange(static_cast<HWND>(p)); }, window);
}

void ProvokeDeviceLoss(IDirect3DDevice8* device) {
  if (Device* d = dynamic_cast<Device*>(device)) d->SetLost();
}
void RegainDeviceFocus(IDirect3DDevice8* device) {
  if (Device* d = dynamic_cast<Device*>(device)) d->SetResettable();
}
int GetDefaultPoolResourceCount(IDirect3DDevice8* device) {
  Device* d = dynamic_cast<Device*>(device);
  return d ? d->CountDefaultPoolResources() : 0;
}

std::vector<uint32_t> ReadSurfaceArgb(IDirect3DSurface8* surface, UINT* width, UINT* height) {
  std::vector<uint32_t> out;
  Surface* s = dynamic_cast<Surface*>(surface);
  if (!s) return out;
  SharedLock lock(s->SharedMutex());
  if (Device* d = s->DeviceOf()) d->FlushQueue();
  out.resize((size_t)s->Width() * s->Height());
  for (UINT y = 0; y < s->Height(); ++y)
    raster::ReadRowArgb(s->Format(), s->Bits() + (size_t)y * s->Pitch(), out.data() + (size_t)y * s->Width(),
                        (int)s->Width());
  if (width) *width = s->Width();
  if (height) *height = s->Height();
  return out;
}

// ---------------------------------------------------------------------------
bool FormatSupported(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
  if (!raster::IsSupportedFormat(format)) return false;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return false;  // no depth buffers
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (!(format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
          format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4))
      return false;
  }
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_SURFACE) return false;
  return !IsFormatRefused(format, usage);
}

D3DCAPS8 MakeCaps(D3DDEVTYPE type) {
  AdapterSettings s = CurrentSettings();
  D3DCAPS8 c = {};
  c.DeviceType = type;
  c.AdapterOrdinal = 0;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
              D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
              D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  if (s.hardwareVertexProcessing) c.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  c.ZCmpCaps = 0;
  DWORD blend = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
                D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR |
                D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
  c.SrcBlendCaps = blend;
  c.DestBlendCaps = blend;
  c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
  if (s.pow2Only) c.TextureCaps |= D3DPTEXTURECAPS_POW2;
  if (s.squareOnly) c.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
  c.TextureFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
  c.MaxTextureWidth = s.maxTextureWidth;
  c.MaxTextureHeight = s.maxTextureHeight;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = std::max(s.maxTextureWidth, s.maxTextureHeight);
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = -1048576.0f;
  c.GuardBandTop = -1048576.0f;
  c.GuardBandRight = 1048576.0f;
  c.GuardBandBottom = 1048576.0f;
  c.FVFCaps = 8;
  c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                    D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED |
                    D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                    D3DTEXOPCAPS_BLENDCURRENTALPHA;
  c.MaxTextureBlendStages = (DWORD)s.maxStages;
  c.MaxSimultaneousTextures = (DWORD)s.maxStages;
  c.VertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS;
  c.MaxActiveLights = 8;
  c.MaxUserClipPlanes = 0;
  c.MaxVertexBlendMatrices = 1;
  c.MaxPointSize = 1.0f;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFF;
  c.MaxStreams = 16;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = s.vertexShaderVersion;
  c.MaxVertexShaderConst = kVertexConstantRegisters;
  c.PixelShaderVersion = s.pixelShaderVersion;
  c.MaxPixelShaderValue = s.pixelShaderVersion ? 8.0f : 0.0f;
  return c;
}

// ---------------------------------------------------------------------------
HRESULT Direct3D::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3D8 || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirect3D8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3D::AddRef() { return ++m_ref; }

ULONG Direct3D::Release() {
  ULONG r = --m_ref;
  if (r == 0) delete this;
  return r;
}

UINT Direct3D::GetAdapterCount() {
  Call call("GetAdapterCount", {});
  call.Return(S_OK);
  return 1;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) {
  Call call("GetAdapterIdentifier", {adapter, flags});
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0 || !id) return call.Return(D3DERR_INVALIDCALL);
  std::memset(id, 0, sizeof *id);
  std::snprintf(id->Driver, sizeof id->Driver, "%s", "software.drv");
  std::snprintf(id->Description, sizeof id->Description, "%s", "Software Direct3D 8 device");
  id->DriverVersion.QuadPart = 0x0008000100000000LL;
  id->WHQLLevel = 1;
  return call.Return(D3D_OK);
}

UINT Direct3D::GetAdapterModeCount(UINT adapter) {
  Call call("GetAdapterModeCount", {adapter});
  call.Return(S_OK);
  return adapter == 0 ? ModeCount() : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  Call call("EnumAdapterModes", {adapter, mode});
  if (call.Injected()) return call.InjectedResult();
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  if (adapter != 0 || !displayMode || !EnumDisplaySettingsA(nullptr, mode, &dm)) return call.Return(D3DERR_INVALIDCALL);
  *displayMode = FromDevMode(dm);
  return call.Return(D3D_OK);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  Call call("GetAdapterDisplayMode", {adapter});
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0 || !displayMode) return call.Return(D3DERR_INVALIDCALL);
  *displayMode = DesktopMode();
  return call.Return(D3D_OK);
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL windowed) {
  Call call("CheckDeviceType", {adapter, checkType, displayFormat, backBufferFormat, (uint64_t)windowed});
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0) return call.Return(D3DERR_INVALIDCALL);
  if (!FormatSupported(backBufferFormat, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE)) return call.Return(D3DERR_NOTAVAILABLE);
  return call.Return(D3D_OK);
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  Call call("CheckDeviceFormat", {adapter, deviceType, adapterFormat, usage, resourceType, checkFormat});
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0) return call.Return(D3DERR_INVALIDCALL);
  if (!FormatSupported(checkFormat, usage, resourceType)) return call.Return(D3DERR_NOTAVAILABLE);
  return call.Return(D3D_OK);
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) {
  Call call("GetDeviceCaps", {adapter, deviceType});
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0 || !caps) return call.Return(D3DERR_INVALIDCALL);
  *caps = MakeCaps(deviceType);
  return call.Return(D3D_OK);
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) {
  Call call("CreateDevice", {adapter, deviceType, (uint64_t)(uintptr_t)focusWindow, behaviorFlags});
  if (out) *out = nullptr;
  if (call.Injected()) return call.InjectedResult();
  if (adapter != 0 || !pp || !out) return call.Return(D3DERR_INVALIDCALL);
  AdapterSettings s = CurrentSettings();
  if (s.refusedDeviceTypes.count(deviceType)) return call.Return(D3DERR_NOTAVAILABLE);
  if (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF && deviceType != D3DDEVTYPE_SW)
    return call.Return(D3DERR_INVALIDCALL);
  DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                              D3DCREATE_MIXED_VERTEXPROCESSING);
  if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      vp != D3DCREATE_MIXED_VERTEXPROCESSING)
    return call.Return(D3DERR_INVALIDCALL);
  if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !s.hardwareVertexProcessing) return call.Return(D3DERR_INVALIDCALL);
  Device* device = nullptr;
  HRESULT hr = Device::Create(this, deviceType, focusWindow, behaviorFlags, pp, &device);
  if (FAILED(hr)) return call.Return(hr);
  *out = device;
  return call.Return(D3D_OK);
}

}  // namespace d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  d3d8::Call call("Direct3DCreate8", {sdkVersion});
  // Devices follow their windows' focus and display-mode changes.
  static const bool listening = [] {
    win32::SetWindowEventListener([](HWND window, win32::WindowEvent event) {
      if (event == win32::WindowEvent::kDisplayModeChanged)
        d3d8::NotifyDisplayModeChange(window);
      else
        d3d8::NotifyWindowFocus(window, event == win32::WindowEvent::kFocusGained);
    });
    return true;
  }();
  (void)listening;
  if (sdkVersion != D3D_SDK_VERSION || d3d8::CurrentSettings().createFails) {
    call.Return(E_FAIL);
    return nullptr;
  }
  call.Return(S_OK);
  return new d3d8::Direct3D();
}
