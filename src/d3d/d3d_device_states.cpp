// CD3DDevice: the render-state, texture-stage, shader, light and transform
// wrappers, the state record and its defaults.
#include <cmath>
#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/d3d_error.h"
#include "d3d/vertex_buffer.h"
#include "foundation/matrix.h"
#include "foundation/thread_registry.h"
#include "platform/win32/window.h"

namespace {
// Floats go to SetRenderState as their bits.
DWORD FloatBits(float f) {
  // Copying the bytes keeps the bit pattern, where a cast to DWORD would convert the number: 1.0f
  // becomes 0x3F800000 here, not 1.
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}
}  // namespace

// Takes no lock and tests no readiness, and m_pDevice is used unchecked, so the caller must hold
// m_Lock and have passed IsDeviceReady first. The record is the caller's work too: a field is
// written only after this returns true.
bool CD3DDevice::SetState(const char* function, const char* call, D3DRENDERSTATETYPE state, DWORD value) {
  HRESULT hr = m_pDevice->SetRenderState(state, value);
  if (FAILED(hr)) {
    LogD3DFailure(function, call, hr);
    return false;
  }
  return true;
}

// The same contract as SetState. The stage is not range-checked here; callers compare it with
// kStageCount before they use it as an array index.
bool CD3DDevice::SetStageState(const char* function, const char* call, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                               DWORD value) {
  HRESULT hr = m_pDevice->SetTextureStageState(stage, type, value);
  if (FAILED(hr)) {
    LogD3DFailure(function, call, hr);
    return false;
  }
  return true;
}

// One render state recorded in one field: lock, readiness, call, record.
#define D3D_SIMPLE_STATE(Name, State, Field, Type, Expr)                                                  \
  bool CD3DDevice::Name(Type value) {                                                                     \
    CCriticalLock lock(&m_Lock);                                                                          \
    if (!IsDeviceReady()) return false;                                                                   \
    if (!SetState("CD3DDevice::" #Name "()", "SetRenderState(" #State ")", State, (DWORD)(Expr))) return false; \
    Field = value;                                                                                        \
    return true;                                                                                          \
  }

// Each of these setters stores its field only after the device has accepted the value, so a
// refused call leaves the previous value on record. A bool reaches the device as 0 or 1.
// SetRenderState, despite its general name, changes the cull mode alone.
D3D_SIMPLE_STATE(EnableDither, D3DRS_DITHERENABLE, m_Dither, bool, value)
D3D_SIMPLE_STATE(EnableSpecular, D3DRS_SPECULARENABLE, m_Specular, bool, value)
D3D_SIMPLE_STATE(EnableAntialias, D3DRS_EDGEANTIALIAS, m_EdgeAntialias, bool, value)
D3D_SIMPLE_STATE(SetRenderState, D3DRS_CULLMODE, m_CullMode, DWORD, value)
D3D_SIMPLE_STATE(EnableAlphaBlend, D3DRS_ALPHABLENDENABLE, m_AlphaBlend, bool, value)
D3D_SIMPLE_STATE(EnableAlphaBlendTest, D3DRS_ALPHATESTENABLE, m_AlphaTest, bool, value)
D3D_SIMPLE_STATE(EnableLight, D3DRS_LIGHTING, m_Lighting, bool, value)
D3D_SIMPLE_STATE(SetLightAmbient, D3DRS_AMBIENT, m_Ambient, D3DCOLOR, value)
D3D_SIMPLE_STATE(EnableFog, D3DRS_FOGENABLE, m_FogEnable, bool, value)
D3D_SIMPLE_STATE(SetFogColor, D3DRS_FOGCOLOR, m_FogColor, D3DCOLOR, value)
#undef D3D_SIMPLE_STATE

bool CD3DDevice::SetShadeMode(DWORD shade, DWORD fill) {
  // Each value is recorded straight after its own call. If the shade call succeeds and the fill
  // call fails, the result is false, with the new shade mode in force and on record and the old
  // fill mode still in both places. The other setters that send several states fail part-way in
  // the same manner.
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetShadeMode()";
  if (!SetState(fn, "SetRenderState(D3DRS_SHADEMODE)", D3DRS_SHADEMODE, shade)) return false;
  m_ShadeMode = shade;
  if (!SetState(fn, "SetRenderState(D3DRS_FILLMODE)", D3DRS_FILLMODE, fill)) return false;
  m_FillMode = fill;
  return true;
}

// The result tells whether the device took the two FALSE values, not whether the request was met:
// EnableZBuffer(true, true) can return true while IsZBufferEnabled still answers false.
bool CD3DDevice::EnableZBuffer(bool, bool) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // No depth buffer: both are sent off whatever is asked.
  const char* fn = "CD3DDevice::EnableZBuffer()";
  if (!SetState(fn, "SetRenderState(D3DRS_ZENABLE)", D3DRS_ZENABLE, FALSE)) return false;
  m_ZEnable = 0;
  if (!SetState(fn, "SetRenderState(D3DRS_ZWRITEENABLE)", D3DRS_ZWRITEENABLE, FALSE)) return false;
  m_ZWrite = 0;
  return true;
}

bool CD3DDevice::EnableStencil(bool) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // FALSE goes out for either argument, and no field records it.
  return SetState("CD3DDevice::EnableStencil()", "SetRenderState(D3DRS_STENCILENABLE)", D3DRS_STENCILENABLE, FALSE);
}

// Refuses without touching the device or m_ZFunc, so false here says nothing about the state of
// the device.
bool CD3DDevice::SetZBufferFunc(DWORD) { return false; }

bool CD3DDevice::SetAlphaBlendMode(DWORD source, DWORD destination) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetAlphaBlendMode()";
  if (!SetState(fn, "SetRenderState(D3DRS_SRCBLEND)", D3DRS_SRCBLEND, source)) return false;
  m_SrcBlend = source;
  if (!SetState(fn, "SetRenderState(D3DRS_DESTBLEND)", D3DRS_DESTBLEND, destination)) return false;
  m_DestBlend = destination;
  return true;
}

bool CD3DDevice::SetAlphaBlendTestFunc(DWORD func, DWORD ref) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetAlphaBlendTestFunc()";
  // The mask and the cast below must agree, so that the record matches what was sent: a ref of
  // 0x1FF sends 0xFF and records 255.
  if (!SetState(fn, "SetRenderState(D3DRS_ALPHAREF)", D3DRS_ALPHAREF, ref & 0xFF)) return false;
  m_AlphaRef = (uint8_t)ref;
  if (!SetState(fn, "SetRenderState(D3DRS_ALPHAFUNC)", D3DRS_ALPHAFUNC, func)) return false;
  m_AlphaFunc = func;
  return true;
}

bool CD3DDevice::SetFogRange(float start, float end, bool range) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetFogRange()";
  if (!SetState(fn, "SetRenderState(D3DRS_FOGSTART)", D3DRS_FOGSTART, FloatBits(start))) return false;
  m_FogStart = start;
  if (!SetState(fn, "SetRenderState(D3DRS_FOGEND)", D3DRS_FOGEND, FloatBits(end))) return false;
  m_FogEnd = end;
  // True measures fog by distance from the eye, false by depth along the view axis.
  if (!SetState(fn, "SetRenderState(D3DRS_RANGEFOGENABLE)", D3DRS_RANGEFOGENABLE, range)) return false;
  m_RangeFog = range;
  return true;
}

// ---- texture stages ----

bool CD3DDevice::SetTexture(DWORD stage, ID3DTexture* texture) {
  CCriticalLock lock(&m_Lock);
  // Tested before the stage indexes m_pTextures; stage 8 returns false with the record untouched.
  if (stage >= kStageCount) return false;
  if (!IsDeviceReady()) return false;
  // The slot is emptied before the call and filled only on success, so a failed bind leaves the
  // stage recorded as empty. A device that is not ready has already returned above, with the old
  // entry kept.
  m_pTextures[stage] = nullptr;
  // A null texture unbinds the stage. A wrapper without a Direct3D texture also sends null, yet it
  // is recorded below, so GetTexture can return a wrapper while the device has nothing bound.
  HRESULT hr = m_pDevice->SetTexture(stage, texture ? texture->GetD3DTexture() : nullptr);
  if (FAILED(hr)) {
    LogD3DFailure("D3DDevice::SetTexture()", "SetTexture()", hr);
    return false;
  }
  m_pTextures[stage] = texture;
  return true;
}

// Two or three stage states recorded in per-stage arrays. Stages outside 0-7
// are refused: the arrays have eight entries.
bool CD3DDevice::SetTextureAddressMode(DWORD stage, DWORD u, DWORD v) {
  CCriticalLock lock(&m_Lock);
  if (stage >= kStageCount || !IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetTextureAddressMode()";
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_ADDRESSU)", stage, D3DTSS_ADDRESSU, u)) return false;
  m_AddressU[stage] = u;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_ADDRESSV)", stage, D3DTSS_ADDRESSV, v)) return false;
  m_AddressV[stage] = v;
  return true;
}

// The mip filter is not part of this call and stays as it was.
bool CD3DDevice::SetTextureFilter(DWORD stage, DWORD minFilter, DWORD magFilter) {
  CCriticalLock lock(&m_Lock);
  if (stage >= kStageCount || !IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetTextureFilter()";
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_MINFILTER)", stage, D3DTSS_MINFILTER, minFilter)) return false;
  m_MinFilter[stage] = minFilter;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_MAGFILTER)", stage, D3DTSS_MAGFILTER, magFilter)) return false;
  m_MagFilter[stage] = magFilter;
  return true;
}

// The operation goes out before its arguments, so a failure in between leaves the new operation
// working on the old arguments, on the device and on record alike.
bool CD3DDevice::SetTextureColorBlendMode(DWORD stage, DWORD op, DWORD firstArg, DWORD secondArg) {
  CCriticalLock lock(&m_Lock);
  if (stage >= kStageCount || !IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetTextureColorBlendMode()";
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_COLOROP)", stage, D3DTSS_COLOROP, op)) return false;
  m_ColorOp[stage] = op;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_COLORARG1)", stage, D3DTSS_COLORARG1, firstArg)) return false;
  m_ColorArg1[stage] = firstArg;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_COLORARG2)", stage, D3DTSS_COLORARG2, secondArg)) return false;
  m_ColorArg2[stage] = secondArg;
  return true;
}

bool CD3DDevice::SetTextureAlphaBlendMode(DWORD stage, DWORD op, DWORD firstArg, DWORD secondArg) {
  CCriticalLock lock(&m_Lock);
  if (stage >= kStageCount || !IsDeviceReady()) return false;
  const char* fn = "CD3DDevice::SetTextureAlphaBlendMode()";
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_ALPHAOP)", stage, D3DTSS_ALPHAOP, op)) return false;
  m_AlphaOp[stage] = op;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_ALPHAARG1)", stage, D3DTSS_ALPHAARG1, firstArg)) return false;
  m_AlphaArg1[stage] = firstArg;
  if (!SetStageState(fn, "SetTextureStageState(D3DTSS_ALPHAARG2)", stage, D3DTSS_ALPHAARG2, secondArg)) return false;
  m_AlphaArg2[stage] = secondArg;
  return true;
}

// ---- shaders, streams, material, lights, transforms ----

bool CD3DDevice::SetVertexShader(DWORD handle) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // Zero only clears the record. No call is made, so the device keeps the shader or vertex format
  // it was last given until a non-zero handle replaces it.
  if (handle == 0) {
    m_VertexShader = 0;
    return true;
  }
  HRESULT hr = m_pDevice->SetVertexShader(handle);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetVertexShader()", "SetVertexShader()", hr);
    return false;
  }
  m_VertexShader = handle;
  return true;
}

bool CD3DDevice::SetVertexShaderConstant(DWORD registerIndex, const void* data, DWORD count) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // count is in registers of four floats, not in bytes: a count of 4 reads 64 bytes from data.
  // Constants are not recorded, so neither ClearStateCache nor ResetRenderState affects them.
  HRESULT hr = m_pDevice->SetVertexShaderConstant(registerIndex, data, count);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::SetVertexShaderConstant()", "SetVertexShaderConstant()", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetPixelShader(DWORD handle) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // Unlike in SetVertexShader, zero is passed on to the device, which unbinds the pixel shader.
  HRESULT hr = m_pDevice->SetPixelShader(handle);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::SetPixelShader()", "SetPixelShader()", hr);
    return false;
  }
  m_PixelShader = handle;
  return true;
}

bool CD3DDevice::SetPixelShaderConstant(DWORD registerIndex, const void* data, DWORD count) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  HRESULT hr = m_pDevice->SetPixelShaderConstant(registerIndex, data, count);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::SetPixelShaderConstant()", "SetPixelShaderConstant()", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetVertexBuffer(CD3DVertexBuffer* buffer) {
  CCriticalLock lock(&m_Lock);
  // Cleared ahead of the readiness test, so here even a device that is not ready forgets the old
  // buffer; SetTexture keeps its entry in that case.
  m_pStream0 = nullptr;
  if (!IsDeviceReady()) return false;
  HRESULT hr = m_pDevice->SetStreamSource(0, buffer ? buffer->GetD3DVertexBuffer() : nullptr,
                                          buffer ? buffer->GetStride() : 0);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetVertexBuffer()", "SetStreamSource()", hr);
    return false;
  }
  m_pStream0 = buffer;
  return true;
}

bool CD3DDevice::SetMaterial(const CD3DMaterial* material) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // The record is written first because the device is given a pointer into it. A refused call
  // therefore leaves the new material on record, and null sends a cleared one.
  if (material)
    m_Material = *material;
  else
    m_Material.Clear();
  HRESULT hr = m_pDevice->SetMaterial(&m_Material.m_Material);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetMaterial()", "SetMaterial()", hr);
    return false;
  }
  return true;
}

// Defines a light, or forgets it when light is null. Either way a completed call ends with the
// light switched off, so EnableLightObject(index, true) has to follow each definition. For
// example, SetLight(2, &l) on an empty list gives one disabled record, and SetLight(2, nullptr)
// then removes it and GetLightCount is 0 again.
bool CD3DDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  auto it = m_Lights.begin();
  while (it != m_Lights.end() && it->index != index) ++it;
  if (light) {
    // A record is added only when the search found none, which keeps one record for each index.
    if (it == m_Lights.end()) it = m_Lights.insert(m_Lights.end(), LightRecord{index, false, {}});
    it->light = *light;
    it->enabled = false;
    // The record is already changed at this point: on failure it holds the new light as disabled,
    // and the device is not told to switch the light off.
    HRESULT hr = m_pDevice->SetLight(index, light);
    if (FAILED(hr)) {
      LogD3DFailure("CD3DDevice::SetLight()", "SetLight()", hr);
      return false;
    }
  } else if (it != m_Lights.end()) {
    m_Lights.erase(it);
  }
  // Takes m_Lock a second time on the same thread, so the lock has to allow re-entry. This also
  // runs for an index that had no record.
  return EnableLightObject(index, false);
}

bool CD3DDevice::EnableLightObject(DWORD index, bool on) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // The flag changes before the device is asked and is not put back on failure. An index without a
  // record changes nothing here but is still sent to the device.
  for (LightRecord& r : m_Lights)
    if (r.index == index) r.enabled = on;
  HRESULT hr = m_pDevice->LightEnable(index, on);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::EnableLightObject()", "LightEnable()", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetViewTransform(const D3DMATRIX* matrix) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  // No transform is kept on record, so there is nothing to read back or to compare with.
  HRESULT hr = m_pDevice->SetTransform(D3DTS_VIEW, matrix);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetViewTransform()", "SetTransform()", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetProjectionTransform(const D3DMATRIX* matrix) {
  CCriticalLock lock(&m_Lock);
  if (!IsDeviceReady()) return false;
  HRESULT hr = m_pDevice->SetTransform(D3DTS_PROJECTION, matrix);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetProjectionTransform()", "SetTransform()", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetViewLookAt(const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up) {
  CCriticalLock lock(&m_Lock);
  D3DMATRIX view;
  MatrixLookAtLH(&view, eye, at, up);
  return SetViewTransform(&view);
}

bool CD3DDevice::SetPerspective(float nearZ, float farZ, float fov) {
  CCriticalLock lock(&m_Lock);
  RECT rc{};
  // The aspect comes from the calling thread's window, so call this on the thread that owns it. rc
  // starts at zero, so a rectangle that could not be read ends at the height test below.
  GetClientRect(GetCurrentThreadHWnd(), &rc);
  float w = (float)(rc.right - rc.left), h = (float)(rc.bottom - rc.top);
  // A zero client height (a minimised or collapsed window) has no aspect:
  // the previous projection stays.
  if (h == 0.0f) return false;
  // fov is the full vertical angle in radians; 0.7853982 (45 degrees) gives c = 2.414.
  float c = 1.0f / std::tan(fov / 2.0f);
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = c * (w / h);
  m.m[1][1] = c;
  // Together with m[3][2] this maps nearZ to depth 0 and farZ to 1 once divided by w, which
  // m[2][3] sets to the view-space z. With 100 and 1000 the terms are 1.111 and -111.1: z = 100
  // gives 0, and z = 1000 gives 1000 / 1000 = 1. nearZ and farZ must differ, or the division is by
  // zero.
  m.m[2][2] = farZ / (farZ - nearZ);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
  return SetProjectionTransform(&m);
}

// ---- the record ----

DWORD CD3DDevice::GetVertexShader() {
  // This getter and those after it answer from the record and never ask the device, so they work
  // while it is not ready.
  CCriticalLock lock(&m_Lock);
  return m_VertexShader;
}
CD3DVertexBuffer* CD3DDevice::GetVertexBuffer() {
  CCriticalLock lock(&m_Lock);
  return m_pStream0;
}
DWORD CD3DDevice::GetCullMode() {
  CCriticalLock lock(&m_Lock);
  return m_CullMode;
}
bool CD3DDevice::IsZBufferEnabled() {
  CCriticalLock lock(&m_Lock);
  return m_ZEnable != 0;
}
bool CD3DDevice::IsZWriteEnabled() {
  CCriticalLock lock(&m_Lock);
  return m_ZWrite != 0;
}
bool CD3DDevice::IsAlphaBlendEnabled() {
  CCriticalLock lock(&m_Lock);
  return m_AlphaBlend != 0;
}
bool CD3DDevice::IsLightEnabled() {
  CCriticalLock lock(&m_Lock);
  return m_Lighting != 0;
}
ID3DTexture* CD3DDevice::GetTexture(DWORD stage) {
  CCriticalLock lock(&m_Lock);
  // Null stands both for a stage out of range and for a stage with no texture.
  return stage < kStageCount ? m_pTextures[stage] : nullptr;
}
DWORD CD3DDevice::GetPixelShader() {
  CCriticalLock lock(&m_Lock);
  return m_PixelShader;
}
size_t CD3DDevice::GetLightCount() {
  CCriticalLock lock(&m_Lock);
  // Counts the defined lights, whether enabled or not.
  return m_Lights.size();
}

// Forgets the record without a device call or a readiness test. Zero here means that nothing is
// recorded, not a Direct3D default: the shade, fill and cull modes have no value 0.
// ResetRenderState is the one that puts real defaults on the device.
void CD3DDevice::ClearStateCache() {
  CCriticalLock lock(&m_Lock);
  m_VertexShader = 0;
  m_pStream0 = nullptr;
  m_Dither = m_Specular = m_EdgeAntialias = 0;
  m_ShadeMode = m_FillMode = m_CullMode = 0;
  m_ZEnable = m_ZWrite = 0;
  m_ZFunc = 0;
  m_AlphaBlend = 0;
  m_SrcBlend = m_DestBlend = 0;
  m_AlphaTest = 0;
  m_AlphaFunc = 0;
  m_AlphaRef = 0;
  m_Lighting = 0;
  m_Ambient = 0;
  // ResetRenderState finds the lights to switch off through this list, so lights cleared here are
  // no longer reached by it.
  m_Lights.clear();
  m_Material.Clear();
  for (DWORD s = 0; s < kStageCount; ++s) {
    m_pTextures[s] = nullptr;
    m_AddressU[s] = m_AddressV[s] = m_MinFilter[s] = m_MagFilter[s] = 0;
    m_ColorOp[s] = m_ColorArg1[s] = m_ColorArg2[s] = 0;
    m_AlphaOp[s] = m_AlphaArg1[s] = m_AlphaArg2[s] = 0;
  }
  m_FogEnable = 0;
  m_FogColor = 0;
  m_FogStart = m_FogEnd = 0.0f;
  m_RangeFog = 0;
  m_PixelShader = 0;
}

// Sends the defaults through the ordinary setters, so device and record change together. Holding
// the lock throughout keeps other threads that take it from setting states in between. Single
// results are ignored and the return is true even when the device is not ready, so it proves
// nothing about success.
bool CD3DDevice::ResetRenderState() {
  CCriticalLock lock(&m_Lock);
  EnableZBuffer(false, false);
  EnableStencil(false);
  ClearTarget(0xFF000000);
  ClearZBuffer(1.0f);
  SetVertexShader(0);
  SetVertexBuffer(nullptr);
  EnableDither(false);
  EnableSpecular(false);
  EnableAntialias(false);
  SetShadeMode(D3DSHADE_GOURAUD, D3DFILL_SOLID);
  SetRenderState(D3DCULL_CCW);
  // The default camera stands at the origin and looks along +z with y up.
  const D3DVECTOR eye = {0, 0, 0}, at = {0, 0, 1}, up = {0, 1, 0};
  SetViewLookAt(&eye, &at, &up);
  // With a client height of zero this changes nothing, and the earlier projection outlives the
  // reset.
  SetPerspective(100.0f, 1000.0f, 0.7853982f);
  SetZBufferFunc(D3DCMP_LESSEQUAL);
  EnableAlphaBlend(false);
  // ONE and ZERO make the source replace the destination, should blending be enabled without
  // choosing factors.
  SetAlphaBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
  EnableAlphaBlendTest(false);
  SetAlphaBlendTestFunc(D3DCMP_ALWAYS, 0);
  SetPixelShader(0);
  EnableLight(false);
  SetLightAmbient(0);
  for (auto it = m_Lights.begin(); it != m_Lights.end();) {
    // The iterator moves on before SetLight erases the record it pointed at. This needs a
    // container whose erase leaves iterators to other elements valid.
    DWORD index = (it++)->index;
    SetLight(index, nullptr);
  }
  SetMaterial(nullptr);
  for (DWORD s = 0; s < kStageCount; ++s) {
    SetTexture(s, nullptr);
    SetTextureAddressMode(s, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    SetTextureFilter(s, D3DTEXF_POINT, D3DTEXF_POINT);
    // A disabled colour operation on stage 0 ends the texture cascade there, so a fixed-function
    // draw must set its own operations before a texture shows.
    SetTextureColorBlendMode(s, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetTextureAlphaBlendMode(s, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  }
  EnableFog(false);
  SetFogColor(0xFF000000);
  SetFogRange(0.0f, 1.0f, false);
  return true;
}
