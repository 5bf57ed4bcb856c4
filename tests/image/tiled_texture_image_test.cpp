// The tiled image: tile sizes per axis and on square-only devices, creation
// and its fall-back, loading with the picture's edge repeated into the
// overhang, a large picture drawn seamlessly from its tiles, and the
// rebuilds after a device reset or an owner's release.
#include "image/tiled_texture_image.h"

#include <gtest/gtest.h>

#include "d3d/reset_notify_registry.h"
#include "draw_support.h"

namespace {

using TiledImages = ImageOnDevice;

// Reads the widths along the first row or the heights down the first column. That describes the
// whole grid, since tiles in one column share a width and tiles in one row share a height.
std::vector<int> Sizes(CTiledTextureImage& image, bool columns) {
  std::vector<int> out;
  const SIZE n = image.GetTileCount();
  for (int i = 0; i < (columns ? n.cx : n.cy); ++i) {
    const SIZE s = columns ? image.GetTileSize(i, 0) : image.GetTileSize(0, i);
    out.push_back(columns ? s.cx : s.cy);
  }
  return out;
}

// A picture whose every pixel differs from its neighbours.
uint32_t Pattern(int x, int y) {
  // Three different mixes of x and y, each cut to 8 bits, so a picture shifted by a pixel or a row
  // does not match. Pixel 2, 0 is 0x0E0202. There is no alpha; tests that compare whole texels add
  // 0xFF000000.
  return uint32_t((x * 7 + y * 3) & 255) << 16 | uint32_t((x ^ y) & 255) << 8 | uint32_t((x + 5 * y) & 255);
}

BmpFixture Picture(int w, int h) {
  BmpFixture b;
  b.width = w;
  b.height = h;
  // Row by row from the top, so pixel x, y is pixels[y * w + x]; later tests overwrite single
  // entries by that rule.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.pixels.push_back(Pattern(x, y));
  return b;
}

// The tiles must cover the extent without passing the maximum. 130 leaves 2 pixels after 128, and
// they get a tile of 32. The pairs 240 and 241, and 960 and 961, stand on either side of the
// switch from several tiles to one larger tile. For 1023 with 512 at most, the halving tiles down
// to 2 sum to 1022, and the last pixel again takes a 32.
TEST(TileSizes, EachAxisIsCutIntoPowersOfTwo) {
  struct Case {
    unsigned extent, maximum;
    std::vector<int> tiles;
  } cases[] = {
      {1, 1024, {1}},
      {16, 1024, {16}},
      {100, 1024, {128}},
      {128, 1024, {128}},
      {130, 1024, {128, 32}},
      {240, 1024, {128, 64, 32, 32}},
      {241, 1024, {256}},
      {300, 1024, {256, 64}},
      {480, 1024, {256, 128, 64, 32}},
      {600, 1024, {512, 128}},
      {800, 1024, {512, 256, 32}},
      {960, 1024, {512, 256, 128, 64}},
      {961, 1024, {1024}},
      {1025, 1024, {1024, 32}},
      {1100, 1024, {1024, 128}},
      {3000, 1024, {1024, 1024, 512, 256, 128, 64}},
      {700, 512, {512, 256}},
      {1023, 512, {512, 256, 128, 64, 32, 16, 8, 4, 2, 32}},
  };
  for (const Case& c : cases) EXPECT_EQ(TileSizes(c.extent, c.maximum), c.tiles) << c.extent << " / " << c.maximum;
  // An extent of zero gives no tiles at all.
  EXPECT_TRUE(TileSizes(0, 1024).empty());
}

TEST_F(TiledImages, CreateLaysTheGridOutForTheDevice) {
  struct Case {
    const char* name;
    // When set, the device takes square textures only, and the table expects one tile size for
    // both axes: 300 x 100 becomes a single 512 x 512.
    bool square;
    UINT maximum;
    int w, h;
    std::vector<int> cols, rows;
    // The sum of the tiles on each axis: 512 + 256 + 32 = 800 and 512 + 128 = 640, so an 800 x 600
    // picture has 40 spare rows.
    SIZE texture;
  } cases[] = {
      {"800 x 600", false, 1024, 800, 600, {512, 256, 32}, {512, 128}, {800, 640}},
      {"1280 x 720", false, 1024, 1280, 720, {1024, 256}, {512, 256}, {1280, 768}},
      {"64 x 64", false, 1024, 64, 64, {64}, {64}, {64, 64}},
      {"129 x 10", false, 1024, 129, 10, {128, 32}, {16}, {160, 16}},
      {"700 wide, 512 at most", false, 512, 700, 20, {512, 256}, {32}, {768, 32}},
      {"square-only 300 x 100", true, 1024, 300, 100, {512}, {512}, {512, 512}},
      {"square-only 1500 x 600", true, 1024, 1500, 600, {1024, 1024}, {1024}, {2048, 1024}},
      {"square-only 1 x 1", true, 1024, 1, 1, {1}, {1}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both limits are set before MakeDevice, so the device is created under them.
    d3d8::SetSquareTexturesOnly(c.square);
    d3d8::SetMaxTextureSize(c.maximum, c.maximum);
    ASSERT_NE(MakeDevice(), nullptr);
    CTiledTextureImage image;
    ASSERT_TRUE(image.Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    EXPECT_EQ(Sizes(image, true), c.cols);
    EXPECT_EQ(Sizes(image, false), c.rows);
    EXPECT_EQ(image.GetTileCount().cx * image.GetTileCount().cy, LONG(c.cols.size() * c.rows.size()));
    EXPECT_EQ(image.GetSize().cx, c.w);
    EXPECT_EQ(image.GetSize().cy, c.h);
    // The texture size counts the overhang, while GetSize above answers the size that was asked
    // for.
    EXPECT_EQ(image.GetTextureSize().cx, c.texture.cx);
    EXPECT_EQ(image.GetTextureSize().cy, c.texture.cy);
    EXPECT_EQ(image.GetFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.GetPool(), D3DPOOL_MANAGED);
    // Only a load gives the image a file name.
    EXPECT_TRUE(image.GetFileName().empty());
    // One past the last column, and below it one past the last row: the answer is null, not a
    // neighbouring tile.
    EXPECT_EQ(image.GetTile(int(c.cols.size()), 0), nullptr);
    EXPECT_EQ(image.GetTile(0, int(c.rows.size())), nullptr);
    // The tiles go before the device does. Destroying the device lets the next case make one with
    // its own limits.
    image.Release();
    CDirect3D8Manager::Destroy(Hwnd());
  }
}

TEST_F(TiledImages, RefusedSizesAndFailedTilesLeaveTheImageEmpty) {
  CTiledTextureImage image;
  EXPECT_FALSE(image.Create(10, 10, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));  // no device yet
  ASSERT_NE(MakeDevice(), nullptr);
  EXPECT_FALSE(image.Create(0, 10, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(image.Create(10, -1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(image.CreateFromImageFile(nullptr, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(image.LoadFromFile("missing.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // After a missing device, a zero and a negative size, a null name and a missing file, the image
  // is still empty.
  EXPECT_FALSE(image.IsValid());
  // Every texture creation fails: A8R8G8B8 is tried once more whole in
  // A4R4G4B4; R5G6B5 is not retried by the image.
  d3d8::SetMethodFailure("CreateTexture", E_OUTOFMEMORY);
  struct Case {
    D3DFORMAT format;
    // The formats of the CreateTexture calls, in order. One entry per format also shows that an
    // attempt stops at its first failed tile, since 800 x 600 would need six.
    std::vector<uint64_t> tried;
  } cases[] = {{D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}}, {D3DFMT_R5G6B5, {D3DFMT_R5G6B5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    d3d8::StartRecording();
    EXPECT_FALSE(image.Create(800, 600, c.format, D3DPOOL_MANAGED, false));
    d3d8::StopRecording();
    std::vector<uint64_t> tried;
    // Argument 4, counted from 0, is the format in CreateTexture's parameter list.
    for (const auto& call : d3d8::TakeRecordedCalls())
      if (call.method == "CreateTexture") tried.push_back(call.args[4]);
    EXPECT_EQ(tried, c.tried);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetSize().cx, 0);
  }
  // Takes the forced failure away again, so later creations can succeed.
  d3d8::SetMethodFailure("CreateTexture", S_OK);
}

// A 100 x 100 picture in a 128 tile leaves 28 spare columns and rows. Column 100 repeats column 99
// and row 100 repeats row 99, so linear filtering at the picture's edge mixes a colour with itself
// and not with the empty texels beyond.
TEST_F(TiledImages, ALoadFillsEachTileAndRepeatsThePicturesEdgeOnce) {
  ASSERT_NE(MakeDevice(), nullptr);
  WriteFileBytes("pict.bmp", Picture(100, 100).Bytes());
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("pict.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(image.GetFileName(), "pict.bmp");
  ASSERT_EQ(image.GetTileCount().cx, 1);
  ASSERT_EQ(image.GetTileTextureSize(0, 0).cx, 128);
  const std::vector<uint32_t> px = ReadTexture(*image.GetTile(0, 0));
  ASSERT_EQ(px.size(), 128u * 128u);
  auto at = [&](int x, int y) { return px[size_t(y) * 128 + size_t(x)]; };
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Stays 0 for the rest of the overhang, including the corner texel 100, 100, which neither
      // copy reaches.
      uint32_t want = 0;
      if (x < 100 && y < 100)
        want = 0xFF000000 | Pattern(x, y);
      else if (x == 100 && y < 100)
        want = 0xFF000000 | Pattern(99, y);
      else if (y == 100 && x < 100)
        want = 0xFF000000 | Pattern(x, 99);
      // Stops at the first wrong texel instead of reporting thousands.
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }
}

TEST_F(TiledImages, A800x600PictureIsDrawnSeamlesslyFromItsTiles) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  WriteFileBytes("bg.bmp", Picture(800, 600).Bytes());
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("bg.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Three columns, 512 + 256 + 32, by two rows, 512 + 128.
  ASSERT_EQ(image.GetTileCount().cx * image.GetTileCount().cy, 6);
  // Point sampling shows gaps or shifted tiles; linear sampling also shows colours bleeding in at
  // the seams. At scale 1 both must give the picture exactly.
  for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
    SCOPED_TRACE(filter == D3DTEXF_POINT ? "point" : "linear");
    ASSERT_TRUE(device->SetTextureFilter(0, filter, filter));
    ASSERT_TRUE(device->BeginScene());
    // The clear colour is magenta, so a pixel that no tile covers fails the comparison.
    ASSERT_TRUE(device->ClearTarget(0xFFFF00FF));
    ASSERT_TRUE(image.DrawImage(0, 0, 0xFFFFFFFF));
    ASSERT_TRUE(device->EndScene());
    UINT w = 0, h = 0;
    const std::vector<uint32_t> px = ReadBackBuffer(device, &w, &h);
    ASSERT_EQ(px.size(), 800u * 600u);
    // Counts each wrong pixel, but only the first five are printed.
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if ((px[size_t(y) * 800 + size_t(x)] & 0xFFFFFF) != Pattern(x, y) && wrong++ < 5)
          ADD_FAILURE() << x << "," << y << ": " << std::hex << px[size_t(y) * 800 + size_t(x)];
    EXPECT_EQ(wrong, 0);
  }
}

// Four images go through one device loss: one loaded, one created, one released by its owner
// beforehand and one kept out of the registry. Each must end in a different state.
TEST_F(TiledImages, LoadedAndCreatedImagesComeBackAfterAResetAndOwnersReleaseSurvivesIt) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  BmpFixture keyed = Picture(40, 30);
  // Pixel 0 has the default key's colour and pixel 1 the key set on loaded below, so the two keys
  // can be told apart.
  keyed.pixels[0] = 0x00FF00;
  keyed.pixels[1] = 0x123456;
  WriteFileBytes("keyed.bmp", keyed.Bytes());
  CTiledTextureImage loaded, created, paused, unregistered;
  // Set before the load, because the load is what applies the key.
  loaded.SetColorKey(0xFF123456);
  ASSERT_TRUE(loaded.LoadFromFile("keyed.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true));
  // The final true asks for a render target here; in LoadFromFile the same position turns on
  // colour keying.
  ASSERT_TRUE(created.Create(300, 20, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(paused.LoadFromFile("keyed.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Must come before the load for the image to stay out of the registry.
  unregistered.SetRegisterFlag(false);
  ASSERT_TRUE(unregistered.LoadFromFile("keyed.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&loaded), 1u);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&unregistered), 0u);
  EXPECT_EQ(loaded.GetPixel(1, 0), 0x00123456u);  // keyed with its own key
  EXPECT_EQ(loaded.GetPixel(0, 0), 0xFF00FF00u);
  // The owner's release frees the tiles, notes this in the saved parameters and takes the image
  // out of the registry, so the coming reset passes it by.
  paused.SaveAndRelease();
  EXPECT_FALSE(paused.IsValid());
  EXPECT_TRUE(paused.GetSavedParams().released);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&paused), 0u);

  // The file changes while the device is lost: a rebuilt image shows it.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  BmpFixture changed = keyed;
  changed.pixels[2] = 0xABCDEF;
  // Written between the loss and the restore, so a rebuilt image can only get the new pixel by
  // reading the file again.
  WriteFileBytes("keyed.bmp", changed.Bytes());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());

  ASSERT_TRUE(loaded.IsValid());
  EXPECT_EQ(loaded.GetPixel(2, 0), 0xFFABCDEFu);
  EXPECT_EQ(loaded.GetPixel(1, 0), 0x00123456u);  // the key survived
  EXPECT_TRUE(loaded.IsColourKeyed());
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&loaded), 1u);
  EXPECT_FALSE(loaded.GetSavedParams().deviceLost);
  ASSERT_TRUE(created.IsValid());
  // A created image has no file to read: its size, format and pool come back.
  EXPECT_EQ(created.GetSize().cx, 300);
  EXPECT_EQ(created.GetFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(created.GetPool(), D3DPOOL_DEFAULT);
  EXPECT_FALSE(created.GetTile(0, 0)->IsRenderTarget());  // not remembered
  EXPECT_FALSE(paused.IsValid());                         // left alone
  EXPECT_TRUE(paused.GetSavedParams().released);
  // Already out of the registry, it never heard of the loss, so only released is set.
  EXPECT_FALSE(paused.GetSavedParams().deviceLost);
  // Still the old pixel: the managed texture lived through the reset without being loaded again.
  EXPECT_EQ(unregistered.GetPixel(2, 0), 0xFF000000 | Pattern(2, 0));  // not told, not rebuilt

  // The owner undoes its own release. The rebuild reads the file as it is now, registers the image
  // again and clears the released mark.
  paused.RestoreSaved();
  ASSERT_TRUE(paused.IsValid());
  EXPECT_EQ(paused.GetPixel(2, 0), 0xFFABCDEFu);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&paused), 1u);
  EXPECT_FALSE(paused.GetSavedParams().released);
  // An empty image saves nothing.
  CTiledTextureImage empty;
  // With no tiles there is nothing to remember, so the image is not marked as released.
  empty.SaveAndRelease();
  EXPECT_FALSE(empty.GetSavedParams().released);
}

TEST_F(TiledImages, AFailedRebuildStaysRegisteredAndEmpty) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  WriteFileBytes("gone.bmp", Picture(20, 20).Bytes());
  CTiledTextureImage image;
  ASSERT_TRUE(image.LoadFromFile("gone.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  // Removed while the device is lost, so the rebuild during Restore finds no file.
  std::filesystem::remove("gone.bmp");
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  // The device's own restore succeeds even though one image could not be rebuilt.
  ASSERT_TRUE(device->Restore());
  EXPECT_FALSE(image.IsValid());
  // Staying registered means the image goes on hearing of later losses and resets while it is
  // empty.
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&image), 1u);
  // The next loss records an empty recipe, and its reset makes nothing.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  ASSERT_TRUE(device->IsDeviceLost());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(image.GetSize().cx, 0);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&image), 1u);
  // An explicit Release takes the image out of the registry even when it holds no tiles.
  image.Release();
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&image), 0u);
}

}  // namespace
