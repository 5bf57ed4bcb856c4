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

class CD3DDevice;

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

// A vertex and a pixel program used together by one effect and kept for the
// life of the program (the effect's static): the texts and the declaration
// are the caller's static arrays, kept by pointer. Both are made on
// construction; Recreate registers both with the calling thread's window
// (nothing when they are registered there already) and assembles again
// whichever has no handle there (a device destroyed since took it).
// Assembly failures are logged by the shaders and otherwise ignored.
class CD3DShaderPair {
 public:
  CD3DShaderPair(const DWORD* declaration, const char* vertexText, UINT vertexLength, const char* pixelText,
                 UINT pixelLength);
  // Releases both shaders.
  virtual ~CD3DShaderPair();
  CD3DShaderPair(const CD3DShaderPair&) = delete;
  CD3DShaderPair& operator=(const CD3DShaderPair&) = delete;

  void Recreate();
  CD3DVertexShader& GetVertexShader() { return m_VertexShader; }
  CD3DPixelShader& GetPixelShader() { return m_PixelShader; }

 private:
  const DWORD* m_pDeclaration;
  const char* m_pVertexText;
  UINT m_VertexLength;
  const char* m_pPixelText;
  UINT m_PixelLength;
  CD3DVertexShader m_VertexShader;
  CD3DPixelShader m_PixelShader;
};

// After a shader draw: no vertex or pixel shader, no stream, no texture on
// stages 0 .. stages - 1.
void UnbindShaderDraw(CD3DDevice* device, DWORD stages);
