// CD3DDeviceCaps: what the program knows of the display adapter: the
// D3DCAPS8 record of the device type in use, the video memory measured at
// start and a running count of the bytes held by textures. Built once per
// CDirect3D8 (before its device); its constructor also writes the system
// report "info.txt" into the user data directory, replacing the last one.
//
// The caps record is written once, before the object is published; the
// texture byte count is the only state that changes later, under the
// object's lock, from whichever thread makes or releases a texture. A failed
// GetDeviceCaps leaves the record zero (no size limits, no shaders, no
// stages) and writes no report.
#pragma once

#include <cstdint>

#include "foundation/critical_section.h"
#include "platform/d3d8/d3d8.h"

class CDirect3D8;

class CD3DDeviceCaps {
 public:
  // owner may be null: everything then stays empty.
  CD3DDeviceCaps(CDirect3D8* owner, UINT adapter, D3DDEVTYPE deviceType);
  virtual ~CD3DDeviceCaps() = default;
  CD3DDeviceCaps(const CD3DDeviceCaps&) = delete;
  CD3DDeviceCaps& operator=(const CD3DDeviceCaps&) = delete;

  DWORD GetTotalVideoMemory() const { return m_TotalVideoMemory; }
  DWORD GetFreeVideoMemory() const { return m_FreeVideoMemory; }
  // Each at most 1024.
  DWORD GetMaxTextureWidth() const;
  DWORD GetMaxTextureHeight() const;
  // The device's own maxima, not capped.
  DWORD GetDeviceMaxTextureWidth() const { return m_Caps.MaxTextureWidth; }
  DWORD GetDeviceMaxTextureHeight() const { return m_Caps.MaxTextureHeight; }
  void GetMaxTextureSize(DWORD* width, DWORD* height) const;
  DWORD GetMaxTextureBlendStages() const { return m_Caps.MaxTextureBlendStages; }
  bool IsSquareTextureOnly() const { return (m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0; }
  bool HasHardwareTnL() const { return (m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0; }
  // The pixel shader version is at least major.minor.
  bool IsPixelShaderVersion(int major, int minor) const;
  const D3DCAPS8& GetCaps() const { return m_Caps; }

  // count += / -= width * height * 4 (no check for a negative count).
  void AddTextureBytes(UINT width, UINT height);
  void SubTextureBytes(UINT width, UINT height);
  int32_t GetTextureBytes();

  // CheckDeviceFormat of a texture against the current display format; false
  // (logged) when either call fails, or without owner.
  bool IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil);
  bool IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil, D3DFORMAT adapterFormat);

  // Writes "info.txt" (run once by the constructor).
  void WriteSystemInfo();

 private:
  UINT m_Adapter;
  D3DDEVTYPE m_DeviceType;
  CDirect3D8* m_pOwner;
  D3DCAPS8 m_Caps;
  DWORD m_TotalVideoMemory;
  DWORD m_FreeVideoMemory;
  int32_t m_TextureBytes;
  CCriticalSection m_Lock;
};
