// Shared fixture of the device-layer tests: the test thread owns a window
// registered as an application's, so GetCurrentThreadHWnd and GetD3DDevice
// work on it; a small texture and surface stand in for the image layer's.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/path_utils.h"
#include "foundation/thread_registry.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/ddraw/ddraw_test_hooks.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/window_app.h"

inline std::string UserDataSetting(const char* key) {
  return std::string(key) == "UserDataDirectory" ? "game" : "";
}

// The stand-in of the image layer's surface: one held IDirect3DSurface8.
class TestSurface : public ID3DSurface {
 public:
  ~TestSurface() override { Attach(nullptr); }
  IDirect3DSurface8* GetD3DSurface() override { return m_pSurface; }
  void Attach(IDirect3DSurface8* s) {
    if (m_pSurface) m_pSurface->Release();
    m_pSurface = s;
  }

 private:
  IDirect3DSurface8* m_pSurface = nullptr;
};

// The stand-in of the image layer's texture: a one-level texture of the
// window's device that rebuilds itself after a reset.
class TestTexture : public ID3DTexture, public IDeviceResource {
 public:
  ~TestTexture() override {
    UnregisterDeviceResource(this);
    Drop();
  }
  IDirect3DTexture8* GetD3DTexture() override { return m_pTexture; }
  void SetRestoreOnReset(bool restore) override { m_Restore = restore; }
  bool Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) override {
    Drop();
    CD3DDevice* device = GetD3DDevice();
    if (!device) return false;
    UINT w = 1, h = 1;
    while (w < width) w <<= 1;
    while (h < height) h <<= 1;
    if (format == (D3DFORMAT)103) format = device->GetBackBufferFormat();
    m_pTexture = device->CreateTexture(w, h, 1, format, pool, renderTarget, false);
    if (!m_pTexture) return false;
    m_Width = width;
    m_Height = height;
    m_TexW = w;
    m_TexH = h;
    m_Format = format;
    m_Pool = pool;
    m_RenderTarget = renderTarget;
    ++creations;
    if (CD3DDeviceCaps* caps = device->GetDeviceCaps()) caps->AddTextureBytes(w, h);
    if (m_Restore) RegisterDeviceResource(this);
    return true;
  }
  void GetSize(UINT* w, UINT* h) override {
    *w = m_Width;
    *h = m_Height;
  }
  void GetTextureSize(UINT* w, UINT* h) override {
    *w = m_TexW;
    *h = m_TexH;
  }
  void Release() override {
    UnregisterDeviceResource(this);
    Drop();
  }
  bool AcquireSurface() override {
    if (!m_pTexture || m_Held.GetD3DSurface()) return false;
    IDirect3DSurface8* s = nullptr;
    if (FAILED(m_pTexture->GetSurfaceLevel(0, &s)) || !s) return false;
    m_Held.Attach(s);
    return true;
  }
  ID3DSurface* GetHeldSurface() override { return &m_Held; }
  bool ReleaseSurface() override {
    if (!m_pTexture || !m_Held.GetD3DSurface()) return false;
    m_Held.Attach(nullptr);
    return true;
  }
  void OnDeviceLost() override {
    if (!m_pTexture) return;
    Drop();
    m_Saved = true;
  }
  void OnDeviceReset() override {
    if (!m_Saved) return;
    m_Saved = false;
    Create(m_Width, m_Height, m_Format, m_Pool, m_RenderTarget);
  }
  void OnDeviceDestroy() override { Drop(); }

  int creations = 0;

 private:
  void Drop() {
    m_Held.Attach(nullptr);
    if (!m_pTexture) return;
    if (CD3DDevice* device = GetD3DDevice()) {
      for (DWORD s = 0; s < 8; ++s)
        if (device->GetTexture(s) == this) device->SetTexture(s, nullptr);
      if (CD3DDeviceCaps* caps = device->GetDeviceCaps()) caps->SubTextureBytes(m_TexW, m_TexH);
    }
    m_pTexture->Release();
    m_pTexture = nullptr;
  }

  IDirect3DTexture8* m_pTexture = nullptr;
  TestSurface m_Held;
  bool m_Restore = true;
  bool m_Saved = false;
  UINT m_Width = 0, m_Height = 0, m_TexW = 0, m_TexH = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  bool m_RenderTarget = false;
};

inline ID3DTexture* MakeTestTexture() { return new TestTexture(); }

// A window on the test thread, registered as its application's; the user
// data directory in a temporary folder.
class D3DWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    // The full profile whatever ENGINE_D3D_PROFILE says; tests of the basic
    // one choose it themselves.
    d3d8::SetProfile(d3d8::Profile::kFull);
    ddraw::ResetTestHooks();
    setenv("XDG_DATA_HOME", m_Data.Path().c_str(), 1);
    SetSettingStringReader(&UserDataSetting);
    ASSERT_TRUE(OpenWindowApp(&m_App, "D3DTest", "d3d"));
    SetD3DTextureFactory(&MakeTestTexture);
  }
  void TearDown() override {
    CDirect3D8Manager::Destroy(Hwnd());
    UnregisterThreadApp(&m_App);
    m_App.m_Window.Destroy();
    SetD3DTextureFactory(nullptr);
    d3d8::ResetTestHooks();
    ddraw::ResetTestHooks();
  }

  HWND Hwnd() { return m_App.m_Window.GetHWnd(); }
  // The window's Direct3D objects; null when they could not be made.
  CD3DDevice* MakeDevice() {
    if (!CDirect3D8Manager::Initialize(Hwnd())) return nullptr;
    return GetD3DDevice();
  }

  TempDir m_Data;
  WindowOnlyApp m_App;
};

// Recorded calls by method name, in order.
inline std::vector<std::string> CallNames(const std::vector<d3d8::RecordedCall>& calls) {
  std::vector<std::string> names;
  for (const auto& c : calls) names.push_back(c.method);
  return names;
}
