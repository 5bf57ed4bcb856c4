// The triangle breaks: every triangle's vertices against a plain model of the
// motion (the same generator and seed, the turns applied one by one in
// double precision),
// the walk through tiled pictures, and the pictures whose tiles run out.
#include <algorithm>
#include <cmath>

#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "recording_picture.h"
#include "transition/triangle_break_transitions.h"
#include "transition_fixture.h"

namespace {

struct ModelTriangle {
  int x0, y0;
  float x[3], y[3];  // screen positions
  float u[3], v[3];  // in tile texels, before the division by the texture size
};

double S(int i) { return FixedSin(i & 511) / 65536.0; }
double C(int i) { return FixedSin((i + 128) & 511) / 65536.0; }

// Every triangle of a w x h picture at motion p, in walk order.
std::vector<ModelTriangle> Model(int w, int h, int p, bool scatter) {
  CRandom gen(32143);
  auto random = [&](int n) { return int(gen.Random(uint32_t(n))); };
  const double radius = std::sqrt(2.0 * (w / 2) * (w / 2)), diagonal = std::sqrt(double(w) * w + double(h) * h);
  const int phi = (p >> 3) & 511;
  const int corners[2][3][2] = {{{0, 0}, {64, 0}, {0, 64}}, {{64, 0}, {64, 64}, {0, 64}}};
  std::vector<ModelTriangle> out;
  for (int y0 = 0; y0 < h; y0 += 64)
    for (int x0 = 0; x0 < w; x0 += 64)
      for (const auto& tri : corners) {
        const int iZ = random(2048) * p / 1024, iX = random(512) * p / 1024, iY = random(512) * p / 1024;
        double dx, dy;
        if (scatter) {
          const int q = random(512);
          dx = C(q) * S(phi) * diagonal;
          dy = S(q) * S(phi) * diagonal;
        } else {
          const int x = x0 + 32 - w / 2, y = y0 + 32 - h / 2;
          const double theta = x == -1 ? 0.0 : std::atan2(double(y), double(x + 1));
          const double reach = (radius - std::hypot(double(x), double(y))) * p / 1024.0;
          dx = reach * std::cos(theta);
          dy = reach * std::sin(theta);
        }
        ModelTriangle t{x0, y0, {}, {}, {}, {}};
        // A tile at the picture's right or bottom edge ends with the picture.
        const int cw = std::min(64, w - x0), ch = std::min(64, h - y0);
        for (int i = 0; i < 3; ++i) {
          const int cx = tri[i][0] ? cw : 0, cy = tri[i][1] ? ch : 0;
          double px = cx - 32.0, py = cy - 32.0, pz = 0.0, a, b;
          // About X, then Z, then Y, each a row vector times the turn.
          a = py * C(iX) - pz * S(iX), b = py * S(iX) + pz * C(iX), py = a, pz = b;
          a = px * C(iZ) - py * S(iZ), b = px * S(iZ) + py * C(iZ), px = a, py = b;
          a = px * C(iY) - pz * S(iY), b = px * S(iY) + pz * C(iY), px = a, pz = b;
          t.x[i] = float(px + x0 + 32 + dx);
          t.y[i] = float(py + y0 + 32 + dy);
          t.u[i] = float(cx);
          t.v[i] = float(cy);
        }
        out.push_back(t);
      }
  return out;
}

class TriangleBreak : public TransitionTest {
 protected:
  // Compares recorded triangle r with model triangle m whose tile texels
  // start at (xl, yl) of a TW x TH texture.
  void ExpectTriangle(const RecordedTriangle& r, const ModelTriangle& m, int xl, int yl, SIZE texture,
                      D3DCOLOR colour, const char* what) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.v[size_t(i)].x, m.x[i], 0.02) << what << " tile " << m.x0 << "," << m.y0 << " corner " << i;
      EXPECT_NEAR(r.v[size_t(i)].y, m.y[i], 0.02) << what << " tile " << m.x0 << "," << m.y0 << " corner " << i;
      EXPECT_EQ(r.v[size_t(i)].z, 0.0f);
      EXPECT_EQ(r.v[size_t(i)].rhw, 1.0f);
      EXPECT_EQ(r.v[size_t(i)].diffuse, colour) << what;
      EXPECT_FLOAT_EQ(r.v[size_t(i)].u, (float(xl) + m.u[i]) / float(texture.cx)) << what;
      EXPECT_FLOAT_EQ(r.v[size_t(i)].v, (float(yl) + m.v[i]) / float(texture.cy)) << what;
    }
  }
};

TEST_F(TriangleBreak, EveryTriangleIsDrawnWhereThePlainModelPutsIt) {
  CTransitionTriangleBreak1 b1;
  CTransitionTriangleBreakFade1 f1;
  CTransitionTriangleBreak2 b2;
  CTransitionTriangleBreakFade2 f2;
  CTransitionTriangleBreak3 b3;
  CTransitionTriangleBreakFade3 f3;
  CTransitionTriangleBreak4 b4;
  CTransitionTriangleBreakFade4 f4;
  struct Case {
    CTransitionEffect* e;
    bool incoming, scatter, fade;
  } cases[] = {{&b1, false, false, false}, {&f1, false, false, true}, {&b2, true, false, false},
               {&f2, true, false, true},   {&b3, false, true, false}, {&f3, false, true, true},
               {&b4, true, true, false},   {&f4, true, true, true}};
  GridPicture picture(W, H, 1, 1, W, H, m_Device->GetBackBufferFormat());
  const SIZE texture = picture.GetTextureSize();
  const size_t tiles = size_t((W + 63) / 64) * size_t((H + 63) / 64);
  for (const Case& c : cases)
    for (int progress : {1, 8, 300, 512, 777, 1022}) {
      picture.triangles.clear();
      m_Device->ClearTarget(kGreen);
      EXPECT_TRUE(c.incoming ? c.e->RunIncoming(m_Device, &picture, progress)
                             : c.e->RunOutgoing(m_Device, &picture, progress));
      const int p = c.incoming ? 1024 - progress : progress;
      const std::vector<ModelTriangle> model = Model(W, H, p, c.scatter);
      ASSERT_EQ(picture.triangles.size(), 2 * tiles);
      ASSERT_EQ(model.size(), 2 * tiles);
      const D3DCOLOR colour =
          !c.fade ? 0xFFFFFFFFu : c.incoming ? FadeInColour(progress) : FadeOutColour(progress);
      const std::string what = std::to_string(progress) + (c.incoming ? " in" : " out") +
                               (c.scatter ? " scatter" : " burst") + (c.fade ? " fade" : "");
      for (size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(picture.triangles[i].tile, picture.Tile(0, 0));
        ExpectTriangle(picture.triangles[i], model[i], model[i].x0, model[i].y0, texture, colour, what.c_str());
        if (HasFailure()) return;
      }
    }
  // The alphas at the far ends of the motion.
  EXPECT_EQ(FadeOutColour(1022) >> 24, 0u);
  EXPECT_EQ(FadeInColour(1022) >> 24, 255u);
}

TEST_F(TriangleBreak, SmallMotionsStillShowTheWholePictureAndTheCullModeIsLeftCounterClockwise) {
  CTiledTextureImage* out = Picture([](int x, int y) { return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255); });
  CTransitionTriangleBreak1 burst;
  CTransitionTriangleBreak4 scatter;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&burst), static_cast<CTransitionEffect*>(&scatter)}) {
    m_Device->ClearTarget(kGreen);
    // Progress 1 of an outgoing variant is p = 1; 1022 of an incoming one p = 2.
    e->GetKind() == 1 ? e->RunOutgoing(m_Device, out, 1) : e->RunIncoming(m_Device, out, 1022);
    const std::vector<uint32_t> f = Frame();
    size_t near = 0, green = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t got = At(f, x, y);
        const int dx = (Channel(got, 16) - (x & 255) + 256) % 256, dy = (Channel(got, 0) - (y & 255) + 256) % 256;
        near += (dx <= 2 || dx >= 254) && (dy <= 2 || dy >= 254);
        green += got == (kGreen & 0xFFFFFF);
      }
    // Triangles turned by at most three steps (under two pixels at a tile's
    // corners) and moved by under a pixel: every pixel shows the picture
    // within two pixels of its place, but for a few seams.
    EXPECT_GT(double(near) / (W * H), 0.99) << e->GetKind();
    EXPECT_LT(double(green) / (W * H), 0.01) << e->GetKind();
    EXPECT_EQ(m_Device->GetCullMode(), DWORD(D3DCULL_CCW));
  }
}

TEST_F(TriangleBreak, ATiledPictureIsWalkedThroughItsGridAndDrawsLikeOneTexture) {
  // The tiled picture of the back buffer's size is several tiles (512, 256
  // and 32 wide for 800); its frame at a small motion must equal the frame of
  // the same picture held in one texture.
  auto pattern = [](int x, int y) { return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(x >> 8) << 8 | uint32_t(y & 255); };
  CTiledTextureImage* tiled = Picture(pattern);
  ASSERT_GT(tiled->GetTileCount().cx * tiled->GetTileCount().cy, 1);
  CSingleTextureImage single;
  ASSERT_TRUE(single.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(single.CopyFromTextureImage(tiled, 0, 0, 0, 0, W, H));
  CTransitionTriangleBreak1 burst;
  for (int progress : {1, 40}) {
    m_Device->ClearTarget(kGreen);
    burst.RunOutgoing(m_Device, tiled, progress);
    const std::vector<uint32_t> a = Frame();
    m_Device->ClearTarget(kGreen);
    burst.RunOutgoing(m_Device, &single, progress);
    const std::vector<uint32_t> b = Frame();
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    // Only texels beyond the picture (the tiles' overhang) may differ.
    EXPECT_LT(double(differ) / double(a.size()), 0.002) << progress;
  }
}

TEST_F(TriangleBreak, TilesTheGridDoesNotHaveAreSkippedAndAOneTileGridUsesItsTileEverywhere) {
  CTransitionTriangleBreak1 burst;
  const D3DFORMAT format = m_Device->GetBackBufferFormat();
  const int p = 300;
  // Two tiles 64 wide for a picture 256 wide: the walk runs out of tiles at
  // x = 128. The tiles there draw nothing; the others keep their motion.
  GridPicture shortGrid(256, 128, 2, 1, 64, 128, format);
  EXPECT_TRUE(burst.RunOutgoing(m_Device, &shortGrid, p));
  const std::vector<ModelTriangle> model = Model(256, 128, p, false);
  std::vector<const ModelTriangle*> drawn;
  for (const ModelTriangle& m : model)
    if (m.x0 < 128) drawn.push_back(&m);
  ASSERT_EQ(shortGrid.triangles.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    const ModelTriangle& m = *drawn[i];
    EXPECT_EQ(shortGrid.triangles[i].tile, shortGrid.Tile(m.x0 / 64, 0));
    ExpectTriangle(shortGrid.triangles[i], m, 0, m.y0, shortGrid.Tile(0, 0)->GetTextureSize(), 0xFFFFFFFFu, "short");
  }
  // One tile narrower than the picture it stands for: every triangle goes
  // through tile (0, 0) at its own place in it.
  GridPicture oneTile(256, 128, 1, 1, 128, 128, format);
  EXPECT_TRUE(burst.RunOutgoing(m_Device, &oneTile, p));
  ASSERT_EQ(oneTile.triangles.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) {
    EXPECT_EQ(oneTile.triangles[i].tile, oneTile.Tile(0, 0));
    ExpectTriangle(oneTile.triangles[i], model[i], model[i].x0, model[i].y0, oneTile.Tile(0, 0)->GetTextureSize(),
                   0xFFFFFFFFu, "one tile");
  }
}

TEST_F(TriangleBreak, EdgeTilesShowNoTexelFromPastThePicture) {
  // The picture in one texture larger than it (1024 x 1024 for 800 x 600):
  // the texels past its right and bottom edges are black, the picture never.
  CTiledTextureImage* tiled = Picture([](int x, int y) { return 0xFF000000u | uint32_t(64 + (x & 127)) << 16 | uint32_t(64 + (y & 127)); });
  CSingleTextureImage single;
  ASSERT_TRUE(single.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(single.CopyFromTextureImage(tiled, 0, 0, 0, 0, W, H));
  ASSERT_TRUE(W % 64 != 0 || H % 64 != 0);
  CTransitionTriangleBreak1 burst;
  CTransitionTriangleBreak3 scatter;
  for (CTextureImage* picture : {static_cast<CTextureImage*>(&single), static_cast<CTextureImage*>(tiled)})
    for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&burst), static_cast<CTransitionEffect*>(&scatter)})
      for (int progress : {1, 200, 500}) {
        m_Device->ClearTarget(kGreen);
        e->RunOutgoing(m_Device, picture, progress);
        const std::vector<uint32_t> f = Frame();
        const size_t black = size_t(std::count(f.begin(), f.end(), 0u));
        EXPECT_EQ(black, 0u) << (picture == &single ? "one texture " : "tiled ") << e->GetKind() << " at " << progress;
      }
}

TEST_F(TriangleBreak, AMidTransitionFrameIsWrittenForADeveloperToLookAt) {
  CTiledTextureImage* out = Picture([](int x, int y) { return ((x / 100 + y / 100) % 2) ? 0xFFE0C040u : 0xFF3050A0u; });
  CTransitionTriangleBreak1 burst;
  CTransitionTriangleBreak3 scatter;
  std::vector<std::vector<uint32_t>> frames;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&burst), static_cast<CTransitionEffect*>(&scatter)})
    for (int progress : {0, 100, 300, 600}) {
      m_Device->ClearTarget(0xFF202020u);
      e->RunOutgoing(m_Device, out, progress);
      frames.push_back(Frame());
    }
  WriteStrip("triangle_break", frames);
}

}  // namespace
