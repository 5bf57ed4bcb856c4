// The one-texture images and the cell grid: cell rectangles, clamping,
// counts below 1, transformed cells, hit-test pixels; the borrowed texture
// with and without a texture; the owned texture's registration.
#include "image/single_texture_image.h"

#include <gtest/gtest.h>

#include "d3d/reset_notify_registry.h"
#include "draw_support.h"
#include "foundation/matrix.h"

namespace {

using CellImages = ImageOnDevice;
const D3DCOLOR kWhite = 0xFFFFFFFF;

// A one-texture image over a recording texture: what reaches the device.
struct RecordedImage {
  RecordingTexture texture;
  CTextureImageRef image;
  explicit RecordedImage(int w, int h) {
    EXPECT_TRUE(texture.Create(w, h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    image.SetTexture(&texture);
  }
  // x and y of the last quad's top-left and bottom-right, +0.5, and its u, v
  // in texels.
  std::vector<float> Last() {
    const auto& v = texture.quads.back().v;
    const SIZE ts = texture.GetTextureSize();
    return {v[0].x + 0.5f,         v[0].y + 0.5f,         v[3].x + 0.5f,         v[3].y + 0.5f,
            v[0].u * float(ts.cx), v[0].v * float(ts.cy), v[3].u * float(ts.cx), v[3].v * float(ts.cy)};
  }
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "value " << i;
}

TEST_F(CellImages, CellsAreDrawnAtTheirOwnSizeAndClampedToTheGrid) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    const char* name;
    int w, h, cols, rows, col, row;
    std::vector<float> want;  // dst left, top, right, bottom, src left, top, right, bottom
  } cases[] = {
      {"300 x 100 in 3 x 1, cell 1", 300, 100, 3, 1, 1, 0, {10, 20, 110, 120, 100, 0, 200, 100}},
      {"clamped to cell 2", 300, 100, 3, 1, 5, -2, {10, 20, 110, 120, 200, 0, 300, 100}},
      {"negative column", 300, 100, 3, 1, -1, 0, {10, 20, 110, 120, 0, 0, 100, 100}},
      {"100 x 30, cell 1 of 3", 100, 30, 3, 1, 1, 0, {10, 20, 10 + 100 / 3.f, 50, 100 / 3.f, 0, 200 / 3.f, 30}},
      {"2 x 2, cell (1, 1)", 64, 48, 2, 2, 1, 1, {10, 20, 42, 44, 32, 24, 64, 48}},
      {"a grid of 0 is one cell", 64, 48, 0, 0, 3, 3, {10, 20, 74, 68, 0, 0, 64, 48}},
      {"negative counts are one cell", 64, 48, -4, 2, 0, 1, {10, 20, 74, 44, 0, 24, 64, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedImage r(c.w, c.h);
    CCellImage cells;
    cells.Set(&r.image, c.cols, c.rows);
    ASSERT_TRUE(cells.DrawCell(c.col, c.row, 10, 20, kWhite));
    ASSERT_EQ(r.texture.quads.size(), 1u);
    EXPECT_EQ(r.texture.quads[0].group, 0);
    ExpectNear(r.Last(), c.want);
    ASSERT_TRUE(cells.DrawCellAdd(c.col, c.row, 10, 20, kWhite));
    EXPECT_EQ(r.texture.quads.back().group, 1);
    ExpectNear(r.Last(), c.want);
  }
}

TEST_F(CellImages, SizesHitTestsAndTransformedCells) {
  ASSERT_NE(MakeDevice(), nullptr);
  RecordedImage r(100, 30);
  for (int x = 0; x < 100; ++x) r.texture.SetPixel(x, 0, 0x000000u | uint32_t(x));
  CCellImage cells;
  EXPECT_EQ(cells.GetCellSize().cx, 0);
  EXPECT_EQ(cells.GetCellPixel(0, 0, 0, 0), 0u);
  EXPECT_FALSE(cells.DrawCell(0, 0, 0, 0, kWhite));
  D3DMATRIX id;
  MatrixIdentity(&id);
  EXPECT_FALSE(cells.DrawCellTransformed(0, 0, &id, 0, 0, kWhite));
  cells.Set(&r.image, 3, 1);
  EXPECT_EQ(cells.GetCellSize().cx, 33);
  EXPECT_EQ(cells.GetCellSize().cy, 30);
  EXPECT_EQ(cells.GetCellPixel(1, 0, 0, 0), 0xFF000021u);   // image pixel (33, 0)
  EXPECT_EQ(cells.GetCellPixel(2, 0, 1, 0), 0xFF000043u);   // (67, 0)
  EXPECT_EQ(cells.GetCellPixel(9, 0, 1, 0), 0xFF000043u);   // clamped to cell 2
  EXPECT_EQ(cells.GetCellPixel(0, 0, 99, 0), 0xFF000063u);  // not limited to the cell
  cells.Set(&r.image, 0, 0);
  EXPECT_EQ(cells.GetCols(), 1);
  EXPECT_EQ(cells.GetCellSize().cx, 100);
  EXPECT_EQ(cells.GetCellPixel(4, 4, 5, 0), 0xFF000005u);

  // A transformed cell at (0, 0) is the image's own transformed draw of the
  // cell rectangle; (x, y) moves both the rectangle and the matrix.
  cells.Set(&r.image, 2, 1);
  D3DMATRIX turn;
  MatrixRotation(&turn, 0, 0, 0.3f);
  ASSERT_TRUE(cells.DrawCellTransformed(1, 0, &turn, 0, 0, kWhite));
  const std::vector<CTexturedVertex> viaCell = r.texture.quads.back().v;
  ASSERT_TRUE(r.image.DrawTransformedRect(&turn, {0, 0, 50, 30}, {50, 0, 100, 30}, kWhite));
  const std::vector<CTexturedVertex> direct = r.texture.quads.back().v;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(viaCell[i].x, direct[i].x);
    EXPECT_FLOAT_EQ(viaCell[i].y, direct[i].y);
    EXPECT_FLOAT_EQ(viaCell[i].u, direct[i].u);
    EXPECT_FLOAT_EQ(viaCell[i].rhw, direct[i].rhw);
  }
  for (auto [draw, group] :
       {std::pair{&CCellImage::DrawCellTransformedAdd, 1}, {&CCellImage::DrawCellTransformedSub, 2}}) {
    ASSERT_TRUE((cells.*draw)(0, 0, &id, 0, 0, kWhite));
    EXPECT_EQ(r.texture.quads.back().group, group);
  }
  ASSERT_TRUE(cells.DrawCellTransformed(0, 0, &id, 5, 7, kWhite));
  ExpectNear(r.Last(), {10, 14, 60, 44, 0, 0, 50, 30});
  cells.Reset();
  EXPECT_EQ(cells.GetImage(), nullptr);
  EXPECT_FALSE(cells.DrawCellAdd(0, 0, 0, 0, kWhite));
}

TEST_F(CellImages, ABorrowedTextureDrawsAtItsImageSizeAndWithoutOneNothingHappens) {
  ASSERT_NE(MakeDevice(), nullptr);
  RecordingTexture target;
  ASSERT_TRUE(target.Create(640, 480, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  CTextureImageRef ref;
  EXPECT_FALSE(ref.IsValid());
  EXPECT_EQ(ref.GetSize().cx, 0);
  EXPECT_EQ(ref.GetFormat(), D3DFORMAT(0));
  EXPECT_EQ(ref.GetTileCount().cx, 1);
  // Without a texture the owner's pause and resume do nothing.
  ref.SaveAndRelease();
  ref.RestoreSaved();
  EXPECT_FALSE(ref.DrawImage(0, 0, kWhite));
  ASSERT_TRUE(ref.SetTexture(&target));
  EXPECT_EQ(ref.GetTileCount().cx, 1);
  EXPECT_EQ(ref.GetTileCount().cy, 1);
  EXPECT_EQ(ref.GetSize().cx, 640);
  EXPECT_EQ(ref.GetSize().cy, 480);
  EXPECT_EQ(ref.GetTextureSize().cx, 1024);
  EXPECT_EQ(ref.GetTile(3, 3), &target);
  ASSERT_TRUE(ref.DrawImage(0, 0, kWhite));
  ASSERT_EQ(target.quads.size(), 1u);
  EXPECT_FLOAT_EQ(target.quads[0].v[3].x, 639.5f);
  EXPECT_FLOAT_EQ(target.quads[0].v[3].u, 0.625f);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&ref), 0u);
  // Its notices and Release leave the texture alone; the pause is the texture's.
  ref.OnDeviceLost();
  ref.Release();
  EXPECT_TRUE(target.IsValid());
  ref.SaveAndRelease();
  EXPECT_FALSE(target.IsValid());
  ref.RestoreSaved();
  EXPECT_TRUE(target.IsValid());
  ASSERT_TRUE(ref.SetTexture(nullptr));
  EXPECT_FALSE(ref.IsValid());
  EXPECT_FALSE(ref.DrawImageAdd(0, 0, kWhite));
  EXPECT_FALSE(ref.Fill(0));
}

TEST_F(CellImages, AnOwnedTextureRegistersOnCreateAndForwardsTheReset) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  WriteFileBytes("one.bmp", [] {
    BmpFixture b;
    b.width = 4;
    b.height = 2;
    b.pixels = {0x00FF00, 0x102030, 0x405060, 0x708090, 1, 2, 3, 4};
    return b.Bytes();
  }());
  CSingleTextureImage created, loaded;
  ASSERT_TRUE(created.Create(100, 50, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(created.Fill(0xFF112233));
  loaded.SetColorKey(0xFF102030);
  ASSERT_TRUE(loaded.LoadFromFile("one.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true));
  EXPECT_EQ(loaded.GetPixel(1, 0), 0x00102030u);  // the image's key reached the member
  EXPECT_EQ(loaded.GetPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&created), 1u);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(created.GetTile(0, 0)), 0u);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&loaded), 0u);
  EXPECT_EQ(created.GetTileCount().cx, 1);
  EXPECT_EQ(created.GetTileSize(5, 5).cx, 100);
  EXPECT_EQ(created.GetTextureSize().cx, 128);

  ASSERT_NO_FATAL_FAILURE({
    d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
    d3d8::RegainDeviceFocus(device->GetD3DDevice8());
    ASSERT_TRUE(device->Restore());
  });
  // The member rebuilt itself empty at its size in the default pool.
  ASSERT_TRUE(created.IsValid());
  EXPECT_EQ(created.GetSize().cx, 100);
  EXPECT_EQ(created.GetPool(), D3DPOOL_DEFAULT);
  EXPECT_EQ(loaded.GetPixel(3, 0), 0xFF708090u);  // managed: kept by the device
  created.Release();
  EXPECT_FALSE(created.IsValid());
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&created), 0u);
  // Create registers even when the member's creation fails.
  EXPECT_FALSE(created.Create(0, 10, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&created), 1u);
}

}  // namespace
