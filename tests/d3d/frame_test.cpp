// A frame cleared, drawn and presented through CD3DDevice into the headless
// window, read back from the back buffer and written as PNG.
#include <cstdlib>
#include <string>

#include "d3d_fixture.h"
#include "platform/raster/png_writer.h"

namespace {

struct TlVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 (0x144), 28 bytes
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

// A screen quad as two triangles of a strip.
void Quad(TlVertex out[4], float x, float y, float w, float h, DWORD colour) {
  out[0] = {x, y, 0, 1, colour, 0, 0};
  out[1] = {x + w, y, 0, 1, colour, 1, 0};
  out[2] = {x, y + h, 0, 1, colour, 0, 1};
  out[3] = {x + w, y + h, 0, 1, colour, 1, 1};
}

using DeviceFrame = D3DWindowTest;

TEST_F(DeviceFrame, ClearDrawPresentAndReadBack) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(device->ClearTarget(0xFF203040));
  // Diffuse-only quads, the way the image layer sets up its draws.
  device->SetVertexShader(0x144);
  device->SetRenderState(D3DCULL_NONE);
  device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  TlVertex v[4];
  Quad(v, 100, 100, 300, 200, 0xFFE04020);  // opaque orange
  ASSERT_TRUE(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
  ASSERT_TRUE(device->EnableAlphaBlend(true));
  ASSERT_TRUE(device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA));
  Quad(v, 300, 200, 300, 250, 0x8000FF00);  // half-transparent green over both
  ASSERT_TRUE(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
  // A quad confined to a viewport: only its inside shows.
  CViewport saved = device->GetViewport(), clip;
  clip.SetPosition(600, 450);
  clip.SetSize(100, 100);
  ASSERT_TRUE(device->SetViewport(&clip));
  device->EnableAlphaBlend(false);
  Quad(v, 550, 400, 300, 300, 0xFFFFFFFF);
  ASSERT_TRUE(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
  ASSERT_TRUE(device->SetViewport(&saved));
  ASSERT_TRUE(device->EndScene());
  ASSERT_TRUE(device->Present());

  IDirect3DSurface8* back = device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  auto at = [&](int x, int y) { return px[(size_t)y * w + x] & 0xFFFFFF; };
  EXPECT_EQ(at(10, 10), 0x203040u);    // cleared
  EXPECT_EQ(at(150, 150), 0xE04020u);  // orange alone
  EXPECT_EQ(at(500, 400), 0x109820u);  // green at alpha 128 over the clear
  EXPECT_EQ(at(350, 250), 0x70A010u);  // green over orange
  EXPECT_EQ(at(650, 500), 0xFFFFFFu);  // inside the viewport
  EXPECT_EQ(at(580, 430), 0x109820u);  // outside it: the green quad only
  EXPECT_EQ(at(750, 580), 0x203040u);

  std::string path = ::testing::TempDir() + "d3d_device_frame.png";
  if (const char* want = std::getenv("D3D8_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), (int)w, (int)h, (int)w * 4, false));
}

}  // namespace
