// The DirectDraw 7 layer on its own: COM creation, record sizes, the
// video-memory query, surfaces and their contexts; and the window layer's
// device contexts and display-device record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/ddraw_test_hooks.h"
#include "platform/win32/com.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/display_device.h"
#include "platform/win32/display_mode.h"

namespace {

TEST(DirectDrawRecords, SizesAndOffsetsOfTheThirtyTwoBitLayout) {
  EXPECT_EQ(sizeof(DDSURFACEDESC2), 124u);
  EXPECT_EQ(sizeof(DDPIXELFORMAT), 32u);
  EXPECT_EQ(sizeof(DDSCAPS2), 16u);
  EXPECT_EQ(sizeof(DDCOLORKEY), 8u);
  EXPECT_EQ(sizeof(DISPLAY_DEVICEA), 424u);
  EXPECT_EQ(offsetof(DDSURFACEDESC2, lPitch), 16u);
  EXPECT_EQ(offsetof(DDSURFACEDESC2, ddckCKSrcBlt), 64u);
  EXPECT_EQ(offsetof(DDSURFACEDESC2, ddpfPixelFormat), 72u);
  EXPECT_EQ(offsetof(DDSURFACEDESC2, ddsCaps), 104u);
  EXPECT_EQ(offsetof(DDSURFACEDESC2, dwTextureStage), 120u);
  EXPECT_EQ(offsetof(DISPLAY_DEVICEA, DeviceString), 36u);
  EXPECT_EQ(offsetof(DISPLAY_DEVICEA, StateFlags), 164u);
}

class DirectDrawLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ddraw::ResetTestHooks();
    d3d8::ResetTestHooks();
    CoInitialize(nullptr);
  }
  void TearDown() override {
    if (m_dd) m_dd->Release();
    CoUninitialize();
    ddraw::ResetTestHooks();
    d3d8::ResetTestHooks();
  }
  IDirectDraw7* Make() {
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &p), S_OK);
    m_dd = static_cast<IDirectDraw7*>(p);
    return m_dd;
  }
  static DDSURFACEDESC2 Plain(DWORD w, DWORD h, DWORD caps) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = w;
    d.dwHeight = h;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | caps;
    return d;
  }
  IDirectDraw7* m_dd = nullptr;
};

TEST_F(DirectDrawLayer, ComCreationRules) {
  const IID unknownIid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(unknownIid, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, unknownIid, &p), E_NOINTERFACE);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, 0x4, IID_IDirectDraw7, &p), REGDB_E_CLASSNOTREG);
  ddraw::SetCreateResult(E_OUTOFMEMORY);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &p), E_OUTOFMEMORY);
  ddraw::SetCreateResult(S_OK);
  // Another thread without CoInitialize.
  HRESULT other = S_OK;
  std::thread([&] {
    void* q = nullptr;
    other = CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &q);
  }).join();
  EXPECT_EQ(other, CO_E_NOTINITIALIZED);
  int before = ddraw::LiveDirectDrawCount();
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(ddraw::LiveDirectDrawCount(), before + 1);
}

TEST_F(DirectDrawLayer, NothingWorksBeforeInitialize) {
  IDirectDraw7* dd = Make();
  DDSCAPS2 caps = {DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  DWORD total = 0, free = 0;
  EXPECT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DDERR_NOTINITIALIZED);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_NOTINITIALIZED);
  ddraw::SetInitializeFails(true, false);
  EXPECT_TRUE(FAILED(dd->Initialize(nullptr)));
  EXPECT_EQ(dd->Initialize(DDCREATE_EMULATIONONLY), DD_OK);
  EXPECT_EQ(dd->Initialize(nullptr), DDERR_ALREADYINITIALIZED);
  d3d8::SetVideoMemory(16u << 20);
  ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 16u << 20);
  EXPECT_EQ(free, 16u << 20);
  IDirectDrawSurface7* s = nullptr;
  DDSURFACEDESC2 d = Plain(256, 256, DDSCAPS_VIDEOMEMORY);
  ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
  ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(free, (16u << 20) - 256u * 256 * 4);
  s->Release();
  ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(free, 16u << 20);
}

TEST_F(DirectDrawLayer, SurfacesFollowTheirDescription) {
  IDirectDraw7* dd = Make();
  ASSERT_EQ(dd->Initialize(nullptr), DD_OK);
  struct Case {
    DWORD caps;
    bool pixelFormat;
    DWORD bits, r, g, b;
    HRESULT result;
    DWORD memory;
    LONG pitch;
  } cases[] = {
      {DDSCAPS_SYSTEMMEMORY, true, 24, 0xFF0000, 0xFF00, 0xFF, DD_OK, DDSCAPS_SYSTEMMEMORY, 12},  // 3 x 3 rounded to 4
      {DDSCAPS_VIDEOMEMORY, true, 16, 0x7C00, 0x3E0, 0x1F, DD_OK, DDSCAPS_VIDEOMEMORY, 8},
      {0, false, 0, 0, 0, 0, DD_OK, DDSCAPS_VIDEOMEMORY, 12},  // the display's 32 bits
      {DDSCAPS_SYSTEMMEMORY, true, 8, 0xE0, 0x1C, 0x3, DDERR_INVALIDPIXELFORMAT, 0, 0},
      {DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY, false, 0, 0, 0, 0, DDERR_INVALIDCAPS, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    DDSURFACEDESC2 d = Plain(3, 2, c.caps);
    if (c.pixelFormat) {
      d.dwFlags |= DDSD_PIXELFORMAT;
      d.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, c.bits, c.r, c.g, c.b, 0};
    }
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(1);
    ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), c.result);
    if (FAILED(c.result)) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    DDSURFACEDESC2 got;
    std::memset(&got, 0, sizeof got);
    got.dwSize = sizeof got;
    ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.dwWidth, 3u);
    EXPECT_EQ(got.lPitch, c.pitch);
    EXPECT_EQ(got.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), c.memory);
    DDSURFACEDESC2 lock;
    std::memset(&lock, 0, sizeof lock);
    lock.dwSize = sizeof lock;
    ASSERT_EQ(s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(lock.lpSurface, nullptr);
    EXPECT_EQ(s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    HDC second = nullptr;
    EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
    EXPECT_EQ(s->ReleaseDC(reinterpret_cast<HDC>(0x10)), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    s->Release();
  }
}

TEST_F(DirectDrawLayer, TextDrawnThroughASurfaceContextLandsInItsPixels) {
  IDirectDraw7* dd = Make();
  ASSERT_EQ(dd->Initialize(nullptr), DD_OK);
  DDSURFACEDESC2 d = Plain(64, 24, DDSCAPS_SYSTEMMEMORY);
  d.dwFlags |= DDSD_PIXELFORMAT;
  d.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
  IDirectDrawSurface7* s = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(dc, 2, 2, "文字", 4));
  SelectObject(dc, old);
  DeleteObject(font);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);

  DDSURFACEDESC2 lock;
  std::memset(&lock, 0, sizeof lock);
  lock.dwSize = sizeof lock;
  ASSERT_EQ(s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  int inked = 0;
  for (DWORD y = 0; y < 24; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.lpSurface) + y * lock.lPitch);
    for (DWORD x = 0; x < 64; ++x) inked += (row[x] & 0xFFFFFF) != 0;
  }
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_GT(inked, 40);  // two glyphs' worth of ink, not a stray pixel
  s->Release();
}

TEST_F(DirectDrawLayer, DisplayModeSwitchesLoseVideoSurfaces) {
  IDirectDraw7* dd = Make();
  ASSERT_EQ(dd->Initialize(nullptr), DD_OK);
  IDirectDrawSurface7 *video = nullptr, *system = nullptr;
  DDSURFACEDESC2 v = Plain(4, 4, DDSCAPS_VIDEOMEMORY), s = Plain(4, 4, DDSCAPS_SYSTEMMEMORY);
  ASSERT_EQ(dd->CreateSurface(&v, &video, nullptr), DD_OK);
  ASSERT_EQ(dd->CreateSurface(&s, &system, nullptr), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  HWND fake = reinterpret_cast<HWND>(0x77);
  EXPECT_EQ(dd->SetCooperativeLevel(fake, DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->SetCooperativeLevel(fake, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(641, 480, 16, 0, 0), DDERR_INVALIDMODE);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  DEVMODEA now{};
  now.dmSize = sizeof now;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now);
  EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), (int)now.dmDisplayFrequency);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  HDC dc = nullptr;
  EXPECT_EQ(video->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
  // A surface made in 16 bits without a pixel format takes the display's.
  IDirectDrawSurface7* sixteen = nullptr;
  DDSURFACEDESC2 d = Plain(4, 4, DDSCAPS_SYSTEMMEMORY);
  ASSERT_EQ(dd->CreateSurface(&d, &sixteen, nullptr), DD_OK);
  DDSURFACEDESC2 got;
  std::memset(&got, 0, sizeof got);
  got.dwSize = sizeof got;
  sixteen->GetSurfaceDesc(&got);
  EXPECT_EQ(got.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(got.ddpfPixelFormat.dwRBitMask, 0xF800u);
  sixteen->Release();
  ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 0);
  video->Release();
  system->Release();
}

TEST(DisplayDevices, OneAdapterRecord) {
  DISPLAY_DEVICEA dd;
  std::memset(&dd, 0, sizeof dd);
  dd.cb = sizeof dd;
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &dd, 0));
  EXPECT_STREQ(dd.DeviceName, "\\\\.\\DISPLAY1");
  EXPECT_NE(dd.DeviceString[0], 0);
  EXPECT_TRUE(dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE);
  EXPECT_EQ(dd.cb, 424u);
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 1, &dd, 0));
  dd.cb = 100;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &dd, 0));
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, nullptr, 0));
}

}  // namespace
