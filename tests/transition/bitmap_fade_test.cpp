// Trans_BitmapFade: the factory's id 2, the start and end states, the choice
// of path, the plain fade where it stands in (one stage, several tiles, no
// mask), the shader path and the software path each against the ramp, the
// two paths against each other on one mask, their failures and the states
// they leave; PNG strips of both paths with a gradient mask.
#include <cmath>
#include <typeindex>

#include "app/stage.h"
#include "bitmap_fade_fixture.h"
#include "transition/stage_effect_provider.h"
#include "pixel/mask/mask_alpha.h"
#include "transition/bitmap_fade_transition.h"
#include "transition/transition_factory.h"

namespace {

constexpr uint32_t kOut = 0xFFE08020u, kIn = 0xFF2040C0u;

using BitmapFade = BitmapFadeTest;

size_t CountNot(const std::vector<uint32_t>& f, uint32_t colour) {
  size_t n = 0;
  for (uint32_t p : f) n += p != (colour & 0xFFFFFF);
  return n;
}

// Grey levels constant over 2 x 2 blocks from even coordinates, so the
// software path's half-size sampling and the shader's full-size one read the
// same byte: a diagonal ramp with a ring.
int GradientMask(int x, int y) {
  x &= ~1;
  y &= ~1;
  const double r = std::hypot(x - 400.0, y - 300.0);
  const int ring = (r > 150 && r < 190) ? 60 : 0;
  return std::min(255, (x * 255 / 800 + y * 255 / 600) / 2 + ring);
}

TEST_F(BitmapFade, TheFactoryMakesItWithMoreThan40MiBOfVideoMemory) {
  CTransitionFactory factory;
  const auto made = [&] {
    CTransitionEffect* e = factory.Create(2);
    const std::type_index t(typeid(*e));
    EXPECT_EQ(e->GetKind(), 1);
    factory.Destroy(e);
    return t;
  };
  EXPECT_EQ(made(), std::type_index(typeid(CTransitionBitmapFade)));
  EXPECT_EQ(FindTransitionId("Trans_BitmapFade"), 2);
  UseDevice(d3d8::Profile::kBasic);
  EXPECT_EQ(made(), std::type_index(typeid(CTransitionFade)));
  UseDevice(d3d8::Profile::kBasic, [] { d3d8::SetVideoMemory(0x2800001); });
  EXPECT_EQ(made(), std::type_index(typeid(CTransitionBitmapFade)));
}

TEST_F(BitmapFade, ThePathFollowsStagesTilesMaskSoftnessAndShaderVersion) {
  WriteMask("m.bmp", 64, 64, [](int x, int) { return x * 4; });
  struct Case {
    const char* what;
    d3d8::Profile profile;
    int stages;
    DWORD shader;
    bool tiled, mask;
    int softness;
    BitmapFadePath path;
  } cases[] = {
      {"full, one texture, softness 255", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 4), false, true, 255,
       BitmapFadePath::kShader},
      {"pixel shader 1.2", d3d8::Profile::kFull, 2, D3DPS_VERSION(1, 2), false, true, 255, BitmapFadePath::kShader},
      {"softness 254", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 4), false, true, 254, BitmapFadePath::kSoftware},
      {"pixel shader 1.1", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 1), false, true, 255,
       BitmapFadePath::kSoftware},
      {"basic profile", d3d8::Profile::kBasic, 2, 0, false, true, 255, BitmapFadePath::kSoftware},
      {"one stage", d3d8::Profile::kFull, 1, D3DPS_VERSION(1, 4), false, true, 255, BitmapFadePath::kPlainFade},
      {"several tiles", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 4), true, true, 255, BitmapFadePath::kPlainFade},
      {"several tiles, basic", d3d8::Profile::kBasic, 2, 0, true, true, 255, BitmapFadePath::kPlainFade},
      {"no mask", d3d8::Profile::kFull, 4, D3DPS_VERSION(1, 4), false, false, 255, BitmapFadePath::kPlainFade},
      {"no mask, basic", d3d8::Profile::kBasic, 2, 0, false, false, 255, BitmapFadePath::kPlainFade},
  };
  for (const Case& c : cases) {
    UseDevice(c.profile, [&] {
      d3d8::SetMaxTextureBlendStages(c.stages);
      d3d8::SetPixelShaderVersion(c.shader);
    });
    ResetMask();
    if (c.mask) {
      ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
    }
    SetBitmapFadeSoftness(c.softness);
    CTextureImage* picture = c.tiled ? static_cast<CTextureImage*>(Flat(kOut)) : SingleFlat(kOut);
    if (c.tiled) {
      ASSERT_GT(picture->GetTileCount().cx * picture->GetTileCount().cy, 1);
    }
    EXPECT_EQ(ChooseBitmapFadePath(m_Device, picture), c.path) << c.what;
  }
  // A mask loaded while no capable device existed has no texture: software.
  UseDevice(d3d8::Profile::kFull);
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  GetBitmapFadeMaskTexture().Release();
  EXPECT_EQ(ChooseBitmapFadePath(m_Device, SingleFlat(kOut)), BitmapFadePath::kSoftware);
}

class BothPaths : public BitmapFade, public ::testing::WithParamInterface<d3d8::Profile> {
 protected:
  void SetUp() override {
    BitmapFade::SetUp();
    if (GetParam() == d3d8::Profile::kBasic) UseDevice(d3d8::Profile::kBasic);
  }
  BitmapFadePath Path() const {
    return GetParam() == d3d8::Profile::kFull ? BitmapFadePath::kShader : BitmapFadePath::kSoftware;
  }
};

TEST_P(BothPaths, StartAndEndStatesAndTheRefusals) {
  WriteMask("m.bmp", 8, 8, [](int x, int y) { return (x * 31 + y * 17) & 255; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CTransitionBitmapFade fade;
  CSingleTextureImage* out = SingleFlat(kOut);
  ASSERT_EQ(ChooseBitmapFadePath(m_Device, out), Path());
  for (int progress : {-5, 0, 1023, 1024, 5000}) {
    bool ok = false;
    const std::vector<uint32_t> f = RunFrame(&fade, out, kIn, progress, &ok);
    EXPECT_TRUE(ok) << progress;
    EXPECT_EQ(CountNot(f, progress < 1 ? kOut : kIn), 0u) << progress;
  }
  m_Device->ClearTarget(kIn);
  EXPECT_FALSE(fade.RunOutgoing(nullptr, out, 512));
  EXPECT_FALSE(fade.RunOutgoing(m_Device, nullptr, 512));
  EXPECT_FALSE(fade.Run(m_Device, 512) || fade.RunIncoming(m_Device, out, 512) ||
               fade.RunBoth(m_Device, out, out, 512));
  EXPECT_EQ(CountNot(Frame(), kIn), 0u);
}

// The frame a mask path gives at softness s: every pixel the outgoing colour
// over the incoming one at ramp[mask byte at the even point below it].
TEST_P(BothPaths, EveryPixelIsTheOutgoingColourAtTheRampOfItsMaskByte) {
  WriteMask("m.bmp", W, H, GradientMask);
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CTransitionBitmapFade fade;
  CSingleTextureImage* out = SingleFlat(kOut);
  const std::vector<int> softnesses =
      GetParam() == d3d8::Profile::kFull ? std::vector<int>{255} : std::vector<int>{255, 127, 0};
  for (int softness : softnesses)
    for (int progress : {1, 256, 512, 768, 1022}) {
      SetBitmapFadeSoftness(softness);
      ASSERT_EQ(ChooseBitmapFadePath(m_Device, out), Path());
      bool ok = false;
      const std::vector<uint32_t> f = RunFrame(&fade, out, kIn, progress, &ok);
      EXPECT_TRUE(ok);
      BYTE ramp[256];
      BuildMaskAlphaRamp(progress, 255, softness, ramp);
      int worst = 0, wx = 0, wy = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint32_t want = Mix(kOut, kIn, ramp[GradientMask(x, y)]);
          const uint32_t got = At(f, x, y);
          for (int s = 0; s < 24; s += 8) {
            const int d = std::abs(Channel(got, s) - Channel(want, s));
            if (d > worst) worst = d, wx = x, wy = y;
          }
        }
      // The model mixes rounding down, the device to nearest: one step. The
      // shader's ramp, 1 - saturate(2f - m), has 510 / 1024 where the table
      // has 511 / 1024 and rounds its own alpha: one step more.
      EXPECT_LE(worst, Path() == BitmapFadePath::kShader ? 2 : 1) << "softness " << softness << " progress " << progress << " at " << wx << "," << wy;
    }
}

TEST_P(BothPaths, AtTheMiddleMaskByteZeroIsGoneAnd255IsWhole) {
  // Left half 0, right half 255.
  WriteMask("m.bmp", W, H, [this](int x, int) { return x < W / 2 ? 0 : 255; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CTransitionBitmapFade fade;
  const std::vector<uint32_t> f = RunFrame(&fade, SingleFlat(kOut), kIn, 512);
  for (auto [x, y] : {std::pair{0, 0}, {W / 4, H / 2}, {W / 2 - 2, H - 1}})
    EXPECT_EQ(At(f, x, y), kIn & 0xFFFFFF) << x << "," << y;
  for (auto [x, y] : {std::pair{W / 2, 0}, {W * 3 / 4, H / 2}, {W - 1, H - 1}})
    EXPECT_EQ(At(f, x, y), kOut & 0xFFFFFF) << x << "," << y;
}

TEST_P(BothPaths, ThePathUnbindsWhatItBoundAndDrawsOncePerFrame) {
  WriteMask("m.bmp", 16, 16, [](int x, int) { return x * 16; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CTransitionBitmapFade fade;
  CSingleTextureImage* out = SingleFlat(kOut);
  m_Device->ClearTarget(kIn);
  d3d8::StartRecording();
  EXPECT_TRUE(fade.RunOutgoing(m_Device, out, 400));
  d3d8::StopRecording();
  int draws = 0;
  for (const auto& c : d3d8::TakeRecordedCalls()) draws += c.method == "DrawPrimitive" || c.method == "DrawPrimitiveUP";
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(m_Device->GetTexture(0), nullptr);
  EXPECT_EQ(m_Device->GetTexture(1), nullptr);
  EXPECT_EQ(m_Device->GetVertexShader(), 0u);
  EXPECT_EQ(m_Device->GetPixelShader(), 0u);
  EXPECT_EQ(m_Device->GetTexturePool()->GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BothPaths, ::testing::Values(d3d8::Profile::kFull, d3d8::Profile::kBasic));

TEST_F(BitmapFade, TheShaderAndTheSoftwarePathsDrawTheSameFrameWithinOneStep) {
  const auto evening = [](int x, int y) {
    const int dx = x - 560, dy = y - 200;
    if (dx * dx + dy * dy < 70 * 70) return 0xFFFFE060u;
    return 0xFF000000u | uint32_t(255 - y / 3) << 16 | uint32_t(80 + y / 4) << 8 | uint32_t(120 + x / 8);
  };
  const auto room = [](int x, int y) {
    if (y > 380) return ((x / 40 + (y - 380) / 40) % 2) ? 0xFF604020u : 0xFFC0A070u;
    return 0xFF000000u | uint32_t(200 - y / 6) << 16 | uint32_t(190 - y / 6) << 8 | uint32_t(160);
  };
  WriteMask("gradient.bmp", W, H, GradientMask);
  const int progresses[] = {0, 256, 512, 768, 1024};
  std::vector<std::vector<uint32_t>> frames[2];
  CTransitionBitmapFade fade;
  for (int pass = 0; pass < 2; ++pass) {
    UseDevice(pass == 0 ? d3d8::Profile::kFull : d3d8::Profile::kBasic);
    ASSERT_TRUE(LoadBitmapFadeMask("gradient.bmp", W, H));
    CSingleTextureImage* out = Single(evening);
    CSingleTextureImage* in = Single(room);
    ASSERT_EQ(ChooseBitmapFadePath(m_Device, out), pass == 0 ? BitmapFadePath::kShader : BitmapFadePath::kSoftware);
    for (int progress : progresses) {
      m_Device->ClearTarget(0xFF000000u);
      in->DrawImage(0.0f, 0.0f, 0xFFFFFFFFu);
      EXPECT_TRUE(fade.RunOutgoing(m_Device, out, progress));
      frames[pass].push_back(Frame());
    }
    WriteStrip(pass == 0 ? "bitmap_fade_shader" : "bitmap_fade_software", frames[pass]);
    WriteFrame(pass == 0 ? "bitmap_fade_shader_512" : "bitmap_fade_software_512", frames[pass][2]);
  }
  for (size_t i = 0; i < std::size(progresses); ++i) {
    int worst = 0;
    for (size_t p = 0; p < frames[0][i].size(); ++p)
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(Channel(frames[0][i][p], s) - Channel(frames[1][i][p], s)));
    EXPECT_LE(worst, 1) << "progress " << progresses[i];
  }
  // The middle frames are neither picture.
  EXPECT_GT(CountNot(frames[0][2], frames[0][0][0]), size_t(W) * size_t(H) / 4);
}

TEST_F(BitmapFade, AStageRunsItThroughItsTransiterOnBothProfiles) {
  WriteMask("gradient.bmp", W, H, GradientMask);
  for (d3d8::Profile profile : {d3d8::Profile::kFull, d3d8::Profile::kBasic}) {
    // The basic device needs the video memory the factory asks for.
    UseDevice(profile, [] { d3d8::SetVideoMemory(0x2800001); });
    ASSERT_TRUE(LoadBitmapFadeMask("gradient.bmp", W, H));
    CTransitionEffectProvider provider;
    SetStageEffectProvider(&provider);
    CTransitionFactory factory;
    PictureObject from(Flat(kOut)), to(Flat(kIn));
    const std::vector<std::vector<uint32_t>> frames = StageFrames(&factory, &from, &to, 2, 4);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(CountNot(frames[0], kOut), 0u);
    EXPECT_EQ(CountNot(frames[4], kIn), 0u);
    // At 512 (step 2) the mask's dark half is gone and its bright half
    // stays: the mask paths ran, not the plain fade.
    EXPECT_TRUE(Near(At(frames[2], 2, 2), kIn, 1)) << std::hex << At(frames[2], 2, 2);
    EXPECT_TRUE(Near(At(frames[2], W - 2, H - 2), kOut, 1)) << std::hex << At(frames[2], W - 2, H - 2);
    WriteStrip(profile == d3d8::Profile::kFull ? "bitmap_fade_stage_full" : "bitmap_fade_stage_basic", frames);
    SetStageEffectProvider(nullptr);
  }
}

TEST_F(BitmapFade, ThePlainFadeIsTrans_FadesFrameExactly) {
  WriteMask("m.bmp", 16, 16, [](int x, int) { return x * 16; });
  CTransitionBitmapFade fade;
  CTransitionFade plain;
  const auto same = [&](CTextureImage* out, int progress) {
    const std::vector<uint32_t> a = RunFrame(&fade, out, kIn, progress);
    const std::vector<uint32_t> b = RunFrame(&plain, out, kIn, progress);
    return a == b;
  };
  // No mask: the plain fade, not an undefined or empty texture (here and on
  // the basic device below).
  for (int progress : {1, 512, 1022}) EXPECT_TRUE(same(SingleFlat(kOut), progress)) << progress;
  // Several tiles.
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  for (int progress : {1, 512, 1022}) EXPECT_TRUE(same(Flat(kOut), progress)) << progress;
  // One stage: at 512 the colour's alpha is 127.
  UseDevice(d3d8::Profile::kFull, [] { d3d8::SetMaxTextureBlendStages(1); });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  const std::vector<uint32_t> f = RunFrame(&fade, SingleFlat(kOut), kIn, 512);
  EXPECT_TRUE(Near(At(f, W / 2, H / 2), Mix(kOut, kIn, 127), 1));
  EXPECT_TRUE(same(SingleFlat(kOut), 512));
  UseDevice(d3d8::Profile::kBasic);
  ResetMask();
  for (int progress : {1, 700}) EXPECT_TRUE(same(SingleFlat(kOut), progress)) << progress;
}

TEST_F(BitmapFade, TheSoftwarePathReadsTheMaskAtEverySecondPixel) {
  UseDevice(d3d8::Profile::kBasic);
  // Even columns and rows 255, the others 0: only even bytes are read, so
  // the whole picture stays at full opacity at the middle.
  WriteMask("m.bmp", W, H, [](int x, int y) { return (x % 2 == 0 && y % 2 == 0) ? 255 : 0; });
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CTransitionBitmapFade fade;
  d3d8::StartRecording();
  const std::vector<uint32_t> f = RunFrame(&fade, SingleFlat(kOut), kIn, 512);
  d3d8::StopRecording();
  EXPECT_EQ(CountNot(f, kOut), 0u);
  // Its alpha texture is 400 x 300 (512 x 512 allocated), made and released.
  bool made = false;
  for (const auto& c : d3d8::TakeRecordedCalls())
    if (c.method == "CreateTexture") made |= c.args.size() >= 2 && c.args[0] == 512 && c.args[1] == 512;
  EXPECT_TRUE(made);
}

TEST_F(BitmapFade, FailuresOfEitherPathDrawNothing) {
  WriteMask("m.bmp", 16, 16, [](int x, int) { return x * 16; });
  CTransitionBitmapFade fade;
  // Shader path: the frame's vertex buffer cannot be made.
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CSingleTextureImage* out = SingleFlat(kOut);
  d3d8::SetMethodFailure("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
  bool ok = true;
  std::vector<uint32_t> f = RunFrame(&fade, out, kIn, 512, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CountNot(f, kIn), 0u);
  d3d8::SetMethodFailure("CreateVertexBuffer", S_OK);
  // Software path: a picture under 2 pixels high has no alpha texture, nor
  // does a device that refuses managed textures.
  UseDevice(d3d8::Profile::kBasic);
  ASSERT_TRUE(LoadBitmapFadeMask("m.bmp", W, H));
  CSingleTextureImage thin;
  ASSERT_TRUE(thin.Create(W, 1, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  f = RunFrame(&fade, &thin, kIn, 512, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CountNot(f, kIn), 0u);
  out = SingleFlat(kOut);
  d3d8::RefusePool(D3DPOOL_MANAGED);
  f = RunFrame(&fade, out, kIn, 512, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CountNot(f, kIn), 0u);
}

}  // namespace
