// The generic drawable image over a grid of tiles: the tile walk of the
// draws (quads per tile, scaled edges, one viewport per clipped draw, the
// groups' tile draws and the shared perspective centre), fills, reads,
// copies across tile edges and the colour key in the tiles' precision.
#include "image/texture_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "draw_support.h"
#include "foundation/matrix.h"
#include "image/soft_image.h"

namespace {

// One tile draw as a tile received it.
struct TileCall {
  // Index in creation order, row by row: column + row * number of columns.
  int tile;
  std::string draw;
  // dst is in target pixels and src in the receiving tile's own texels, so src starts again at 0
  // in a second tile.
  CFloatRect dst, src;
  // The point a transformed draw turns about; plain draws log 0, 0 and FillRect leaves these
  // defaults.
  float cx = 0, cy = 0;
};

// The draw overrides put nothing on the device: they log their rectangles and return, so a test
// sees exactly what the grid's walk asked for. FillRect alone also does its real work.
class RecordingTile : public CD3DTexture {
 public:
  RecordingTile(std::vector<TileCall>* log, int index) : m_pLog(log), m_Index(index) {}
  bool DrawRect(CFloatRect d, CFloatRect s, D3DCOLOR c) override { return Log("Rect", d, s, 0, 0, c); }
  bool DrawRectAdd(CFloatRect d, CFloatRect s, D3DCOLOR c) override { return Log("RectAdd", d, s, 0, 0, c); }
  bool DrawRectSub(CFloatRect d, CFloatRect s, D3DCOLOR c) override { return Log("RectSub", d, s, 0, 0, c); }
  bool DrawRectReplace(CFloatRect d, CFloatRect s, D3DCOLOR c) override { return Log("RectReplace", d, s, 0, 0, c); }
  // The matrix is left unnamed and unlogged; only the rectangles and the centre can be compared.
  bool DrawTransformedRectAbout(const D3DMATRIX*, CFloatRect d, CFloatRect s, D3DCOLOR c, float x, float y) override {
    return Log("TransformedRectAbout", d, s, x, y, c);
  }
  bool DrawTransformedRectAddAbout(const D3DMATRIX*, CFloatRect d, CFloatRect s, D3DCOLOR c, float x,
                                   float y) override {
    return Log("TransformedRectAddAbout", d, s, x, y, c);
  }
  bool DrawTransformedRectSubAbout(const D3DMATRIX*, CFloatRect d, CFloatRect s, D3DCOLOR c, float x,
                                   float y) override {
    return Log("TransformedRectSubAbout", d, s, x, y, c);
  }
  bool DrawTransformedRectReplaceAbout(const D3DMATRIX*, CFloatRect d, CFloatRect s, D3DCOLOR c, float x,
                                       float y) override {
    return Log("TransformedRectReplaceAbout", d, s, x, y, c);
  }
  // Logs the rectangle in the tile's own coordinates, then hands it to the real fill, because the
  // fill test also reads the pixels back.
  bool FillRect(uint32_t colour, RECT r) override {
    m_pLog->push_back({m_Index, "FillRect", {float(r.left), float(r.top), float(r.right), float(r.bottom)}, {}});
    return CD3DTexture::FillRect(colour, r);
  }
  // Makes the logged draws answer false. The call is logged first, so a failing tile still shows
  // up in the log; FillRect ignores this flag.
  bool fails = false;

 private:
  // The colour has no name because it is dropped here: no test in this fixture can tell one draw
  // colour from another.
  bool Log(const char* draw, CFloatRect d, CFloatRect s, float cx, float cy, D3DCOLOR) {
    m_pLog->push_back({m_Index, draw, d, s, cx, cy});
    return !fails;
  }
  // Not owned. It points at the log of the GridImage that made the tile.
  std::vector<TileCall>* m_pLog;
  int m_Index;
};

// A drawable image over a grid of recording tiles of the given column
// widths and row heights.
class GridImage : public CTextureImage {
 public:
  // width and height are the picture's size and may be smaller than the sums of cols and rows; the
  // difference is the overhang that several tests probe. Empty cols or rows give an image with no
  // tiles, which is how the empty cases are built.
  GridImage(std::vector<int> cols, std::vector<int> rows, int width, int height, D3DFORMAT format = D3DFMT_A8R8G8B8)
      : m_Cols(cols), m_Rows(rows), m_Width(width), m_Height(height) {
    // Rows are the outer loop, so tiles are stored row by row. Tile() depends on this order, and
    // so do the tile numbers in the expected calls: in a 2 x 2 grid, column 0 of row 1 is tile 2.
    for (int h : rows)
      for (int w : cols) {
        auto tile = std::make_unique<RecordingTile>(&log, int(m_Tiles.size()));
        // Cleared before Create, so the tile already has the flag off when its texture is made.
        tile->CImage::SetRegisterFlag(false);
        EXPECT_TRUE(tile->Create(w, h, format, D3DPOOL_MANAGED, false));
        m_Tiles.push_back(std::move(tile));
      }
  }
  // Drops the tiles but keeps the column and row lists, so GetTileCount still answers the old grid
  // afterwards while IsValid turns false.
  void Release() override { m_Tiles.clear(); }
  bool IsValid() override { return !m_Tiles.empty(); }
  // An image without tiles answers format 0 instead of indexing an empty vector.
  D3DFORMAT GetFormat() override { return m_Tiles.empty() ? D3DFORMAT(0) : D3DFORMAT(m_Tiles[0]->GetFormat()); }
  D3DPOOL GetPool() override { return D3DPOOL_MANAGED; }
  SIZE GetTileCount() override { return SIZE{LONG(m_Cols.size()), LONG(m_Rows.size())}; }
  SIZE GetTileSize(int c, int r) override { return Tile(c, r)->GetSize(); }
  using CTextureImage::GetSize;
  // The picture's size, not the sum of the tiles: 600 x 100 for a grid of 512 + 128 by 128.
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  SIZE GetTileTextureSize(int c, int r) override { return Tile(c, r)->GetTextureSize(); }
  SIZE GetTextureSize() override { return SIZE{0, 0}; }
  CD3DTexture* GetTile(int c, int r) override { return Tile(c, r); }
  void SaveAndRelease() override {}
  void RestoreSaved() override {}
  void OnDeviceLost() override {}
  void OnDeviceReset() override {}
  void OnDeviceDestroy() override {}

  // Unchecked: c and r must lie inside the grid.
  RecordingTile* Tile(int c, int r) { return m_Tiles[size_t(c + r * int(m_Cols.size()))].get(); }
  // Shared by the tiles through a raw pointer. It is declared before m_Tiles, so it is destroyed
  // after them and the pointer stays good for a tile's whole life.
  std::vector<TileCall> log;

 private:
  std::vector<int> m_Cols, m_Rows;
  int m_Width, m_Height;
  std::vector<std::unique_ptr<RecordingTile>> m_Tiles;
};

// Compares edge by edge, so a failure names the edge that is off.
void ExpectRect(const CFloatRect& got, const CFloatRect& want) {
  EXPECT_FLOAT_EQ(got.left, want.left);
  EXPECT_FLOAT_EQ(got.top, want.top);
  EXPECT_FLOAT_EQ(got.right, want.right);
  EXPECT_FLOAT_EQ(got.bottom, want.bottom);
}

// One expected tile draw; the draw's name is passed once to ExpectCalls because the calls of one
// image draw share it.
struct WantCall {
  int tile;
  CFloatRect dst, src;
};

// Order counts: entry i of the log must be entry i of want. The size is asserted first, which
// keeps got[i] in range; that assert leaves only this helper, and the calling test goes on.
void ExpectCalls(const std::vector<TileCall>& got, const char* draw, const std::vector<WantCall>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("tile call " + std::to_string(i));
    EXPECT_EQ(got[i].tile, want[i].tile);
    EXPECT_EQ(got[i].draw, draw);
    ExpectRect(got[i].dst, want[i].dst);
    ExpectRect(got[i].src, want[i].src);
  }
}

using TextureImages = ImageOnDevice;
// Only fills the colour parameter; RecordingTile does not log it.
const D3DCOLOR kWhite = 0xFFFFFFFF;

// The source is cut at the tile edges and the target in the same proportion, so the right edge of
// one quad is the left edge of the next.
TEST_F(TextureImages, EachTileTheSourceTouchesDrawsOneQuadMeetingItsNeighbour) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    const char* name;
    std::vector<int> cols, rows;
    // The picture's size, which can be less than the grid's: in the overhang case a source 120
    // wide is drawn whole from a 128 tile although the picture is 100 wide.
    int w, h;
    CFloatRect dst, src;
    // Take the case scaled by 2: the source runs from 500 to 540 and the tile edge is at 512. Tile
    // 0 gets 12 texels, which become 24 pixels, 10 to 34; tile 1 gets the other 28, pixels 34 to
    // 90, read from its own 0 to 28. When mirrored the scale is -1, so the target runs from 128
    // down to 64 and on to 0.
    std::vector<WantCall> want;
  } cases[] = {
      {"600 x 100 in 512 + 128",
       {512, 128},
       {128},
       600,
       100,
       {0, 0, 600, 100},
       {0, 0, 600, 100},
       {{0, {0, 0, 512, 100}, {0, 0, 512, 100}}, {1, {512, 0, 600, 100}, {0, 0, 88, 100}}}},
      {"one tile, a rectangle onto a rectangle",
       {256},
       {256},
       200,
       200,
       {100, 100, 200, 150},
       {50, 0, 150, 50},
       {{0, {100, 100, 200, 150}, {50, 0, 150, 50}}}},
      {"straddling, scaled by 2",
       {512, 128},
       {64},
       600,
       64,
       {10, 0, 90, 100},
       {500, 0, 540, 50},
       {{0, {10, 0, 34, 100}, {500, 0, 512, 50}}, {1, {34, 0, 90, 100}, {0, 0, 28, 50}}}},
      {"four tiles, mirrored",
       {64, 64},
       {64, 64},
       128,
       128,
       {128, 0, 0, 128},
       {0, 0, 128, 128},
       {{0, {128, 0, 64, 64}, {0, 0, 64, 64}},
        {1, {64, 0, 0, 64}, {0, 0, 64, 64}},
        {2, {128, 64, 64, 128}, {0, 0, 64, 64}},
        {3, {64, 64, 0, 128}, {0, 0, 64, 64}}}},
      {"a source in the second row only",
       {64, 64},
       {64, 64},
       128,
       128,
       {0, 0, 20, 20},
       {70, 70, 90, 90},
       {{3, {0, 0, 20, 20}, {6, 6, 26, 26}}}},
      {"a source reaching into the overhang",
       {128},
       {128},
       100,
       100,
       {0, 0, 120, 10},
       {0, 0, 120, 10},
       {{0, {0, 0, 120, 10}, {0, 0, 120, 10}}}},
      {"a source beyond the grid", {128}, {128}, 100, 100, {0, 0, 10, 10}, {200, 0, 210, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridImage image(c.cols, c.rows, c.w, c.h);
    // True is expected even for the source beyond the grid: drawing nothing there is not a
    // failure.
    EXPECT_TRUE(image.DrawRect(c.dst, c.src, kWhite));
    ExpectCalls(image.log, "Rect", c.want);
  }
  // The At and Image forms: the source at its own size, the whole image.
  GridImage image({512, 128}, {128}, 600, 100);
  ASSERT_TRUE(image.DrawImage(0, 0, kWhite));
  ExpectCalls(image.log, "Rect", cases[0].want);
  image.log.clear();
  // The source keeps its own size and splits at 512: 2 texels land on 3 to 5 and the remaining 8
  // on 5 to 13.
  ASSERT_TRUE(image.DrawAt(3, 4, {510, 0, 520, 8}, kWhite));
  ExpectCalls(image.log, "Rect", {{0, {3, 4, 5, 12}, {510, 0, 512, 8}}, {1, {5, 4, 13, 12}, {0, 0, 8, 8}}});
  // A failing tile makes the draw false; the other tiles still draw.
  image.log.clear();
  // The first tile is the one that fails, so two logged calls prove that the walk went on after
  // the failure.
  image.Tile(0, 0)->fails = true;
  EXPECT_FALSE(image.DrawImage(0, 0, kWhite));
  EXPECT_EQ(image.log.size(), 2u);
}

// The plain, adding, subtracting and replacing groups each have Image, At and Rect forms, some
// clipped or transformed. A sample of them is checked for ending in the right tile method with the
// same two quads.
TEST_F(TextureImages, EveryFormOfAGroupEndsInThatGroupsTileDraws) {
  ASSERT_NE(MakeDevice(), nullptr);
  GridImage image({512, 128}, {128}, 600, 100);
  D3DMATRIX m;
  MatrixIdentity(&m);
  // The clip is the whole 800 x 600 target, so the clipped forms cut nothing and can share the
  // expected rectangles.
  const RECT all{0, 0, 800, 600};
  const CFloatRect r{0, 0, 600, 100};
  struct Case {
    const char* name;
    std::function<bool()> draw;
    const char* tileDraw;
  } cases[] = {
      {"DrawImageAdd", [&] { return image.DrawImageAdd(0, 0, kWhite); }, "RectAdd"},
      {"DrawAtSubClipped", [&] { return image.DrawAtSubClipped(0, 0, r, all, kWhite); }, "RectSub"},
      {"DrawRectReplace", [&] { return image.DrawRectReplace(r, r, kWhite); }, "RectReplace"},
      {"DrawImageClipped", [&] { return image.DrawImageClipped(0, 0, all, kWhite); }, "Rect"},
      {"DrawTransformedImage", [&] { return image.DrawTransformedImage(&m, 0, 0, kWhite); }, "TransformedRectAbout"},
      {"DrawTransformedAtAdd", [&] { return image.DrawTransformedAtAdd(&m, 0, 0, r, kWhite); },
       "TransformedRectAddAbout"},
      {"DrawTransformedRectSubClipped", [&] { return image.DrawTransformedRectSubClipped(&m, r, r, all, kWhite); },
       "TransformedRectSubAbout"},
      {"DrawTransformedImageReplaceClipped",
       [&] { return image.DrawTransformedImageReplaceClipped(&m, 0, 0, all, kWhite); }, "TransformedRectReplaceAbout"},
      {"the device layer's replacing draw (x, y, w, h)",
       [&] {
         // With the corner at 0, 0 the width and height equal the right and bottom edges, so the
         // shared expectation holds here too.
         const float src[4] = {0, 0, 600, 100}, dst[4] = {0, 0, 600, 100};
         // Called through the base interface, whose overload takes float arrays.
         return static_cast<ITextureImage&>(image).DrawRectReplace(src, dst, kWhite);
       },
       "RectReplace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One image serves all the cases, so the calls of the previous one must go first.
    image.log.clear();
    ASSERT_TRUE(c.draw());
    ExpectCalls(image.log, c.tileDraw,
                {{0, {0, 0, 512, 100}, {0, 0, 512, 100}}, {1, {512, 0, 600, 100}, {0, 0, 88, 100}}});
    // Every tile of a transformed draw turns about the whole image's centre.
    if (std::string(c.tileDraw).find("Transformed") == 0)
      for (const TileCall& t : image.log) {
        // Half of 600 x 100, for both tiles. If each tile turned about its own middle, x 256 and
        // 556, the two parts would come apart at the seam.
        EXPECT_FLOAT_EQ(t.cx, 300);
        EXPECT_FLOAT_EQ(t.cy, 50);
      }
  }
}

// The viewport is set once before the tiles and put back once after them, whether or not a tile
// fails.
TEST_F(TextureImages, AClippedDrawSetsOneViewportAroundTheWalkAndRestoresIt) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  GridImage image({64, 64}, {64, 64}, 128, 128);
  // The failing tile is the last of the four; the restoring call must still follow it.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing draw" : "draw");
    image.Tile(1, 1)->fails = fails;
    d3d8::StartRecording();
    EXPECT_EQ(image.DrawAtClipped(0, 0, {0, 0, 128, 128}, RECT{10, 20, 110, 220}, kWhite), !fails);
    d3d8::StopRecording();
    // RECT holds edges and a viewport holds a size: 10, 20, 110, 220 becomes 10, 20 with 100 x
    // 200. The second call brings back the full target. The recording tiles add no device calls of
    // their own.
    EXPECT_EQ(DrawCalls(d3d8::TakeRecordedCalls()),
              (std::vector<std::string>{CallText("SetViewport", {10, 20, 100, 200}),
                                        CallText("SetViewport", {0, 0, 800, 600})}));
  }
  // An empty image touches nothing; a clip outside the target draws nothing.
  GridImage empty({}, {}, 0, 0);
  image.log.clear();
  d3d8::StartRecording();
  EXPECT_FALSE(empty.DrawImageClipped(0, 0, RECT{0, 0, 10, 10}, kWhite));
  // The clip ends at x = -10, left of the target. Nothing is left to draw, which counts as
  // success, unlike the empty image above.
  EXPECT_TRUE(image.DrawImageSubClipped(0, 0, RECT{-50, 0, -10, 100}, kWhite));
  d3d8::StopRecording();
  EXPECT_TRUE(DrawCalls(d3d8::TakeRecordedCalls()).empty());
  EXPECT_TRUE(image.log.empty());
}

TEST_F(TextureImages, FillsAndReadsFindTheirTilesOverhangIncluded) {
  ASSERT_NE(MakeDevice(), nullptr);
  GridImage image({64, 64}, {64, 32}, 100, 90);  // overhang: x 100..127, y 90..95
  // The arguments are left, top, right, bottom. The rectangle crosses both edges at 64, so tile 3
  // receives 96 - 64 = 32 by 80 - 64 = 16.
  ASSERT_TRUE(image.FillRect(0xFF102030, 32, 16, 96, 80));
  ExpectCalls(image.log, "FillRect",
              {{0, {32, 16, 64, 64}, {}}, {1, {0, 16, 32, 64}, {}}, {2, {32, 0, 64, 16}, {}}, {3, {0, 0, 32, 16}, {}}});
  image.log.clear();
  // Starts at x = 200, past the grid's 128: no tile is touched and the fill still succeeds.
  EXPECT_TRUE(image.FillRect(0xFFFFFFFF, 200, 0, 300, 10));
  EXPECT_TRUE(image.log.empty());
  EXPECT_EQ(image.GetPixel(32, 16), 0xFF102030u);
  // The right and bottom edges are exclusive: 95, 79 is the last filled pixel and 96, 79 is
  // already outside.
  EXPECT_EQ(image.GetPixel(95, 79), 0xFF102030u);
  EXPECT_EQ(image.GetPixel(96, 79), 0u);
  EXPECT_EQ(image.GetPixel(31, 16), 0u);
  // The overhang answers from its tile; beyond the grid 0.
  image.Tile(1, 1)->SetPixel(60, 28, 0x00ABCDEF);
  // Tile 1, 1 starts at 64, 64, so its 60, 28 is the image's 124, 92, outside the 100 x 90
  // picture. The alpha passed as 0 reads back as 255.
  EXPECT_EQ(image.GetPixel(124, 92), 0xFFABCDEFu);
  EXPECT_EQ(image.GetPixel(128, 92), 0u);
  EXPECT_EQ(image.GetPixel(0, 96), 0u);
  EXPECT_EQ(image.GetPixel(-1, 0), 0u);
  ASSERT_TRUE(image.Fill(0x80FFFFFF));
  EXPECT_EQ(image.GetPixel(99, 89), 0x80FFFFFFu);
  EXPECT_EQ(image.GetPixel(100, 89), 0u);  // the fill stops at the image
  ASSERT_TRUE(image.Clear());
  EXPECT_EQ(image.GetPixel(50, 50), 0u);
  GridImage empty({}, {}, 0, 0);
  EXPECT_FALSE(empty.Fill(0));
  EXPECT_EQ(empty.GetPixel(0, 0), 0u);
}

TEST_F(TextureImages, CopiesCrossTileEdgesAndReadBack) {
  ASSERT_NE(MakeDevice(), nullptr);
  CSoftImage picture;
  ASSERT_TRUE(picture.Create(600, 40, false, false, D3DFMT_A8R8G8B8, 0));
  // Gives each pixel of the 600 x 40 picture its own value: the low byte of x in red, the rest of
  // x from bit 12 and y in blue. Pixel 501, 2 is 0xFFF51002. Alpha is full, so the blending copy
  // below must reproduce it exactly.
  auto colour = [](int x, int y) {
    return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(x >> 8) << 12 | uint32_t(y);
  };
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 600; ++x) picture.SetPixel(x, y, colour(x, y));
  GridImage image({512, 128}, {64}, 620, 64);
  // The target corner comes first, then the source corner and the size. The picture lands on x 10
  // to 609 and y 10 to 49, across the tile edge at 512.
  ASSERT_TRUE(image.UploadFromImage(&picture, 10, 10, 0, 0, 600, 40));
  EXPECT_EQ(image.GetPixel(10, 10), colour(0, 0));
  EXPECT_EQ(image.GetPixel(511, 12), colour(501, 2));
  EXPECT_EQ(image.GetPixel(512, 12), colour(502, 2));  // first column of the second tile
  // The same pixel asked of the tile itself: image column 512 is its column 0.
  EXPECT_EQ(image.Tile(1, 0)->GetPixel(0, 12), colour(502, 2));
  EXPECT_EQ(image.GetPixel(609, 49), colour(599, 39));
  EXPECT_EQ(image.GetPixel(9, 10), 0u);

  // Tile to tile into a grid cut elsewhere.
  GridImage other({256, 256, 128}, {32, 32}, 640, 64);
  // Source 10, 10 goes to 0, 0, so the source's edge falls at target x = 502 while the target has
  // its own at 256, 512 and y = 32. The probes sit on both sides of these cuts.
  ASSERT_TRUE(other.CopyFromTextureImage(&image, 0, 0, 10, 10, 600, 40));
  for (auto [x, y] : {std::pair{0, 0}, {255, 31}, {256, 32}, {501, 5}, {502, 5}, {599, 39}})
    EXPECT_EQ(other.GetPixel(x, y), colour(x, y)) << x << "," << y;

  // Read back into a CPU image over a grey background: opaque pixels land
  // as they are, one part per tile.
  CSoftImage back;
  ASSERT_TRUE(back.Create(600, 40, false, false, D3DFMT_A8R8G8B8, 0));
  // Grey differs from the copied colours, so a part that was left out would show.
  ASSERT_TRUE(back.Fill(0xFF808080));
  ASSERT_TRUE(BlendTextureImageToImage(&back, &other, 0, 0, 0, 0, 600, 40));
  for (auto [x, y] : {std::pair{0, 0}, {255, 31}, {256, 32}, {511, 39}, {512, 0}, {599, 39}})
    EXPECT_EQ(back.GetPixel(x, y), colour(x, y)) << x << "," << y;
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(600, 40, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(CopyTextureImageToTexture(&texture, &image, 0, 0, 10, 10, 600, 40));
  for (auto [x, y] : {std::pair{0, 0}, {501, 39}, {502, 0}, {599, 39}})
    EXPECT_EQ(texture.GetPixel(x, y), colour(x, y)) << x << "," << y;

  GridImage empty({}, {}, 0, 0);
  // A null or empty partner is refused with false in each of these calls.
  EXPECT_FALSE(BlendTextureImageToImage(&back, &empty, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(BlendTextureImageToImage(nullptr, &image, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(CopyTextureImageToTexture(&texture, nullptr, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(image.UploadFromImage(nullptr, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(empty.UploadFromImage(&picture, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(image.UploadFromTexture(nullptr, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(empty.Clear());
  // Through a texture's surface.
  GridImage fromTexture({512, 128}, {64}, 620, 64);
  // Takes a 20 x 40 piece starting at x = 500, so the target's column 19 holds picture column 519.
  ASSERT_TRUE(fromTexture.UploadFromTexture(&texture, 0, 0, 500, 0, 20, 40));
  EXPECT_EQ(fromTexture.GetPixel(0, 0), colour(500, 0));
  EXPECT_EQ(fromTexture.GetPixel(19, 39), colour(519, 39));
  // The upload must give the surface back; the texture does not stay acquired.
  EXPECT_FALSE(texture.IsSurfaceAcquired());
}

TEST_F(TextureImages, TheColourKeyComesInTheTilesPrecision) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    D3DFORMAT format;
    uint32_t want;
  } cases[] = {
      {D3DFMT_R5G6B5, 0x00F88040},   {D3DFMT_X1R5G5B5, 0x00F88040}, {D3DFMT_A1R5G5B5, 0x00F88040},
      {D3DFMT_A4R4G4B4, 0x00F08040}, {D3DFMT_X4R4G4B4, 0x00F08040}, {D3DFMT_A8R3G3B2, 0x00E08040},
      {D3DFMT_A8R8G8B8, 0x00FF8040}, {D3DFMT_X8R8G8B8, 0x00FF8040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    GridImage image({8}, {8}, 8, 8, c.format);
    ASSERT_EQ(image.GetFormat(), c.format);
    // Red FF has low bits to lose: 5 bits keep F8, 4 bits F0 and 3 bits E0. Green 80 and blue 40
    // fit even in 3 and 2 bits, so they come through unchanged.
    image.SetColorKey(0x00FF8040);
    EXPECT_EQ(image.GetColourKey(), c.want);
  }
  // An empty image answers the key as stored, alpha included.
  GridImage empty({}, {}, 0, 0);
  // The key an image has before SetColorKey is called: opaque green.
  EXPECT_EQ(empty.GetColourKey(), 0xFF00FF00u);
  empty.SetColorKey(0x12FF8041);
  EXPECT_EQ(empty.GetColourKey(), 0x12FF8041u);
  // A key with low bits set in every channel loses them all.
  GridImage r3g3b2({8}, {8}, 8, 8, D3DFMT_A8R3G3B2);
  r3g3b2.SetColorKey(0xFF3F7F7F);
  // Red 3F keeps its top 3 bits, 20; green 7F becomes 60; blue 7F keeps 2 bits, 40. The alpha
  // comes out as 0.
  EXPECT_EQ(r3g3b2.GetColourKey(), 0x00206040u);
}

}  // namespace
