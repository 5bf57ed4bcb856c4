/*
 * Captures a stage's two sets and feeds them to a transition effect, in two interchangeable ways
 * behind one front that only forwards calls. Both inner transiters follow the same path: Create
 * gets an effect from the factory and makes the pictures its kind needs, the Begin/End pairs fill
 * them, and Run hands them to the effect. A non-null effect pointer is the sole mark of being
 * created, so Release, which clears it, is also how a failed Create or a lost device leaves the
 * transiter idle. Inner2 moves the device's render target between passes, so its calls must come
 * in stage order.
 */
#include "transition/transiter.h"

#include <new>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/logger.h"
#include "image/single_texture_image.h"

namespace {

// Asked for each texture Inner2 borrows; Inner1 instead takes its format from the device.
constexpr D3DFORMAT kBackBufferFormat = D3DFORMAT(103);

// The effect's run operation for its kind; false for an unknown kind.
bool RunForKind(CTransitionEffect* effect, CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming,
                int progress) {
  // Only the pictures a kind needs are passed on, so the caller may hand in empty ones for the
  // rest.
  switch (effect->GetKind()) {
    case 0: return effect->Run(device, progress);
    case 1: return effect->RunOutgoing(device, outgoing, progress);
    case 2: return effect->RunIncoming(device, incoming, progress);
    case 3: return effect->RunBoth(device, outgoing, incoming, progress);
    default: return false;
  }
}

}  // namespace

// ---- Inner1: the back buffer copied into tiled pictures ----

CTransiter3DInner1::CTransiter3DInner1() {
  // The transiter makes its pictures again itself after a reset.
  m_Outgoing.SetRegisterFlag(false);
  m_Incoming.SetRegisterFlag(false);
  RegisterDeviceResource(this);
}

CTransiter3DInner1::~CTransiter3DInner1() {
  // Leaves the registry first, so that it no longer points at this object while its contents go
  // away.
  UnregisterDeviceResource(this);
  Release();
}

// Starts from a full Release, so calling it again replaces the running transition, and a failure
// does not bring the earlier one back.
bool CTransiter3DInner1::Create(int transitionId) {
  Release();
  if (!m_pFactory) return false;
  m_pEffect = m_pFactory->Create(transitionId);
  m_Id = transitionId;
  if (!m_pEffect) return false;
  const int kind = m_pEffect->GetKind();
  // Other kinds need no captured picture, so they succeed here even without a device.
  if (kind < 1 || kind > 3) return true;
  CD3DDevice* device = GetD3DDevice();
  UINT w = 0, h = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (device) {
    device->GetBackBufferSize(&w, &h);
    format = device->GetBackBufferFormat();
  }
  // The outgoing picture is made for kind 2 as well, although its effect takes only the incoming
  // one: Run draws it as the background.
  bool ok = device && m_Outgoing.Create(int(w), int(h), format, D3DPOOL_DEFAULT, false);
  if (ok && kind >= 2) ok = m_Incoming.Create(int(w), int(h), format, D3DPOOL_DEFAULT, false);
  if (!ok) {
    LogPrintf("CTransiter3DInner1::Create() レンダリングテクスチャ作成失敗");
    Release();
    return false;
  }
  return true;
}

void CTransiter3DInner1::Release() {
  m_Outgoing.Release();
  m_Incoming.Release();
  // The effect goes back through the factory held now, so that factory has to outlive the effect.
  if (m_pFactory && m_pEffect) m_pFactory->Destroy(m_pEffect);
  m_pEffect = nullptr;
  m_Id = 0;
  m_RestoreAfterReset = false;
}

// Copies whatever the current render target holds, at the target's own size, so it has to run
// before anything else is drawn over the set.
bool CTransiter3DInner1::CopyTarget(CTiledTextureImage* picture) {
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  SIZE size = target.GetSize();
  return picture->UploadFromSurface(&target, 0, 0, 0, 0, size.cx, size.cy);
}

bool CTransiter3DInner1::BeginOutgoing() { return IsCreated(); }

// The next pass draws the new set into the same target, so the old set has to be copied out here.
bool CTransiter3DInner1::EndOutgoing() {
  if (!IsCreated()) return false;
  const int kind = m_pEffect->GetKind();
  if (kind >= 1 && kind <= 3) return CopyTarget(&m_Outgoing);
  return true;
}

bool CTransiter3DInner1::BeginIncoming() { return true; }

bool CTransiter3DInner1::EndIncoming() {
  if (!IsCreated()) return true;
  const int kind = m_pEffect->GetKind();
  // Kind 1 needs no copy, because the incoming set is left on the target and the effect draws over
  // it.
  if (kind == 2 || kind == 3) return CopyTarget(&m_Incoming);
  return true;
}

bool CTransiter3DInner1::Run(int progress) {
  if (!IsCreated()) return true;
  CD3DDevice* device = GetD3DDevice();
  // By now the target shows the incoming set, so the outgoing picture is drawn over it to give
  // kind 2 its expected background.
  if (m_pEffect->GetKind() == 2) DrawWholePicture(&m_Outgoing);
  return RunForKind(m_pEffect, device, &m_Outgoing, &m_Incoming, progress);
}

// The id is read before Release, which zeroes it, and the flag is set after Release, which clears
// it.
void CTransiter3DInner1::OnDeviceLost() {
  if (!IsCreated()) return;
  const int id = m_Id;
  Release();
  m_RestoreId = id;
  m_RestoreAfterReset = true;
}

void CTransiter3DInner1::OnDeviceReset() {
  if (!m_RestoreAfterReset) return;
  m_RestoreAfterReset = false;
  // m_RestoreId is passed because m_Id was zeroed on the loss; if this Create fails, the flag
  // stays false and a later reset does not try again.
  Create(m_RestoreId);
}

// ---- Inner2: each set drawn into a render texture of the pool ----

CTransiter3DInner2::CTransiter3DInner2() { RegisterDeviceResource(this); }

CTransiter3DInner2::~CTransiter3DInner2() {
  UnregisterDeviceResource(this);
  Release();
}

bool CTransiter3DInner2::Create(int transitionId) {
  Release();
  if (!m_pFactory) return false;
  m_pEffect = m_pFactory->Create(transitionId);
  m_Id = transitionId;
  if (!m_pEffect) return false;
  const int kind = m_pEffect->GetKind();
  if (kind < 1 || kind > 3) return true;
  CD3DDevice* device = GetD3DDevice();
  UINT w = 0, h = 0;
  if (device) device->GetBackBufferSize(&w, &h);
  // Borrows one texture from the pool; an object of another type is given back at once, so a null
  // answer leaves nothing on loan.
  auto lend = [&]() -> CD3DTexture* {
    if (!device) return nullptr;
    ID3DTexture* t = device->CreatePoolTexture(w, h, kBackBufferFormat, true);
    CD3DTexture* texture = dynamic_cast<CD3DTexture*>(t);
    if (t && !texture) device->ReleasePoolTexture(t);
    return texture;
  };
  // Unlike Inner1, kind 2 needs no outgoing texture: the old set is drawn on the normal target and
  // is still there when Run comes.
  if (kind == 1 || kind == 3) m_pOutgoing = lend();
  if (kind == 2 || kind == 3) m_pIncoming = lend();
  // Kind 1 fails only without the outgoing texture, kind 2 only without the incoming one, and kind
  // 3 without either.
  if ((kind != 2 && !m_pOutgoing) || (kind != 1 && !m_pIncoming)) {
    LogPrintf("CTransiter3DInner2::Create() レンダリングテクスチャ作成失敗");
    Release();
    return false;
  }
  // Only a device with a depth buffer needs a depth surface of the
  // textures' size; this device has none.
  CD3DSurface depth;
  if (depth.Attach(device->GetRenderZBufferSurface()) && depth.IsValid()) {
    // Both textures are asked for with the same size, so one depth surface measured from either
    // serves both.
    CD3DTexture* first = m_pOutgoing ? m_pOutgoing : m_pIncoming;
    SIZE ts = first->GetTextureSize();
    if (!m_OwnDepth.CreateStencil(ts.cx, ts.cy, D3DFORMAT(depth.GetFormat()))) {
      LogPrintf("CTransiter3DInner2::Create() ZBuffer作成に失敗");
      Release();
      return false;
    }
  }
  return true;
}

void CTransiter3DInner2::Release() {
  // In the middle of a pass the current target may be a lent texture, so the old target is put
  // back before the textures return to the pool.
  if (m_OutgoingActive || m_IncomingActive) _RestoreRenderTarget();
  m_OutgoingActive = m_IncomingActive = false;
  if (CD3DDevice* device = GetD3DDevice()) {
    if (m_pOutgoing) device->ReleasePoolTexture(m_pOutgoing);
    if (m_pIncoming) device->ReleasePoolTexture(m_pIncoming);
  }
  m_pOutgoing = m_pIncoming = nullptr;
  m_SavedRenderTarget.Release();
  m_SavedDepth.Release();
  m_OwnDepth.Release();
  if (m_pFactory && m_pEffect) m_pFactory->Destroy(m_pEffect);
  m_pEffect = nullptr;
  m_Id = 0;
  m_RestoreAfterReset = false;
}

// Keeps target, depth surface and viewport together, because _SetTarget replaces them and
// _RestoreRenderTarget needs the whole set.
bool CTransiter3DInner2::_SaveRenderTarget() {
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  if (!m_SavedRenderTarget.Attach(device->GetRenderTargetSurface())) return false;
  m_SavedDepth.Attach(device->GetRenderZBufferSurface());
  device->GetViewport(&m_SavedViewport);
  return true;
}

bool CTransiter3DInner2::_SetTarget(CD3DTexture* texture) {
  CD3DDevice* device = GetD3DDevice();
  if (!texture || !device) return false;
  if (!texture->AcquireSurface()) return false;
  bool ok = m_OwnDepth.IsValid() ? device->SetRenderTargetAndZBuffer(texture->GetHeldSurface(), &m_OwnDepth)
                                 : device->SetRenderTarget(texture->GetHeldSurface());
  // The surface is needed only for the call; Direct3D keeps its own reference to the current
  // target. Releasing before the test covers the failure path too.
  texture->ReleaseSurface();
  if (!ok) return false;
  SIZE size = texture->GetSize();
  CViewport vp;
  vp.SetPosition(0, 0);
  vp.SetSize(DWORD(size.cx), DWORD(size.cy));
  vp.SetZRange(0.0f, 1.0f);
  if (!device->SetViewport(&vp)) return false;
  // A lent texture may still hold an earlier picture, so it starts as opaque black.
  device->ClearTarget(0xFF000000u);
  return true;
}

// Goes back to the saved target, or to the device's default one when nothing was saved, as when
// Release interrupts a kind 0 pass.
bool CTransiter3DInner2::_RestoreRenderTarget() {
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  if (m_SavedRenderTarget.IsValid()) {
    bool ok = m_SavedDepth.IsValid() ? device->SetRenderTargetAndZBuffer(&m_SavedRenderTarget, &m_SavedDepth)
                                     : device->SetRenderTarget(&m_SavedRenderTarget);
    if (!ok || !device->SetViewport(&m_SavedViewport)) return false;
  } else {
    if (!device->DefaultRenderTargetAndZBuffer() || !device->RestoreViewport()) return false;
  }
  // Direct3D cannot reset while references to the back buffer are held, so they are dropped as
  // soon as the restore succeeds.
  m_SavedRenderTarget.Release();
  m_SavedDepth.Release();
  return true;
}

bool CTransiter3DInner2::BeginOutgoing() {
  if (!IsCreated()) return false;
  // A lent texture that came back empty after a reset ends the transition.
  if ((m_pOutgoing && !m_pOutgoing->IsValid()) || (m_pIncoming && !m_pIncoming->IsValid())) {
    LogPrintf("CTransiter3DInner2::BeginOutgoing() レンダリングテクスチャ作成失敗");
    Release();
    return false;
  }
  // Set before the target is touched, so that Release still restores it when the save or the
  // switch fails halfway.
  m_OutgoingActive = true;
  const int kind = m_pEffect->GetKind();
  if (kind == 1 || kind == 3) return _SaveRenderTarget() && _SetTarget(m_pOutgoing);
  return true;
}

// For kind 3 the active mark passes from the outgoing to the incoming flag, so a Release between
// the two passes still restores the target.
bool CTransiter3DInner2::EndOutgoing() {
  m_OutgoingActive = false;
  if (!IsCreated()) return false;
  if (m_pEffect->GetKind() == 1) return _RestoreRenderTarget();
  // Kind 3: the outgoing texture stays current until BeginIncoming.
  if (m_pEffect->GetKind() == 3) m_IncomingActive = true;
  return true;
}

bool CTransiter3DInner2::BeginIncoming() {
  if (!IsCreated()) return true;
  m_IncomingActive = true;
  const int kind = m_pEffect->GetKind();
  if (kind == 2) return _SaveRenderTarget() && _SetTarget(m_pIncoming);
  // Nothing is saved here: the current target is the outgoing texture, and saving it would
  // overwrite the real target kept by BeginOutgoing.
  if (kind == 3) return _SetTarget(m_pIncoming);
  return true;
}

bool CTransiter3DInner2::EndIncoming() {
  m_IncomingActive = false;
  if (!IsCreated()) return true;
  const int kind = m_pEffect->GetKind();
  if (kind == 2 || kind == 3) return _RestoreRenderTarget();
  return true;
}

// Wraps the lent textures as images for this one call; a texture the kind does not use is null,
// and RunForKind does not pass its wrapper on.
bool CTransiter3DInner2::Run(int progress) {
  if (!IsCreated()) return true;
  CTextureImageRef outgoing, incoming;
  outgoing.SetTexture(m_pOutgoing);
  incoming.SetTexture(m_pIncoming);
  return RunForKind(m_pEffect, GetD3DDevice(), &outgoing, &incoming, progress);
}

// Works as in Inner1; Release also puts the target back and returns the lent textures before the
// reset.
void CTransiter3DInner2::OnDeviceLost() {
  if (!IsCreated()) return;
  const int id = m_Id;
  Release();
  m_RestoreId = id;
  m_RestoreAfterReset = true;
}

void CTransiter3DInner2::OnDeviceReset() {
  if (!m_RestoreAfterReset) return;
  m_RestoreAfterReset = false;
  Create(m_RestoreId);
}

// ---- the front ----

CTransiter3D::CTransiter3D() : m_pInner(nullptr) {
  CD3DDevice* device = GetD3DDevice();
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  // Both limits must reach 1024: a device with 1024 x 512 gets Inner1, as does one whose
  // capabilities cannot be read.
  const bool renderToTexture = caps && caps->GetMaxTextureWidth() >= 1024 && caps->GetMaxTextureHeight() >= 1024;
  if (renderToTexture)
    m_pInner = new (std::nothrow) CTransiter3DInner2();
  else
    m_pInner = new (std::nothrow) CTransiter3DInner1();
}

CTransiter3D::~CTransiter3D() { delete m_pInner; }

// The factory is kept only by the inner transiter, and has to be set before Create, which answers
// false without one.
void CTransiter3D::SetTransitionFactory(ITransitionFactory* factory) {
  if (m_pInner) m_pInner->SetTransitionFactory(factory);
}
bool CTransiter3D::Create(int transitionId) { return m_pInner && m_pInner->Create(transitionId); }
void CTransiter3D::Release() {
  if (m_pInner) m_pInner->Release();
}
bool CTransiter3D::IsCreated() { return m_pInner && m_pInner->IsCreated(); }
bool CTransiter3D::BeginOutgoing() { return m_pInner && m_pInner->BeginOutgoing(); }
bool CTransiter3D::EndOutgoing() { return m_pInner && m_pInner->EndOutgoing(); }
bool CTransiter3D::BeginIncoming() { return m_pInner && m_pInner->BeginIncoming(); }
bool CTransiter3D::EndIncoming() { return m_pInner && m_pInner->EndIncoming(); }
bool CTransiter3D::Run(int progress) { return m_pInner && m_pInner->Run(progress); }
