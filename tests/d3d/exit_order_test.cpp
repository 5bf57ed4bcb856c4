// Objects the program leaves at exit: the managers delete them while the
// layers they need (the rasterizer's workers among them) still stand, and a surface outliving its DirectDraw
// object no longer reaches it.
#include <cstdlib>

#include "d3d/direct_draw.h"
#include "d3d/direct_draw_surface.h"
#include "d3d_fixture.h"

namespace {

struct ColourVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 (0x144), 28 bytes
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};

// A screen-filling quad: enough pixels to be split across the rasterizer's
// workers.
bool DrawScreenQuad(CD3DDevice* device) {
  const ColourVertex v[4] = {{0, 0, 0, 1, 0xFFE04020, 0, 0},
                             {800, 0, 0, 1, 0xFFE04020, 1, 0},
                             {0, 600, 0, 1, 0xFFE04020, 0, 1},
                             {800, 600, 0, 1, 0xFFE04020, 1, 1}};
  device->SetVertexShader(0x144);
  device->SetRenderState(D3DCULL_NONE);
  device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
}

// Direct3D and DirectDraw objects, a pool texture and two surfaces made and
// left for the managers' destructors at exit. Run in a fresh process, so the
// singletons are made in the order a program makes them.
[[noreturn]] void LeaveObjectsAndExit() {
  static TempDir data;
  static WindowOnlyApp app;
  d3d8::SetProfile(d3d8::Profile::kFull);
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  SetSettingStringReader(&UserDataSetting);
  SetD3DTextureFactory(&MakeTestTexture);
  if (!OpenWindowApp(&app, "D3DExit", "exit")) std::_Exit(3);
  if (!CDirect3D8Manager::Initialize(app.m_Window.GetHWnd())) std::_Exit(4);
  CD3DDevice* device = GetD3DDevice();
  if (!device || !device->CreatePoolTexture(64, 64, D3DFMT_A8R8G8B8, true)) std::_Exit(5);
  // One frame drawn and shown makes the rasterizer's workers after the
  // managers; a second left queued is flushed by the device when the manager
  // deletes it at exit.
  if (!device->BeginScene() || !DrawScreenQuad(device) || !device->EndScene() || !device->Present()) std::_Exit(8);
  if (!device->BeginScene() || !DrawScreenQuad(device) || !device->EndScene()) std::_Exit(9);
  if (!CDirectDrawManager::Initialize(app.m_Window.GetHWnd())) std::_Exit(6);
  CDirectDraw* dd = CDirectDrawManager::Find(app.m_Window.GetHWnd());
  auto* system = new CDirectDrawSurface(dd);
  auto* video = new CDirectDrawSurface(dd);
  if (!system->CreateOffscreen(16, 16, D3DFMT_R5G6B5, true) || !video->CreateOffscreen(16, 16, 103, false))
    std::_Exit(7);
  std::exit(0);
}

TEST(ObjectsLeftAtExit, AreDeletedBeforeTheLayersTheyNeed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Under the sanitizers (or valgrind) a read of a layer already gone ends
  // the child with an error instead of 0.
  EXPECT_EXIT(LeaveObjectsAndExit(), ::testing::ExitedWithCode(0), "");
}

using SurfaceOwnerTest = D3DWindowTest;

TEST_F(SurfaceOwnerTest, ASurfaceOutlivingItsDirectDrawCreatesNothing) {
  ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
  CDirectDrawSurface surface(CDirectDrawManager::Find(Hwnd()));
  ASSERT_TRUE(surface.CreateOffscreen(8, 8, D3DFMT_R5G6B5, true));
  CDirectDrawManager::Destroy(Hwnd());
  EXPECT_FALSE(surface.IsValid());
  // The owner is gone: Create fails without touching it, also once a new
  // DirectDraw object is made for the window.
  EXPECT_FALSE(surface.CreateOffscreen(8, 8, D3DFMT_R5G6B5, true));
  ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
  EXPECT_FALSE(surface.CreateOffscreen(8, 8, D3DFMT_R5G6B5, true));
  CDirectDrawManager::Destroy(Hwnd());
}

}  // namespace
