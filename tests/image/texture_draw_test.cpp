// The texture quad draws: exact vertices and device states of the worked
// draws, the forms of each group, the clip viewport (intersected with the
// render target, restored), degenerate perspectives, and rendered pixels of
// the four blend groups and the coloured rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "draw_support.h"
#include "foundation/matrix.h"

namespace {

using TextureDraws = ImageOnDevice;

const D3DCOLOR kWhite = 0xFFFFFFFF;

// Returned by value so that a test can keep a local copy and pass its address to the transformed
// draws.
D3DMATRIX Identity() {
  D3DMATRIX m;
  MatrixIdentity(&m);
  return m;
}

// Checks one recorded quad against two rectangles given as {left, top, right, bottom}. The
// vertices are expected in the order top left, top right, bottom left, bottom right, all with the
// same z, rhw and colour. With xy = {9.5, 19.5, 309.5, 219.5}, vertex 1 is (309.5, 19.5) and
// vertex 2 is (9.5, 219.5).
void ExpectQuad(const DrawnQuad& q, const float xy[4], const float uv[4], float z, float rhw, D3DCOLOR c) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test runs
  // on after it.
  ASSERT_EQ(q.v.size(), 4u);
  const float xs[4] = {xy[0], xy[2], xy[0], xy[2]}, ys[4] = {xy[1], xy[1], xy[3], xy[3]};
  const float us[4] = {uv[0], uv[2], uv[0], uv[2]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q.v[size_t(i)].x, xs[i]) << "vertex " << i;
    EXPECT_FLOAT_EQ(q.v[size_t(i)].y, ys[i]) << "vertex " << i;
    EXPECT_FLOAT_EQ(q.v[size_t(i)].z, z) << "vertex " << i;
    EXPECT_FLOAT_EQ(q.v[size_t(i)].rhw, rhw) << "vertex " << i;
    EXPECT_FLOAT_EQ(q.v[size_t(i)].u, us[i]) << "vertex " << i;
    EXPECT_FLOAT_EQ(q.v[size_t(i)].v, vs[i]) << "vertex " << i;
    EXPECT_EQ(q.v[size_t(i)].diffuse, c) << "vertex " << i;
  }
}

TEST_F(TextureDraws, WorkedDrawsGiveExactVerticesThroughEveryFormOfEachGroup) {
  ASSERT_NE(MakeDevice(), nullptr);
  RecordingTexture t;  // 300 x 200 in 512 x 256
  ASSERT_TRUE(t.Create(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // The 300 x 200 image sits in a surface rounded up to powers of two, and every expected u and v
  // below is divided by these surface sizes, not by the image size.
  ASSERT_EQ(t.GetTextureSize().cx, 512);
  ASSERT_EQ(t.GetTextureSize().cy, 256);
  const D3DMATRIX id = Identity();
  // The clip equals the whole 800 x 600 target, so the clipped forms must give the same vertices
  // as the unclipped ones.
  const RECT everywhere{0, 0, 800, 600};
  const CFloatRect src{16, 0, 48, 32}, dst{5, 6, 105, 56};
  // Positions are shifted by half a pixel, which Direct3D needs to line texels up with pixels: 10
  // - 0.5 = 9.5 and 10 + 300 - 0.5 = 309.5. The far texture corner is 300 / 512 = 0.5859375 and
  // 200 / 256 = 0.78125.
  const float whole[4] = {9.5f, 19.5f, 309.5f, 219.5f}, wholeUv[4] = {0, 0, 0.5859375f, 0.78125f};
  // The source rectangle is 32 x 32, so drawing at (0, 0) without scaling ends at 32 - 0.5 = 31.5.
  const float at[4] = {-0.5f, -0.5f, 31.5f, 31.5f}, atUv[4] = {16 / 512.f, 0, 48 / 512.f, 32 / 256.f};
  // The destination rectangle less half a pixel on each edge; its 100 x 50 size differs from the
  // 32 x 32 source, so this form also stretches.
  const float rect[4] = {4.5f, 5.5f, 104.5f, 55.5f};
  // The xy and uv pointers refer to the local arrays above, which must outlive the table. The name
  // is more than a label: the loop works out the expected blend group and depth from it.
  struct Case {
    const char* name;
    std::function<bool(CD3DTexture&)> draw;
    const float* xy;
    const float* uv;
  };
  // The rows share three sets of expected corners: whole image at a point, source rectangle at a
  // point, and source stretched into a destination. The centre (40, 30) of the About form changes
  // nothing here, because under an identity matrix the perspective scale is 1 wherever the centre
  // lies.
  const Case cases[] = {
      {"DrawImage", [&](CD3DTexture& x) { return x.DrawImage(10, 20, kWhite); }, whole, wholeUv},
      {"DrawImageAdd", [&](CD3DTexture& x) { return x.DrawImageAdd(10, 20, kWhite); }, whole, wholeUv},
      {"DrawImageSubClipped", [&](CD3DTexture& x) { return x.DrawImageSubClipped(10, 20, everywhere, kWhite); }, whole,
       wholeUv},
      {"DrawTransformedImageReplace",
       [&](CD3DTexture& x) { return x.DrawTransformedImageReplace(&id, 10, 20, kWhite); }, whole, wholeUv},
      {"DrawAt", [&](CD3DTexture& x) { return x.DrawAt(0, 0, src, kWhite); }, at, atUv},
      {"DrawAtReplaceClipped", [&](CD3DTexture& x) { return x.DrawAtReplaceClipped(0, 0, src, everywhere, kWhite); },
       at, atUv},
      {"DrawTransformedAt", [&](CD3DTexture& x) { return x.DrawTransformedAt(&id, 0, 0, src, kWhite); }, at, atUv},
      {"DrawTransformedAtSubClipped",
       [&](CD3DTexture& x) { return x.DrawTransformedAtSubClipped(&id, 0, 0, src, everywhere, kWhite); }, at, atUv},
      {"DrawTransformedAtAddAbout",
       [&](CD3DTexture& x) { return x.DrawTransformedAtAddAbout(&id, 0, 0, src, kWhite, 40, 30); }, at, atUv},
      {"DrawRect", [&](CD3DTexture& x) { return x.DrawRect(dst, src, kWhite); }, rect, atUv},
      {"DrawRectAddClipped", [&](CD3DTexture& x) { return x.DrawRectAddClipped(dst, src, everywhere, kWhite); }, rect,
       atUv},
      {"DrawTransformedRect", [&](CD3DTexture& x) { return x.DrawTransformedRect(&id, dst, src, kWhite); }, rect, atUv},
      {"DrawTransformedRectReplaceClipped",
       [&](CD3DTexture& x) { return x.DrawTransformedRectReplaceClipped(&id, dst, src, everywhere, kWhite); }, rect,
       atUv},
      {"DrawTransformedImageSubClipped",
       [&](CD3DTexture& x) { return x.DrawTransformedImageSubClipped(&id, 10, 20, everywhere, kWhite); }, whole,
       wholeUv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the count below would include the quads of earlier rows.
    t.quads.clear();
    ASSERT_TRUE(c.draw(t));
    ASSERT_EQ(t.quads.size(), 1u);
    // The group the name says.
    const std::string n = c.name;
    // The first marker found decides: 1 for Add, 2 for Sub, 3 for Replace, and 0 for a name with
    // none of them. DrawTransformedAtAddAbout therefore gives 1. A new row needs a name that holds
    // the right marker.
    const int group = n.find("Add") != std::string::npos       ? 1
                      : n.find("Sub") != std::string::npos     ? 2
                      : n.find("Replace") != std::string::npos ? 3
                                                               : 0;
    EXPECT_EQ(t.quads[0].group, group);
    // Identity matrices leave z at 0: s = 1, so z = 1 and rhw = 1 too.
    ExpectQuad(t.quads[0], c.xy, c.uv, n.find("Transformed") != std::string::npos ? 1.f : 0.f, 1.f, kWhite);
  }
  // The colour goes to all four vertices.
  t.quads.clear();
  // Four different channel bytes, so a swapped channel or a lost alpha would show, which white
  // could not reveal.
  ASSERT_TRUE(t.DrawImage(10, 20, 0x80112233));
  ExpectQuad(t.quads[0], whole, wholeUv, 0, 1, 0x80112233);
}

TEST_F(TextureDraws, EachGroupSendsItsStatesAndLeavesTheStageUnbound) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DTexture t;
  ASSERT_TRUE(t.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // One row for each group: the plain draw method, the two blend factors it must set, and whether
  // an inversion of the target comes before and after it.
  struct Case {
    const char* name;
    bool (CD3DTexture::*draw)(float, float, D3DCOLOR);
    DWORD src, dst;
    bool inverted;
  } cases[] = {
      {"normal", &CD3DTexture::DrawImage, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
      {"additive", &CD3DTexture::DrawImageAdd, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false},
      {"subtractive", &CD3DTexture::DrawImageSub, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, true},
      {"replacing", &CD3DTexture::DrawImageReplace, D3DBLEND_SRCALPHA, D3DBLEND_ZERO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d8::StartRecording();
    ASSERT_TRUE((t.*c.draw)(1, 2, kWhite));
    d3d8::StopRecording();
    // Subtractive uses the additive factors between two inversions, since 255 - ((255 - d) + s) =
    // d - s. For d = 192 and s = 64: 63 + 64 = 127, and 255 - 127 = 128. The expected list is
    // built in that order: invert, draw, invert.
    std::vector<std::string> want = c.inverted ? ExpectedInvert() : std::vector<std::string>();
    for (const std::string& s : ExpectedTextureDraw(c.src, c.dst)) want.push_back(s);
    if (c.inverted)
      for (const std::string& s : ExpectedInvert()) want.push_back(s);
    // Compares the whole list, so an extra, missing or reordered call fails as well as a wrong
    // value.
    EXPECT_EQ(DrawCalls(d3d8::TakeRecordedCalls()), want);
    // The recorded calls show what was sent; these getters check what the device object reports
    // once the draw is over.
    EXPECT_EQ(device->GetTexture(0), nullptr);
    EXPECT_EQ(device->GetCullMode(), DWORD(D3DCULL_CCW));
    EXPECT_EQ(device->GetVertexShader(), 0u);
    EXPECT_TRUE(device->IsAlphaBlendEnabled());
  }
  // An empty texture draws nothing and touches no state.
  CD3DTexture empty;
  d3d8::StartRecording();
  EXPECT_FALSE(empty.DrawImage(0, 0, kWhite));
  EXPECT_FALSE(empty.DrawImageSubClipped(0, 0, RECT{0, 0, 10, 10}, kWhite));
  // The null matrix goes with an empty texture, so this row says nothing about a null matrix on a
  // texture that was created.
  EXPECT_FALSE(empty.DrawTransformedImageReplace(nullptr, 0, 0, kWhite));
  d3d8::StopRecording();
  EXPECT_TRUE(DrawCalls(d3d8::TakeRecordedCalls()).empty());
}

TEST_F(TextureDraws, TheClipIsIntersectedWithTheRenderTargetAndTheViewportAlwaysComesBack) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  RecordingTexture t;
  ASSERT_TRUE(t.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  const CViewport before = device->GetViewport();
  // The expected restore call below is written with fixed numbers, so the starting viewport has to
  // be 800 x 600.
  ASSERT_EQ(before.m_Viewport.Width, 800u);
  ASSERT_EQ(before.m_Viewport.Height, 600u);
  const std::string restore = CallText("SetViewport", {0, 0, 800, 600});
  // Clips are left, top, right, bottom, while the viewport is x, y, width, height after cutting to
  // the target. {700, 500, 900, 700} is cut to right 800 and bottom 600, giving {700, 500, 100,
  // 100}. A clip with no area left, such as one whose bottom is 0, must not draw.
  struct Case {
    const char* name;
    RECT clip;
    bool drawn;
    std::vector<uint64_t> viewport;  // x, y, w, h set for the draw
  } cases[] = {
      {"inside", {100, 100, 200, 150}, true, {100, 100, 100, 50}},
      {"over the top left", {-20, -10, 50, 40}, true, {0, 0, 50, 40}},
      {"over the bottom right", {700, 500, 900, 700}, true, {700, 500, 100, 100}},
      {"the whole target and more", {-5, -5, 805, 605}, true, {0, 0, 800, 600}},
      {"reversed", {200, 100, 100, 150}, false, {}},
      {"empty", {50, 50, 50, 90}, false, {}},
      {"right of the target", {900, 0, 1000, 100}, false, {}},
      {"above the target", {0, -100, 100, 0}, false, {}},
  };
  using Draw = std::function<bool(RECT)>;
  const D3DMATRIX id = Identity();
  // One image, one rectangle and one transformed draw, each from a different group. The
  // subtractive one matters most: its inversions may not add viewport changes of their own,
  // because exactly one set and one restore are expected.
  const Draw draws[] = {
      [&](RECT c) { return t.DrawImageClipped(0, 0, c, kWhite); },
      [&](RECT c) {
        return t.DrawRectSubClipped({0, 0, 64, 64}, {0, 0, 64, 64}, c, kWhite);
      },
      [&](RECT c) { return t.DrawTransformedImageAddClipped(&id, 0, 0, c, kWhite); },
  };
  for (const Case& c : cases)
    for (size_t d = 0; d < std::size(draws); ++d) {
      SCOPED_TRACE(std::string(c.name) + " draw " + std::to_string(d));
      t.quads.clear();
      d3d8::StartRecording();
      EXPECT_TRUE(draws[d](c.clip));  // what a valid draw answers, drawn or not
      d3d8::StopRecording();
      // Only the viewport calls are kept; rfind with position 0 is a test for the prefix.
      std::vector<std::string> viewports;
      for (const std::string& s : DrawCalls(d3d8::TakeRecordedCalls()))
        if (s.rfind("SetViewport", 0) == 0) viewports.push_back(s);
      if (c.drawn) {
        EXPECT_EQ(t.quads.size(), 1u);
        EXPECT_EQ(viewports, (std::vector<std::string>{CallText("SetViewport", c.viewport), restore}));
      } else {
        // When nothing is left of the clip, the viewport must not be touched at all, so there is
        // no restore to look for either.
        EXPECT_TRUE(t.quads.empty());
        EXPECT_TRUE(viewports.empty());
      }
      const CViewport after = device->GetViewport();
      EXPECT_EQ(after.m_Viewport.X, 0u);
      EXPECT_EQ(after.m_Viewport.Width, 800u);
      EXPECT_EQ(after.m_Viewport.Height, 600u);
    }
  // A clip viewport keeps the depth range of the current one.
  CViewport deep;
  // A depth range other than the usual 0 to 1, so that a clip viewport that reset it would be
  // noticed.
  deep.SetSize(800, 600);
  deep.SetZRange(0.25f, 0.75f);
  ASSERT_TRUE(device->SetViewport(&deep));
  CViewport inside;
  {
    // The clip lasts as long as this object: the viewport is read while it is alive, and the
    // closing brace ends it. Width and height come from the edges, 110 - 10 = 100 and 220 - 20 =
    // 200.
    CClipViewport clip(RECT{10, 20, 110, 220});
    inside = device->GetViewport();
  }
  EXPECT_EQ(inside.m_Viewport.X, 10u);
  EXPECT_EQ(inside.m_Viewport.Y, 20u);
  EXPECT_EQ(inside.m_Viewport.Width, 100u);
  EXPECT_EQ(inside.m_Viewport.Height, 200u);
  EXPECT_FLOAT_EQ(inside.m_Viewport.MinZ, 0.25f);
  EXPECT_FLOAT_EQ(inside.m_Viewport.MaxZ, 0.75f);
  // Read after the clip object is gone: what comes back is the viewport set before it, with its
  // own depth range.
  EXPECT_FLOAT_EQ(device->GetViewport().m_Viewport.MinZ, 0.25f);
}

TEST_F(TextureDraws, PerspectiveShrinksWhatMovesAwayAndDegenerateCentresStayFinite) {
  ASSERT_NE(MakeDevice(), nullptr);
  RecordingTexture t;
  ASSERT_TRUE(t.Create(100, 100, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // A turn of 0.5 radians about the vertical axis through the centre (50, 50).
  D3DMATRIX to, turn, back, m;
  // Direct3D matrices act on row vectors, so the product reads left to right: move the centre to
  // the origin, turn, move back. The second multiplication writes over its own left operand, so it
  // relies on MultiplyMatrix allowing that.
  MatrixTranslation(&to, -50, -50, 0);
  MatrixRotation(&turn, 0, 0.5f, 0);
  MatrixTranslation(&back, 50, 50, 0);
  MultiplyMatrix(&m, &to, &turn);
  MultiplyMatrix(&m, &m, &back);
  ASSERT_TRUE(t.DrawTransformedImage(&m, 0, 0, kWhite));
  ASSERT_EQ(t.quads.size(), 1u);
  // A reference into the recorded quad, valid only until the loop further down clears t.quads.
  const auto& v = t.quads[0].v;
  // Vertices 0 and 2 form the left edge, 1 and 3 the right one, so each difference is the height
  // of that edge on screen.
  const float leftEdge = v[2].y - v[0].y, rightEdge = v[3].y - v[1].y;
  // The model: corner x' = 50 + (x - 50) cos, z' = -(x - 50) sin or its
  // mirror; s = f / (f + z') with f = 7 x 50.
  const float f = 350, c = std::cos(0.5f), sn = std::sin(0.5f);
  // About 23.97. The edges then measure 35000 / 373.97 = 93.59 and 35000 / 326.03 = 107.35. Using
  // the absolute value with min and max keeps the check independent of the direction in which the
  // matrix turns.
  const float zRight = std::fabs(50 * sn);
  EXPECT_NE(leftEdge, rightEdge);
  const float longer = std::max(leftEdge, rightEdge), shorter = std::min(leftEdge, rightEdge);
  EXPECT_NEAR(shorter, 100 * f / (f + zRight), 1e-3);
  EXPECT_NEAR(longer, 100 * f / (f - zRight), 1e-3);
  // Both edges centred on the transformed centre; the positive-z edge shorter.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR((v[size_t(i)].y + v[size_t(i) + 2].y) / 2, 49.5f, 1e-3);
  // rhw equals the scale s, so the edge with the smaller rhw is the one further away.
  const int far = v[1].rhw < v[0].rhw ? 1 : 0;
  EXPECT_FLOAT_EQ(v[size_t(far)].z, 1 / v[size_t(far)].rhw);
  // Adding 0.5 undoes the half pixel shift and subtracting 50 measures from the centre: 50 x
  // 0.8776 x 0.9359 is about 41.07.
  EXPECT_NEAR(std::fabs(v[size_t(far)].x + 0.5f - 50), 50 * c * f / (f + zRight), 1e-3);

  // Centre (40, 30) gives a focal distance of 7 x 40 = 280. A push of -280 makes the divisor zero
  // and -1000 makes it -720; neither may produce a quad.
  struct Case {
    const char* name;
    float cx, cy, pushZ;  // the matrix translates by pushZ along z
    bool drawn;
  } cases[] = {
      {"zero centre", 0, 0, 0, true},
      {"negative centre", -10, -30, 0, true},
      {"zero centre pushed away", 0, 0, 500, true},
      {"corners on the eye", 40, 30, -280, false},  // f + z = 0
      {"corners behind the eye", 40, 30, -1000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    t.quads.clear();
    D3DMATRIX push;
    MatrixTranslation(&push, 0, 0, k.pushZ);
    // The answer is true even when the quad is dropped, so only the recorded quads tell the two
    // outcomes apart.
    EXPECT_TRUE(t.DrawTransformedRectAbout(&push, {0, 0, 80, 60}, {0, 0, 80, 60}, kWhite, k.cx, k.cy));
    ASSERT_EQ(t.quads.size(), k.drawn ? 1u : 0u);
    if (!k.drawn) continue;
    // The rows that reach this point have a zero or negative centre, and even the push of 500
    // leaves the corners where they were. The surface is 128 wide and high, 100 rounded up.
    const float xy[4] = {-0.5f, -0.5f, 79.5f, 59.5f}, uv[4] = {0, 0, 80 / 128.f, 60 / 128.f};
    // No focal distance: no perspective, whatever the depth.
    ExpectQuad(t.quads[0], xy, uv, 1, 1, kWhite);
  }
}

// A 64 x 64 texture of one colour drawn at (100, 100) over a cleared frame.
std::vector<uint32_t> RenderOver(CD3DDevice* device, uint32_t background, uint32_t texel,
                                 bool (CD3DTexture::*draw)(float, float, D3DCOLOR), D3DCOLOR colour, UINT* w) {
  // The checks here are EXPECT because gtest allows ASSERT only in functions that return void.
  CD3DTexture t;
  EXPECT_TRUE(t.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(t.Fill(texel));
  EXPECT_TRUE(device->BeginScene());
  EXPECT_TRUE(device->ClearTarget(background));
  EXPECT_TRUE((t.*draw)(100, 100, colour));
  EXPECT_TRUE(device->EndScene());
  UINT h = 0;
  // Read only after EndScene, when the frame is finished. The width goes back to the caller, who
  // needs it to index the pixels; the height is dropped.
  return ReadBackBuffer(device, w, &h);
}

TEST_F(TextureDraws, TheFourGroupsBlendAsTheirRulesSay) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  // Per channel (red, green, blue), from 8-bit source s (texel x diffuse),
  // its alpha a and the destination d.
  auto normal = [](int s, int a, int d) { return (s * a + d * (255 - a)) / 255; };
  // The source is multiplied by itself because the source factor is the source colour. For s = 128
  // and d = 32: 128 x 128 / 255 = 64, plus 32 gives 96; sums above 255 saturate.
  auto add = [](int s, int, int d) { return std::min(255, s * s / 255 + d); };
  // Same squared source, taken away and held at 0: d = 192 and s = 128 give 128.
  auto sub = [](int s, int, int d) { return std::max(0, d - s * s / 255); };
  // The destination factor is zero, so the background drops out and only the source times its
  // alpha stays.
  auto replace = [](int s, int a, int) { return s * a / 255; };
  struct Case {
    const char* name;
    bool (CD3DTexture::*draw)(float, float, D3DCOLOR);
    uint32_t background, texel;
    D3DCOLOR colour;
    std::function<int(int, int, int)> rule;
  } cases[] = {
      {"normal", &CD3DTexture::DrawImage, 0xFF2040C0, 0x80FF8000, kWhite, normal},
      {"normal, modulated", &CD3DTexture::DrawImage, 0xFF2040C0, 0xFFFF8040, 0x80808080, normal},
      {"additive", &CD3DTexture::DrawImageAdd, 0xFF204060, 0xFF80C0FF, kWhite, add},
      {"subtractive", &CD3DTexture::DrawImageSub, 0xFFC0A080, 0xFF80C040, kWhite, sub},
      {"subtractive white", &CD3DTexture::DrawImageSub, 0xFFC0A080, 0xFFFFFFFF, kWhite, sub},
      {"replacing", &CD3DTexture::DrawImageReplace, 0xFF2040C0, 0x80FF8040, kWhite, replace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UINT w = 0;
    const std::vector<uint32_t> px = RenderOver(device, c.background, c.texel, c.draw, c.colour, &w);
    ASSERT_EQ(px.size(), size_t(w) * 600);
    auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)]; };
    // Texel and diffuse alpha are multiplied before blending, as the colour channels are below.
    const int a = Channel(c.texel, 24) * Channel(c.colour, 24) / 255;
    for (int shift = 0; shift < 24; shift += 8) {
      const int s = Channel(c.texel, shift) * Channel(c.colour, shift) / 255;
      // In the modulated row red is s = 255 x 128 / 255 = 128 with a = 128 over d = 32, so (128 x
      // 128 + 32 x 127) / 255 = 80. The tolerance of 2 below covers the device's rounding against
      // this integer division. The samples include both extreme corners, as 64 pixels from 100 end
      // at 163.
      const int want = c.rule(s, a, Channel(c.background, shift));
      for (auto [x, y] : {std::pair{100, 100}, {131, 140}, {163, 163}})
        EXPECT_NEAR(Channel(at(x, y), shift), want, 2) << x << "," << y << " channel " << shift;
      // Outside the quad nothing changed, the two inversions included.
      for (auto [x, y] : {std::pair{99, 120}, {164, 120}, {120, 164}, {0, 0}, {799, 599}})
        EXPECT_EQ(at(x, y) & 0xFFFFFF, c.background & 0xFFFFFF) << x << "," << y;
    }
    // White takes away the full 255 from each channel, so the result must be exactly black, with
    // no tolerance.
    if (std::string(c.name) == "subtractive white") {
      EXPECT_EQ(at(130, 130) & 0xFFFFFF, 0u);
    }
  }
}

TEST_F(TextureDraws, AColouredRectDarkensAndAnInvertedOneFlips) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(DrawColouredRect(nullptr, 0, 0, 1, 1, kWhite));
  EXPECT_FALSE(InvertRect(nullptr, 0, 0, 1, 1));
  // A frame of many colours: each pixel its own.
  const uint32_t bg = 0xFFE08040;
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(device->ClearTarget(bg));
  CD3DTexture stripes;
  ASSERT_TRUE(stripes.Create(256, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Red rises and green falls with x, so each column has its own colour; column 10 is 0xFF0AF580.
  for (int x = 0; x < 256; ++x) stripes.SetPixel(x, 0, 0xFF000000u | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | 0x80);
  // Columns map one to one while the single row is stretched over the lower 300 lines, leaving the
  // clear colour above and to the right.
  ASSERT_TRUE(stripes.DrawRect({0, 300, 256, 600}, {0, 0, 256, 1}, kWhite));
  d3d8::StartRecording();
  ASSERT_TRUE(DrawColouredRect(device, 0, 0, 800, 600, 0x80000000));
  d3d8::StopRecording();
  ASSERT_TRUE(device->EndScene());
  // The coloured rectangle is expected to send the opening calls of an inversion with other blend
  // factors. Entries 3 and 4 are replaced by position and everything after the seventh is cut, so
  // this depends on the order in which ExpectedInvert lists its calls.
  std::vector<std::string> want = ExpectedInvert();
  want[3] = CallText("SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA});
  want[4] = CallText("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA});
  want.resize(7);
  EXPECT_EQ(DrawCalls(d3d8::TakeRecordedCalls()), want);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = ReadBackBuffer(device, &w, &h);
  ASSERT_EQ(px.size(), size_t(800 * 600));
  // Black at alpha 128 leaves 127 / 255 of the old value: 224 becomes 111.
  auto darkened = [](int c) { return c * 127 / 255; };
  for (auto [x, y] : {std::pair{0, 0}, {400, 100}, {799, 599}, {10, 400}, {200, 500}, {255, 300}}) {
    // Works out the colour that was there before the darkening: the stripe formula inside the
    // lower left block, the clear colour elsewhere.
    const uint32_t before = y >= 300 && x < 256 ? 0xFF000000u | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | 0x80 : bg;
    for (int s = 0; s < 24; s += 8)
      EXPECT_NEAR(Channel(px[size_t(y) * w + size_t(x)], s), darkened(Channel(before, s)), 1) << x << "," << y;
  }
  // InvertRect flips every covered pixel, alpha included, and nothing else.
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(device->ClearTarget(0x40E08020));
  ASSERT_TRUE(InvertRect(device, 10, 10, 20, 20));
  ASSERT_TRUE(device->EndScene());
  px = ReadBackBuffer(device, &w, &h);
  // Each channel becomes 255 minus itself: E0 to 1F, 80 to 7F, 20 to DF.
  EXPECT_EQ(px[15 * 800 + 15] & 0xFFFFFF, 0x1F7FDFu);
  // Column 20 is untouched, which shows that the last two arguments are the right and bottom
  // edges, themselves excluded, and not a width and height.
  EXPECT_EQ(px[15 * 800 + 20] & 0xFFFFFF, 0xE08020u);
  EXPECT_EQ(px[9 * 800 + 15] & 0xFFFFFF, 0xE08020u);
}

}  // namespace
