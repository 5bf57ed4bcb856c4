/*
 * Passes frame calls on to the device of one window's Direct3D object. The device is looked up
 * anew in each call, so no device pointer is kept here. When BeginScene or a present fails and the
 * device reports itself lost, Reset runs inside that same call and leaves m_ResetDone set for
 * TakeReset to collect.
 */
#include "d3d/renderer_facade.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/thread_registry.h"

CRendererFacade::CRendererFacade() : m_hWnd(GetCurrentThreadHWnd()), m_pDirect3D(nullptr), m_ResetDone(false) {
  if (m_hWnd && CDirect3D8Manager::Initialize(m_hWnd)) m_pDirect3D = CDirect3D8Manager::Find(m_hWnd);
}

CRendererFacade::~CRendererFacade() {
  CDirect3D8Manager::Destroy(m_hWnd);
  m_hWnd = nullptr;
  m_pDirect3D = nullptr;
}

CD3DDevice* CRendererFacade::GetDevice() { return m_pDirect3D ? m_pDirect3D->GetDevice() : nullptr; }

bool CRendererFacade::Clear(DWORD argb) {
  CD3DDevice* d = GetDevice();
  if (!d) return false;
  // Both clears run before their results are joined, so a failed target clear does not skip the
  // depth clear.
  bool target = d->ClearTarget(argb);
  bool depth = d->ClearZBuffer(1.0f);
  return target && depth;
}

bool CRendererFacade::BeginScene() {
  CD3DDevice* d = GetDevice();
  if (!d) return false;
  bool ok = d->BeginScene();
  // The answer stays false even after a successful reset, because this scene was not begun.
  if (!ok && d->IsDeviceLost()) Reset();
  return ok;
}

bool CRendererFacade::EndScene() {
  CD3DDevice* d = GetDevice();
  return d && d->EndScene();
}

bool CRendererFacade::PresentRect(LONG left, LONG top, LONG right, LONG bottom) {
  CD3DDevice* d = GetDevice();
  if (!d) return false;
  RECT r = {left, top, right, bottom};
  bool ok = d->Present(&r);
  if (!ok && d->IsDeviceLost()) Reset();
  return ok;
}

bool CRendererFacade::Present() {
  CD3DDevice* d = GetDevice();
  if (!d) return false;
  bool ok = d->Present();
  if (!ok && d->IsDeviceLost()) Reset();
  return ok;
}

bool CRendererFacade::IsDeviceLost() {
  CD3DDevice* d = GetDevice();
  return d && d->IsDeviceLost();
}

bool CRendererFacade::Reset() {
  CD3DDevice* d = GetDevice();
  if (!d || !d->Restore()) return false;
  m_ResetDone = true;
  return true;
}

bool CRendererFacade::TakeReset() {
  bool done = m_ResetDone;
  m_ResetDone = false;
  return done;
}
