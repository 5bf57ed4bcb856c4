// The device-layer fixture (a window on the test thread with its Direct3D
// device) with the image layer's textures installed in the device's pool,
// and a temporary current folder for BMP fixtures.
#pragma once

#include <filesystem>

#include "d3d/d3d_fixture.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "support/bmp_fixture.h"

class ImageOnDevice : public D3DWindowTest {
 protected:
  void SetUp() override {
    D3DWindowTest::SetUp();
    InstallD3DTextureFactory();
  }
  // The A8R8G8B8 pixels of a texture's level 0 (any pool).
  static std::vector<uint32_t> ReadTexture(CTexture& t) {
    if (!t.AcquireSurface()) return {};
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(t.GetAcquiredSurface()->GetD3DSurface());
    t.ReleaseSurface();
    return px;
  }
  static std::vector<uint32_t> ReadSurface(CD3DSurface& s) { return d3d8::ReadSurfaceArgb(s.GetD3DSurface()); }

  TempCurrentDir m_Files;
};
