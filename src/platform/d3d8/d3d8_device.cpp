// The software Direct3D 8 device: state, resources, loss and reset.
#include "platform/d3d8/d3d8_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "platform/raster/pixel_format.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/window.h"

namespace d3d8 {
namespace {

const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Value-initialisation zeroes all sixteen elements first, so only the diagonal has to be written.
D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Direct3D passes float render states through a DWORD slot as raw bits, not as a converted
// integer: 1.0f is stored as 0x3F800000, not as 1.
DWORD FloatDword(float f) { return (DWORD)FloatBits(f); }

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero would pass that test too, so it is excluded first.
bool IsPow2(UINT v) { return v && (v & (v - 1)) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
HRESULT Device::Create(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* pp, Device** out) {
  // Construction only fills in fixed data; the back buffer comes from ApplyPresentation and the
  // default states from ResetStates. *out is written only once both have run, so a caller never
  // receives a half-built device.
  Device* device = new Device(d3d, type, focusWindow, behaviorFlags);
  HRESULT hr;
  {
    // The lock has its own scope because the failure path below may delete the device. The
    // destructor takes the same mutex, and that mutex lives in the shared block the device holds,
    // so the guard must be gone before Release.
    SharedLock lock(device->m_shared->mutex);
    hr = device->ApplyPresentation(*pp);
    if (SUCCEEDED(hr)) device->ResetStates();
  }
  if (FAILED(hr)) {
    // Drops the creation reference, which runs the destructor and with it gives back the reference
    // taken on the Direct3D object.
    device->Release();
    return hr;
  }
  *out = device;
  return D3D_OK;
}

Device::Device(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags)
    : m_shared(std::make_shared<DeviceShared>()),
      m_d3d(d3d),
      m_type(type),
      m_focusWindow(focusWindow),
      m_behaviorFlags(behaviorFlags) {
  // A plain back pointer, not a counted one. Resources hold the shared block and can outlive the
  // device, so the destructor sets this to null again.
  m_shared->device = this;
  m_d3d->AddRef();
  m_caps = MakeCaps(type);
  m_world = m_view = m_projection = Identity();
  for (auto& m : m_texTransform) m = Identity();
  // Registered last, when the members above are filled in, and unregistered first in the
  // destructor, so the registry does not list a device that is partly built or partly torn down.
  RegisterDevice(this);
}

Device::~Device() {
  UnregisterDevice(this);
  {
    SharedLock lock(m_shared->mutex);
    // Queued fills carry raw pointers to surface memory, as Clear shows, so they must finish
    // before the references below are dropped and that memory can go.
    FlushQueue();
    ReleaseBindings();
    if (m_renderTarget) ResourceOf(m_renderTarget)->ReleaseInternalRef();
    m_renderTarget = nullptr;
    if (m_backBuffer) m_backBuffer->Standalone()->ReleaseInternalRef();
    m_backBuffer = nullptr;
    // Each program is destroyed through the backend stored beside it at creation, not through
    // whichever backend is current now. An entry made with no backend has neither pointer and is
    // skipped.
    for (auto& e : m_vertexShaders)
      if (e.second.program && e.second.backend) e.second.backend->DestroyVertexProgram(e.second.program);
    for (auto& e : m_pixelShaders)
      if (e.second.program && e.second.backend) e.second.backend->DestroyPixelProgram(e.second.program);
    // Tells resources that still hold the shared block that their device is gone. It is done under
    // the lock, and the lock ends before the members are destroyed.
    m_shared->device = nullptr;
  }
  m_d3d->Release();
}

// The reference is added before the pointer is handed out, so the caller owns one and must release
// it. An unknown interface sets the output to null.
HRESULT Device::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDirect3DDevice8 || riid == kIID_IUnknown) {
    AddRef();
    *object = static_cast<IDirect3DDevice8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++m_ref; }

// The new count is copied to a local because the object may no longer exist when the value is
// returned.
ULONG Device::Release() {
  ULONG r = --m_ref;
  if (r == 0) delete this;
  return r;
}

// Builds the back buffer for Create and Reset, which both hold the lock. Every refusal comes
// before the first member is changed, so after a failure the old back buffer, render target and
// parameters are still in place.
HRESULT Device::ApplyPresentation(const D3DPRESENT_PARAMETERS& pp) {
  UINT w = pp.BackBufferWidth, h = pp.BackBufferHeight;
  // The device window wins over the focus window; the same choice is made in Present and in the
  // window event handlers.
  HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : m_focusWindow;
  if (w == 0 || h == 0) {
    // As Direct3D does, a back buffer sized from an empty client area (a window
    // made 0 x 0) is refused; the SDL window behind it is never below 1 x 1.
    RECT client;
    if (window && GetClientRect(window, &client) && (client.right <= 0 || client.bottom <= 0))
      return D3DERR_INVALIDCALL;
    UINT cw, ch;
    WindowClientSize(window, &cw, &ch);
    // Each zero dimension is filled in by itself: a request of 640 x 0 on an 800 x 600 client area
    // gives 640 x 600.
    if (w == 0) w = cw;
    if (h == 0) h = ch;
  }
  // An unknown format means the desktop's own, and the result must still pass the render target
  // check below.
  D3DFORMAT format = pp.BackBufferFormat == D3DFMT_UNKNOWN ? DesktopMode().Format : pp.BackBufferFormat;
  if (!FormatSupported(format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE)) return D3DERR_INVALIDCALL;
  if (pp.EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;  // the device has no depth buffers
  if (pp.BackBufferCount > 3 || w > 8192 || h > 8192) return D3DERR_INVALIDCALL;
  Surface* back = new Surface(m_shared, w, h, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr,
                              (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
  // Turns the creation reference into the device's internal one. CountDefaultPoolResources counts
  // external references only, so the device's own back buffer does not block a Reset.
  back->Standalone()->MarkCreationRefInternal();
  // The old back buffer is often the render target as well and then carries two internal
  // references, one for each role. Both are dropped here, and the pointer is cleared so that
  // SetRenderTargetSurface does not release it a second time.
  if (m_renderTarget) ResourceOf(m_renderTarget)->ReleaseInternalRef();
  m_renderTarget = nullptr;
  if (m_backBuffer) m_backBuffer->Standalone()->ReleaseInternalRef();
  m_backBuffer = back;
  // Keeps the request but with the resolved size and format, so later readers of m_pp see real
  // values instead of zeros or an unknown format.
  m_pp = pp;
  m_pp.BackBufferWidth = w;
  m_pp.BackBufferHeight = h;
  m_pp.BackBufferFormat = format;
  if (m_pp.BackBufferCount == 0) m_pp.BackBufferCount = 1;
  SetRenderTargetSurface(back);
  return D3D_OK;
}

// Makes the surface current and resets the viewport to cover it all with depth range 0 to 1, as
// Direct3D does on a target change. A viewport set earlier is lost, so callers set the target
// first.
void Device::SetRenderTargetSurface(Surface* surface) {
  // The new reference is taken before the old one is dropped; if both are the same surface, the
  // reverse order could free it in between.
  ResourceOf(surface)->AddInternalRef();
  if (m_renderTarget) ResourceOf(m_renderTarget)->ReleaseInternalRef();
  m_renderTarget = surface;
  m_viewport = {0, 0, surface->Width(), surface->Height(), 0.0f, 1.0f};
}

// Drops the device's internal references to bound textures and vertex buffers. Slots are cleared
// as they are released, so a second call finds nothing left to release.
void Device::ReleaseBindings() {
  for (auto& t : m_textures) {
    if (t) t->ReleaseInternalRef();
    t = nullptr;
  }
  for (auto& s : m_streams) {
    if (s.buffer) s.buffer->ReleaseInternalRef();
    s = Stream();
  }
}

// Returns the device to its Direct3D defaults after ApplyPresentation, in both Create and Reset.
// The shader tables are left alone: handles made before a Reset stay valid, and only the current
// selection is cleared.
void Device::ResetStates() {
  ReleaseBindings();
  // States not named below keep this zero as their default, so a state whose default is not zero
  // needs a line of its own.
  std::memset(m_rs, 0, sizeof m_rs);
  // Depth testing starts off because the device has no depth buffer to test against.
  m_rs[D3DRS_ZENABLE] = D3DZB_FALSE;
  m_rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  m_rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  m_rs[D3DRS_ZWRITEENABLE] = TRUE;
  m_rs[D3DRS_LASTPIXEL] = TRUE;
  m_rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  m_rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  m_rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  m_rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  m_rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  m_rs[D3DRS_FOGSTART] = FloatDword(0.0f);
  m_rs[D3DRS_FOGEND] = FloatDword(1.0f);
  m_rs[D3DRS_FOGDENSITY] = FloatDword(1.0f);
  m_rs[D3DRS_STENCILFAIL] = m_rs[D3DRS_STENCILZFAIL] = m_rs[D3DRS_STENCILPASS] = 1;
  m_rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  m_rs[D3DRS_STENCILMASK] = m_rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  m_rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  m_rs[D3DRS_CLIPPING] = TRUE;
  m_rs[D3DRS_LIGHTING] = TRUE;
  m_rs[D3DRS_COLORVERTEX] = TRUE;
  m_rs[D3DRS_LOCALVIEWER] = TRUE;
  m_rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  m_rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  // The one default that depends on how the device was created: it is TRUE only with the software
  // vertex processing flag.
  m_rs[D3DRS_SOFTWAREVERTEXPROCESSING] = (m_behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  m_rs[D3DRS_POINTSIZE] = FloatDword(1.0f);
  m_rs[D3DRS_POINTSCALE_A] = FloatDword(1.0f);
  m_rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  m_rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  m_rs[D3DRS_PATCHSEGMENTS] = FloatDword(1.0f);
  m_rs[D3DRS_POINTSIZE_MAX] = FloatDword(64.0f);
  m_rs[D3DRS_COLORWRITEENABLE] = 0xF;
  m_rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (int s = 0; s < D3D8_MAX_TEXTURE_STAGES; ++s) {
    DWORD* t = m_tss[s];
    std::memset(t, 0, sizeof m_tss[s]);
    // Only stage 0 is active at first, multiplying its texture by the current colour. The first
    // disabled stage ends the cascade in Direct3D, so the remaining stages have no effect until
    // they are switched on.
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage n reads texture coordinate set n by default, so this default differs from stage to
    // stage.
    t[D3DTSS_TEXCOORDINDEX] = (DWORD)s;
    t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  m_world = m_view = m_projection = Identity();
  for (auto& m : m_texTransform) m = Identity();
  std::memset(&m_material, 0, sizeof m_material);
  // Removes the lights entirely, not just their enabled flags; GetLight fails for an index until
  // it is set or enabled again.
  m_lights.clear();
  // Zero means that no shader is selected, for vertex and pixel shaders alike.
  m_vertexShader = 0;
  m_pixelShader = 0;
  std::memset(m_vsConstants, 0, sizeof m_vsConstants);
  std::memset(m_psConstants, 0, sizeof m_psConstants);
  // Sends drawing back to the back buffer if a texture or another surface was the target. When the
  // target is already the back buffer this is skipped, so the next line restores the viewport for
  // that case.
  if (m_backBuffer && m_renderTarget != m_backBuffer) SetRenderTargetSurface(m_backBuffer);
  if (m_renderTarget) m_viewport = {0, 0, m_renderTarget->Width(), m_renderTarget->Height(), 0.0f, 1.0f};
  // Without this, a Reset made between BeginScene and EndScene would leave the next BeginScene and
  // Present refused.
  m_inScene = false;
}

// ---------------------------------------------------------------------------
// Loss and reset

void Device::SetLost() {
  SharedLock lock(m_shared->mutex);
  m_loss = LossState::kLost;
}

// Moves on only from kLost, so a working device is not pushed into needing a Reset.
void Device::SetResettable() {
  SharedLock lock(m_shared->mutex);
  if (m_loss == LossState::kLost) m_loss = LossState::kNotReset;
}

// Turns focus changes of the device's own window into loss states. Losing focus loses a
// full-screen device but leaves a windowed one working; regaining it makes a lost device
// resettable, not usable, since a Reset must follow.
void Device::OnWindowFocus(HWND window, bool focused) {
  SharedLock lock(m_shared->mutex);
  HWND own = m_pp.hDeviceWindow ? m_pp.hDeviceWindow : m_focusWindow;
  if (own != window) return;
  // Remembered even for a windowed device, because OnDisplayModeChange later picks the loss state
  // from it.
  m_windowFocused = focused;
  if (focused) {
    if (m_loss == LossState::kLost) m_loss = LossState::kNotReset;
    return;
  }
  SDL_Window* sdl = win32::SdlWindowFromHwnd(window);
  // A device created as windowed still counts as full-screen if its SDL window is. SDL's desktop
  // full-screen flag includes this bit, so the one test covers both kinds.
  bool fullScreen = !m_pp.Windowed || (sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0);
  if (fullScreen) m_loss = LossState::kLost;
}

void Device::OnDisplayModeChange(HWND window) {
  SharedLock lock(m_shared->mutex);
  HWND own = m_pp.hDeviceWindow ? m_pp.hDeviceWindow : m_focusWindow;
  if (own != window) return;
  // A mode change costs windowed devices their state too. With focus the game can Reset at once;
  // without it the device stays lost until OnWindowFocus reports the return.
  m_loss = m_windowFocused ? LossState::kNotReset : LossState::kLost;
}

// Counts only default pool resources the game itself still holds. One that lives on just because
// it is bound to the device has no external reference and does not stand in the way of Reset.
int Device::CountDefaultPoolResources() {
  // Reset calls this with the lock already held, so the shared mutex must let the same thread
  // enter again.
  SharedLock lock(m_shared->mutex);
  int n = 0;
  for (Resource* r : m_shared->defaultPool)
    if (r->ExternalRefs() > 0) ++n;
  return n;
}

HRESULT Device::TestCooperativeLevel() {
  // The pattern most entry points follow: a Call takes the name and arguments, an injected result
  // ends the method before any device state changes, and otherwise the result goes out through
  // call.Return.
  Call call("TestCooperativeLevel", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // This is where a game learns which kind of loss it has: wait while the device is lost, or call
  // Reset once it is not reset. Present reports both as lost.
  switch (m_loss) {
    case LossState::kLost: return call.Return(D3DERR_DEVICELOST);
    case LossState::kNotReset: return call.Return(D3DERR_DEVICENOTRESET);
    default: return call.Return(D3D_OK);
  }
}

// Works from kOk and kNotReset but refuses while the device is still lost. Leftover resources or
// bad parameters leave it in kNotReset, so the game can correct the cause and call again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
  Call call("Reset", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!pp) return call.Return(D3DERR_INVALIDCALL);
  if (m_loss == LossState::kLost) return call.Return(D3DERR_DEVICELOST);
  // Pending fills may point into the back buffer that ApplyPresentation is about to release.
  FlushQueue();
  if (CountDefaultPoolResources() > 0) {
    // Even a device that was working stops here: after a refused Reset, Present fails and Clear
    // does nothing until a later Reset succeeds.
    if (m_loss == LossState::kOk) m_loss = LossState::kNotReset;
    return call.Return(D3DERR_INVALIDCALL);
  }
  HRESULT hr = ApplyPresentation(*pp);
  if (FAILED(hr)) {
    // The old back buffer still exists at this point, but the device is marked unusable until a
    // Reset goes through.
    m_loss = LossState::kNotReset;
    return call.Return(hr);
  }
  // Must follow ApplyPresentation, since the viewport is taken from the new back buffer.
  ResetStates();
  m_loss = LossState::kOk;
  return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------
UINT Device::GetAvailableTextureMem() {
  Call call("GetAvailableTextureMem", {});
  SharedLock lock(m_shared->mutex);
  uint64_t total = CurrentSettings().videoMemory;
  uint64_t used = m_shared->defaultPoolBytes;
  // The method returns a byte count, not an HRESULT, so the call is closed with a plain success
  // and the number is returned separately.
  call.Return(D3D_OK);
  // The comparison keeps the unsigned subtraction from wrapping when the budget is used up. The
  // mask rounds down to a whole megabyte: 64 MB with 10.5 MB in use leaves 53.5 MB and reports 53
  // MB.
  return used >= total ? 0 : (UINT)((total - used) & ~0xFFFFFull);
}

// Discards nothing; it accepts any byte count and reports success.
HRESULT Device::ResourceManagerDiscardBytes(DWORD bytes) {
  Call call("ResourceManagerDiscardBytes", {bytes});
  if (call.Injected()) return call.InjectedResult();
  return call.Return(D3D_OK);
}

// The caller receives its own reference and must release it, apart from the one the device holds
// until its destructor.
HRESULT Device::GetDirect3D(IDirect3D8** d3d8) {
  if (!d3d8) return D3DERR_INVALIDCALL;
  m_d3d->AddRef();
  *d3d8 = m_d3d;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  Call call("Device::GetDeviceCaps", {});
  if (call.Injected()) return call.InjectedResult();
  if (!caps) return call.Return(D3DERR_INVALIDCALL);
  *caps = m_caps;
  return call.Return(D3D_OK);
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = DesktopMode();
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
  if (!p) return D3DERR_INVALIDCALL;
  *p = {0, m_type, m_focusWindow, m_behaviorFlags};
  return D3D_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const RGNDATA*) {
  Call call("Present", {(uint64_t)(sourceRect != nullptr), (uint64_t)(destRect != nullptr)});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // Both kinds of loss give the same error here; the game calls TestCooperativeLevel to tell them
  // apart.
  if (m_loss != LossState::kOk) return call.Return(D3DERR_DEVICELOST);
  // Presenting is refused between BeginScene and EndScene.
  if (m_inScene) return call.Return(D3DERR_INVALIDCALL);
  // Clears are only queued, so without this the window could show a back buffer that lacks the
  // latest ones.
  FlushQueue();
  HWND window = destWindowOverride ? destWindowOverride : (m_pp.hDeviceWindow ? m_pp.hDeviceWindow : m_focusWindow);
  PresentToWindow(window, *m_backBuffer, sourceRect, destRect);
  return call.Return(D3D_OK);
}

HRESULT Device::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  Call call("GetBackBuffer", {backBuffer, type});
  // Cleared before anything can fail, so a caller that ignores the result finds null instead of a
  // stale pointer. The create methods do the same.
  if (surface) *surface = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // Only index 0 can be fetched, whatever BackBufferCount was accepted at creation, because the
  // device keeps a single back buffer surface.
  if (!surface || backBuffer != 0 || type != D3DBACKBUFFER_TYPE_MONO) return call.Return(D3DERR_INVALIDCALL);
  m_backBuffer->AddRef();
  *surface = m_backBuffer;
  return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------
// Resource creation

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  Call call("CreateTexture", {width, height, levels, usage, format, pool});
  if (texture) *texture = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!texture || width == 0 || height == 0) return call.Return(D3DERR_INVALIDCALL);
  // Pools outside these three, such as the scratch pool, are refused.
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return call.Return(D3DERR_INVALIDCALL);
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return call.Return(D3DERR_INVALIDCALL);
  // The error depends on the pool: a refusal in video memory looks like running out of it, while
  // the other pools report an invalid call.
  if (IsPoolRefused(pool)) return call.Return(pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL);
  // Only the two usage bits that affect format support are passed on; a flag such as dynamic must
  // not influence this check.
  if (!FormatSupported(format, usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL), D3DRTYPE_TEXTURE))
    return call.Return(D3DERR_INVALIDCALL);
  // One copy of the settings is used for all the limits below, so they are judged against the same
  // values.
  AdapterSettings s = CurrentSettings();
  if (width > s.maxTextureWidth || height > s.maxTextureHeight) return call.Return(D3DERR_INVALIDCALL);
  if (s.pow2Only && (!IsPow2(width) || !IsPow2(height))) return call.Return(D3DERR_INVALIDCALL);
  if (s.squareOnly && width != height) return call.Return(D3DERR_INVALIDCALL);
  UINT maxLevels = 1;
  // Counts the full mip chain by halving both sides, with 1 as the floor, until both are 1. 256 x
  // 64 takes eight halvings, so it has nine levels.
  for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++maxLevels;
  // Zero asks for the full chain, and a request for too many levels is cut to it instead of
  // refused.
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  uint64_t bytes = 0;
  int bpp = raster::BytesPerPixel(format);
  // Adds up the size of every level, holding a side at 1 once it has shrunk away. The cast comes
  // first so that the products are computed in 64 bits. A 16 x 4 texture at 4 bytes a pixel takes
  // 256 + 64 + 16 + 8 + 4 = 348 bytes.
  for (UINT i = 0; i < levels; ++i)
    bytes += (uint64_t)std::max(1u, width >> i) * std::max(1u, height >> i) * (uint64_t)bpp;
  // Only the default pool counts against video memory; managed and system memory textures pass
  // whatever their size.
  if (pool == D3DPOOL_DEFAULT && m_shared->defaultPoolBytes + bytes > s.videoMemory)
    return call.Return(D3DERR_OUTOFVIDEOMEMORY);
  Texture* t = new Texture(m_shared, width, height, levels, usage, format, pool, bytes);
  // Dynamic textures may be locked by the game, and that permission is kept per level, so each one
  // is marked.
  if (usage & D3DUSAGE_DYNAMIC)
    for (UINT i = 0; i < levels; ++i) t->Level(i)->SetLockable(true);
  *texture = t;
  return call.Return(D3D_OK);
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** vb) {
  Call call("CreateVertexBuffer", {length, usage, fvf, pool});
  if (vb) *vb = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!vb || length == 0) return call.Return(D3DERR_INVALIDCALL);
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return call.Return(D3DERR_INVALIDCALL);
  // Uses the same pool-dependent errors as CreateTexture.
  if (IsPoolRefused(pool)) return call.Return(pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL);
  *vb = new VertexBuffer(m_shared, length, usage, fvf, pool);
  return call.Return(D3D_OK);
}

// The device has no depth buffers (CheckDeviceFormat refuses every depth
// format), so a depth-stencil surface is never made.
HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface) {
  Call call("CreateDepthStencilSurface", {width, height, format, multiSample});
  if (surface) *surface = nullptr;
  if (call.Injected()) return call.InjectedResult();
  // Bad arguments are reported ahead of the missing feature. No lock is taken because no device
  // state is read.
  if (!surface || width == 0 || height == 0) return call.Return(D3DERR_INVALIDCALL);
  return call.Return(D3DERR_NOTAVAILABLE);
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  Call call("CreateImageSurface", {width, height, format});
  if (surface) *surface = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!surface || width == 0 || height == 0 || width > 16384 || height > 16384) return call.Return(D3DERR_INVALIDCALL);
  if (IsPoolRefused(D3DPOOL_SYSTEMMEM)) return call.Return(D3DERR_INVALIDCALL);
  if (!FormatSupported(format, 0, D3DRTYPE_SURFACE)) return call.Return(D3DERR_INVALIDCALL);
  *surface = new Surface(m_shared, width, height, format, 0, D3DPOOL_SYSTEMMEM, nullptr, true);
  return call.Return(D3D_OK);
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount, IDirect3DSurface8* dest,
                          const POINT* destPoints) {
  Call call("CopyRects", {rectCount});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // The cast gives null for a null pointer as well as for a surface of another class, so one test
  // below covers both.
  Surface* src = dynamic_cast<Surface*>(source);
  Surface* dst = dynamic_cast<Surface*>(dest);
  // Surfaces of one device share one mutex, so comparing its address shows whether a surface
  // belongs to this device.
  if (!src || !dst || &src->SharedMutex() != &m_shared->mutex || &dst->SharedMutex() != &m_shared->mutex)
    return call.Return(D3DERR_INVALIDCALL);
  if (src->Format() != dst->Format()) return call.Return(D3DERR_INVALIDCALL);
  if (src->IsLocked() || dst->IsLocked()) return call.Return(D3DERR_INVALIDCALL);
  RECT whole = {0, 0, (LONG)src->Width(), (LONG)src->Height()};
  // With no rectangle list the whole source is copied once and rectCount is ignored.
  UINT count = sourceRects ? rectCount : 1;
  if (sourceRects && rectCount == 0) return call.Return(D3DERR_INVALIDCALL);
  int bpp = raster::BytesPerPixel(src->Format());
  // This pass only checks. Every rectangle is tested before any pixel moves, so a bad one late in
  // the list cannot leave a partial copy.
  for (UINT i = 0; i < count; ++i) {
    RECT r = sourceRects ? sourceRects[i] : whole;
    // Without destination points a rectangle lands at its own source position. The copy loop below
    // must choose in the same way, or it would copy something that was not checked.
    POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
    if (r.left < 0 || r.top < 0 || r.right > (LONG)src->Width() || r.bottom > (LONG)src->Height() ||
        r.left >= r.right || r.top >= r.bottom)
      return call.Return(D3DERR_INVALIDCALL);
    LONG w = r.right - r.left, h = r.bottom - r.top;
    // Nothing is clipped: a 100 wide rectangle placed at x = 600 on a 640 wide surface fails,
    // since 700 is past the edge.
    if (p.x < 0 || p.y < 0 || p.x + w > (LONG)dst->Width() || p.y + h > (LONG)dst->Height())
      return call.Return(D3DERR_INVALIDCALL);
  }
  // On a lost device the call succeeds without copying, but only after the arguments were checked,
  // so bad ones are still reported.
  if (m_loss != LossState::kOk) return call.Return(D3D_OK);
  // Queued fills may target either surface; they must land before the source is read and before
  // the destination is overwritten.
  FlushQueue();
  // The destination may be remembered as cleared. Unless it is marked, a later Clear to the same
  // colour could be skipped and the copied pixels would remain.
  dst->MarkWritten();
  for (UINT i = 0; i < count; ++i) {
    RECT r = sourceRects ? sourceRects[i] : whole;
    POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
    LONG w = r.right - r.left, h = r.bottom - r.top;
    // Within one surface, a copy that moves down must start at the last row. Moving rows 0 to 9 to
    // row 5 from the top would overwrite row 5 before it was read; from the bottom, row 9 goes to
    // 14 first.
    bool bottomUp = src == dst && p.y > r.top;
    for (LONG k = 0; k < h; ++k) {
      LONG row = bottomUp ? h - 1 - k : k;
      const uint8_t* s = src->Bits() + (size_t)(r.top + row) * src->Pitch() + (size_t)r.left * bpp;
      uint8_t* d = dst->Bits() + (size_t)(p.y + row) * dst->Pitch() + (size_t)p.x * bpp;
      // memmove, because on a sideways copy within one surface the source and destination of a
      // single row can overlap.
      std::memmove(d, s, (size_t)w * bpp);
    }
  }
  return call.Return(D3D_OK);
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) {
  Call call("SetRenderTarget", {(uint64_t)(renderTarget != nullptr), (uint64_t)(newZStencil != nullptr)});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // There are no depth surfaces, so any non-null one must be foreign or invalid.
  if (newZStencil) return call.Return(D3DERR_INVALIDCALL);
  // A null target means keep the current one, and its viewport is left unchanged too.
  if (!renderTarget) return call.Return(D3D_OK);
  Surface* s = dynamic_cast<Surface*>(renderTarget);
  // The render target flag excludes image surfaces, which are created with no usage at all.
  if (!s || !(s->Usage() & D3DUSAGE_RENDERTARGET) || &s->SharedMutex() != &m_shared->mutex)
    return call.Return(D3DERR_INVALIDCALL);
  StartQueue();
  SetRenderTargetSurface(s);
  return call.Return(D3D_OK);
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  Call call("GetRenderTarget", {});
  if (renderTarget) *renderTarget = nullptr;
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!renderTarget) return call.Return(D3DERR_INVALIDCALL);
  // The device keeps its internal reference; this one belongs to the caller.
  m_renderTarget->AddRef();
  *renderTarget = m_renderTarget;
  return call.Return(D3D_OK);
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) {
  Call call("GetDepthStencilSurface", {});
  if (zStencilSurface) *zStencilSurface = nullptr;
  if (call.Injected()) return call.InjectedResult();
  return call.Return(D3DERR_NOTFOUND);
}

// ---------------------------------------------------------------------------
// Scene, clear and state

HRESULT Device::BeginScene() {
  Call call("BeginScene", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (m_inScene) return call.Return(D3DERR_INVALIDCALL);
  m_inScene = true;
  return call.Return(D3D_OK);
}

HRESULT Device::EndScene() {
  Call call("EndScene", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!m_inScene) return call.Return(D3DERR_INVALIDCALL);
  m_inScene = false;
  return call.Return(D3D_OK);
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  Call call("Clear", {count, flags, color, FloatBits(z), stencil});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // Asking for a depth or stencil clear fails the whole call, even together with a target clear,
  // since there is no such buffer.
  if ((count && !rects) || (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || !(flags & D3DCLEAR_TARGET))
    return call.Return(D3DERR_INVALIDCALL);
  // Drawing to a lost device counts as success with no effect; the loss is reported by Present.
  if (m_loss != LossState::kOk) return call.Return(D3D_OK);
  // Signed values, so that intersecting with rectangles that have negative corners compares
  // correctly.
  int vl = (int)m_viewport.X, vt = (int)m_viewport.Y;
  int vr = vl + (int)m_viewport.Width, vb = vt + (int)m_viewport.Height;
  // One rectangle cleared (the viewport, or one rectangle within it) is
  // remembered, within the surface: a texture the game clears every frame and
  // draws nothing into costs nothing after its first clear.
  const bool one = !rects || count <= 1;
  // Narrows the area to what really changes: viewport, surface and, if there is just one, the
  // rectangle. A rectangle from x = 600 to 700 on a 640 wide target gives 600 to 640. Left not
  // below right means nothing is covered, and such an area is neither looked up nor remembered.
  int cl = std::max(vl, 0), ct = std::max(vt, 0);
  int cr = std::min(vr, (int)m_renderTarget->Width()), cb = std::min(vb, (int)m_renderTarget->Height());
  if (rects && count == 1) {
    cl = std::max<int>(cl, rects[0].x1);
    ct = std::max<int>(ct, rects[0].y1);
    cr = std::min<int>(cr, rects[0].x2);
    cb = std::min<int>(cb, rects[0].y2);
  }
  // The surface still holds this colour over the area, so neither a fill nor a new mark is needed.
  if (one && cl < cr && ct < cb && m_renderTarget->HoldsClear(color, cl, ct, cr, cb)) return call.Return(D3D_OK);
  // Written comes before cleared, so that the note of this clear is the latest one. With several
  // rectangles only the written mark is made, since a single area could not describe them.
  m_renderTarget->MarkWritten();
  if (one && cl < cr && ct < cb) m_renderTarget->MarkCleared(color, cl, ct, cr, cb);
  // The fills below are queued, not run, and this target holds a bare pointer to the pixels. That
  // is why the queue is flushed before a surface is presented, copied or released by Reset.
  raster::RenderTarget rt = {m_renderTarget->Bits(), m_renderTarget->Pitch(), (int)m_renderTarget->Width(),
                             (int)m_renderTarget->Height(), (uint32_t)m_renderTarget->Format()};
  if (!rects || count == 0) {
    m_queue->AddFill(rt, vl, vt, vr, vb, color);
  } else {
    for (DWORD i = 0; i < count; ++i)
      m_queue->AddFill(rt, std::max<int>(vl, rects[i].x1), std::max<int>(vt, rects[i].y1),
                      std::min<int>(vr, rects[i].x2), std::min<int>(vb, rects[i].y2), color);
  }
  return call.Return(D3D_OK);
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  Call call("SetTransform", {state});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!matrix) return call.Return(D3DERR_INVALIDCALL);
  // Other world matrices, up to index 255, are accepted but not kept; GetTransform answers
  // identity for those. States outside all these ranges are refused.
  if (state == D3DTS_VIEW)
    m_view = *matrix;
  else if (state == D3DTS_PROJECTION)
    m_projection = *matrix;
  else if (state == D3DTS_WORLD)
    m_world = *matrix;
  else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    m_texTransform[state - D3DTS_TEXTURE0] = *matrix;
  else if (!(state > D3DTS_WORLD && state < D3DTS_WORLD + 256))
    return call.Return(D3DERR_INVALIDCALL);
  return call.Return(D3D_OK);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  SharedLock lock(m_shared->mutex);
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_VIEW)
    *matrix = m_view;
  else if (state == D3DTS_PROJECTION)
    *matrix = m_projection;
  else if (state == D3DTS_WORLD)
    *matrix = m_world;
  else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    *matrix = m_texTransform[state - D3DTS_TEXTURE0];
  else
    *matrix = Identity();
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* vp) {
  // The arguments are gathered before the null check, so a null viewport has to be handled here as
  // well.
  Call call("SetViewport", {vp ? vp->X : 0u, vp ? vp->Y : 0u, vp ? vp->Width : 0u, vp ? vp->Height : 0u});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!vp) return call.Return(D3DERR_INVALIDCALL);
  // Added in 64 bits: with X = 0xFFFFFFFF and Width = 2 a 32-bit sum would wrap to 1 and pass the
  // bounds test.
  uint64_t right = (uint64_t)vp->X + vp->Width, bottom = (uint64_t)vp->Y + vp->Height;
  // Limits are those of the current target, not the back buffer. Writing the depth tests as a
  // negated range also refuses NaN, for which every comparison is false.
  if (right > m_renderTarget->Width() || bottom > m_renderTarget->Height() || !(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f) ||
      !(vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
    return call.Return(D3DERR_INVALIDCALL);
  m_viewport = *vp;
  return call.Return(D3D_OK);
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  Call call("GetViewport", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!viewport) return call.Return(D3DERR_INVALIDCALL);
  *viewport = m_viewport;
  return call.Return(D3D_OK);
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  Call call("SetMaterial", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!material) return call.Return(D3DERR_INVALIDCALL);
  m_material = *material;
  return call.Return(D3D_OK);
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  SharedLock lock(m_shared->mutex);
  if (!material) return D3DERR_INVALIDCALL;
  *material = m_material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  Call call("SetLight", {index});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!light) return call.Return(D3DERR_INVALIDCALL);
  auto it = m_lights.find(index);
  // A new light starts disabled, while replacing an existing one keeps its enabled flag, so a game
  // can update a lit light each frame without enabling it again.
  if (it == m_lights.end())
    m_lights[index] = {*light, false};
  else
    it->second.light = *light;
  return call.Return(D3D_OK);
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  SharedLock lock(m_shared->mutex);
  auto it = m_lights.find(index);
  // An index exists once SetLight or LightEnable has used it; others are refused instead of
  // answered with a default.
  if (!light || it == m_lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  Call call("LightEnable", {index, (uint64_t)enable});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  auto it = m_lights.find(index);
  // This also happens when the call disables an unknown light; the entry is then created and left
  // off.
  if (it == m_lights.end()) {
    // Enabling a light never set creates the default white directional light.
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 0};
    l.Direction = {0, 0, 1};
    it = m_lights.emplace(index, LightEntry{l, false}).first;
  }
  it->second.enabled = enable != FALSE;
  return call.Return(D3D_OK);
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  SharedLock lock(m_shared->mutex);
  auto it = m_lights.find(index);
  if (!enable || it == m_lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Call call("SetRenderState", {state, value});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // The index bounds the array, but the value is stored as given, without a check that it suits
  // the state.
  if ((DWORD)state >= D3D8_RENDERSTATE_COUNT) return call.Return(D3DERR_INVALIDCALL);
  m_rs[state] = value;
  return call.Return(D3D_OK);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  Call call("GetRenderState", {state});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!value || (DWORD)state >= D3D8_RENDERSTATE_COUNT) return call.Return(D3DERR_INVALIDCALL);
  *value = m_rs[state];
  return call.Return(D3D_OK);
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  SharedLock lock(m_shared->mutex);
  if (!texture || stage >= D3D8_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
  *texture = m_textures[stage];
  // The caller gets a reference of its own; an empty stage returns null with success.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Call call("SetTexture", {stage, (uint64_t)(texture != nullptr)});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (stage >= D3D8_MAX_TEXTURE_STAGES) return call.Return(D3DERR_INVALIDCALL);
  Texture* t = nullptr;
  if (texture) {
    t = dynamic_cast<Texture*>(texture);
    // Comparing the shared block shows whether the texture was made by this device. A refusal
    // leaves the old binding in place.
    if (!t || t->Shared() != m_shared) return call.Return(D3DERR_INVALIDCALL);
    // Taken before the old texture is released, so binding the same texture again cannot free it
    // in between. A null texture skips this and just empties the stage.
    t->AddInternalRef();
  }
  if (m_textures[stage]) m_textures[stage]->ReleaseInternalRef();
  m_textures[stage] = t;
  return call.Return(D3D_OK);
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  SharedLock lock(m_shared->mutex);
  if (!value || stage >= D3D8_MAX_TEXTURE_STAGES || (DWORD)type >= D3D8_TSS_COUNT) return D3DERR_INVALIDCALL;
  *value = m_tss[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Call call("SetTextureStageState", {stage, type, value});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // Stage state types start at 1 in Direct3D, so slot 0 cannot be written. GetTextureStageState
  // does allow it and reads the zero left by ResetStates.
  if (stage >= D3D8_MAX_TEXTURE_STAGES || (DWORD)type >= D3D8_TSS_COUNT || type == 0)
    return call.Return(D3DERR_INVALIDCALL);
  m_tss[stage][type] = value;
  return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------
// Shaders

size_t ShaderTokenCount(const DWORD* function) {
  if (!function) return 0;
  size_t i = 1;  // version token
  for (;;) {
    DWORD t = function[i];
    if (t == 0x0000FFFF) return i + 1;
    // A comment token carries its length in bits 16 to 30 and is skipped in one step, because its
    // text could contain the end value. 0x0003FFFE is followed by three DWORDs, so the index moves
    // by four.
    if ((t & 0xFFFF) == 0xFFFE)
      i += 1 + ((t >> 16) & 0x7FFF);
    else
      ++i;
  }
}

// The same for vertex declarations, again counting the end token and relying on it being there.
size_t DeclarationTokenCount(const DWORD* declaration) {
  if (!declaration) return 0;
  size_t i = 0;
  for (;;) {
    DWORD t = declaration[i];
    if (t == D3DVSD_END()) return i + 1;
    // Two token types carry data after them, which must be jumped over so that it is not read as
    // tokens. A constant token with a count of 2 is followed by two registers of four DWORDs, so
    // the step is 1 + 8 = 9.
    DWORD type = t >> D3DVSD_TOKENTYPESHIFT;
    if (type == D3DVSD_TOKEN_CONSTMEM)
      i += 1 + 4 * ((t >> 25) & 0xF);
    else if (type == D3DVSD_TOKEN_EXT)
      i += 1 + ((t >> 24) & 0x1F);
    else
      ++i;
  }
}

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  Call call("CreateVertexShader", {usage});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!declaration || !handle) return call.Return(D3DERR_INVALIDCALL);
  // The entry is built locally and enters the table only when everything has succeeded, so a
  // refused shader uses up no handle.
  VertexShaderEntry e;
  e.declaration.assign(declaration, declaration + DeclarationTokenCount(declaration));
  // A declaration without a function is valid: it only describes the vertex layout and gets no
  // program.
  if (function) {
    // The upper half of the first token marks a vertex shader; a pixel shader has 0xFFFF there and
    // is refused.
    if ((function[0] & 0xFFFF0000u) != 0xFFFE0000u) return call.Return(D3DERR_INVALIDCALL);
    e.function.assign(function, function + ShaderTokenCount(function));
    // Without a backend the shader is still created and keeps its tokens, but has no program. With
    // one, a failed build fails the call.
    if (const ShaderBackend* b = GetShaderBackend()) {
      e.program = b->CreateVertexProgram(e.declaration.data(), e.function.data());
      if (!e.program) return call.Return(D3DERR_INVALIDCALL);
      // Kept beside the program so that it is later destroyed by the backend that made it.
      e.backend = b;
    }
  }
  DWORD h = m_nextVertexShader;
  // Steps by two to keep the low bit the same from handle to handle. SetVertexShader looks up a
  // handle only if that bit is set, since an even value is a vertex format code.
  m_nextVertexShader += 2;
  m_vertexShaders[h] = std::move(e);
  *handle = h;
  return call.Return(D3D_OK);
}

HRESULT Device::SetVertexShader(DWORD handle) {
  Call call("SetVertexShader", {handle});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // An odd value must be a shader made here. An even one is a fixed vertex format and is stored
  // without a lookup.
  if (handle & 1) {
    auto it = m_vertexShaders.find(handle);
    if (it == m_vertexShaders.end()) return call.Return(D3DERR_INVALIDCALL);
    // Constants carried by the declaration load when the shader is set.
    const std::vector<DWORD>& d = it->second.declaration;
    // The bound leaves out the final end token, which has no data to load.
    for (size_t i = 0; i + 1 < d.size();) {
      DWORD t = d[i];
      DWORD type = t >> D3DVSD_TOKENTYPESHIFT;
      if (type == D3DVSD_TOKEN_CONSTMEM) {
        // Bits 25 to 28 hold the number of registers and the low seven bits the first one. With
        // count 2 and address 10, registers 10 and 11 load from the eight DWORDs after the token,
        // and the walk then moves on by nine.
        DWORD count = (t >> 25) & 0xF, addr = t & 0x7F;
        // Stops at the end of the register file and at the end of the declaration, so an oversized
        // count loads only what fits. Values the game had set in these registers are overwritten
        // on every call.
        for (DWORD k = 0; k < count && addr + k < (DWORD)kVertexConstantRegisters && i + 4 * k + 4 < d.size(); ++k)
          std::memcpy(m_vsConstants[addr + k], &d[i + 1 + 4 * k], 16);
        i += 1 + 4 * count;
      } else {
        ++i;
      }
    }
  }
  m_vertexShader = handle;
  return call.Return(D3D_OK);
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  SharedLock lock(m_shared->mutex);
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = m_vertexShader;
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  Call call("DeleteVertexShader", {handle});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  auto it = m_vertexShaders.find(handle);
  if (it == m_vertexShaders.end()) return call.Return(D3DERR_INVALIDCALL);
  if (it->second.program && it->second.backend) it->second.backend->DestroyVertexProgram(it->second.program);
  m_vertexShaders.erase(it);
  // The current shader must not name a deleted entry, so deleting the one in use selects none.
  if (m_vertexShader == handle) m_vertexShader = 0;
  return call.Return(D3D_OK);
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  Call call("SetVertexShaderConstant", {reg, count});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!data || reg + count > (DWORD)kVertexConstantRegisters) return call.Return(D3DERR_INVALIDCALL);
  // count is in registers of four floats, 16 bytes each: reg 4 with count 2 copies 32 bytes into
  // registers 4 and 5.
  std::memcpy(m_vsConstants[reg], data, (size_t)count * 16);
  return call.Return(D3D_OK);
}

HRESULT Device::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  SharedLock lock(m_shared->mutex);
  if (!data || reg + count > (DWORD)kVertexConstantRegisters) return D3DERR_INVALIDCALL;
  std::memcpy(data, m_vsConstants[reg], (size_t)count * 16);
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* data, UINT stride) {
  Call call("SetStreamSource", {stream, (uint64_t)(data != nullptr), stride});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (stream >= 16) return call.Return(D3DERR_INVALIDCALL);
  VertexBuffer* vb = nullptr;
  if (data) {
    vb = dynamic_cast<VertexBuffer*>(data);
    if (!vb || vb->Shared() != m_shared) return call.Return(D3DERR_INVALIDCALL);
    // As in SetTexture, the new reference comes before the old one is released, so setting the
    // same buffer again keeps it alive.
    vb->AddInternalRef();
  }
  if (m_streams[stream].buffer) m_streams[stream].buffer->ReleaseInternalRef();
  m_streams[stream].buffer = vb;
  // The stride is stored even when the buffer is null, and GetStreamSource returns it.
  m_streams[stream].stride = stride;
  return call.Return(D3D_OK);
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** data, UINT* stride) {
  SharedLock lock(m_shared->mutex);
  if (stream >= 16 || !data || !stride) return D3DERR_INVALIDCALL;
  *data = m_streams[stream].buffer;
  if (*data) (*data)->AddRef();
  *stride = m_streams[stream].stride;
  return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  Call call("CreatePixelShader", {});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!function || !handle) return call.Return(D3DERR_INVALIDCALL);
  DWORD version = function[0];
  // The upper half marks a pixel shader, and the version may not exceed the one in the caps. With
  // caps of 1.1 a 1.1 shader (0x0101) passes and a 1.4 one (0x0104) fails; caps of zero mean no
  // pixel shaders at all.
  if ((version & 0xFFFF0000u) != 0xFFFF0000u || (version & 0xFFFF) > (m_caps.PixelShaderVersion & 0xFFFF) ||
      m_caps.PixelShaderVersion == 0)
    return call.Return(D3DERR_INVALIDCALL);
  PixelShaderEntry e;
  e.function.assign(function, function + ShaderTokenCount(function));
  if (const ShaderBackend* b = GetShaderBackend()) {
    e.program = b->CreatePixelProgram(e.function.data());
    if (!e.program) return call.Return(D3DERR_INVALIDCALL);
    e.backend = b;
  }
  // Pixel shader handles share no number space with vertex formats, so they can simply count up by
  // one.
  DWORD h = m_nextPixelShader++;
  m_pixelShaders[h] = std::move(e);
  *handle = h;
  return call.Return(D3D_OK);
}

HRESULT Device::SetPixelShader(DWORD handle) {
  Call call("SetPixelShader", {handle});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  // Zero selects no pixel shader and needs no lookup. Any other handle must exist, and a bad one
  // leaves the current shader selected.
  if (handle && !m_pixelShaders.count(handle)) return call.Return(D3DERR_INVALIDCALL);
  m_pixelShader = handle;
  return call.Return(D3D_OK);
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  SharedLock lock(m_shared->mutex);
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = m_pixelShader;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  Call call("DeletePixelShader", {handle});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  auto it = m_pixelShaders.find(handle);
  if (it == m_pixelShaders.end()) return call.Return(D3DERR_INVALIDCALL);
  // Work still in the queue may use this program, so it has to finish before the program is
  // destroyed.
  FlushQueue();
  if (it->second.program && it->second.backend) it->second.backend->DestroyPixelProgram(it->second.program);
  m_pixelShaders.erase(it);
  if (m_pixelShader == handle) m_pixelShader = 0;
  return call.Return(D3D_OK);
}

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  Call call("SetPixelShaderConstant", {reg, count});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!data || reg + count > (DWORD)kPixelConstantRegisters) return call.Return(D3DERR_INVALIDCALL);
  // Registers are four floats wide here too, so count times 16 gives the bytes.
  std::memcpy(m_psConstants[reg], data, (size_t)count * 16);
  return call.Return(D3D_OK);
}

HRESULT Device::GetPixelShaderConstant(DWORD reg, void* data, DWORD count) {
  SharedLock lock(m_shared->mutex);
  if (!data || reg + count > (DWORD)kPixelConstantRegisters) return D3DERR_INVALIDCALL;
  std::memcpy(data, m_psConstants[reg], (size_t)count * 16);
  return D3D_OK;
}

}  // namespace d3d8
