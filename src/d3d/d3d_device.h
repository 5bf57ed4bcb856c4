// CD3DDevice: the one IDirect3DDevice8 of a window, built by its CDirect3D8
// (direct3d8.h), with every device call of the program as a wrapper.
//
// Every public method holds the device's recursive lock for its whole body,
// so calls from several threads never overlap inside Direct3D, and resource
// handlers called during Restore and destruction may call back on the same
// thread. While the device is not ready (no device, a failed restore, or
// TestCooperativeLevel failing) a wrapper returns false, null or 0 without
// calling Direct3D and without a log line; EndScene still clears the in-scene
// flag and SetVertexBuffer its stream-0 record. A failed Direct3D call writes
// one line "CD3DDevice::<name>() <call>に失敗[APIReturnValue:<error name>]"
// and answers failure; setters that make several calls stop at the first
// failure, keeping the values recorded so far. Setters send their value every
// time; the record never skips a call.
//
// The device is always windowed and has no depth buffer: the depth setters
// send FALSE, and SetZBufferFunc, ClearZBuffer, CreateStencilSurface and
// GetRenderZBufferSurface answer false or null without a call or a log line.
// Texture stages are 0-7; every stage setter answers false for another stage.
//
// Loss: the renderer asks IsDeviceLost when BeginScene or Present fails and
// then calls Restore, which tells the window's resources of the loss once per
// loss (reset_notify_registry.h), resets the device and, on success, tells
// them of the reset. Restore and destruction run on a thread of the window.
#pragma once

#include <list>

#include "d3d/d3d_texture_interface.h"
#include "d3d/texture_pool.h"
#include "d3d/viewport.h"
#include "foundation/critical_section.h"
#include "platform/d3d8/d3d8.h"

class CDirect3D8;
class CD3DDeviceCaps;
class CD3DVertexBuffer;

class CD3DDevice {
 public:
  // Creates a windowed device at the client size of the owner's window.
  explicit CD3DDevice(CDirect3D8* owner);
  // Tells the window's resources of the destruction, then releases everything.
  virtual ~CD3DDevice();
  CD3DDevice(const CD3DDevice&) = delete;
  CD3DDevice& operator=(const CD3DDevice&) = delete;

  // ---- life (width and height 0: the client size; depth 0: windowed) ----
  // The fall-back chain HAL hardware vertices, HAL software, SW, REF; false
  // (logged) when all four fail.
  bool CreateDevice(UINT width, UINT height, int depth);
  // False without change while the window is inactive or minimised or the
  // device is still lost; a failed Reset falls back to a fresh creation.
  bool ResetDevice(UINT width, UINT height, int depth);
  bool IsDeviceLost();
  bool IsDeviceReady() { return !IsDeviceLost(); }
  // A device that cannot be reset yet (TestCooperativeLevel D3DERR_DEVICELOST).
  bool IsDeviceStillLost();
  bool Restore();
  void ReleaseDevice();
  CDirect3D8* GetOwner() { return m_pOwner; }
  IDirect3DDevice8* GetD3DDevice8() { return m_pDevice; }
  // As recorded at the last successful creation or reset.
  void GetBackBufferSize(UINT* width, UINT* height);
  bool HasDepthBuffer() { return false; }

  // ---- render states ----
  bool EnableDither(bool on);
  bool EnableSpecular(bool on);
  bool EnableAntialias(bool on);
  bool SetShadeMode(DWORD shade, DWORD fill);
  // D3DRS_CULLMODE, the only state it sets.
  bool SetRenderState(DWORD cull);
  bool EnableZBuffer(bool on, bool write);
  bool EnableStencil(bool on);
  bool SetZBufferFunc(DWORD func);
  bool EnableAlphaBlend(bool on);
  bool SetAlphaBlendMode(DWORD source, DWORD destination);
  bool EnableAlphaBlendTest(bool on);
  // D3DRS_ALPHAREF (low byte of ref), then D3DRS_ALPHAFUNC.
  bool SetAlphaBlendTestFunc(DWORD func, DWORD ref);
  bool EnableLight(bool on);
  bool SetLightAmbient(D3DCOLOR colour);
  bool EnableFog(bool on);
  bool SetFogColor(D3DCOLOR colour);
  bool SetFogRange(float start, float end, bool range);

  // ---- texture stages (0-7) ----
  // Records the stage as null first, so a failed bind leaves it null.
  bool SetTexture(DWORD stage, ID3DTexture* texture);
  bool SetTextureAddressMode(DWORD stage, DWORD u, DWORD v);
  bool SetTextureFilter(DWORD stage, DWORD minFilter, DWORD magFilter);
  bool SetTextureColorBlendMode(DWORD stage, DWORD op, DWORD firstArg, DWORD secondArg);
  bool SetTextureAlphaBlendMode(DWORD stage, DWORD op, DWORD firstArg, DWORD secondArg);

  // ---- shaders, streams, lights, transforms ----
  // Handle 0 records 0 without a call.
  bool SetVertexShader(DWORD handle);
  bool SetVertexShaderConstant(DWORD registerIndex, const void* data, DWORD count);
  bool SetPixelShader(DWORD handle);
  bool SetPixelShaderConstant(DWORD registerIndex, const void* data, DWORD count);
  bool SetVertexBuffer(CD3DVertexBuffer* buffer);
  // Null sets an all-zero material.
  bool SetMaterial(const CD3DMaterial* material);
  // Keeps or removes (null) the light's record; the light is left disabled.
  bool SetLight(DWORD index, const D3DLIGHT8* light);
  bool EnableLightObject(DWORD index, bool on);
  bool SetViewTransform(const D3DMATRIX* matrix);
  bool SetProjectionTransform(const D3DMATRIX* matrix);
  bool SetViewLookAt(const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up);
  // m00 = c*w/h, m11 = c, m22 = far/(far-near), m23 = 1, m32 = -near*far/(far-near)
  // with c = 1/tan(fov/2) and w, h the client size of the calling thread's
  // window. A zero height keeps the previous matrix (false, no call).
  bool SetPerspective(float nearZ, float farZ, float fov);

  // ---- frame ----
  bool ClearTarget(D3DCOLOR colour);
  bool ClearZBuffer(float z);
  bool BeginScene();
  bool EndScene();
  bool Present();
  // rect as source and destination.
  bool Present(const RECT* rect);
  // The in-scene flag while the device is ready, else false.
  bool IsInScene();

  // ---- viewport and render targets ----
  // Null passes no viewport.
  bool SetViewport(const CViewport* viewport);
  // The default viewport (0, 0, 0, 0, 0, 1) when not ready or on failure.
  CViewport GetViewport();
  void GetViewport(CViewport* out) { *out = GetViewport(); }
  // The viewport read right after construction.
  bool RestoreViewport();
  // False for null.
  bool SetRenderTarget(ID3DSurface* surface);
  bool SetRenderTarget(IDirect3DSurface8* surface);
  bool SetRenderTargetAndZBuffer(ID3DSurface* colour, ID3DSurface* depth);
  bool SetRenderTargetAndZBuffer(IDirect3DSurface8* colour, IDirect3DSurface8* depth);
  bool DefaultRenderTargetAndZBuffer();
  // The texture lends its level-0 surface for the call and takes it back.
  bool SetRenderTargetTexture(ID3DTexture* texture);
  // The caller owns the returned references.
  IDirect3DSurface8* GetBackBuffer();
  IDirect3DSurface8* GetRenderTargetSurface();
  IDirect3DSurface8* GetRenderZBufferSurface() { return nullptr; }
  // Of back buffer 0; D3DFMT_UNKNOWN (0) when it cannot be read.
  D3DFORMAT GetBackBufferFormat();

  // ---- drawing and copies ----
  bool CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT* destPoint,
                 const RECT* sourceRect);
  // False without a call when no vertex buffer is recorded for stream 0.
  bool DrawPrimitive(D3DPRIMITIVETYPE type, UINT count, UINT start);
  bool DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride);
  bool ResourceManagerDiscardBytes(DWORD bytes);

  // ---- creation (null or 0 on failure; the caller owns what it gets) ----
  IDirect3DSurface8* CreateSurface(UINT width, UINT height, D3DFORMAT format);
  IDirect3DSurface8* CreateStencilSurface(UINT, UINT, D3DFORMAT) { return nullptr; }
  IDirect3DTexture8* CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                   bool renderTarget, bool depthStencil);
  IDirect3DVertexBuffer8* CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  DWORD CreateVertexShader(const DWORD* declaration, const DWORD* function);
  bool DeleteVertexShader(DWORD handle);
  DWORD CreatePixelShader(const DWORD* function);
  bool DeletePixelShader(DWORD handle);
  // A render-target texture of the pool (format 103: the back-buffer format).
  ID3DTexture* CreatePoolTexture(UINT width, UINT height, D3DFORMAT format, bool keep);
  void ReleasePoolTexture(ID3DTexture* texture);
  // The owner's capabilities, null without owner.
  CD3DDeviceCaps* GetDeviceCaps();
  CD3DTexturePool* GetTexturePool() { return &m_TexturePool; }

  // ---- the record ----
  DWORD GetVertexShader();
  CD3DVertexBuffer* GetVertexBuffer();
  DWORD GetCullMode();
  bool IsZBufferEnabled();
  bool IsZWriteEnabled();
  bool IsAlphaBlendEnabled();
  bool IsLightEnabled();
  // Null for a stage of 8 or more.
  ID3DTexture* GetTexture(DWORD stage);
  DWORD GetPixelShader();
  // Number of lights in the record (for tests).
  size_t GetLightCount();

  // Sends every state's default through its wrapper; true.
  bool ResetRenderState();
  // Zeroes the record without a Direct3D call.
  void ClearStateCache();

  static const DWORD kStageCount = 8;

 private:
  struct LightRecord {
    DWORD index;
    bool enabled;
    D3DLIGHT8 light;
  };
  bool BuildPresentParameters(UINT* width, UINT* height, int depth, D3DPRESENT_PARAMETERS* pp);
  bool CreateChain(UINT width, UINT height, int depth);
  bool SetState(const char* function, const char* call, D3DRENDERSTATETYPE state, DWORD value);
  bool SetStageState(const char* function, const char* call, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                     DWORD value);
  void ReleaseSavedSurfaces();

  CCriticalSection m_Lock;
  CDirect3D8* m_pOwner;
  IDirect3DDevice8* m_pDevice;
  UINT m_BackBufferWidth;
  UINT m_BackBufferHeight;
  int32_t m_ColorDepth;
  uint8_t m_InScene;
  CD3DTexturePool m_TexturePool;

  // The state record.
  DWORD m_VertexShader;
  CD3DVertexBuffer* m_pStream0;
  uint8_t m_Dither, m_Specular, m_EdgeAntialias;
  DWORD m_ShadeMode, m_FillMode, m_CullMode;
  uint8_t m_ZEnable, m_ZWrite;
  DWORD m_ZFunc;
  uint8_t m_AlphaBlend;
  DWORD m_SrcBlend, m_DestBlend;
  uint8_t m_AlphaTest;
  DWORD m_AlphaFunc;
  uint8_t m_AlphaRef;
  uint8_t m_Lighting;
  DWORD m_Ambient;
  std::list<LightRecord> m_Lights;
  CD3DMaterial m_Material;
  ID3DTexture* m_pTextures[kStageCount];
  DWORD m_AddressU[kStageCount], m_AddressV[kStageCount];
  DWORD m_MinFilter[kStageCount], m_MagFilter[kStageCount];
  DWORD m_ColorOp[kStageCount], m_ColorArg1[kStageCount], m_ColorArg2[kStageCount];
  DWORD m_AlphaOp[kStageCount], m_AlphaArg1[kStageCount], m_AlphaArg2[kStageCount];
  uint8_t m_FogEnable;
  DWORD m_FogColor;
  float m_FogStart, m_FogEnd;
  uint8_t m_RangeFog;
  DWORD m_PixelShader;

  IDirect3DSurface8* m_pSavedRenderTarget;
  IDirect3DSurface8* m_pSavedDepthSurface;
  CViewport m_SavedViewport;
  uint8_t m_Lost;
};
