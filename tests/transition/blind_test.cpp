// The blinds: which rows or columns of the incoming picture show at a
// progress, read back from the frame against a model of the slats and bands
// written per pixel; the results of the waves; the fade's alpha.
#include <algorithm>

#include "transition/blind_transitions.h"
#include "transition_fixture.h"

namespace {

// Whether position i (a row for vertical patterns, a column otherwise) of an
// extent-long picture shows at progress.
bool Shows(BlindPattern pattern, int extent, int i, int progress) {
  if (pattern == BlindPattern::kRows || pattern == BlindPattern::kColumns) return i % 32 < progress * 32 / 1024;
  if (pattern == BlindPattern::kFromBottom || pattern == BlindPattern::kFromRight) i = extent - 1 - i;
  const int band = extent / 16, sweep = (4 * extent / band + band) * progress / 1024;
  return i % band < sweep - 4 * (i / band);
}

bool Vertical(BlindPattern p) {
  return p == BlindPattern::kRows || p == BlindPattern::kFromTop || p == BlindPattern::kFromBottom;
}

class Blinds : public TransitionTest {};

TEST_F(Blinds, EachSlatAndBandShowsTheIncomingPictureInItsPlaceAsFarAsItIsOpen) {
  CTransitionBlind1 b1;
  CTransitionBlind2 b2;
  CTransitionBlind3 b3;
  CTransitionBlind4 b4;
  CTransitionBlind5 b5;
  CTransitionBlind6 b6;
  CTransitionBlindFade3 f3;
  CTransitionBlindFade2 f2;
  struct Case {
    CTransitionEffect* e;
    BlindPattern pattern;
    bool fade;
  } cases[] = {{&b1, BlindPattern::kRows, false},       {&b2, BlindPattern::kColumns, false},
               {&b3, BlindPattern::kFromTop, false},    {&b4, BlindPattern::kFromLeft, false},
               {&b5, BlindPattern::kFromBottom, false}, {&b6, BlindPattern::kFromRight, false},
               {&f3, BlindPattern::kFromTop, true},     {&f2, BlindPattern::kColumns, true}};
  // Each pixel of the incoming picture its own colour, so a band drawn out
  // of place shows.
  CTiledTextureImage* in = Picture([](int x, int y) { return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x80u; });
  for (const Case& c : cases)
    for (int progress : {1, 20, 31, 40, 300, 512, 800, 988, 989, 1022}) {
      std::vector<uint32_t> f = (m_Device->ClearTarget(kRed), c.e->RunIncoming(m_Device, in, progress), Frame());
      const bool vertical = Vertical(c.pattern);
      const int extent = vertical ? H : W, across = vertical ? W : H;
      const uint32_t alpha = c.fade ? uint32_t(progress >> 2) : 255u;
      int wrong = 0;
      for (int i = 0; i < extent; ++i)
        for (int j : {0, across / 3, across - 1}) {
          const int x = vertical ? j : i, y = vertical ? i : j;
          const uint32_t picture = uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x80u;
          const uint32_t want = Shows(c.pattern, extent, i, progress) ? Mix(picture, kRed, alpha) : (kRed & 0xFFFFFF);
          if (!Near(At(f, x, y), want, c.fade ? 1 : 0) && ++wrong < 4)
            ADD_FAILURE() << "progress " << progress << " at " << x << "," << y << std::hex << " got " << At(f, x, y)
                          << " want " << want;
        }
      EXPECT_EQ(wrong, 0) << "progress " << progress;
    }
}

TEST_F(Blinds, AWaveAnswersFalseWhenABandIsStillClosedOrThePictureHasNoBands) {
  CTiledTextureImage* in = Flat(kBlue);
  CTransitionBlind3 fromTop;
  CTransitionBlind4 fromLeft;
  CTransitionBlind1 rows;
  struct Case {
    CTransitionEffect* e;
    int progress;
    bool result;
  } cases[] = {
      // 600 rows: bands of 37, L = 101 x progress / 1024, the seventeenth
      // band (k = 16) opens once L > 64.
      {&fromTop, 10, false}, {&fromTop, 11, false}, {&fromTop, 650, false}, {&fromTop, 660, true},
      // 800 columns: bands of 50, L = 114 x progress / 1024, sixteen bands.
      {&fromLeft, 1, false}, {&fromLeft, 547, false}, {&fromLeft, 548, true}, {&rows, 1, true},
      {&rows, 512, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.e->RunIncoming(m_Device, in, c.progress), c.result) << c.progress;
  // L = 0 draws nothing.
  m_Device->ClearTarget(kRed);
  EXPECT_FALSE(fromTop.RunIncoming(m_Device, in, 10));
  std::vector<uint32_t> f = Frame();
  EXPECT_EQ(std::count(f.begin(), f.end(), kRed & 0xFFFFFF), ptrdiff_t(W) * H);
  // Fewer than 16 rows (columns) make no bands: false, nothing drawn.
  CTiledTextureImage small;
  ASSERT_TRUE(small.Create(15, 15, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(small.Fill(kBlue));
  m_Device->ClearTarget(kRed);
  EXPECT_FALSE(fromTop.RunIncoming(m_Device, &small, 512));
  EXPECT_FALSE(fromLeft.RunIncoming(m_Device, &small, 512));
  EXPECT_TRUE(rows.RunIncoming(m_Device, &small, 256));
  f = Frame();
  // Blind1 needs no bands: its slat is 8 rows open.
  EXPECT_EQ(At(f, 0, 7), kBlue & 0xFFFFFF);
  EXPECT_EQ(At(f, 0, 8), kRed & 0xFFFFFF);
}

TEST_F(Blinds, AStripOfEachPatternIsWrittenForADeveloperToLookAt) {
  CTiledTextureImage* in = Picture([](int x, int y) { return ((x / 80 + y / 80) % 2) ? 0xFFF0F0F0u : 0xFF2080C0u; });
  CTransitionBlind1 b1;
  CTransitionBlind4 b4;
  CTransitionBlindFade5 f5;
  std::vector<std::vector<uint32_t>> frames;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&b1), static_cast<CTransitionEffect*>(&b4),
                               static_cast<CTransitionEffect*>(&f5)})
    for (int progress : {256, 640}) {
      m_Device->ClearTarget(0xFF602020u);
      e->RunIncoming(m_Device, in, progress);
      frames.push_back(Frame());
    }
  WriteStrip("blinds", frames);
}

}  // namespace
