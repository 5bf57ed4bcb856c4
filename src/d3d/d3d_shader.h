// Shaders made from assembly text kept inside the program: CD3DPixelShader
// and CD3DVertexShader each wrap one Direct3D shader of the calling thread's
// window device, keep a copy of their text (and declaration) and assemble
// themselves again after a device reset. Both register for reset notices in
// their constructor, whether or not they are ever created, and unregister in
// their destructor. Used on the window's drawing thread.
#pragma once

#include <cstdint>

#include "d3d/d3d_resource.h"
#include "platform/win32/win_types.h"

class CD3DPixelShader : public CD3DObject, public IDeviceResource {
 public:
  CD3DPixelShader();
  ~CD3DPixelShader() override;
  CD3DPixelShader(const CD3DPixelShader&) = delete;
  CD3DPixelShader& operator=(const CD3DPixelShader&) = delete;

  // Assembles (D3DXAssembleShader; a failure is logged) and creates the
  // shader; true when a handle was made. The text is kept for resets.
  bool CreateShader(const char* text, UINT length);
  // Unbinds the shader when it is current, deletes it, frees the text.
  void Release();
  DWORD GetHandle() const { return m_Handle; }

  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override;

 private:
  DWORD m_Handle;
  char* m_pText;
  UINT m_TextLength;
  uint8_t m_Saved;
  char* m_pSavedText;
  UINT m_SavedTextLength;
};

class CD3DVertexShader : public CD3DObject, public IDeviceResource {
 public:
  CD3DVertexShader();
  ~CD3DVertexShader() override;
  CD3DVertexShader(const CD3DVertexShader&) = delete;
  CD3DVertexShader& operator=(const CD3DVertexShader&) = delete;

  // declaration: tokens up to and including the end token 0xFFFFFFFF, copied
  // with it.
  bool CreateShader(const DWORD* declaration, const char* text, UINT length);
  void Release();
  DWORD GetHandle() const { return m_Handle; }
  // The kept declaration (with its end token) and its token count.
  const DWORD* GetDeclaration() const { return m_pDeclaration; }
  UINT GetDeclarationLength() const { return m_DeclarationLength; }

  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override;

 private:
  DWORD m_Handle;
  DWORD* m_pDeclaration;
  UINT m_DeclarationLength;
  char* m_pText;
  UINT m_TextLength;
  uint8_t m_Saved;
  DWORD* m_pSavedDeclaration;
  UINT m_SavedDeclarationLength;
  char* m_pSavedText;
  UINT m_SavedTextLength;
};
