// Resources, pools, device loss and reset, capability profiles, test hooks and
// threads of the software device.
#include <atomic>
#include <cstddef>
#include <thread>

#include "d3d8_fixture.h"
#include "platform/raster/thread_pool.h"
#include "platform/win32/sdl_window.h"

namespace {

TEST_F(D3D8Test, ResultCodesHaveDirect3DValues) {
  EXPECT_EQ((uint32_t)D3DERR_DEVICELOST, 0x88760868u);
  EXPECT_EQ((uint32_t)D3DERR_DEVICENOTRESET, 0x88760869u);
  EXPECT_EQ((uint32_t)D3DERR_INVALIDCALL, 0x8876086Cu);
  EXPECT_EQ((uint32_t)D3DERR_NOTAVAILABLE, 0x8876086Au);
  EXPECT_EQ((uint32_t)D3DERR_OUTOFVIDEOMEMORY, 0x8876017Cu);
  EXPECT_EQ(sizeof(D3DLIGHT8), 104u);
  EXPECT_EQ(sizeof(D3DMATERIAL8), 68u);
  EXPECT_EQ(sizeof(D3DDISPLAYMODE), 16u);
}

// The values the engine passes, stores and logs are Direct3D 8's own.
TEST(D3D8Constants, EngineValuesAreDirect3DValues) {
  struct Case {
    const char* name;
    uint32_t value, expected;
  };
  const Case cases[] = {
      {"D3DRS_ZENABLE", D3DRS_ZENABLE, 7},
      {"D3DRS_FILLMODE", D3DRS_FILLMODE, 8},
      {"D3DRS_SHADEMODE", D3DRS_SHADEMODE, 9},
      {"D3DRS_ZWRITEENABLE", D3DRS_ZWRITEENABLE, 14},
      {"D3DRS_ALPHATESTENABLE", D3DRS_ALPHATESTENABLE, 15},
      {"D3DRS_SRCBLEND", D3DRS_SRCBLEND, 19},
      {"D3DRS_DESTBLEND", D3DRS_DESTBLEND, 20},
      {"D3DRS_CULLMODE", D3DRS_CULLMODE, 22},
      {"D3DRS_ALPHAREF", D3DRS_ALPHAREF, 24},
      {"D3DRS_ALPHAFUNC", D3DRS_ALPHAFUNC, 25},
      {"D3DRS_DITHERENABLE", D3DRS_DITHERENABLE, 26},
      {"D3DRS_ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE, 27},
      {"D3DRS_FOGENABLE", D3DRS_FOGENABLE, 28},
      {"D3DRS_SPECULARENABLE", D3DRS_SPECULARENABLE, 29},
      {"D3DRS_FOGCOLOR", D3DRS_FOGCOLOR, 34},
      {"D3DRS_FOGSTART", D3DRS_FOGSTART, 36},
      {"D3DRS_FOGEND", D3DRS_FOGEND, 37},
      {"D3DRS_EDGEANTIALIAS", D3DRS_EDGEANTIALIAS, 40},
      {"D3DRS_RANGEFOGENABLE", D3DRS_RANGEFOGENABLE, 48},
      {"D3DRS_STENCILENABLE", D3DRS_STENCILENABLE, 52},
      {"D3DRS_LIGHTING", D3DRS_LIGHTING, 137},
      {"D3DRS_AMBIENT", D3DRS_AMBIENT, 139},
      {"D3DRS_SOFTWAREVERTEXPROCESSING", D3DRS_SOFTWAREVERTEXPROCESSING, 153},
      {"D3DTSS_COLOROP", D3DTSS_COLOROP, 1},
      {"D3DTSS_COLORARG1", D3DTSS_COLORARG1, 2},
      {"D3DTSS_COLORARG2", D3DTSS_COLORARG2, 3},
      {"D3DTSS_ALPHAOP", D3DTSS_ALPHAOP, 4},
      {"D3DTSS_ALPHAARG1", D3DTSS_ALPHAARG1, 5},
      {"D3DTSS_ALPHAARG2", D3DTSS_ALPHAARG2, 6},
      {"D3DTSS_ADDRESSU", D3DTSS_ADDRESSU, 13},
      {"D3DTSS_ADDRESSV", D3DTSS_ADDRESSV, 14},
      {"D3DTSS_MAGFILTER", D3DTSS_MAGFILTER, 16},
      {"D3DTSS_MINFILTER", D3DTSS_MINFILTER, 17},
      {"D3DTOP_DISABLE", D3DTOP_DISABLE, 1},
      {"D3DTOP_SELECTARG1", D3DTOP_SELECTARG1, 2},
      {"D3DTOP_MODULATE", D3DTOP_MODULATE, 4},
      {"D3DTA_DIFFUSE", D3DTA_DIFFUSE, 0},
      {"D3DTA_CURRENT", D3DTA_CURRENT, 1},
      {"D3DTA_TEXTURE", D3DTA_TEXTURE, 2},
      {"D3DTADDRESS_WRAP", D3DTADDRESS_WRAP, 1},
      {"D3DTADDRESS_CLAMP", D3DTADDRESS_CLAMP, 3},
      {"D3DTEXF_POINT", D3DTEXF_POINT, 1},
      {"D3DTEXF_LINEAR", D3DTEXF_LINEAR, 2},
      {"D3DBLEND_ZERO", D3DBLEND_ZERO, 1},
      {"D3DBLEND_ONE", D3DBLEND_ONE, 2},
      {"D3DBLEND_SRCCOLOR", D3DBLEND_SRCCOLOR, 3},
      {"D3DBLEND_SRCALPHA", D3DBLEND_SRCALPHA, 5},
      {"D3DBLEND_INVSRCALPHA", D3DBLEND_INVSRCALPHA, 6},
      {"D3DBLEND_INVDESTCOLOR", D3DBLEND_INVDESTCOLOR, 10},
      {"D3DCMP_LESSEQUAL", D3DCMP_LESSEQUAL, 4},
      {"D3DCMP_ALWAYS", D3DCMP_ALWAYS, 8},
      {"D3DCULL_NONE", D3DCULL_NONE, 1},
      {"D3DCULL_CCW", D3DCULL_CCW, 3},
      {"D3DSHADE_GOURAUD", D3DSHADE_GOURAUD, 2},
      {"D3DFILL_SOLID", D3DFILL_SOLID, 3},
      {"D3DPT_TRIANGLESTRIP", D3DPT_TRIANGLESTRIP, 5},
      {"D3DTS_VIEW", D3DTS_VIEW, 2},
      {"D3DTS_PROJECTION", D3DTS_PROJECTION, 3},
      {"D3DCLEAR_TARGET", D3DCLEAR_TARGET, 1},
      {"D3DFMT_R8G8B8", D3DFMT_R8G8B8, 20},
      {"D3DFMT_A8R8G8B8", D3DFMT_A8R8G8B8, 21},
      {"D3DFMT_X8R8G8B8", D3DFMT_X8R8G8B8, 22},
      {"D3DFMT_R5G6B5", D3DFMT_R5G6B5, 23},
      {"D3DFMT_X1R5G5B5", D3DFMT_X1R5G5B5, 24},
      {"D3DFMT_A1R5G5B5", D3DFMT_A1R5G5B5, 25},
      {"D3DFMT_A4R4G4B4", D3DFMT_A4R4G4B4, 26},
      {"D3DFMT_R3G3B2", D3DFMT_R3G3B2, 27},
      {"D3DFMT_A8", D3DFMT_A8, 28},
      {"D3DFMT_A8R3G3B2", D3DFMT_A8R3G3B2, 29},
      {"D3DFMT_X4R4G4B4", D3DFMT_X4R4G4B4, 30},
      {"D3DFMT_D16_LOCKABLE", D3DFMT_D16_LOCKABLE, 70},
      {"D3DFMT_D32", D3DFMT_D32, 71},
      {"D3DFMT_D15S1", D3DFMT_D15S1, 73},
      {"D3DFMT_D24S8", D3DFMT_D24S8, 75},
      {"D3DFMT_D24X8", D3DFMT_D24X8, 77},
      {"D3DFMT_D24X4S4", D3DFMT_D24X4S4, 79},
      {"D3DFMT_D16", D3DFMT_D16, 80},
      {"D3DPOOL_DEFAULT", D3DPOOL_DEFAULT, 0},
      {"D3DPOOL_MANAGED", D3DPOOL_MANAGED, 1},
      {"D3DUSAGE_RENDERTARGET", D3DUSAGE_RENDERTARGET, 1},
      {"D3DUSAGE_DEPTHSTENCIL", D3DUSAGE_DEPTHSTENCIL, 2},
      {"D3DUSAGE_WRITEONLY", D3DUSAGE_WRITEONLY, 8},
      {"D3DUSAGE_SOFTWAREPROCESSING", D3DUSAGE_SOFTWAREPROCESSING, 0x10},
      {"D3DUSAGE_DYNAMIC", D3DUSAGE_DYNAMIC, 0x200},
      {"D3DLOCK_DISCARD", D3DLOCK_DISCARD, 0x2000},
      {"D3DRTYPE_TEXTURE", D3DRTYPE_TEXTURE, 3},
      {"D3DCREATE_MULTITHREADED", D3DCREATE_MULTITHREADED, 4},
      {"D3DCREATE_SOFTWARE_VERTEXPROCESSING", D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0x20},
      {"D3DCREATE_HARDWARE_VERTEXPROCESSING", D3DCREATE_HARDWARE_VERTEXPROCESSING, 0x40},
      {"D3DDEVTYPE_HAL", D3DDEVTYPE_HAL, 1},
      {"D3DDEVTYPE_REF", D3DDEVTYPE_REF, 2},
      {"D3DDEVTYPE_SW", D3DDEVTYPE_SW, 3},
      {"D3DSWAPEFFECT_DISCARD", D3DSWAPEFFECT_DISCARD, 1},
      {"D3DMULTISAMPLE_NONE", D3DMULTISAMPLE_NONE, 0},
      {"D3DBACKBUFFER_TYPE_MONO", D3DBACKBUFFER_TYPE_MONO, 0},
      {"D3DPTEXTURECAPS_SQUAREONLY", D3DPTEXTURECAPS_SQUAREONLY, 0x20},
      {"D3DDEVCAPS_HWTRANSFORMANDLIGHT", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x10000},
      {"FVF 0x44", D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 0x44},
      {"FVF 0x102", D3DFVF_XYZ | D3DFVF_TEX1, 0x102},
      {"FVF 0x144", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0x144},
      {"FVF 0x202", D3DFVF_XYZ | D3DFVF_TEX2, 0x202},
      {"FVF 0x204", D3DFVF_XYZRHW | D3DFVF_TEX2, 0x204},
      {"FVF 0x244", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, 0x244},
      {"D3DVSD_STREAM(0)", D3DVSD_STREAM(0), 0x20000000u},
      {"D3DVSD_REG(0, FLOAT3)", D3DVSD_REG(0, D3DVSDT_FLOAT3), 0x40020000u},
      {"D3DVSD_REG(1, FLOAT2)", D3DVSD_REG(1, D3DVSDT_FLOAT2), 0x40010001u},
      {"D3DVSD_END()", D3DVSD_END(), 0xFFFFFFFFu},
      {"D3DPS_VERSION(1, 4)", D3DPS_VERSION(1, 4), 0xFFFF0104u},
      {"D3D_SDK_VERSION", D3D_SDK_VERSION, 220},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
  // The capability record in Direct3D 8's layout (the system report walks it).
  EXPECT_EQ(sizeof(D3DCAPS8), 212u);
  EXPECT_EQ(offsetof(D3DCAPS8, MaxTextureWidth), 88u);
  EXPECT_EQ(offsetof(D3DCAPS8, MaxTextureBlendStages), 148u);
  EXPECT_EQ(offsetof(D3DCAPS8, PixelShaderVersion), 204u);
  EXPECT_EQ(sizeof(D3DSURFACE_DESC), 32u);
  EXPECT_EQ(sizeof(D3DVIEWPORT8), 24u);
}

// No depth buffer: a depth-stencil surface is refused, and the device
// reports none.
TEST_F(D3D8Test, DepthStencilSurfacesAreRefused) {
  IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(m_device->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(depth, nullptr);
  depth = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(m_device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  EXPECT_EQ(depth, nullptr);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                     D3DFMT_D16),
            D3DERR_NOTAVAILABLE);
}

TEST_F(D3D8Test, CopyRectsCopiesSameFormatAndRefusesAMismatch) {
  IDirect3DSurface8 *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &a), D3D_OK);
  ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &b), D3D_OK);
  ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &c), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(a->LockRect(&lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ((uint32_t*)((uint8_t*)lr.pBits + y * lr.Pitch))[x] = Argb(255, x, y, 7);
  a->UnlockRect();
  RECT r = {2, 1, 5, 4};
  POINT p = {4, 4};
  ASSERT_EQ(m_device->CopyRects(a, &r, 1, b, &p), D3D_OK);
  auto px = d3d8::ReadSurfaceArgb(b);
  EXPECT_EQ(px[4 * 8 + 4], Argb(255, 2, 1, 7));
  EXPECT_EQ(px[6 * 8 + 6], Argb(255, 4, 3, 7));
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(m_device->CopyRects(a, &r, 1, c, &p), D3DERR_INVALIDCALL);
  POINT outside = {6, 6};
  EXPECT_EQ(m_device->CopyRects(a, &r, 1, b, &outside), D3DERR_INVALIDCALL);
  // The back buffer copies into a render-target texture of its format.
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8 *level = nullptr, *back = nullptr;
  rt->GetSurfaceLevel(0, &level);
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  Clear(0xFF123456);
  RECT whole = {0, 0, 64, 64};
  POINT origin = {0, 0};
  EXPECT_EQ(m_device->CopyRects(back, &whole, 1, level, &origin), D3D_OK);
  EXPECT_EQ(d3d8::ReadSurfaceArgb(level)[100], 0xFF123456u);
  back->Release();
  level->Release();
  rt->Release();
  a->Release();
  b->Release();
  c->Release();
}

TEST_F(D3D8Test, LockRectRefusedOnDefaultPoolTexture) {
  IDirect3DTexture8 *rt = nullptr, *plain = nullptr, *managed = nullptr;
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain), D3D_OK);
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(plain->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(managed->UnlockRect(0), D3D_OK);
  // Render targets only in the default pool.
  IDirect3DTexture8* bad = nullptr;
  EXPECT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad),
            D3DERR_INVALIDCALL);
  rt->Release();
  plain->Release();
  managed->Release();
}

TEST_F(D3D8Test, ResetRefusedWhileDefaultPoolResourcesExist) {
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DTexture8* managed = MakeTexture(4, 4, [](int, int) { return 0xFF336699u; });
  D3DPRESENT_PARAMETERS pp = PresentParameters(64, 64);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  rt->Release();
  // A reference to the back buffer blocks the reset too.
  IDirect3DSurface8* back = nullptr;
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
  back->Release();
  // A default-pool texture the application released but the device still
  // binds does not.
  IDirect3DTexture8* bound = nullptr;
  m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &bound);
  m_device->SetTexture(2, bound);
  bound->Release();
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
  // States are back at their defaults, managed contents survive.
  DWORD v = 1;
  m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  IDirect3DBaseTexture8* t = nullptr;
  m_device->GetTexture(2, &t);
  EXPECT_EQ(t, nullptr);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*(uint32_t*)lr.pBits, 0xFF336699u);
  managed->UnlockRect(0);
  managed->Release();
}

TEST_F(D3D8Test, LossSequence) {
  IDirect3DTexture8* managed = MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
  Clear(0xFF000000);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  d3d8::ProvokeDeviceLoss(m_device);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Draws and clears succeed without effect; Present reports the loss.
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0), D3D_OK);
  TexturedStates(managed);
  DrawQuad(0, 0, 64, 64, 0, 0, 1, 1);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = PresentParameters(32, 32);
  EXPECT_EQ(m_device->Reset(&pp), D3DERR_DEVICELOST);
  d3d8::RegainDeviceFocus(m_device);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  m_device->SetTexture(0, nullptr);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  m_width = m_height = 32;
  IDirect3DSurface8* back = nullptr;
  m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  back->Release();
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  managed->Release();
}

TEST_F(D3D8Test, FullScreenFocusLossLosesTheDevice) {
  ReleaseDevice();
  m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
  HWND window = reinterpret_cast<HWND>(0x1234);
  D3DPRESENT_PARAMETERS pp = PresentParameters(64, 64);
  pp.Windowed = FALSE;
  ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_device), D3D_OK);
  win32::NotifyWindowEvent(window, win32::WindowEvent::kFocusLost);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  win32::NotifyWindowEvent(window, win32::WindowEvent::kFocusGained);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
  // Another window's events leave the device alone.
  win32::NotifyWindowEvent(reinterpret_cast<HWND>(0x999), win32::WindowEvent::kFocusLost);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D8Test, WindowedDeviceLosesItselfOnADisplayModeChangeOnly) {
  ReleaseDevice();
  m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
  HWND window = reinterpret_cast<HWND>(0x1235);
  D3DPRESENT_PARAMETERS pp = PresentParameters(64, 64);
  ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_device), D3D_OK);
  win32::NotifyWindowEvent(window, win32::WindowEvent::kFocusLost);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);  // a plain window keeps its device
  win32::NotifyWindowEvent(window, win32::WindowEvent::kDisplayModeChanged);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);  // and without the focus it waits
  win32::NotifyWindowEvent(window, win32::WindowEvent::kFocusGained);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
  win32::NotifyWindowEvent(window, win32::WindowEvent::kDisplayModeChanged);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
}

TEST_F(D3D8Test, FullProfileAndBasicProfile) {
  D3DCAPS8 caps;
  ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.PixelShaderVersion & 0xFFFF, 0x104u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 4u);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(d3d8::GetVideoMemory(), 128u << 20);

  d3d8::SetProfile(d3d8::Profile::kBasic);
  ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 2u);
  EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(d3d8::GetVideoMemory(), 16u << 20);
  // Hardware vertex processing is refused; software works.
  D3DPRESENT_PARAMETERS pp = PresentParameters(16, 16);
  IDirect3DDevice8* dev = nullptr;
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  const DWORD ps[] = {0xFFFF0101, 0x0000FFFF};
  DWORD handle = 0;
  EXPECT_EQ(dev->CreatePixelShader(ps, &handle), D3DERR_INVALIDCALL);
  dev->Release();
}

TEST_F(D3D8Test, TestHooksRefuseFormatsPoolsAndSizes) {
  IDirect3DTexture8* t = nullptr;
  d3d8::RefuseFormat(D3DFMT_A8R8G8B8);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK);
  // Refusal limited to render targets.
  d3d8::ResetTestHooks();
  d3d8::RefuseFormat(D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_X8R8G8B8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8), D3D_OK);
  d3d8::ResetTestHooks();
  d3d8::RefusePool(D3DPOOL_DEFAULT);
  EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  t->Release();
  d3d8::ResetTestHooks();
  d3d8::SetSquareTexturesOnly(true);
  d3d8::SetPow2TexturesOnly(true);
  d3d8::SetMaxTextureSize(256, 256);
  D3DCAPS8 caps;
  m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_EQ(caps.MaxTextureWidth, 256u);
  EXPECT_EQ(m_device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateTexture(48, 48, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  t->Release();
  d3d8::ResetTestHooks();
  d3d8::SetVideoMemory(1 << 20);
  EXPECT_LE(m_device->GetAvailableTextureMem(), 1u << 20);
  EXPECT_EQ(m_device->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
            D3DERR_OUTOFVIDEOMEMORY);
}

TEST_F(D3D8Test, CreationFallbacksCanBeProvoked) {
  d3d8::RefuseDeviceType(D3DDEVTYPE_HAL);
  D3DPRESENT_PARAMETERS pp = PresentParameters(16, 16);
  IDirect3DDevice8* dev = nullptr;
  EXPECT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(dev, nullptr);
  ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  dev->Release();
  d3d8::SetCreateFails(true);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  d3d8::SetCreateFails(false);
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
}

TEST_F(D3D8Test, RecordsCallsAndInjectsFailures) {
  d3d8::StartRecording();
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d3d8::SetMethodFailure("SetRenderState", D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3DERR_INVALIDCALL);
  d3d8::SetMethodFailure("SetRenderState", S_OK);
  d3d8::StopRecording();
  auto calls = d3d8::TakeRecordedCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].ToString(), "SetRenderState(27, 1) = 0x0");
  EXPECT_EQ(calls[1].ToString(), "SetRenderState(27, 1) = 0x0");
  EXPECT_EQ(calls[2].ToString(), "SetTextureStageState(1, 1, 4) = 0x0");
  EXPECT_EQ(calls[3].ToString(), "SetRenderState(19, 2) = 0x8876086C");
}

TEST_F(D3D8Test, StateValidation) {
  EXPECT_EQ(m_device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
  D3DVIEWPORT8 big = {0, 0, 65, 64, 0, 1};
  EXPECT_EQ(m_device->SetViewport(&big), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  IDirect3DSurface8* z = nullptr;
  EXPECT_EQ(m_device->GetDepthStencilSurface(&z), D3DERR_NOTFOUND);
  DWORD sw = 0;
  EXPECT_EQ(m_device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &sw), D3D_OK);
  EXPECT_EQ(sw, 1u);
  // DrawPrimitive without a stream source.
  m_device->SetVertexShader(kFvfColor);
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  // Lights: SetLight leaves the light as it was enabled; an unset light is invalid.
  D3DLIGHT8 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  EXPECT_EQ(m_device->SetLight(3, &light), D3D_OK);
  BOOL on = TRUE;
  EXPECT_EQ(m_device->GetLightEnable(3, &on), D3D_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(m_device->GetLightEnable(4, &on), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Test, VertexBufferLockDiscard) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(4 * 28, D3DUSAGE_DYNAMIC, 0x202, D3DPOOL_DEFAULT, &vb), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  D3DVERTEXBUFFER_DESC desc;
  vb->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 112u);
  EXPECT_EQ(desc.FVF, 0x202u);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  vb->Release();
}

TEST_F(D3D8Test, ReferenceCountsOfTexturesAndLevels) {
  IDirect3DTexture8* t = MakeTexture(4, 4, [](int, int) { return 0u; });
  IDirect3DSurface8* s = nullptr;
  t->GetSurfaceLevel(0, &s);
  EXPECT_EQ(t->AddRef(), 3u);  // creation, level, this
  EXPECT_EQ(t->Release(), 2u);
  m_device->SetTexture(0, t);
  EXPECT_EQ(s->Release(), 2u);  // the stage holds one
  m_device->SetTexture(0, nullptr);
  EXPECT_EQ(t->Release(), 0u);
}

// Two loader threads create and lock textures while a third draws.
TEST_F(D3D8Test, ThreadsCreateAndLockTexturesWhileAnotherDraws) {
  IDirect3DTexture8* tex = MakeTexture(8, 8, [](int, int) { return 0xFF808080u; });
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  auto loader = [&](unsigned seed) {
    for (int i = 0; i < 200; ++i) {
      IDirect3DTexture8* t = nullptr;
      if (m_device->CreateTexture(32 + (seed + i) % 32, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != D3D_OK) {
        ++failures;
        continue;
      }
      D3DLOCKED_RECT lr;
      if (t->LockRect(0, &lr, nullptr, 0) != D3D_OK) {
        ++failures;
      } else {
        for (int y = 0; y < 16; ++y) std::memset((uint8_t*)lr.pBits + y * lr.Pitch, (int)(seed + i) & 255, 32 * 4);
        t->UnlockRect(0);
        if (d3d8::ReadSurfaceArgb(nullptr).size() != 0) ++failures;
        D3DSURFACE_DESC d;
        t->GetLevelDesc(0, &d);
        if (d.Height != 16) ++failures;
      }
      t->Release();
    }
  };
  // The drawer finishes at least one frame, however quickly the loaders end.
  std::thread drawer([&] {
    do {
      m_device->BeginScene();
      m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
      TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
      TlVertex v[4];
      Quad(0, 0, 64, 64, 0, 0, 1, 1, 0xFFFFFFFF, v);
      m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
      m_device->EndScene();
    } while (!stop.load());
  });
  std::thread a(loader, 1), b(loader, 7);
  a.join();
  b.join();
  stop = true;
  drawer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Pixel(20, 20), 0xFF808080u);
  m_device->SetTexture(0, nullptr);
  tex->Release();
}

}  // namespace

namespace {

// Draws are queued until something reads or writes pixels: a texture the
// application releases right after drawing with it is still drawn correctly,
// and a lock sees every earlier draw.
TEST_F(D3D8Test, QueuedDrawsSurviveReleaseAndAreSeenByLocks) {
  IDirect3DTexture8* tex = MakeTexture(8, 8, [](int x, int y) { return Argb(255, (unsigned)x * 30, (unsigned)y * 30, 1); });
  Clear(0xFF000000);
  TexturedStates(tex, D3DBLEND_ONE, D3DBLEND_ZERO);
  DrawQuad(0, 0, 8, 8, 0, 0, 1, 1);
  m_device->SetTexture(0, nullptr);
  tex->Release();
  EXPECT_EQ(Pixel(3, 5), Argb(255, 90, 150, 1));
  // A render-target texture drawn into, then locked through a copy.
  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8 *level = nullptr, *back = nullptr, *copy = nullptr;
  rt->GetSurfaceLevel(0, &level);
  m_device->GetRenderTarget(&back);
  m_device->SetRenderTarget(level, nullptr);
  Clear(0x80402010);
  ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &copy), D3D_OK);
  RECT r = {0, 0, 8, 8};
  POINT p = {0, 0};
  ASSERT_EQ(m_device->CopyRects(level, &r, 1, copy, &p), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*(uint32_t*)lr.pBits, 0x80402010u);
  copy->UnlockRect();
  m_device->SetRenderTarget(back, nullptr);
  copy->Release();
  back->Release();
  level->Release();
  rt->Release();
}

TEST(D3D8Profile, BasicProfileFromTheEnvironment) {
  setenv("ENGINE_D3D_PROFILE", "basic", 1);
  d3d8::ResetTestHooks();
  EXPECT_EQ(d3d8::GetProfile(), d3d8::Profile::kBasic);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DCAPS8 caps;
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  EXPECT_EQ(caps.MaxTextureBlendStages, 2u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  d3d->Release();
  unsetenv("ENGINE_D3D_PROFILE");
  d3d8::ResetTestHooks();
  EXPECT_EQ(d3d8::GetProfile(), d3d8::Profile::kFull);
}

}  // namespace
