// CTextCanvas: plain text at the three qualities against the layer's own
// drawing, the shadow and edge kinds against a plain model of their blends,
// sizes and margins, failures, Restore, and a contact sheet to look at.
#include "image/text_canvas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/soft_image.h"
#include "pixel/core/alpha_mul_table.h"
#include "platform/raster/png_writer.h"

namespace {

// The order has to match the indices passed to SetFaceByIndex, because ModelCoverage looks a face
// up here by the same number.
const char* const kFaceNames[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

class TextCanvasTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so a test run on its own doesn't depend on another one
  // having built the tables.
  void SetUp() override { BuildPixelTables(); }
};

// Alpha values in rows without padding, held as int so that the models can compute with them
// without wrapping at 255.
struct Plane {
  int width = 0, height = 0;
  std::vector<int> a;
  // At needs a position inside the plane. Get accepts any position and gives 0 outside, so the
  // tests can read a shifted plane without clipping first.
  int& At(int x, int y) { return a[size_t(y) * width + x]; }
  int Get(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : a[size_t(y) * width + x];
  }
};

// An image without a plane gives zeros at the image's size, so a comparison fails on values
// instead of reading through null.
Plane PlaneOf(CImage& image) {
  Plane p;
  p.width = image.GetSize().cx;
  p.height = image.GetSize().cy;
  p.a.resize(size_t(p.width) * p.height);
  // Taken before the bits are fetched and held until the copy is done.
  CImageLock lock(&image);
  const BYTE* bits = image.GetAlphaBits();
  if (!bits) return p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.At(x, y) = bits[size_t(y) * image.GetAlphaPitch() + x];
  return p;
}

// White-on-black coverage of the text drawn straight with the layer at s
// times the size, each line at s x (height + spacing) below the last,
// averaged over s x s blocks of the w x h result.
Plane ModelCoverage(int face, int height, int spacing, const std::string& text, int s, int w, int h) {
  // Rows of a 24-bit DIB are padded to 4 bytes: 10 pixels take 30 bytes and get a pitch of 32.
  const int W = w * s, H = h * s, pitch = (W * 3 + 3) & ~3;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = W;
  // A negative height makes the DIB top-down, so row y starts at y * pitch and no flip is needed
  // when reading.
  info.bmiHeader.biHeight = -H;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* p = nullptr;
  // Nothing fills the bitmap before drawing; the model relies on a new section starting as zeros,
  // which is the black background.
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  const uint8_t* bits = static_cast<uint8_t*>(p);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, section);
  HFONT font = CreateFontA(height * s, 0, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, kFaceNames[face]);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  // Without this each line would paint its background box and could erase parts of the line above
  // where they overlap.
  SetBkMode(dc, TRANSPARENT);
  size_t start = 0;
  // The loop ends after the piece that has no line feed behind it, so a text without any is drawn
  // once and an empty last line still takes its turn.
  for (int line = 0;; ++line) {
    const size_t end = text.find('\n', start);
    const std::string t = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    TextOutA(dc, 0, line * (height + spacing) * s, t.data(), int(t.size()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Plane out;
  out.width = w;
  out.height = h;
  out.a.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      // One byte of the three is enough: white text on black has the same value in each channel.
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) sum += bits[size_t(y * s + j) * pitch + size_t(x * s + i) * 3];
      // The division cuts the fraction off, and the test compares for equality, so the canvas must
      // round the same way: a block of four samples summing to 1018 gives 254.
      out.At(x, y) = sum / (s * s);
    }
  // The old objects go back in first because GDI doesn't delete what is still selected into a DC.
  // The section goes last, once its bits have been summed, as deleting it frees their memory.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(section);
  return out;
}

// The canvas must equal a drawing made by GDI directly at the same factor. The colours are chosen
// so that their format holds them exactly, such as F8, 0, 0 in R5G6B5; otherwise the colour check
// would fail through rounding.
TEST_F(TextCanvasTest, PlainTextIsTheTextColourOverTheCoverageAtEachQuality) {
  struct Case {
    const char* name;
    int quality, face, height, spacing;
    std::string text;
    int format, useDib;
    uint32_t colour;
  } cases[] = {
      {"quality 0", 0, 0, 16, 0, "ゲームを終了します。", 22, 0, 0xFF00FF00u},
      {"quality 1, two lines, DIB-backed", 1, 1, 20, 2, "文字の輪郭\nAgｱｲ", 22, 1, 0xFFFFFFFFu},
      {"quality 2, R8G8B8", 2, 2, 12, 0, "明朝体のかな", 20, 0, 0xFF204080u},
      {"quality 0, R5G6B5", 0, 3, 24, 0, "Ｐ明朝ー！", 23, 0, 0xFFF80000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextCanvas canvas;
    canvas.GetFont().SetFaceByIndex(c.face);
    canvas.GetFont().SetSize(c.height, 0);
    canvas.GetFont().SetLineSpacing(c.spacing);
    canvas.SetTextColour(c.colour);
    ASSERT_TRUE(canvas.Create(c.text, 0, c.quality, c.format, c.useDib));
    // At least the measured size; at quality 0 exactly (the supersampled
    // sizes: SupersampledTextKeepsWhatTheTextDrawnAtFactorOneShows).
    const SIZE measured = canvas.GetFont().Measure(c.text);
    const SIZE size = canvas.GetSize();
    EXPECT_GE(size.cx, measured.cx);
    EXPECT_GE(size.cy, measured.cy);
    if (c.quality == 0) {
      EXPECT_EQ(size.cx, measured.cx);
      EXPECT_EQ(size.cy, measured.cy);
    }
    EXPECT_EQ(canvas.GetMargin().cx, 0);
    EXPECT_EQ(canvas.GetMargin().cy, 0);
    EXPECT_EQ(canvas.GetKind(), 7);
    EXPECT_EQ(canvas.GetFormat(), c.format);
    EXPECT_TRUE(canvas.HasAlphaPlane());
    EXPECT_EQ(canvas.GetBitmapHandle() != nullptr, c.useDib != 0);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&canvas), 1u);

    // Four to the power of the quality divided by two to the same power: quality 2 gives 16 >> 2 =
    // 4 samples along each side.
    const int s = 1 << (2 * c.quality) >> c.quality;  // 1, 2, 4
    const Plane model = ModelCoverage(c.face, c.height, c.spacing, c.text, s, size.cx, size.cy);
    const Plane got = PlaneOf(canvas);
    EXPECT_EQ(got.a, model.a);
    int ink = 0, wrongColour = 0;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) {
        const uint32_t px = canvas.GetPixel(x, y);
        // Counted for uncovered pixels too: the whole canvas carries the text colour and only the
        // plane tells where the text is.
        wrongColour += (px & 0xFFFFFF) != (c.colour & 0xFFFFFF);
        ink += (px >> 24) != 0;
        EXPECT_EQ(int(px >> 24), model.Get(x, y)) << x << "," << y;
      }
    EXPECT_EQ(wrongColour, 0);
    // These bounds catch a blank or a solid canvas, which would also pass if the model had the
    // same fault.
    EXPECT_GT(ink, c.height * 4);
    EXPECT_LT(ink, size.cx * size.cy);
  }
}

// Sums whole columns from x0 up to but not including x1. Columns beyond the plane add 0, so a
// measured width past its edge does no harm.
int CoverageIn(const Plane& p, int x0, int x1) {
  int sum = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = x0; x < x1; ++x) sum += p.Get(x, y);
  return sum;
}

// The glyphs of a larger font are not a linear scale of the smaller: drawn at
// 2 or 4 times the height, a line may run wider than 2 or 4 times its plain
// width. Supersampled text still shows the whole text: the layer's own
// drawing at that factor, on a sheet larger than the canvas, has no ink
// outside it and equals it inside; and the last character carries about the
// coverage it has in the text drawn at factor 1.
TEST_F(TextCanvasTest, SupersampledTextKeepsWhatTheTextDrawnAtFactorOneShows) {
  struct Case {
    const char* name;
    int face, height;
    std::string text;
  } cases[] = {
      {"an eight-character mincho title", 2, 24, "選択肢の行方と記"},
      {"a proportional mincho title", 3, 28, "夏の終わりの物語"},
      {"a line of 33 gothic characters", 0, 16, "ここから先は物語の核心に触れる場面です。本当によろしいですか、先輩"},
      {"a line of 33 proportional gothic characters", 1, 20,
       "ここから先は物語の核心に触れる場面です。本当によろしいですか、先輩"},
  };
  for (const Case& c : cases) {
    CTextCanvas plain;
    plain.GetFont().SetFaceByIndex(c.face);
    plain.GetFont().SetSize(c.height, 0);
    ASSERT_TRUE(plain.Create(c.text, 0, 0, 22, 0));
    // Two bytes are one full-width character here, as the texts are in a double-byte encoding;
    // cutting a single byte would split it.
    const std::string allButLast = c.text.substr(0, c.text.size() - 2);
    const Plane reference = PlaneOf(plain);
    // The width measured without the last character is where that character starts, so the sum
    // covers it alone.
    const int refLastInk = CoverageIn(reference, plain.GetFont().Measure(allButLast).cx, reference.width);
    // Asks for more ink than eight full pixels, since the ratios below would mean little against a
    // nearly empty reference.
    ASSERT_GT(refLastInk, 255 * 8);
    for (int quality : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", quality " + std::to_string(quality));
      const int s = quality == 1 ? 2 : 4;
      CTextCanvas canvas;
      canvas.GetFont().SetFaceByIndex(c.face);
      canvas.GetFont().SetSize(c.height, 0);
      ASSERT_TRUE(canvas.Create(c.text, 0, quality, 22, 0));
      const Plane got = PlaneOf(canvas);
      EXPECT_GE(got.width, reference.width);
      EXPECT_GE(got.height, reference.height);

      // The sheet is four text heights wider and one taller than the canvas, so ink that the
      // canvas would cut off has room to show up and be counted.
      const Plane whole = ModelCoverage(c.face, c.height, 0, c.text, s, got.width + 4 * c.height, got.height + c.height);
      int outside = 0, differ = 0;
      for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
          if (x >= got.width || y >= got.height)
            outside += whole.Get(x, y) != 0;
          else
            differ += whole.Get(x, y) != got.Get(x, y);
        }
      EXPECT_EQ(outside, 0) << "ink of the text beyond the canvas";
      EXPECT_EQ(differ, 0);

      // The start of the last character is measured in the font at s times the height and then
      // divided by s. Scaling the plain measure instead could miss it, because glyph widths don't
      // grow in proportion.
      CFontDesc big = canvas.GetFont();
      big.SetSize(c.height * s, 0);
      const int lastInk = CoverageIn(got, big.Measure(allButLast).cx / s, got.width);
      // Hinting changes the strokes with the size, so the coverage may differ between 70 and 140
      // percent: for a reference of 3000 it has to lie between 2100 and 4200.
      EXPECT_GT(lastInk, refLastInk * 7 / 10) << "the last character's coverage";
      EXPECT_LT(lastInk, refLastInk * 14 / 10) << "the last character's coverage";
    }
  }
}

// The blend of two coverage planes as the canvas composes them: a source
// weighs max(0, coverage + opacity - 255) and is laid over what is there.
void Over(Plane& dst, const Plane& src, int dx, int dy, int opacity) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      // Parts that the offset moves out of the destination are dropped, which several edge layouts
      // below depend on.
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
      // At opacity 128 a coverage of 200 weighs 73, while 127 or less weighs nothing and leaves
      // the destination as it is.
      const int w = std::max(0, src.Get(x, y) + opacity - 255);
      int& p = dst.At(tx, ty);
      if (w == 0) continue;
      // A weight of 73 over an existing 100 gives 73 + 182 * 100 / 255 = 144. The integer division
      // is part of the expected result, which is compared exactly.
      p = p == 0 ? w : w + (255 - w) * p / 255;
    }
}

// Where the copies of the plain text land for one kind: dw and dh are what the canvas gains over
// the plain size, edges the offsets of the edge-coloured copies, and text the offset of the copy
// laid on top. A negative dw makes the canvas narrower than the text.
struct Layout {
  int kind;
  int dw, dh;
  SIZE margin;
  std::vector<POINT> edges;
  POINT text;
};

// Valid for kinds 2 to 8 only, and the rows must stay in the order of their kinds because the
// index is kind - 2. Kinds 3, 4 and 7 place copies beyond the left or right side, and Over clips
// them.
Layout EdgeLayout(int kind) {
  static const Layout kLayouts[] = {
      {2, 2, 2, {2, 2}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, {1, 1}},
      {3, 1, 2, {1, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, {0, 1}},
      {4, -1, 2, {1, 2}, {{1, 1}, {2, 0}, {2, 2}, {3, 1}}, {2, 1}},
      {5, 2, 1, {2, 1}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, {1, 0}},
      {6, 2, 1, {2, 1}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, {1, 1}},
      {7, -1, 2, {0, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, {0, 1}},
      {8, 2, 0, {2, 0}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, {1, 0}},
  };
  return kLayouts[kind - 2];
}

// The canvas grows by the offset's size in each direction, and whichever copy would start at a
// negative position moves to 0. For (-3, 2) the shadow goes to (0, 2) and the text to (3, 0),
// which keeps them 3 and 2 apart.
Layout ShadowLayout(int dx, int dy) {
  return Layout{1, std::abs(dx), std::abs(dy), {std::abs(dx), std::abs(dy)}, {{std::max(dx, 0), std::max(dy, 0)}},
                {std::max(-dx, 0), std::max(-dy, 0)}};
}

TEST_F(TextCanvasTest, DecorationsHaveTheirSizesMarginsAndTheBlendOfTheirCopies) {
  struct Case {
    const char* name;
    int kind;
    POINT shadow;
    int opacity, quality;
  } cases[] = {
      {"full outline", 2, {}, 255, 0},          {"last dash character", 3, {}, 255, 0},
      {"first dash character", 4, {}, 255, 1},      {"kind 5", 5, {}, 255, 0},
      {"kind 6", 6, {}, 255, 0},                {"middle dash character", 7, {}, 255, 0},
      {"kind 8", 8, {}, 255, 2},                {"thinned outline", 2, {}, 200, 0},
      {"opacity 128 adds only where coverage passes 127", 2, {}, 128, 1},
      {"no outline at opacity 0", 6, {}, 0, 0}, {"shadow down right", 1, {2, 2}, 255, 0},
      {"shadow down left: the text moves", 1, {-3, 2}, 255, 0},
      {"shadow up", 1, {0, -4}, 180, 1},        {"shadow right and up", 1, {3, -1}, 255, 0},
      {"shadow under the text", 1, {0, 0}, 255, 0},
  };
  const std::string text = "縁取り文字Ag";
  const uint32_t textColour = 0xFFFFFFFFu, edgeColour = 0xFF0040C0u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain canvas with the same font and quality supplies the coverage, so this test judges
    // only the layout and the blending; the plain text has a test of its own.
    CTextCanvas plain;
    plain.GetFont().SetSize(16, 0);
    ASSERT_TRUE(plain.Create(text, 0, c.quality, 22, 0));
    const Plane coverage = PlaneOf(plain);
    const int w = coverage.width, h = coverage.height;

    CTextCanvas canvas;
    canvas.GetFont().SetSize(16, 0);
    canvas.SetTextColour(textColour);
    canvas.SetEdgeColour(edgeColour);
    canvas.SetEdgeOpacity(c.opacity);
    canvas.SetShadowOffset(c.shadow.x, c.shadow.y);
    ASSERT_TRUE(canvas.Create(text, c.kind, c.quality, 22, 0));
    const Layout layout = c.kind == 1 ? ShadowLayout(c.shadow.x, c.shadow.y) : EdgeLayout(c.kind);
    EXPECT_EQ(canvas.GetSize().cx, w + layout.dw);
    EXPECT_EQ(canvas.GetSize().cy, h + layout.dh);
    EXPECT_EQ(canvas.GetMargin().cx, layout.margin.cx);
    EXPECT_EQ(canvas.GetMargin().cy, layout.margin.cy);

    Plane model;
    model.width = w + layout.dw;
    model.height = h + layout.dh;
    model.a.assign(size_t(model.width) * model.height, 0);
    // The order matters: the edge copies go down first at the chosen opacity, then the text at
    // 255, where its weight is simply its coverage.
    for (const POINT& e : layout.edges) Over(model, coverage, e.x, e.y, c.opacity);
    // Kept before the text goes on, to tell later which pixels only the edges reach.
    Plane edgesOnly = model;
    Over(model, coverage, layout.text.x, layout.text.y, 255);
    EXPECT_EQ(PlaneOf(canvas).a, model.a);

    // Where the text covers fully it shows the text colour; where only the
    // edges reach, the edge colour (each of the four blends of the edge
    // colour over itself may lose up to 2 to the blend's truncating weights).
    int textPixels = 0, edgePixels = 0;
    for (int y = 0; y < model.height; ++y)
      for (int x = 0; x < model.width; ++x) {
        const uint32_t px = canvas.GetPixel(x, y);
        const int t = coverage.Get(x - layout.text.x, y - layout.text.y);
        if (t == 255) {
          ++textPixels;
          // Full coverage leaves no share to what lies below, so the colour has to match exactly
          // here.
          EXPECT_EQ(px, textColour) << x << "," << y;
        } else if (t == 0 && edgesOnly.Get(x, y) > 0) {
          ++edgePixels;
          for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((px >> shift) & 0xFF), int((edgeColour >> shift) & 0xFF), 8) << x << "," << y;
        }
      }
    EXPECT_GT(textPixels, c.quality == 2 ? 4 : 20);  // 16 samples are seldom all full
    // A shadow at (0, 0) lies wholly under the text and shows no pixel of its own, so it is left
    // out. Lower opacities are not held to this count, as they thin the edges.
    if (c.opacity == 255 && !(c.kind == 1 && c.shadow.x == 0 && c.shadow.y == 0)) EXPECT_GT(edgePixels, 20);
    if (c.opacity == 0) EXPECT_EQ(edgePixels, 0);
  }
}

// The cases cover empty text, qualities and kinds just outside their ranges, text that measures no
// width, and a DIB format that GDI can't draw into.
TEST_F(TextCanvasTest, FailuresLeaveTheCanvasEmptyAndItsRecipeCleared) {
  struct Case {
    const char* name;
    std::string text;
    int kind, quality, format, useDib;
  } cases[] = {
      {"empty, plain", "", 0, 0, 22, 0}, {"empty, shadow", "", 1, 0, 22, 0}, {"empty, outline", "", 2, 0, 22, 0},
      {"empty, kind 8", "", 8, 2, 22, 0}, {"quality 3", "あ", 0, 3, 22, 0}, {"quality -1", "あ", 0, -1, 22, 0},
      {"quality 3, outline", "あ", 2, 3, 22, 0}, {"quality 3, shadow", "あ", 1, 3, 22, 0},
      {"kind 9", "あ", 9, 0, 22, 0}, {"kind -1", "あ", -1, 0, 22, 0},
      {"a text without width", "\n\n", 0, 0, 22, 0},
      {"a DIB in a format GDI cannot draw", "あ", 0, 0, 26, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextCanvas canvas;
    // An outlined canvas is made first, so the failing call has a picture, a margin of (2, 2), a
    // plane and a registry entry to take away.
    ASSERT_TRUE(canvas.Create("前の文字", 2, 1, 22, 0));
    EXPECT_FALSE(canvas.Create(c.text, c.kind, c.quality, c.format, c.useDib));
    EXPECT_FALSE(canvas.IsValid());
    EXPECT_FALSE(canvas.HasAlphaPlane());
    EXPECT_EQ(canvas.GetSize().cx, 0);
    EXPECT_EQ(canvas.GetSize().cy, 0);
    EXPECT_EQ(canvas.GetMargin().cx, 0);
    EXPECT_EQ(canvas.GetMargin().cy, 0);
    EXPECT_EQ(canvas.GetBits(), nullptr);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&canvas), 0u);
    // The earlier text must be forgotten as well; otherwise Restore would bring back a picture the
    // caller had tried to replace.
    EXPECT_FALSE(canvas.Restore());  // nothing stored to render again
  }
}

// One canvas is used for all the kinds, so each Create also replaces the picture before it while
// the font, colours, opacity and offset stay as set.
TEST_F(TextCanvasTest, RestoreRendersTheSamePictureAgainAndReleaseKeepsTheSettings) {
  CTextCanvas canvas;
  canvas.GetFont().SetFaceByIndex(1);
  canvas.GetFont().SetSize(18, 0);
  canvas.SetTextColour(0xFFFFE040u);
  canvas.SetEdgeColour(0xFF301000u);
  canvas.SetEdgeOpacity(220);
  canvas.SetShadowOffset(-2, 3);
  for (int kind : {0, 1, 2, 7}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(canvas.Create("もう一度", kind, 1, 22, 1));
    const SIZE size = canvas.GetSize();
    // Takes the pixels with their alpha, using the size from before Restore; the size after it is
    // checked separately.
    auto snapshot = [&] {
      std::vector<uint32_t> px;
      for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) px.push_back(canvas.GetPixel(x, y));
      return px;
    };
    const std::vector<uint32_t> before = snapshot();
    // The picture is wiped first and shown to differ, so the match after Restore can't come from
    // pixels that were simply left in place.
    ASSERT_TRUE(canvas.Clear());
    EXPECT_NE(snapshot(), before);
    ASSERT_TRUE(canvas.Restore());
    EXPECT_EQ(canvas.GetSize().cx, size.cx);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(CImageRegistry::GetInstance().CountOf(&canvas), 1u);
  }
  canvas.Release();
  EXPECT_FALSE(canvas.IsValid());
  // Release drops the text to render but keeps the settings, so the canvas needs a new Create
  // before Restore can work again.
  EXPECT_FALSE(canvas.Restore());
  EXPECT_EQ(canvas.GetTextColour(), 0xFFFFE040u);
  EXPECT_EQ(canvas.GetEdgeColour(), 0xFF301000u);
  EXPECT_EQ(canvas.GetEdgeOpacity(), 220);
  EXPECT_EQ(canvas.GetShadowOffset().x, -2);
  EXPECT_EQ(canvas.GetShadowOffset().y, 3);
  EXPECT_EQ(canvas.GetFont().GetSize().cy, 18);

  CTextCanvas defaults;
  EXPECT_EQ(defaults.GetTextColour(), 0xFFFFFFFFu);
  EXPECT_EQ(defaults.GetEdgeColour(), 0xFF000000u);
  EXPECT_EQ(defaults.GetEdgeOpacity(), 255);
  EXPECT_EQ(defaults.GetShadowOffset().x, 2);
  EXPECT_EQ(defaults.GetShadowOffset().y, 2);
  EXPECT_FALSE(defaults.IsValid());
}

// Every kind and quality on one sheet over a two-tone background; written as
// PNG (TEXT_CANVAS_PNG says where) for a developer to look at.
TEST_F(TextCanvasTest, ContactSheetOfTheKinds) {
  struct Entry {
    int kind, quality, face;
    POINT shadow;
  } entries[] = {
      {0, 0, 0, {}}, {0, 1, 1, {}}, {0, 2, 2, {}}, {1, 0, 1, {2, 2}}, {1, 1, 3, {-3, 2}},
      {2, 0, 0, {}}, {2, 2, 1, {}}, {3, 0, 0, {}}, {4, 0, 0, {}},     {5, 0, 2, {}},
      {6, 0, 3, {}}, {7, 0, 0, {}}, {8, 1, 1, {}},
  };
  // A row of 34 leaves room for text 24 high with its outline or shadow. The 8 extra pixels in the
  // sheet's height are a border of 4 above the first row and 4 below the last.
  const int rowHeight = 34, width = 560;
  CSoftImage sheet;
  ASSERT_TRUE(sheet.Create(width, rowHeight * int(std::size(entries)) + 8, false, false, 22, 0));
  ASSERT_TRUE(sheet.Fill(0xFF9098A8u));
  // The boundary is at x = 280, so the samples starting at 96 can be judged against both the light
  // and the dark half.
  ASSERT_TRUE(sheet.FillRect(0xFF283040u, RECT{width / 2, 0, width, sheet.GetSize().cy}));
  int y = 4, drawnText = 0;
  for (const Entry& e : entries) {
    CTextCanvas label;
    label.GetFont().SetSize(12, 0);
    label.SetTextColour(0xFF000000u);
    const std::string name = "種類" + std::to_string(e.kind) + " 品質" + std::to_string(e.quality);
    ASSERT_TRUE(label.Create(name, 0, 0, 22, 0));
    sheet.BlendImage(&label, 6, y + 8, 255);

    CTextCanvas canvas;
    canvas.GetFont().SetFaceByIndex(e.face);
    canvas.GetFont().SetSize(24, 0);
    canvas.SetTextColour(0xFFFFFFFFu);
    canvas.SetEdgeColour(0xFFC02020u);
    canvas.SetShadowOffset(e.shadow.x, e.shadow.y);
    ASSERT_TRUE(canvas.Create("ゲームを終了します。漢字ｶﾅ", e.kind, e.quality, 22, 0));
    ASSERT_TRUE(sheet.BlendImage(&canvas, 96, y, 255));
    // Pixels the text covers fully are white on the sheet (the sheet's blend
    // weighs by 255/256).
    const Plane p = PlaneOf(canvas);
    // Only pixels that are fully covered and pure white are checked, since the others mix with the
    // background of the sheet.
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px)
        if (p.Get(px, py) == 255 && canvas.GetPixel(px, py) == 0xFFFFFFFFu) {
          ++drawnText;
          const uint32_t v = sheet.GetPixel(96 + px, y + py);
          // Weighing by 255/256 can take one step off white, 255 * 255 / 256 = 254, so each
          // channel may be 0xFE.
          EXPECT_TRUE((v & 0xFF) >= 0xFE && ((v >> 8) & 0xFF) >= 0xFE && ((v >> 16) & 0xFF) >= 0xFE) << std::hex << v;
        }
    y += rowHeight;
  }
  // Makes sure that the check in the loop ran on a fair number of pixels and did not pass for lack
  // of any.
  EXPECT_GT(drawnText, 1000);
  std::string path = ::testing::TempDir() + "text_canvas_kinds.png";
  if (const char* want = std::getenv("TEXT_CANVAS_PNG")) path = want;
  // The sheet is in a 32-bit format, which is why its bytes can be handed over as uint32_t; the
  // pitch goes along in bytes.
  EXPECT_TRUE(raster::WritePng(path, reinterpret_cast<const uint32_t*>(sheet.GetBits()), sheet.GetSize().cx,
                               sheet.GetSize().cy, sheet.GetPitch(), false));
}

}  // namespace
