// Test hooks of the software Direct3D 8 device. They change what the adapter
// reports and accepts, provoke device loss, record the calls made, and read
// surfaces regardless of their pool. Hooks apply process-wide; ResetTestHooks
// returns everything to the defaults (the capability profile is chosen again
// from ENGINE_D3D_PROFILE).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace d3d8 {

enum class Profile { kFull, kBasic };

void ResetTestHooks();

// Capability profile (read by GetDeviceCaps, CheckDeviceFormat and the
// creation calls).
void SetProfile(Profile profile);
Profile GetProfile();
// The texture blend stages and the pixel shader version (D3DPS_VERSION, 0 for
// none) that devices created from now on report, until the next SetProfile.
void SetMaxTextureBlendStages(int stages);
void SetPixelShaderVersion(DWORD version);

// Refuse a format (CheckDeviceFormat fails with D3DERR_NOTAVAILABLE and
// CreateTexture / CreateImageSurface fail with D3DERR_INVALIDCALL) or a pool
// (creation fails with D3DERR_OUTOFVIDEOMEMORY for D3DPOOL_DEFAULT, else
// D3DERR_INVALIDCALL). usage limits the refusal to format checks and
// creations whose usage contains those bits (0: every use).
void RefuseFormat(D3DFORMAT format, DWORD usage = 0);
void RefusePool(D3DPOOL pool);
// Refuse device creation for one device type.
void RefuseDeviceType(D3DDEVTYPE type);
// Make Direct3DCreate8 answer null.
void SetCreateFails(bool fails);

// Texture rules: only square textures (D3DPTEXTURECAPS_SQUAREONLY), only
// power-of-two sizes (D3DPTEXTURECAPS_POW2), the largest texture size.
void SetSquareTexturesOnly(bool on);
void SetPow2TexturesOnly(bool on);
void SetMaxTextureSize(UINT width, UINT height);
// Video memory reported (GetAvailableTextureMem and the DirectDraw query).
void SetVideoMemory(UINT bytes);
UINT GetVideoMemory();

// Device loss. ProvokeDeviceLoss makes the device lost (TestCooperativeLevel
// answers D3DERR_DEVICELOST); RegainDeviceFocus lets it be reset
// (D3DERR_DEVICENOTRESET). A full-screen device window losing the focus does
// the same through NotifyWindowFocus.
void ProvokeDeviceLoss(IDirect3DDevice8* device);
void RegainDeviceFocus(IDirect3DDevice8* device);
// What the window layer reports (win32::NotifyWindowEvent reaches these): a
// device whose window is full screen (its presentation, or the registered SDL
// window's full-screen flag) is lost when the window loses the focus and may
// be reset when it gains it again; a display-mode change loses the window's
// devices, resettable at once when the window has the focus.
void NotifyWindowFocus(HWND window, bool focused);
void NotifyDisplayModeChange(HWND window);

// Make one method (by name, as recorded below) fail with hr until cleared
// (hr S_OK clears it).
void SetMethodFailure(const std::string& method, HRESULT hr);

// Call recording: every call of IDirect3D8 and IDirect3DDevice8 methods
// (resource methods too) is appended while recording is on.
struct RecordedCall {
  std::string method;           // "SetRenderState", "DrawPrimitiveUP", ...
  std::vector<uint64_t> args;   // integer arguments as passed (floats as their bits)
  HRESULT result;
  std::string ToString() const;  // "SetRenderState(27, 1) = 0x0"
};
void StartRecording();
void StopRecording();
std::vector<RecordedCall> TakeRecordedCalls();

// Pixels of any surface (back buffer and render targets included) as
// A8R8G8B8 values, row by row; empty for an unknown surface.
std::vector<uint32_t> ReadSurfaceArgb(IDirect3DSurface8* surface, UINT* width = nullptr, UINT* height = nullptr);

// Number of live devices and of their DEFAULT-pool resources the application
// still references (the back buffer counts while referenced).
int GetDefaultPoolResourceCount(IDirect3DDevice8* device);

}  // namespace d3d8
