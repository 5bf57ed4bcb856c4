// The noise transitions on both paths. The pictures carry their own
// coordinates in every pixel, so the frame tells for each pixel which source
// pixel it shows: rows may only move sideways (ZyamiZyami1), columns only up
// and down (ZyamiZyami2), by no more than the amplitude allows and never off
// the picture.
#include <algorithm>

#include "image/single_texture_image.h"
#include "transition/zyami_transitions.h"
#include "transition_fixture.h"

namespace {

// x in red and the low bits of green, y in blue and the next bits of green,
// the picture (0 outgoing, 1 incoming) in green's top bit.
uint32_t Code(int x, int y, int picture) {
  return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t((x >> 8) | (y >> 8) << 2 | picture << 7) << 8 |
         uint32_t(y & 255);
}
struct Source {
  int x, y, picture;
};
Source Decode(uint32_t c) {
  const int g = Channel(c, 8);
  return {Channel(c, 16) | (g & 3) << 8, Channel(c, 0) | ((g >> 2) & 3) << 8, g >> 7};
}

class ZyamiBase : public TransitionTest {
 protected:
  void Use(d3d8::Profile profile) {
    m_Shader = profile == d3d8::Profile::kFull;
    if (!m_Shader) {
      CDirect3D8Manager::Destroy(Hwnd());
      d3d8::SetProfile(profile);
      m_Device = MakeDevice();
      ASSERT_NE(m_Device, nullptr);
    }
    m_Out = Single(0);
    m_In = Single(1);
  }
  void TearDown() override {
    m_Singles.clear();
    TransitionTest::TearDown();
  }
  // A one-texture picture of coded pixels, as the transiter lends them.
  CSingleTextureImage* Single(int picture) {
    CTiledTextureImage* tiled = Picture([picture](int x, int y) { return Code(x, y, picture); });
    auto s = std::make_unique<CSingleTextureImage>();
    EXPECT_TRUE(s->Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
    EXPECT_TRUE(s->CopyFromTextureImage(tiled, 0, 0, 0, 0, W, H));
    m_Singles.push_back(std::move(s));
    return m_Singles.back().get();
  }
  bool Shader() { return m_Shader; }

  // Checks every pixel of the frame: it shows the expected picture, from its
  // own row (rows) or column (columns), moved by at most reach; answers the
  // share of moved pixels. Black (nothing of either picture) is allowed
  // where each path leaves it:
  // - software: within reach of the edges along the tear, where a run whose
  //   centre falls off the picture is not drawn (the picture shows in place);
  // - shader: a coordinate moved exactly onto the far edge passes the
  //   program's clamp (it keeps what is not past the edge) and reads the
  //   texel beyond the picture; rare, so at most one pixel in a thousand.
  double CheckTorn(const std::vector<uint32_t>& f, bool columns, int picture, int reach, const char* what) {
    size_t moved = 0, edge = 0;
    int wrong = 0;
    const int extent = columns ? H : W;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int at = columns ? y : x;
        if (At(f, x, y) == 0 && (Shader() || at < reach || at >= extent - reach)) {
          ++edge;
          continue;
        }
        const Source s = Decode(At(f, x, y));
        const int along = columns ? s.y - y : s.x - x;
        const bool ok = s.picture == picture && (columns ? s.x == x : s.y == y) && s.x < W && s.y < H &&
                        std::abs(along) <= reach;
        if (!ok && ++wrong < 4)
          ADD_FAILURE() << what << " at " << x << "," << y << " shows " << s.x << "," << s.y << " of " << s.picture
                        << std::hex << " (" << At(f, x, y) << ")";
        moved += along != 0;
      }
    if (Shader()) {
      EXPECT_LT(double(edge), double(W) * H / 1000.0) << what;
    }
    return double(moved) / (double(W) * H);
  }

  // The frame shows the outgoing picture with each pair of pixels along
  // the tear repeating its second: the software path at level 1024.
  bool InPairs(const std::vector<uint32_t>& f, bool columns) {
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Source s = Decode(At(f, x, y));
        wrong += s.picture != 0 || s.x != (columns ? x : x | 1) || s.y != (columns ? y | 1 : y);
      }
    return wrong == 0;
  }

  bool m_Shader = true;
  CTransitionZyamiZyami1 m_Rows;
  CTransitionZyamiZyami2 m_Columns;
  CSingleTextureImage* m_Out = nullptr;
  CSingleTextureImage* m_In = nullptr;
  std::vector<std::unique_ptr<CSingleTextureImage>> m_Singles;
};

class Zyami : public ZyamiBase, public ::testing::WithParamInterface<d3d8::Profile> {
 protected:
  void SetUp() override {
    ZyamiBase::SetUp();
    if (!HasFailure()) Use(GetParam());
  }
};

class ZyamiOnShader : public ZyamiBase {
 protected:
  void SetUp() override {
    ZyamiBase::SetUp();
    if (!HasFailure()) Use(d3d8::Profile::kFull);
  }
  // Whether a run bound a pixel shader.
  template <class F>
  bool BindsAShader(F run) {
    d3d8::StartRecording();
    run();
    d3d8::StopRecording();
    bool bound = false;
    for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls())
      bound |= c.method == "SetPixelShader" && !c.args.empty() && c.args[0] != 0;
    return bound;
  }
};

TEST_P(Zyami, TheOutgoingPictureTearsUpToTheMiddleAndTheIncomingOneSettlesAfterIt) {
  EXPECT_EQ(UsesZyamiShader(m_Device, m_Out), Shader());
  struct Case {
    int progress;
    int picture;
  } cases[] = {{100, 0}, {256, 0}, {511, 0}, {512, 1}, {768, 1}, {1000, 1}};
  for (bool columns : {false, true})
    for (const Case& c : cases) {
      CTransitionEffect* e = columns ? static_cast<CTransitionEffect*>(&m_Columns) : &m_Rows;
      bool ok = false;
      const std::vector<uint32_t> f = (m_Device->ClearTarget(kGreen), ok = e->RunBoth(m_Device, m_Out, m_In, c.progress), Frame());
      EXPECT_TRUE(ok);
      const std::string what = std::to_string(c.progress) + (columns ? " columns" : " rows");
      // Shader: offsets below the amplitude, 100 / size texture units each,
      // one unit a texel of the allocated texture. Software: half a run,
      // runs shorter than 1024 - level.
      const SIZE texture = m_Out->GetTextureSize();
      const int size = columns ? H : W, allocated = columns ? texture.cy : texture.cx;
      const int m = ZyamiAmplitude(c.progress, columns ? 100 : 127);
      const int reach = Shader() ? (2 * m + 1) * 100 * allocated / (255 * size) + 2
                                 : (1024 - ZyamiSoftwareLevel(c.progress)) / 2 + 1;
      const double moved = CheckTorn(f, columns, c.picture, reach, what.c_str());
      EXPECT_GT(moved, 0.3) << what;
    }
}

TEST_F(ZyamiOnShader, TheTearOfEachRowRepeatsEvery256Rows) {
  for (bool columns : {false, true}) {
    CTransitionEffect* e = columns ? static_cast<CTransitionEffect*>(&m_Columns) : &m_Rows;
    const std::vector<uint32_t> f = (e->RunBoth(m_Device, m_Out, m_In, 300), Frame());
    int wrong = 0;
    for (int a = 0; a + 256 < (columns ? W : H); ++a)
      for (int b = 0; b < (columns ? H : W); ++b) {
        const Source s = columns ? Decode(At(f, a, b)) : Decode(At(f, b, a));
        const Source t = columns ? Decode(At(f, a + 256, b)) : Decode(At(f, b, a + 256));
        wrong += columns ? s.y != t.y : s.x != t.x;
      }
    EXPECT_EQ(wrong, 0) << columns;
  }
}

TEST_P(Zyami, AtTheSmallestAmplitudesTheShaderShowsThePictureWholeAndTheSoftwarePathInPairs) {
  // Progress 1: M = 0; progress 1022: M = 1. No run has a half-length:
  // every displacement texel is neutral. The software path at levels 1024
  // and 1023 cuts runs of two that repeat their right (lower) pixel.
  for (bool columns : {false, true})
    for (int progress : {1, 1022}) {
      CTransitionEffect* e = columns ? static_cast<CTransitionEffect*>(&m_Columns) : &m_Rows;
      const std::vector<uint32_t> f = (e->RunBoth(m_Device, m_Out, m_In, progress), Frame());
      const int picture = progress < 512 ? 0 : 1;
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const Source s = Decode(At(f, x, y));
          int wantX = x, wantY = y;
          if (!Shader()) (columns ? wantY : wantX) |= 1;
          wrong += s.picture != picture || s.x != wantX || s.y != wantY;
        }
      EXPECT_EQ(wrong, 0) << progress << (columns ? " columns" : " rows");
    }
}

TEST_P(Zyami, EveryDrawLeavesNoShaderStreamOrTextureBoundAndNoDeviceMemoryBehind) {
  const int before = d3d8::GetDefaultPoolResourceCount(m_Device->GetD3DDevice8());
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&m_Rows), static_cast<CTransitionEffect*>(&m_Columns)}) {
    d3d8::StartRecording();
    EXPECT_TRUE(e->RunBoth(m_Device, m_Out, m_In, 400));
    d3d8::StopRecording();
    bool shaderBound = false;
    for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls())
      shaderBound |= c.method == "SetPixelShader" && !c.args.empty() && c.args[0] != 0;
    EXPECT_EQ(shaderBound, Shader());
    EXPECT_EQ(m_Device->GetPixelShader(), 0u);
    EXPECT_EQ(m_Device->GetVertexShader(), 0u);
    EXPECT_EQ(m_Device->GetVertexBuffer(), nullptr);
    EXPECT_EQ(m_Device->GetTexture(0), nullptr);
    EXPECT_EQ(m_Device->GetTexture(1), nullptr);
  }
  EXPECT_EQ(d3d8::GetDefaultPoolResourceCount(m_Device->GetD3DDevice8()), before);
}

TEST_P(Zyami, AStripOfBothKindsIsWrittenForADeveloperToLookAt) {
  auto scene = [](int picture) {
    return [picture](int x, int y) {
      if (picture == 0) return ((x / 50 + y / 50) % 2) ? 0xFFE0E0E0u : 0xFF305080u;
      const int dx = x - 400, dy = y - 300;
      return dx * dx + dy * dy < 150 * 150 ? 0xFFF0C040u : 0xFF104020u;
    };
  };
  // The basic profile's video memory holds few full-screen textures.
  m_Singles.clear();
  m_Pictures.clear();
  CTiledTextureImage* a = Picture(scene(0));
  CTiledTextureImage* b = Picture(scene(1));
  CSingleTextureImage out, in;
  ASSERT_TRUE(out.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(in.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  out.CopyFromTextureImage(a, 0, 0, 0, 0, W, H);
  in.CopyFromTextureImage(b, 0, 0, 0, 0, W, H);
  std::vector<std::vector<uint32_t>> frames;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&m_Rows), static_cast<CTransitionEffect*>(&m_Columns)})
    for (int progress : {0, 256, 500, 600, 900}) {
      e->RunBoth(m_Device, &out, &in, progress);
      frames.push_back(Frame());
    }
  WriteStrip(std::string("zyami_") + (Shader() ? "shader" : "software"), frames);
}

TEST_F(ZyamiOnShader, ADisplacementTextureOutsideA8R8G8B8OrATiledOutgoingPictureTakesTheSoftwarePath) {
  // Refused, A8R8G8B8 textures are made in A4R4G4B4, which has no room for
  // the 32-bit texels.
  ASSERT_NE(m_Device->GetBackBufferFormat(), D3DFMT_A8R8G8B8);
  for (bool columns : {false, true}) {
    CTransitionEffect* e = columns ? static_cast<CTransitionEffect*>(&m_Columns) : &m_Rows;
    d3d8::RefuseFormat(D3DFMT_A8R8G8B8);
    bool ok = false;
    EXPECT_FALSE(BindsAShader([&] { ok = e->RunBoth(m_Device, m_Out, m_In, 1); }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(InPairs(Frame(), columns)) << columns;
    d3d8::ResetTestHooks();
    d3d8::SetProfile(d3d8::Profile::kFull);
    // Several tiles: the software path on any device.
    CTiledTextureImage* tiled = Picture([](int x, int y) { return Code(x, y, 0); });
    ASSERT_GT(tiled->GetTileCount().cx, 1);
    EXPECT_FALSE(UsesZyamiShader(m_Device, tiled));
    EXPECT_FALSE(BindsAShader([&] { ok = e->RunBoth(m_Device, tiled, m_In, 1); }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(InPairs(Frame(), columns)) << columns;
    // And back to the shader with the single texture.
    EXPECT_TRUE(BindsAShader([&] { e->RunBoth(m_Device, m_Out, m_In, 1); }));
  }
}

TEST_F(ZyamiOnShader, ADisplacementTextureOrVertexBufferThatCannotBeMadeFailsWithNothingDrawn) {
  struct Case {
    const char* what;
    std::function<void()> refuse;
  } cases[] = {
      {"texture", [] { d3d8::RefusePool(D3DPOOL_MANAGED); }},
      {"vertex buffer", [] { d3d8::SetMethodFailure("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY); }},
  };
  for (const Case& c : cases)
    for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&m_Rows), static_cast<CTransitionEffect*>(&m_Columns)}) {
      m_Device->ClearTarget(kGreen);
      c.refuse();
      EXPECT_FALSE(e->RunBoth(m_Device, m_Out, m_In, 300)) << c.what;
      d3d8::ResetTestHooks();
      d3d8::SetProfile(d3d8::Profile::kFull);
      const std::vector<uint32_t> f = Frame();
      EXPECT_EQ(std::count(f.begin(), f.end(), kGreen & 0xFFFFFF), ptrdiff_t(W) * H) << c.what;
      EXPECT_EQ(m_Device->GetTexture(1), nullptr) << c.what;
    }
}

TEST(ZyamiDisplacement, RowsAreChainsOfFallingSawTeethBelowTheAmplitude) {
  // The amplitude and the software level at the edges of the schedule.
  struct Edge {
    int progress, rows, columns, level;
  } edges[] = {{1, 0, 0, 1024}, {8, 1, 1, 1020}, {9, 2, 1, 1020}, {11, 2, 2, 1019}, {511, 126, 99, 769},
               {512, 127, 100, 768}, {1022, 1, 1, 1023}};
  for (const Edge& e : edges) {
    EXPECT_EQ(ZyamiAmplitude(e.progress, 127), e.rows) << e.progress;
    EXPECT_EQ(ZyamiAmplitude(e.progress, 100), e.columns) << e.progress;
    EXPECT_EQ(ZyamiSoftwareLevel(e.progress), e.level) << e.progress;
  }
  EXPECT_EQ(ZyamiTexel(0, false), 0x80808080u);
  EXPECT_EQ(ZyamiTexel(-126, false), 0x80028080u);
  EXPECT_EQ(ZyamiTexel(99, true), 0x80800080u | (128u + 99u) << 8);
  CRandom random(7);
  for (bool columns : {false, true})
    for (int m : {0, 1, 2, 3, 40, 127}) {
      std::vector<uint32_t> row(801, 0xDEADBEEFu);
      int starts = 0, tooShort = 0;
      for (int n = 0; n < 50; ++n) {
        FillZyamiRow(row.data(), 800, m, columns, random);
        ASSERT_EQ(row[800], 0xDEADBEEFu) << "written past the row";
        int previous = 0;
        for (int i = 0; i < 800; ++i) {
          const uint32_t other = columns ? row[size_t(i)] & 0xFFFF00FFu : row[size_t(i)] & 0xFF00FFFFu;
          ASSERT_EQ(other, 0x80808080u & (columns ? 0xFFFF00FFu : 0xFF00FFFFu)) << std::hex << row[size_t(i)];
          const int j = int((row[size_t(i)] >> (columns ? 8 : 16)) & 255) - 128;
          ASSERT_LT(std::abs(j), std::max(m, 1)) << "m " << m;
          // Inside a tooth the offset falls by one; a new tooth (or a
          // neutral texel) starts at 0 or above once the last one has
          // reached its bottom. The first tooth may be cut by the skip.
          if (i > 0 && j != previous - 1) {
            EXPECT_GE(j, 0);
            EXPECT_LE(previous, 0);
            ++starts;
            // Columns draw half-lengths of at least m / 2.
            tooShort += columns && j < m / 2;
          }
          previous = j;
        }
      }
      EXPECT_EQ(tooShort, 0) << "m " << m;
      if (m >= 2) {
        EXPECT_GT(starts, 50) << "m " << m;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Zyami, ::testing::Values(d3d8::Profile::kFull, d3d8::Profile::kBasic),
                         [](const auto& info) { return info.param == d3d8::Profile::kFull ? "Shader" : "Software"; });

}  // namespace
