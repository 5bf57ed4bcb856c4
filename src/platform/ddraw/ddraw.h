// DirectDraw 7, the subset the engine uses: display-mode switches, the
// video-memory query, clippers bound to a window and off-screen plain surfaces
// in memory with Lock, GetDC, Blt and BltFast.
//
// Objects come from CoCreateInstance(CLSID_DirectDraw, null,
// CLSCTX_INPROC_SERVER, IID_IDirectDraw7) on a thread that called
// CoInitialize; every call but Initialize fails with DDERR_NOTINITIALIZED
// until Initialize succeeds. Video memory is the software Direct3D device's
// (d3d8::GetVideoMemory()); video-memory surfaces count against it and are
// lost when this layer changes the display mode, until Restore. System-memory
// surfaces are never lost. A surface keeps its pixels while its DirectDraw
// object is released elsewhere.
//
// Surfaces hand out one device context at a time (a memory context over their
// pixels, platform/gdi/gdi.h); a locked surface gives no context
// and a surface with a context cannot be locked (DDERR_SURFACEBUSY). Blt and
// BltFast copy between surfaces of one pixel format (Blt stretches with the
// nearest source pixel), optionally skipping source pixels equal to the
// source's colour key.
//
// Thread safety: every method takes the layer's one lock.
#pragma once

#include "platform/win32/win_types.h"

struct IDirectDraw7;
struct IDirectDrawSurface7;
struct IDirectDrawClipper;
typedef IDirectDraw7* LPDIRECTDRAW7;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

extern const CLSID CLSID_DirectDraw;
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface7;
extern const IID IID_IDirectDrawClipper;

#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000u | (code)))
#define DD_OK S_OK
#define DDERR_ALREADYINITIALIZED MAKE_DDHRESULT(5)
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)
#define DDERR_NODC MAKE_DDHRESULT(386)
#define DDERR_NOTINITIALIZED ((HRESULT)0x800401F0L)

// Initialize's driver argument: null for the hardware driver, this value for
// emulation only.
#define DDCREATE_HARDWAREONLY ((GUID*)1)
#define DDCREATE_EMULATIONONLY ((GUID*)2)

#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_MULTITHREADED 0x00000400

#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000

#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_VIDEOMEMORY 0x00004000

#define DDPF_ALPHAPIXELS 0x00000001
#define DDPF_RGB 0x00000040

#define DDLOCK_WAIT 0x00000001

#define DDBLT_KEYSRC 0x00008000
#define DDBLT_WAIT 0x01000000
#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_WAIT 0x00000010

#define DDCKEY_SRCBLT 0x00000008

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT keeps its 32-byte size");

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

// 124 bytes with every field at its 32-bit offset. On a 64-bit host the
// eight-byte surface pointer takes the place of the unused reserved word and
// the 32-bit pointer that follows it.
#pragma pack(push, 4)
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwMipMapCount;
  DWORD dwAlphaBitDepth;
#if UINTPTR_MAX == 0xFFFFFFFFu
  DWORD dwReserved;
#endif
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
#pragma pack(pop)
static_assert(sizeof(DDSURFACEDESC2) == 124, "DDSURFACEDESC2 keeps its 124-byte size");
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) == 72, "pixel format at its 32-bit offset");

struct DDBLTFX;

struct IDirectDrawClipper : IUnknown {
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;

 protected:
  ~IDirectDrawClipper() = default;
};

struct IDirectDrawSurface7 : IUnknown {
  // destRect and sourceRect null mean the whole surface; sizes may differ.
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  // The source rectangle must fit at (x, y) (DDERR_INVALIDRECT otherwise).
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;

 protected:
  ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 : IUnknown {
  virtual HRESULT Initialize(GUID* driver) = 0;
  // DDSCL_NORMAL, or DDSCL_FULLSCREEN with DDSCL_EXCLUSIVE (and a window);
  // DDSCL_MULTITHREADED may be added to either.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Needs the exclusive full-screen level; the mode must be one that
  // EnumDisplaySettingsA lists.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  // Off-screen plain surfaces only; without DDSD_PIXELFORMAT the display's
  // format. Neither memory cap given: video memory when it fits.
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;

 protected:
  ~IDirectDraw7() = default;
};
