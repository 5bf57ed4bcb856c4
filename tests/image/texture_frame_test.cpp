// A BMP with its alpha plane loaded into a texture, drawn through CD3DDevice
// over the cleared back buffer, read back, probed and written as PNG
// (IMAGE_FRAME_PNG says where).
#include <gtest/gtest.h>

#include <cstdlib>

#include "image_d3d_fixture.h"
#include "platform/raster/png_writer.h"

namespace {

struct TlVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

// Draws the whole image of t at (x, y), scale times its size, blended normally.
bool DrawTexture(CD3DDevice* d, CD3DTexture& t, float x, float y, float scale) {
  const SIZE size = t.GetSize(), ts = t.GetTextureSize();
  const float w = float(size.cx) * scale, h = float(size.cy) * scale;
  const float u = float(size.cx) / float(ts.cx), v = float(size.cy) / float(ts.cy);
  const TlVertex q[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0},
                         {x + w, y, 0, 1, 0xFFFFFFFF, u, 0},
                         {x, y + h, 0, 1, 0xFFFFFFFF, 0, v},
                         {x + w, y + h, 0, 1, 0xFFFFFFFF, u, v}};
  d->SetTexture(0, &t);
  d->SetVertexShader(0x144);
  d->SetRenderState(D3DCULL_NONE);
  d->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  d->EnableAlphaBlend(true);
  d->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  d->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  d->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  const bool ok = d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TlVertex));
  d->SetTexture(0, nullptr);
  return ok;
}

uint32_t Mix(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const uint32_t c = (((src >> s) & 255) * a + ((dst >> s) & 255) * (255 - a)) / 255;
    out |= c << s;
  }
  return out;
}

using TextureFrame = ImageOnDevice;

TEST_F(TextureFrame, ABitmapWithItsAlphaPlaneIsDrawnOverTheClearedFrame) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  // 64 x 48: colour bands left to right, a dark frame; the plane fades from
  // opaque at the top to transparent at the bottom, with a clear hole.
  BmpFixture b;
  b.width = 64;
  b.height = 48;
  std::vector<uint8_t> plane;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool edge = x < 2 || y < 2 || x >= 62 || y >= 46;
      const uint32_t band[4] = {0xE04020, 0x20C060, 0x3060E0, 0xF0D030};
      b.pixels.push_back(edge ? 0x101010 : band[x / 16]);
      const int dx = x - 40, dy = y - 20;
      plane.push_back(dx * dx + dy * dy < 36 ? 0 : uint8_t(255 - y * 255 / 47));
    }
  WriteFileBytes("pict.bmp", b.Bytes());
  WriteFileBytes("pict.alp", plane);
  CD3DTexture t;
  ASSERT_TRUE(t.LoadFromFile("pict.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(t.GetTextureSize().cx, 64);
  EXPECT_EQ(t.GetTextureSize().cy, 64);

  const uint32_t background = 0x203040;
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(device->ClearTarget(0xFF000000 | background));
  ASSERT_TRUE(DrawTexture(device, t, 100, 100, 4.0f));
  ASSERT_TRUE(device->EndScene());
  ASSERT_TRUE(device->Present());

  IDirect3DSurface8* back = device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  // Screen pixel of texel (tx, ty), at the middle of its 4 x 4 block.
  auto texel = [&](int tx, int ty) { return at(100 + 4 * tx + 2, 100 + 4 * ty + 2); };
  EXPECT_EQ(at(50, 50), background);
  EXPECT_EQ(at(100 + 256 + 5, 150), background);
  struct Probe {
    int tx, ty;
  } probes[] = {{5, 2}, {20, 10}, {36, 30}, {50, 24}, {60, 44}, {0, 0}, {40, 20}, {30, 47}};
  for (const Probe& p : probes) {
    const uint32_t colour = b.pixels[size_t(p.ty * 64 + p.tx)];
    const uint32_t alpha = plane[size_t(p.ty * 64 + p.tx)];
    const uint32_t want = Mix(colour, background, alpha), got = texel(p.tx, p.ty);
    for (int s = 0; s < 24; s += 8)
      EXPECT_NEAR(int((got >> s) & 255), int((want >> s) & 255), 2) << p.tx << "," << p.ty << " channel " << s;
  }
  EXPECT_EQ(texel(40, 20), background);  // the hole
  EXPECT_EQ(texel(20, 0), 0x101010u);    // the frame, opaque at the top
  EXPECT_EQ(texel(30, 47), background);  // transparent at the bottom

  std::string path = ::testing::TempDir() + "image_texture_frame.png";
  if (const char* want = std::getenv("IMAGE_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

}  // namespace
