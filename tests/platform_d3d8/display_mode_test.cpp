// The adapter's display mode and mode list follow the window layer's display
// settings, so a windowed device made after a full-screen switch matches the
// screen it presents to.
#include <gtest/gtest.h>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/display_mode.h"

namespace {

// Builds a mode request for ChangeDisplaySettingsA. dmFields flags which members count, so size
// and depth are requested and the refresh rate, left at zero, is not.
DEVMODEA Mode(DWORD width, DWORD height, DWORD depth) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  dm.dmPelsWidth = width;
  dm.dmPelsHeight = height;
  dm.dmBitsPerPel = depth;
  return dm;
}

// Every depth but 16 maps to the 32-bit format, so a listed 24-bit mode would be expected as
// X8R8G8B8 too.
D3DFORMAT FormatOfDepth(DWORD depth) { return depth == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

// Walks both lists by the same index, so order matters as well as content.
TEST(D3D8DisplayMode, ModeListIsTheWindowLayersList) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  UINT count = d3d->GetAdapterModeCount(0);
  UINT listed = 0;
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  // Returns FALSE at the first index past the end, which leaves listed equal to the number of
  // modes.
  while (EnumDisplaySettingsA(nullptr, listed, &dm)) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, listed, &mode), D3D_OK) << listed;
    EXPECT_EQ(mode.Width, dm.dmPelsWidth) << listed;
    EXPECT_EQ(mode.Height, dm.dmPelsHeight) << listed;
    EXPECT_EQ(mode.RefreshRate, dm.dmDisplayFrequency) << listed;
    EXPECT_EQ(mode.Format, FormatOfDepth(dm.dmBitsPerPel)) << listed;
    ++listed;
  }
  // With an empty list the loop checks nothing and 0 == 0 would pass below.
  EXPECT_GT(listed, 0u);
  EXPECT_EQ(count, listed);
  D3DDISPLAYMODE past{};
  // Valid indices run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_EQ(d3d->EnumAdapterModes(0, count, &past), D3DERR_INVALIDCALL);
  d3d->Release();
}

TEST(D3D8DisplayMode, CurrentModeFollowsFullScreenSwitches) {
  d3d8::ResetTestHooks();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // The last step changes depth alone, 640 x 480 from 32 to 16 bits, so a format left over from
  // the previous mode shows up even though the size still matches.
  struct Case {
    DWORD width, height, depth;
  } cases[] = {{800, 600, 16}, {640, 480, 32}, {640, 480, 16}};
  for (const Case& c : cases) {
    DEVMODEA dm = Mode(c.width, c.height, c.depth);
    // d3d was created before any switch, so a mode remembered from its creation would fail the
    // checks below.
    ASSERT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL) << c.depth;
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, c.width);
    EXPECT_EQ(mode.Height, c.height);
    EXPECT_EQ(mode.Format, FormatOfDepth(c.depth));
    // A windowed device made with the display's format gets that back buffer.
    D3DPRESENT_PARAMETERS pp{};
    // An explicit size is needed here because the device is created without a window to take one
    // from.
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 16;
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Format, FormatOfDepth(c.depth));
    D3DDISPLAYMODE deviceMode{};
    device->GetDisplayMode(&deviceMode);
    EXPECT_EQ(deviceMode.Format, FormatOfDepth(c.depth));
    back->Release();
    device->Release();
  }
  // A null mode with no flags restores the registry's settings, which are then read back as the
  // expected values, so the check holds on any desktop.
  ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  DEVMODEA desk{};
  desk.dmSize = sizeof desk;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &desk));
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, desk.dmPelsWidth);
  EXPECT_EQ(mode.Height, desk.dmPelsHeight);
  EXPECT_EQ(mode.Format, FormatOfDepth(desk.dmBitsPerPel));
  d3d->Release();
}

}  // namespace
