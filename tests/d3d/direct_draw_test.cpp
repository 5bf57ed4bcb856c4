// DirectDraw objects per window and DirectDraw surfaces.
#include <cstring>

#include "d3d/direct_draw.h"
#include "d3d/direct_draw_surface.h"
#include "d3d_fixture.h"
#include "foundation/com_init.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/display_mode.h"

namespace {

// Covers the DirectDraw object kept for each window, its clipper, the display modes and the
// surfaces made from it. Make() registers an object for the fixture's window and finds it again
// through the manager. The ddraw hooks decide what DirectDraw refuses, while the log and the
// live-object counts show what the engine makes of it. A surface is used in a fixed cycle: create
// it, then hold either a lock or a device context, and give that back before asking for the other.
// Releasing the DirectDraw empties the surfaces that belong to it.
class DirectDrawTest : public D3DWindowTest {
 protected:
  void TearDown() override {
    // The DirectDraw goes before the base fixture is torn down. Some tests have destroyed it
    // themselves by then, so Destroy must accept a window that has none.
    CDirectDrawManager::Destroy(Hwnd());
    D3DWindowTest::TearDown();
  }
  CDirectDraw* Make() {
    EXPECT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
    return CDirectDrawManager::Find(Hwnd());
  }
};

TEST_F(DirectDrawTest, OnePerWindowWithAClipperBoundToIt) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  ASSERT_NE(dd->GetDirectDraw(), nullptr);
  ASSERT_NE(dd->GetClipper(), nullptr);
  HWND bound = nullptr;
  ASSERT_NE(dd->GetClipper()->GetClipper(), nullptr);
  dd->GetClipper()->GetClipper()->GetHWnd(&bound);
  EXPECT_EQ(bound, Hwnd());
  EXPECT_FALSE(dd->IsFullScreen());
  LogCapture log;
  EXPECT_FALSE(CDirectDrawManager::Initialize(Hwnd()));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました"}));
  EXPECT_EQ(CDirectDrawManager::Find(Hwnd()), dd);
  CDirectDrawManager::Destroy(reinterpret_cast<HWND>(0x999));
  EXPECT_EQ(CDirectDrawManager::Find(Hwnd()), dd);
}

TEST_F(DirectDrawTest, CreationFailuresAreLoggedAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    HRESULT create;
    // True means that this attempt fails. With hardware alone failing, the engine logs one line
    // and falls back to emulation, so the object is still made.
    bool hardware, emulation;
    std::vector<std::string> lines;
    bool made;
  } cases[] = {
      {"hardware", S_OK, false, false, {}, true},
      {"emulation only", S_OK, true, false, {"CDirectDraw::_Initialize() HALでのInitializeに失敗しました"}, true},
      {"no driver",
       S_OK,
       true,
       true,
       {"CDirectDraw::_Initialize() HALでのInitializeに失敗しました", "CDirectDraw::_Initialize() HELでのInitializeに失敗しました",
        "CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました"},
       false},
      {"no class",
       E_FAIL,
       false,
       false,
       {"CDirectDraw::_Initialize() CoCreateInstanceに失敗しました", "CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ddraw::ResetTestHooks();
    ddraw::SetCreateResult(c.create);
    ddraw::SetInitializeFails(c.hardware, c.emulation);
    int objects = ddraw::LiveDirectDrawCount();
    ASSERT_EQ(GetCoInitializeCount(), 0);
    LogCapture log;
    EXPECT_EQ(CDirectDrawManager::Initialize(Hwnd()), c.made);
    EXPECT_EQ(log.Lines(), c.lines);
    EXPECT_EQ(CDirectDrawManager::Find(Hwnd()) != nullptr, c.made);
    // COM stays initialised exactly while an object lives, and a failed
    // object keeps no DirectDraw.
    EXPECT_EQ(GetCoInitializeCount(), c.made ? 1 : 0);
    EXPECT_EQ(ddraw::LiveDirectDrawCount(), objects + (c.made ? 1 : 0));
    // Also called for the cases that made nothing: there Destroy must not uninitialise COM once
    // more, so the count stays 0.
    CDirectDrawManager::Destroy(Hwnd());
    EXPECT_EQ(GetCoInitializeCount(), 0);
    EXPECT_EQ(ddraw::LiveDirectDrawCount(), objects);
  }
}

// A clipper that cannot be bound to the window is given up, but the DirectDraw object is still
// made, so users of GetClipper()->GetClipper() must allow for null. When the clipper cannot even
// be created, CreateClipper() answers false.
TEST_F(DirectDrawTest, ClipperFailuresAreLogged) {
  ddraw::SetClipperFails(false, true);
  LogCapture log;
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  EXPECT_EQ(dd->GetClipper()->GetClipper(), nullptr);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました"}));
  ddraw::SetClipperFails(true, false);
  log.Clear();
  EXPECT_FALSE(dd->CreateClipper());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗"}));
}

TEST_F(DirectDrawTest, DisplayModesThroughTheDisplayChangersFace) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  EXPECT_FALSE(dd->SetDisplayMode(640, 480, 16, 0));  // needs the exclusive level
  ASSERT_TRUE(dd->SetCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED));
  EXPECT_TRUE(dd->IsFullScreen());
  ASSERT_TRUE(dd->SetDisplayMode(640, 480, 16, 0));
  DEVMODEA now{};
  now.dmSize = sizeof now;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now));
  EXPECT_EQ(now.dmPelsWidth, 640u);
  EXPECT_EQ(now.dmBitsPerPel, 16u);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  ReleaseDC(nullptr, screen);
  // Release leaves full screen and restores the desktop.
  dd->Release();
  EXPECT_FALSE(dd->IsFullScreen());
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now));
  EXPECT_EQ(now.dmBitsPerPel, 32u);
}

TEST_F(DirectDrawTest, TheDirectDrawDisplayChangerFindsTheWindowsObject) {
  {
    LogCapture log;
    // Built without a DirectDraw, the changer logs one line. The block ends its life, and that of
    // the log capture, before the object is made.
    CChangeDisplayDDraw without;  // no DirectDraw yet: the Win32 changer
    EXPECT_EQ(log.Count(), 1u);
  }
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  LogCapture log;
  CChangeDisplayDDraw changer;
  EXPECT_EQ(log.Count(), 0u);
  // Unlike SetDisplayMode on the object, which needs the exclusive level first, the changer enters
  // full screen itself, and its Reset gives up both the mode and full screen.
  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 16));
  EXPECT_TRUE(changer.IsChanged());
  EXPECT_TRUE(dd->IsFullScreen());
  DEVMODEA now{};
  now.dmSize = sizeof now;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now));
  EXPECT_EQ(now.dmBitsPerPel, 16u);
  EXPECT_EQ(now.dmPelsWidth, 800u);
  ASSERT_TRUE(changer.Reset());
  EXPECT_FALSE(dd->IsFullScreen());
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now));
  EXPECT_EQ(now.dmBitsPerPel, 32u);
}

// ---------------------------------------------------------------------------
TEST_F(DirectDrawTest, LockAndDeviceContextExcludeEachOther) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  CDirectDrawSurface s(dd);
  EXPECT_FALSE(s.Lock());  // no surface
  EXPECT_EQ(s.GetDC(), nullptr);
  ASSERT_TRUE(s.CreateOffscreen(40, 30, D3DFMT_X8R8G8B8, true));
  DWORD w = 0, h = 0;
  s.GetSize(&w, &h);
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 30u);
  EXPECT_EQ(s.GetBits(), nullptr);
  EXPECT_EQ(s.GetPitch(), 0);

  LogCapture log;
  ASSERT_TRUE(s.Lock());
  EXPECT_NE(s.GetBits(), nullptr);
  // 40 pixels of 4 bytes make 160 with no padding, so index 41 below is the pixel at x = 1, y = 1.
  // The device context reads the same value there later, which shows that the lock and the context
  // lead to the same picture.
  EXPECT_EQ(s.GetPitch(), 160);
  static_cast<uint32_t*>(s.GetBits())[41] = 0x00123456;
  EXPECT_FALSE(s.Lock());
  EXPECT_EQ(s.GetDC(), nullptr);
  ASSERT_TRUE(s.Unlock());
  EXPECT_FALSE(s.Unlock());
  HDC dc = s.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(s.GetDC(), dc);  // the held context again
  gdi::MemoryDcPixels px{};
  ASSERT_TRUE(gdi::GetMemoryDcPixels(dc, &px));
  EXPECT_EQ(px.width, 40);
  EXPECT_EQ(px.bitsPerPixel, 32);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(px.bits)[41], 0x00123456u);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_FALSE(s.Lock());
  // Three lines for more than three refusals: a needless Unlock answers false without a log line,
  // and asking again for the held context is no error at all.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CDirectDrawSurface::Lock() Lock中に再度lockしようとしました",
                             "CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません",
                             "CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません",
                         }));
  ASSERT_TRUE(s.ReleaseDC());
  EXPECT_FALSE(s.ReleaseDC());
  EXPECT_FALSE(gdi::GetMemoryDcPixels(dc, nullptr));
  EXPECT_TRUE(s.Lock());
  s.Release();  // unlocks on the way
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.GetBits(), nullptr);
}

TEST_F(DirectDrawTest, FormatsMemoryAndRetries) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  struct Case {
    DWORD format;
    DWORD depth;
    // The format read back can differ from the one asked for: 21 comes back as 22, and 25 as 24.
    // The depth tells 15 bits from 16, though both take two bytes per pixel.
    DWORD reported;
  } cases[] = {{20, 24, 20}, {21, 32, 22}, {22, 32, 22}, {23, 16, 23}, {24, 15, 24}, {25, 15, 24}, {103, 32, 22}};
  for (const Case& c : cases) {
    CDirectDrawSurface s(dd);
    ASSERT_TRUE(s.CreateOffscreen(8, 8, c.format, false)) << c.format;
    EXPECT_EQ(s.GetBitDepth(), c.depth) << c.format;
    EXPECT_EQ(s.GetFormat(), c.reported) << c.format;
    EXPECT_FALSE(s.IsSystemMemory());
    EXPECT_FALSE(s.CheckValue(0));
    EXPECT_EQ(s.GetReserved(), 0u);
  }
  CDirectDrawSurface bad(dd);
  EXPECT_FALSE(bad.CreateOffscreen(8, 8, D3DFMT_A4R4G4B4, true));
  EXPECT_FALSE(bad.IsValid());

  // Video memory full: retried once in system memory; a system-memory request
  // is not retried.
  ddraw::SetVideoMemoryFull(true);
  CDirectDrawSurface retried(dd);
  ASSERT_TRUE(retried.CreateOffscreen(8, 8, D3DFMT_R5G6B5, false));
  EXPECT_TRUE(retried.IsSystemMemory());
  // Lost video surfaces: system memory never is.
  ddraw::SetVideoMemoryFull(false);
  CDirectDrawSurface video(dd);
  ASSERT_TRUE(video.CreateOffscreen(8, 8, D3DFMT_R5G6B5, false));
  ddraw::LoseVideoMemorySurfaces();
  EXPECT_TRUE(video.IsLost());
  EXPECT_FALSE(retried.IsLost());
  EXPECT_FALSE(video.Lock());
  EXPECT_TRUE(video.Restore());
  EXPECT_FALSE(video.IsLost());
}

TEST_F(DirectDrawTest, TheDepthFallsBackOrIsReadFromTheMasks) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  // With no description to read, the depth comes from the requested format: 15 for
  // D3DFMT_X1R5G5B5. Creation still succeeds and logs one line per surface.
  ddraw::SetSurfaceDescFails(true);
  LogCapture log;
  CDirectDrawSurface s(dd);
  ASSERT_TRUE(s.CreateOffscreen(4, 4, D3DFMT_X1R5G5B5, true));
  EXPECT_EQ(s.GetBitDepth(), 15u);
  ASSERT_TRUE(s.CreateOffscreen(4, 4, 103, true));
  EXPECT_EQ(s.GetBitDepth(), 32u);  // the screen's
  EXPECT_EQ(log.CountOf("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました"), 2u);
  ddraw::SetSurfaceDescFails(false);

  struct Case {
    DWORD bits, r, g, b;
    bool ok;
    // Depth worked out from the masks: 0x7C00, 0x3E0 and 0x1F have five bits each and give 15;
    // 0xF800, 0x7E0 and 0x1F have 5, 6 and 5 and give 16. Unknown masks at 16 or 32 bits keep the
    // plain bit count and log a line, while the 8-bit surface is refused.
    DWORD depth;
    const char* line;
  } cases[] = {
      {16, 0x7C00, 0x3E0, 0x1F, true, 15, nullptr},
      {16, 0xF800, 0x7E0, 0x1F, true, 16, nullptr},
      {16, 0xF00, 0xF0, 0xF, true, 16, "CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:f00,f0,f]"},
      {32, 0xFF, 0xFF00, 0xFF0000, true, 32, "CDirectDrawSurface::Create() 32bpp不明フォーマット[RGB:0xFF,0xFF00,0xFF0000]"},
      {8, 0xE0, 0x1C, 0x3, false, 0, "CDirectDrawSurface::Create() 8bpp不明フォーマット[RGB:0xE0,0x1C,0x3]"},
  };
  for (const Case& c : cases) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = c.bits;
    pf.dwRBitMask = c.r;
    pf.dwGBitMask = c.g;
    pf.dwBBitMask = c.b;
    ddraw::SetReportedPixelFormat(&pf);
    log.Clear();
    // The request is the same in each case, so the differences come from the reported masks. The
    // refused 8-bit case must also wipe the depth 32 left by the case before it.
    EXPECT_EQ(s.CreateOffscreen(4, 4, D3DFMT_R5G6B5, true), c.ok) << c.bits;
    EXPECT_EQ(s.GetBitDepth(), c.depth);
    EXPECT_EQ(s.IsValid(), c.ok);
    EXPECT_EQ(log.Lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
  ddraw::SetReportedPixelFormat(nullptr);
}

TEST_F(DirectDrawTest, BltAndBltFastCopyWithAndWithoutTheColourKey) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  CDirectDrawSurface src(dd), dst(dd), other(dd);
  ASSERT_TRUE(src.CreateOffscreen(4, 1, D3DFMT_X8R8G8B8, true));
  ASSERT_TRUE(dst.CreateOffscreen(8, 2, D3DFMT_X8R8G8B8, true));
  ASSERT_TRUE(other.CreateOffscreen(4, 1, D3DFMT_R5G6B5, true));
  ASSERT_TRUE(src.Lock());
  const uint32_t row[4] = {0x111111, 0xFF00FF, 0x333333, 0x444444};
  std::memcpy(src.GetBits(), row, sizeof row);
  src.Unlock();
  // Low and high ends are equal, so the key is one colour. It is stored in the source and takes
  // effect only when a copy asks for it: the first BltFast passes false and copies 0xFF00FF like
  // the other pixels.
  DDCOLORKEY key = {0xFF00FF, 0xFF00FF};
  ASSERT_EQ(src.GetSurface()->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  auto dstRow = [&](int y) {
    EXPECT_TRUE(dst.Lock());
    std::vector<uint32_t> r(static_cast<uint32_t*>(dst.GetBits()) + y * 8, static_cast<uint32_t*>(dst.GetBits()) + y * 8 + 8);
    dst.Unlock();
    return r;
  };
  EXPECT_TRUE(dst.BltFast(&src, 1, 0, nullptr, false));
  EXPECT_EQ(dstRow(0), (std::vector<uint32_t>{0, 0x111111, 0xFF00FF, 0x333333, 0x444444, 0, 0, 0}));
  RECT wide = {0, 1, 8, 2};
  ASSERT_TRUE(dst.Lock());
  std::fill(static_cast<uint32_t*>(dst.GetBits()) + 8, static_cast<uint32_t*>(dst.GetBits()) + 16, 0xABCDEFu);
  dst.Unlock();
  // Four source pixels spread over eight, so each fills two. The second one has the key colour, so
  // places 2 and 3 keep the 0xABCDEF filled in before, which makes skipped pixels easy to tell
  // from copied ones.
  EXPECT_TRUE(dst.Blt(&src, &wide, nullptr, true));  // stretched twice as wide, keyed
  EXPECT_EQ(dstRow(1), (std::vector<uint32_t>{0x111111, 0x111111, 0xABCDEF, 0xABCDEF, 0x333333, 0x333333, 0x444444, 0x444444}));
  // Four pixels from x = 6 would end at 10 on a row of 8; the copy is refused whole, not clipped.
  EXPECT_FALSE(dst.BltFast(&src, 6, 0, nullptr, false));  // does not fit
  EXPECT_FALSE(dst.BltFast(&other, 0, 0, nullptr, false));  // another format
  CDirectDrawSurface empty(dd);
  EXPECT_FALSE(dst.Blt(&empty, nullptr, nullptr, false));
}

TEST_F(DirectDrawTest, ReleasingTheDirectDrawEmptiesItsSurfaces) {
  CDirectDraw* dd = Make();
  ASSERT_NE(dd, nullptr);
  CDirectDrawSurface a(dd), b(dd);
  ASSERT_TRUE(a.CreateOffscreen(4, 4, D3DFMT_R5G6B5, true));
  ASSERT_TRUE(b.CreateOffscreen(4, 4, D3DFMT_R5G6B5, false));
  ASSERT_TRUE(b.Lock());
  int live = ddraw::LiveSurfaceCount();
  // Surface b is locked at this moment, and its pointer must still be taken back. Both surface
  // objects outlive the DirectDraw and have to be valid empty objects, since their destructors run
  // later.
  CDirectDrawManager::Destroy(Hwnd());
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(b.GetBits(), nullptr);
  EXPECT_EQ(ddraw::LiveSurfaceCount(), live - 2);
}

}  // namespace
