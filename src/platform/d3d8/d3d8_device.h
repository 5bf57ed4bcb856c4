// The software Direct3D 8 device (private to d3d8/).
#pragma once

#include "platform/d3d8/d3d8_internal.h"
#include "platform/raster/rasterizer.h"

namespace d3d8 {

class Device final : public IDirect3DDevice8 {
 public:
  static HRESULT Create(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* pp, Device** out);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
  HRESULT GetDirect3D(IDirect3D8** d3d8) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** vertexBuffer) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount, IDirect3DSurface8* dest,
                    const POINT* destPoints) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* data, UINT stride) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* data, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** data, UINT* stride) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetPixelShaderConstant(DWORD reg, void* data, DWORD count) override;

  // Loss control (test hooks and window focus).
  void SetLost();
  void SetResettable();
  void OnWindowFocus(HWND window, bool focused);
  void OnDisplayModeChange(HWND window);
  int CountDefaultPoolResources();
  // Draws the queued work (under the device lock). Every read or write of
  // pixels outside the rasterizer (locks, copies, Present, a change of render
  // target, a reset) flushes first.
  void FlushQueue();
  // Waits for the queues a change of render target left drawing or waiting.
  void FinishDrawing();

 private:
  enum class LossState { kOk, kLost, kNotReset };

  struct VertexShaderEntry {
    std::vector<DWORD> declaration;
    std::vector<DWORD> function;
    void* program = nullptr;
    const ShaderBackend* backend = nullptr;
  };
  struct PixelShaderEntry {
    std::vector<DWORD> function;
    void* program = nullptr;
    const ShaderBackend* backend = nullptr;
  };
  struct LightEntry {
    D3DLIGHT8 light;
    bool enabled;
  };
  struct Stream {
    VertexBuffer* buffer = nullptr;
    UINT stride = 0;
  };
  // Where each vertex element lies in a stream (byte offset, or -1).
  struct ElementMap {
    int stream = 0;
    int offset = -1;
    int type = D3DVSDT_FLOAT4;
  };

  Device(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags);
  ~Device();
  HRESULT ApplyPresentation(const D3DPRESENT_PARAMETERS& pp);
  void ResetStates();
  void ReleaseBindings();
  void SetRenderTargetSurface(Surface* surface);
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT start, UINT primitiveCount, const uint8_t* upData, UINT upStride);
  bool BuildDrawState(raster::DrawState& st);
  bool AddsNothing(const raster::DrawState& st) const;
  // At a change of render target: hands the queue over to be drawn, without
  // waiting when it is split over the pool or waits behind one that is.
  void StartQueue();
  // Waits for the queue being drawn, if any.
  void JoinDrawing();
  // Draws queue, or when it is split over the pool starts drawing it and
  // swaps it (and its references) with the finished m_drawing.
  void Launch(raster::DrawQueue*& queue, std::vector<Resource*>& refs);

  std::shared_ptr<DeviceShared> m_shared;
  std::atomic<ULONG> m_ref{1};
  Direct3D* m_d3d;
  D3DDEVTYPE m_type;
  HWND m_focusWindow;
  DWORD m_behaviorFlags;
  D3DPRESENT_PARAMETERS m_pp = {};
  D3DCAPS8 m_caps = {};
  LossState m_loss = LossState::kOk;
  bool m_inScene = false;
  bool m_windowFocused = true;

  Surface* m_backBuffer = nullptr;    // the device's reference
  Surface* m_renderTarget = nullptr;  // internal reference
  DWORD m_rs[D3D8_RENDERSTATE_COUNT] = {};
  DWORD m_tss[D3D8_MAX_TEXTURE_STAGES][D3D8_TSS_COUNT] = {};
  Texture* m_textures[D3D8_MAX_TEXTURE_STAGES] = {};
  D3DMATRIX m_world, m_view, m_projection, m_texTransform[8];
  D3DVIEWPORT8 m_viewport = {};
  D3DMATERIAL8 m_material = {};
  std::map<DWORD, LightEntry> m_lights;
  Stream m_streams[16];
  DWORD m_vertexShader = 0;
  DWORD m_pixelShader = 0;
  std::map<DWORD, VertexShaderEntry> m_vertexShaders;
  std::map<DWORD, PixelShaderEntry> m_pixelShaders;
  DWORD m_nextVertexShader = 0x10000001;
  DWORD m_nextPixelShader = 0x20000000;
  float m_vsConstants[kVertexConstantRegisters][4] = {};
  float m_psConstants[kPixelConstantRegisters][4] = {};
  std::vector<raster::Vertex> m_scratch;
  // The queue draws are added to, the one the pool's threads may still be
  // drawing, and one waiting to be drawn after it: a change of render target
  // hands the queue over without waiting for the pool, and anything else that
  // reads or writes pixels finishes what was handed over first.
  raster::DrawQueue m_queues[3];
  raster::DrawQueue* m_queue = &m_queues[0];
  raster::DrawQueue* m_drawing = &m_queues[1];
  raster::DrawQueue* m_waiting = &m_queues[2];
  // Textures each queue's draws read, and for those handed over, its target.
  std::vector<Resource*> m_queueRefs, m_drawingRefs, m_waitingRefs;
};

}  // namespace d3d8
