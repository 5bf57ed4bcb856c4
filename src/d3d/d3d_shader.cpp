/*
 * Assembles shader text into Direct3D handles and keeps private copies of the source, so that a
 * shader can be made again after a device reset. CreateShader assembles, creates and copies;
 * OnDeviceLost moves the copies to the saved fields and drops the handle; OnDeviceReset feeds them
 * back through CreateShader. The device is looked up at each use and not stored, so calls belong
 * on the thread whose window device made the handle. CD3DShaderPair holds one shader of each kind
 * and makes whichever lacks a handle.
 */
#include "d3d/d3d_shader.h"

#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/d3d_error.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/allocator.h"
#include "foundation/logger.h"
#include "platform/d3dx/d3dx8.h"

namespace {

template <class T>
T* CopyOf(const T* data, UINT count) {
  // The extra byte keeps the request above zero when count is 0. It is left unwritten, so copied
  // text has no terminator and needs its length: three DWORD tokens ask for 13 bytes.
  T* copy = static_cast<T*>(AllocBuffer(count * sizeof(T) + 1));
  std::memcpy(copy, data, count * sizeof(T));
  return copy;
}

void Free(void* p) {
  if (p) FreeBuffer(p);
}

// Assembles text; null (logged under function) on failure.
LPD3DXBUFFER Assemble(const char* function, const char* text, UINT length) {
  // The caller owns the returned buffer and must release it.
  LPD3DXBUFFER code = nullptr;
  HRESULT hr = D3DXAssembleShader(text, length, 0, nullptr, &code, nullptr);
  if (FAILED(hr)) {
    LogPrintf("%s D3DXAssembleShader()に失敗[APIReturnValue:%s]", function, D3DErrorToString(hr).c_str());
    return nullptr;
  }
  return code;
}

}  // namespace

// ---------------------------------------------------------------------------
CD3DPixelShader::CD3DPixelShader()
    : m_Handle(0), m_pText(nullptr), m_TextLength(0), m_Saved(0), m_pSavedText(nullptr), m_SavedTextLength(0) {
  RegisterDeviceResource(this);
}

CD3DPixelShader::~CD3DPixelShader() {
  UnregisterDeviceResource(this);
  Release();
}

// text must not be this object's own kept copy, which Release frees before it is read. A failed
// assembly leaves the object empty.
bool CD3DPixelShader::CreateShader(const char* text, UINT length) {
  Release();
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  LPD3DXBUFFER code = Assemble("CD3DPixelShader::CreateShader()", text, length);
  if (!code) return false;
  m_Handle = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()));
  code->Release();
  m_pText = CopyOf(text, length);
  m_TextLength = length;
  return m_Handle != 0;
}

void CD3DPixelShader::Release() {
  CD3DDevice* device = GetD3DDevice();
  if (device && m_Handle) {
    // Unbinds only when the record names this handle, so another current shader stays bound.
    if (device->GetPixelShader() == m_Handle) device->SetPixelShader(0);
    device->DeletePixelShader(m_Handle);
  }
  Free(m_pText);
  Free(m_pSavedText);
  m_Handle = 0;
  m_pText = nullptr;
  m_TextLength = 0;
  m_Saved = 0;
  m_pSavedText = nullptr;
  m_SavedTextLength = 0;
}

void CD3DPixelShader::OnDeviceLost() {
  // A second loss notice stops here, which preserves the copy saved by the first.
  if (!m_Handle) return;
  UINT length = m_TextLength;
  // Copied before Release, which frees m_pText and clears the saved fields; those are filled only
  // afterwards.
  char* copy = CopyOf(m_pText, length);
  Release();
  m_Saved = 1;
  m_pSavedText = copy;
  m_SavedTextLength = length;
}

void CD3DPixelShader::OnDeviceReset() {
  if (m_Saved != 1) return;
  char* text = m_pSavedText;
  UINT length = m_SavedTextLength;
  // CreateShader's Release must not free the text it is given.
  m_pSavedText = nullptr;
  m_Saved = 0;
  CreateShader(text, length);
  Free(text);
}

void CD3DPixelShader::OnDeviceDestroy() { Release(); }

// ---------------------------------------------------------------------------
CD3DVertexShader::CD3DVertexShader()
    : m_Handle(0), m_pDeclaration(nullptr), m_DeclarationLength(0), m_pText(nullptr), m_TextLength(0), m_Saved(0),
      m_pSavedDeclaration(nullptr), m_SavedDeclarationLength(0), m_pSavedText(nullptr), m_SavedTextLength(0) {
  RegisterDeviceResource(this);
}

CD3DVertexShader::~CD3DVertexShader() {
  UnregisterDeviceResource(this);
  Release();
}

bool CD3DVertexShader::CreateShader(const DWORD* declaration, const char* text, UINT length) {
  Release();
  CD3DDevice* device = GetD3DDevice();
  if (!device) return false;
  LPD3DXBUFFER code = Assemble("CD3DVertexShader::CreateShader()", text, length);
  if (!code) return false;
  m_Handle = device->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()));
  code->Release();
  m_pText = CopyOf(text, length);
  m_TextLength = length;
  // Counts up to the end token, then adds one to include it: two tokens and the end give a length
  // of 3. Without an end token the loop would run past the array.
  UINT tokens = 0;
  while (declaration[tokens] != 0xFFFFFFFF) ++tokens;
  m_DeclarationLength = tokens + 1;
  m_pDeclaration = CopyOf(declaration, m_DeclarationLength);
  return m_Handle != 0;
}

void CD3DVertexShader::Release() {
  CD3DDevice* device = GetD3DDevice();
  if (device && m_Handle) {
    if (device->GetVertexShader() == m_Handle) device->SetVertexShader(0);
    device->DeleteVertexShader(m_Handle);
  }
  Free(m_pText);
  Free(m_pDeclaration);
  Free(m_pSavedText);
  Free(m_pSavedDeclaration);
  m_Handle = 0;
  m_pText = nullptr;
  m_TextLength = 0;
  m_pDeclaration = nullptr;
  m_DeclarationLength = 0;
  m_Saved = 0;
  m_pSavedText = nullptr;
  m_SavedTextLength = 0;
  m_pSavedDeclaration = nullptr;
  m_SavedDeclarationLength = 0;
}

void CD3DVertexShader::OnDeviceLost() {
  if (!m_Handle) return;
  UINT length = m_TextLength, tokens = m_DeclarationLength;
  char* text = CopyOf(m_pText, length);
  DWORD* declaration = CopyOf(m_pDeclaration, tokens);
  Release();
  m_Saved = 1;
  m_pSavedText = text;
  m_SavedTextLength = length;
  m_pSavedDeclaration = declaration;
  m_SavedDeclarationLength = tokens;
}

void CD3DVertexShader::OnDeviceReset() {
  if (m_Saved != 1) return;
  char* text = m_pSavedText;
  DWORD* declaration = m_pSavedDeclaration;
  UINT length = m_SavedTextLength;
  // Both pointers are detached, since the Release inside CreateShader would free the declaration
  // as well as the text.
  m_pSavedText = nullptr;
  m_pSavedDeclaration = nullptr;
  m_Saved = 0;
  CreateShader(declaration, text, length);
  Free(text);
  Free(declaration);
}

void CD3DVertexShader::OnDeviceDestroy() { Release(); }

// ---- shader pair ----

CD3DShaderPair::CD3DShaderPair(const DWORD* declaration, const char* vertexText, UINT vertexLength,
                               const char* pixelText, UINT pixelLength)
    : m_pDeclaration(declaration),
      m_pVertexText(vertexText),
      m_VertexLength(vertexLength),
      m_pPixelText(pixelText),
      m_PixelLength(pixelLength) {
  // Runs in the body, when both shader members are already constructed.
  Recreate();
}

CD3DShaderPair::~CD3DShaderPair() {
  m_VertexShader.Release();
  m_PixelShader.Release();
}

void CD3DShaderPair::Recreate() {
  RegisterDeviceResource(&m_VertexShader);
  RegisterDeviceResource(&m_PixelShader);
  if (!m_VertexShader.GetHandle()) m_VertexShader.CreateShader(m_pDeclaration, m_pVertexText, m_VertexLength);
  if (!m_PixelShader.GetHandle()) m_PixelShader.CreateShader(m_pPixelText, m_PixelLength);
}

void UnbindShaderDraw(CD3DDevice* device, DWORD stages) {
  // The results are ignored, so one failed step does not stop the rest. With stages = 2, textures
  // 0 and 1 are unbound.
  device->SetVertexShader(0);
  device->SetPixelShader(0);
  device->SetVertexBuffer(nullptr);
  for (DWORD stage = 0; stage < stages; ++stage) device->SetTexture(stage, nullptr);
}
