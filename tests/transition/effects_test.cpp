// Every effect's run rules against pictures of known colours read back from
// the device: the start and end states, the fade's alpha, the dissolve
// patterns, the mosaic's block sizes, the wave's strip shifts, the zoom's
// scale, the blur's blend on both paths.
#include <set>

#include "image/single_texture_image.h"
#include "pixel/fade/dither_fade.h"
#include "transition/blur_transitions.h"
#include "transition/dissolve_transitions.h"
#include "transition/mosaic_transitions.h"
#include "transition/transition_factory.h"
#include "transition/wave_transitions.h"
#include "transition/zoom_transitions.h"
#include "transition_fixture.h"

namespace {

// Ids 1 and 3 to 55; id 2 is left out. An id belongs here only if its effect draws its pictures,
// since the first test demands the outgoing one below progress 1, the incoming one from 1023 and a
// failed run when either is null.
const int kPictureIds[] = {1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                           40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};

class Effects : public TransitionTest {
 protected:
  // What the transiter leaves on the target before the run: the incoming set
  // for kinds 0 and 1, the outgoing set for kind 2, a colour neither picture
  // has for kind 3 (the effect must cover it).
  static uint32_t Before(int kind) { return kind == 2 ? kRed : kind == 3 ? kGreen : kBlue; }
  // The background comes from the effect's kind, so a picture that the effect does not draw itself
  // may be passed as null: the fade test gives no incoming picture and still expects blue under
  // the red. The frame is read after the run, and result, when given, receives the answer of that
  // same run.
  std::vector<uint32_t> Run(CTransitionEffect* e, CTextureImage* out, CTextureImage* in, int progress,
                            bool* result = nullptr) {
    bool r = RunOn(e, Before(e->GetKind()), out, in, progress);
    if (result) *result = r;
    return Frame();
  }
  CTransitionFactory m_Factory;
};

// Only the low 24 bits of the colour are compared, so the pixels of f must have a zero top byte,
// as those from Frame() do; a colour constant can be passed with its alpha.
size_t CountOf(const std::vector<uint32_t>& f, uint32_t colour) {
  size_t n = 0;
  for (uint32_t p : f) n += (p == (colour & 0xFFFFFF));
  return n;
}

TEST_F(Effects, EveryEffectDrawsTheOutgoingPictureBeforeProgressOneAndTheIncomingOneFrom1023) {
  CTiledTextureImage* out = Flat(kRed);
  CTiledTextureImage* in = Flat(kBlue);
  const size_t all = size_t(W) * size_t(H);
  for (int id : kPictureIds) {
    CTransitionEffect* e = m_Factory.Create(id);
    // -5 and 2000 lie beyond both ends: an effect has to treat them as its start or end state and
    // still answer true, not fail or draw a half-way frame.
    for (int progress : {-5, 0, 1023, 1024, 2000}) {
      bool ok = false;
      std::vector<uint32_t> f = Run(e, out, in, progress, &ok);
      EXPECT_TRUE(ok) << "id " << id << " at " << progress;
      EXPECT_EQ(CountOf(f, progress < 1 ? kRed : kBlue), all) << "id " << id << " at " << progress;
    }
    // Without a device or a picture nothing is drawn and the run fails.
    m_Device->ClearTarget(kGreen);
    // Progress 512 is used because a middle frame takes the effect's own drawing path and not the
    // plain start or end copy. The green clear just before lets the count below prove that none of
    // the refused runs touched the target.
    EXPECT_FALSE(e->RunOutgoing(nullptr, out, 512) || e->RunIncoming(nullptr, in, 512) ||
                 e->RunBoth(nullptr, out, in, 512))
        << id;
    EXPECT_FALSE(e->RunOutgoing(m_Device, nullptr, 512) || e->RunIncoming(m_Device, nullptr, 512) ||
                 e->RunBoth(m_Device, out, nullptr, 512) || e->RunBoth(m_Device, nullptr, in, 512))
        << id;
    EXPECT_EQ(CountOf(Frame(), kGreen), all) << id;
    m_Factory.Destroy(e);
  }
}

TEST_F(Effects, FadeDrawsTheOutgoingPictureAtAlpha255LessAQuarterOfTheProgress) {
  CTiledTextureImage* out = Flat(kRed);
  CTransitionFade fade;
  // The alpha moves once every four steps, and the values sit on both sides of a step: 3 >> 2 is
  // 0, so alpha 255, while 4 gives 254; 1019 gives 1, and 1020 and 1022 give 0, where only the
  // background is left.
  for (int progress : {1, 3, 4, 512, 1019, 1020, 1022}) {
    std::vector<uint32_t> f = Run(&fade, out, nullptr, progress);
    const uint32_t want = Mix(kRed, kBlue, uint32_t(255 - (progress >> 2)));
    for (auto [x, y] : {std::pair{0, 0}, {W / 2, H / 2}, {W - 1, H - 1}})
      EXPECT_TRUE(Near(At(f, x, y), want, 1)) << progress << ": " << std::hex << At(f, x, y) << " " << want;
  }
}

TEST_F(Effects, FlushClearsToTheFlushColourAtEveryProgress) {
  CTransitionFlush flush;
  EXPECT_EQ(g_FlushColor, 0xFFFFFFFFu);
  for (uint32_t colour : {0xFFFFFFFFu, 0xFF123456u}) {
    g_FlushColor = colour;
    for (int progress : {0, 512, 1024}) {
      bool ok = false;
      std::vector<uint32_t> f = Run(&flush, nullptr, nullptr, progress, &ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(CountOf(f, colour), size_t(W) * H) << std::hex << colour;
    }
  }
  // g_FlushColor is global, so the default has to be put back for whatever runs next. The loop
  // above uses only EXPECT checks, which do not return, so this line is reached even after a
  // mismatch.
  g_FlushColor = 0xFFFFFFFFu;
  EXPECT_FALSE(flush.Run(nullptr, 512));
  CTransitionNone none;
  // The effect that draws nothing has no use for a device and succeeds without one, whereas the
  // flush has to fail.
  EXPECT_TRUE(none.Run(nullptr, 512));
}

TEST_F(Effects, OrderedDissolvesKeepExactlyThePatternCellsOfLevel1024LessProgress) {
  CTiledTextureImage* out = Flat(kRed);
  CTransitionBit1 bit1;
  CTransitionBit2 bit2;
  struct Case {
    CTransitionEffect* e;
    // A pointer to the whole 16-entry array, not to its first element, so *c.table still carries
    // its length in the type.
    const int32_t (*table)[16];
  } cases[] = {{&bit1, &g_DitherFadeTableA}, {&bit2, &g_DitherFadeTableB}};
  for (const Case& c : cases)
    for (int progress : {1, 100, 512, 1000, 1022}) {
      std::vector<uint32_t> f = Run(c.e, out, nullptr, progress);
      // The level runs against the progress: 1 gives level 1023 and 1022 gives level 2, so fewer
      // cells of the outgoing picture are kept as the transition advances.
      const uint32_t mask = DitherFadeCellMask(*c.table, 1024 - progress);
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // The mask holds a 4 x 4 cell in 32 bits, two bits per pixel and eight per row, and the
          // upper bit of each pair tells whether the pixel is kept. Pixel (5, 6) is cell column 1,
          // row 2, so bit 8 * 2 + 2 * 1 + 1 = 19 decides it.
          const bool kept = (mask >> (8 * (y % 4) + 2 * (x % 4) + 1)) & 1;
          wrong += At(f, x, y) != ((kept ? kRed : kBlue) & 0xFFFFFF);
        }
      EXPECT_EQ(wrong, 0) << "progress " << progress;
    }
  // Level 1023 keeps every pixel of pattern A; level 2 keeps none of it and
  // only cell (0, 0) of pattern B.
  EXPECT_EQ(CountOf(Run(&bit1, out, nullptr, 1), kRed), size_t(W) * H);
  EXPECT_EQ(CountOf(Run(&bit1, out, nullptr, 1022), kRed), 0u);
  // One cell in sixteen is 30000 of the 480000 pixels.
  EXPECT_EQ(CountOf(Run(&bit2, out, nullptr, 1022), kRed), size_t(W) * H / 16);
}

TEST_F(Effects, RandomBlockDissolveDrawsWholeBlocksAtAboutTheLevelsShare) {
  CTiledTextureImage* out = Flat(kRed);
  CTransitionBit3 bit3;
  struct Case {
    int progress;
    // The ranges surround (1024 - progress) / 1024: 0.75 at 256, 0.5 at 512 and about 0.023 at
    // 1000. Progress 1 has no slack, so at level 1023 every block must still be red.
    double low, high;  // share of red blocks
  } cases[] = {{1, 1.0, 1.0}, {256, 0.70, 0.80}, {512, 0.45, 0.55}, {1000, 0.01, 0.04}};
  for (const Case& c : cases) {
    std::vector<uint32_t> f = Run(&bit3, out, nullptr, c.progress);
    int red = 0, blocks = 0, mixed = 0;
    for (int by = 0; by < H; by += 4)
      for (int bx = 0; bx < W; bx += 4) {
        const uint32_t first = At(f, bx, by);
        // Each pixel is compared with the top left one of its block. Only when mixed stays 0 does
        // that one pixel speak for the block in the red count. Both 800 and 600 divide by 4, so no
        // block reaches past the frame.
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) mixed += At(f, x, y) != first;
        red += first == (kRed & 0xFFFFFF);
        ++blocks;
      }
    EXPECT_EQ(mixed, 0) << c.progress;
    const double share = double(red) / blocks;
    EXPECT_GE(share, c.low) << c.progress;
    EXPECT_LE(share, c.high) << c.progress;
  }
}

// Column gradients: every column of a row its own colour, the outgoing
// picture in blue and green, the incoming one in red and green.
uint32_t OutColumn(int x, int) { return 0xFF000000u | uint32_t(x >> 8) << 8 | uint32_t(x & 255); }
// A column number needs more than eight bits, so the low byte goes into red and the rest into
// green: x = 300 gives 0xFF2C0100. Green is used the same way in both pictures, so only red or
// blue can tell which picture a pixel came from.
uint32_t InColumn(int x, int) { return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(x >> 8) << 8; }

// w has to be the width of the frame, because the row is cut out of the flat pixel array by its
// offset y * w.
std::set<uint32_t> RowColours(const std::vector<uint32_t>& f, int w, int y) {
  return std::set<uint32_t>(f.begin() + ptrdiff_t(y) * w, f.begin() + ptrdiff_t(y + 1) * w);
}

TEST_F(Effects, MosaicShowsWidthOverKSamplesOfTheOutgoingThenTheIncomingPicture) {
  CTransitionMosaic1 mosaic;
  struct Case {
    // k is an eighth of the progress in the first half and an eighth of what is left in the
    // second, never below 1: 511 / 8 = 63, (1024 - 768) / 8 = 32, and 1 / 8 = 0 becomes 1. The
    // number of samples rounds down, so k = 63 leaves 800 / 63 = 12 colours in a row.
    int progress, k;
    bool incoming;
  } cases[] = {{1, 1, false},   {8, 1, false},   {256, 32, false}, {511, 63, false},
               {512, 64, true}, {768, 32, true}, {1016, 1, true},  {1022, 1, true}};
  for (const Case& c : cases) {
    // The effect writes into its pictures: fresh ones every frame, as the
    // transiter captures them.
    CTiledTextureImage* out = Picture(OutColumn);
    CTiledTextureImage* in = Picture(InColumn);
    std::vector<uint32_t> f = Run(&mosaic, out, in, c.progress);
    for (int y : {0, H / 2, H - 1}) {
      std::set<uint32_t> row = RowColours(f, W, y);
      EXPECT_EQ(row.size(), size_t(W / c.k)) << "progress " << c.progress;
      for (uint32_t p : row) {
        // The check is for the channel of the wrong picture being absent, not for the right one
        // being present, since columns 0, 256, 512 and 768 have a zero low byte in both gradients.
        const bool red = (p >> 16) & 255, blue = p & 255;
        EXPECT_FALSE(c.incoming ? blue : red) << c.progress;
      }
    }
    // The pictures made for this case are dropped before the next one makes its own; out and in
    // are not used past this point.
    m_Pictures.clear();
  }
}

TEST_F(Effects, MosaicsShrinkTheirOwnAxesAndTheFadesBlendTheIncomingBlocksIn) {
  // Rows as the variant 2 picture: every row its own colour.
  auto outRow = [](int x, int y) { return OutColumn(y, x); };
  // With x and y swapped the gradient runs down the picture, so each row has one colour and a
  // column of the frame shows the blocks.
  auto inRow = [](int x, int y) { return InColumn(y, x); };
  struct Case {
    CTransitionEffect* e;
    int progress;
    size_t columns, rows;  // distinct colours along a row and a column
  };
  CTransitionMosaic2 m2;
  CTransitionMosaic3 m3;
  CTransitionMosaicFade2 f2;
  const Case cases[] = {
      {&m2, 256, 1, size_t(H / 32)},
      {&m3, 256, size_t(W / 32), size_t(H / 32)},
  };
  for (const Case& c : cases) {
    // Blue and green encode x and red carries y modulo 256, so one picture serves both counts:
    // along a row the colours differ by column, along a column by red alone.
    CTiledTextureImage* out = Picture([](int x, int y) { return OutColumn(x, 0) | uint32_t(y & 255) << 16; });
    CTiledTextureImage* in = Flat(kBlue);
    std::vector<uint32_t> f = Run(c.e, out, in, c.progress);
    // A columns value of 1 marks an axis that is not shrunk: Mosaic2 must keep all 800 colours
    // along the row, while Mosaic3 is left with 800 / 32 = 25.
    EXPECT_EQ(RowColours(f, W, H / 2).size(), c.columns == 1 ? size_t(W) : c.columns);
    std::set<uint32_t> column;
    for (int y = 0; y < H; ++y) column.insert(At(f, W / 2, y));
    EXPECT_EQ(column.size(), c.rows);
    m_Pictures.clear();
  }
  // MosaicFade2 at 512: both pictures in blocks 32 rows tall, the incoming
  // one at alpha 128.
  CTiledTextureImage* out = Picture(outRow);
  CTiledTextureImage* in = Picture(inRow);
  std::vector<uint32_t> f = Run(&f2, out, in, 512);
  std::set<uint32_t> column;
  for (int y = 0; y < H; ++y) column.insert(At(f, 5, y));
  EXPECT_EQ(column.size(), size_t(H / 32));
  // Each block shows one row of both pictures: as much red (incoming) as
  // blue (outgoing).
  for (uint32_t block : column) EXPECT_LE(std::abs(Channel(block, 16) - Channel(block, 0)), 1) << std::hex << block;
  // A frame with neither red nor blue would also pass the balance check above, so the incoming
  // picture must be seen to contribute.
  EXPECT_GT(Channel(At(f, 5, H / 2), 16), 0);
}

// The column of the brightest pixel of a row (first of equals).
int Brightest(const std::vector<uint32_t>& f, int w, int y) {
  int best = -1, at = -1;
  for (int x = 0; x < w; ++x) {
    const int v = Channel(f[size_t(y) * w + x], 8);
    if (v > best) best = v, at = x;
  }
  // On a black row best ends at 0 with at on column 0, so without this test such a row would
  // report a line at column 0. The search down a column in the wave test gets the same -1 by
  // starting best at 0.
  return best > 0 ? at : -1;
}

TEST_F(Effects, WaveStripsAreShiftedBySineTimesAmplitude) {
  // A green vertical line on black at column 300 (for columns: a row at 200).
  const int lineX = 300, lineY = 200;
  CTiledTextureImage* vertical = Picture([&](int x, int) { return x == lineX ? 0xFF00FF00u : 0xFF000000u; });
  CTiledTextureImage* horizontal = Picture([&](int, int y) { return y == lineY ? 0xFF00FF00u : 0xFF000000u; });
  CTransitionWave1 w1;
  CTransitionWave2 w2;
  CTransitionWave4 w4;
  CTransitionWave5 w5;
  struct Case {
    CTransitionEffect* e;
    int progress;
    bool columns;
    // Wave1 and Wave4 use a quarter of the progress and add pos to the progress for the index;
    // Wave2 and Wave5 do both with 1024 - progress. Wave5 at 900 has 124 left, so the amplitude is
    // 31 and the index starts at 124.
    int amplitude;
    std::function<int(int)> index;  // of the strip at pos
  } cases[] = {
      {&w1, 512, false, 128, [](int pos) { return 512 + pos; }},
      {&w1, 1000, false, 250, [](int pos) { return 1000 + pos; }},
      {&w2, 256, false, 192, [](int pos) { return pos + 768; }},
      {&w4, 512, true, 128, [](int pos) { return 512 + pos; }},
      {&w5, 900, true, 31, [](int pos) { return pos + 124; }},
  };
  for (const Case& c : cases) {
    m_Device->ClearTarget(0xFF000000u);
    CTextureImage* p = c.columns ? horizontal : vertical;
    // Kind 1 draws only the outgoing picture, so its wave is run through RunOutgoing; the other
    // waves here are driven by the incoming one. The target is black beforehand, so the green line
    // is the only bright thing in a strip.
    if (c.e->GetKind() == 1)
      c.e->RunOutgoing(m_Device, p, c.progress);
    else
      c.e->RunIncoming(m_Device, p, c.progress);
    std::vector<uint32_t> f = Frame();
    int wrong = 0;
    const int strips = (c.columns ? W : H);
    for (int pos = 0; pos < strips; pos += 7) {
      // All four lines of a strip share the shift of its first one. Steps of 7 land on each place
      // within a strip in turn: 0, 7, 14 and 21 belong to strips 0, 4, 12 and 20.
      const int strip = pos - pos % 4;
      // The line stays on the screen at the largest shifts, 300 - 250 = 50 for rows and 200 - 128
      // = 72 for columns, so it can be found in every strip.
      const int want = (c.columns ? lineY : lineX) + WaveShift(c.index(strip), c.amplitude);
      int got = -1;
      if (c.columns) {
        int best = 0;
        for (int y = 0; y < H; ++y)
          if (Channel(At(f, pos, y), 8) > best) best = Channel(At(f, pos, y), 8), got = y;
      } else {
        got = Brightest(f, W, pos);
      }
      wrong += got != want;
      if (got != want && wrong < 4) ADD_FAILURE() << "progress " << c.progress << " pos " << pos << " got " << got << " want " << want;
    }
    EXPECT_EQ(wrong, 0);
  }
  // A full turn is 512 index steps, so 128 is the crest and 384 the trough.
  EXPECT_EQ(WaveShift(128, 255), 255);
  EXPECT_EQ(WaveShift(384, 255), -255);
  EXPECT_EQ(WaveShift(5, 0), 0);
}

TEST_F(Effects, WaveBothSwellsToTheMiddleOverBlackAndLeavesTheLastThinRowsUndrawn) {
  CTransitionWave3 w3;
  CTiledTextureImage* out = Flat(kRed);
  CTiledTextureImage* in = Flat(kBlue);
  struct Case {
    // Half the progress up to the middle, then half of what is left: 511 gives 255, 512 gives 256
    // and 900 gives 124 / 2 = 62.
    int progress, amplitude;
  } cases[] = {{100, 50}, {511, 255}, {512, 256}, {900, 62}};
  for (const Case& c : cases) {
    std::vector<uint32_t> f = Run(&w3, out, in, c.progress);
    const uint32_t mixed = Mix(kBlue, kRed, uint32_t(c.progress >> 2));
    for (int y = 0; y + 3 < H; y += 4) {
      // The index grows by 2 per row here, so by 8 from strip to strip. A strip shifted by s
      // covers columns s to W + s - 1, and the samples lie close to that edge on both sides: 51
      // and 49 for s = 50, 748 and 751 for s = -50.
      const int s = WaveShift(c.progress + 2 * y, c.amplitude);
      // Covered columns show the blend, the uncovered side is black.
      const int inside = s > 0 ? s + 1 : W + s - 2, outside = s > 0 ? s - 1 : W + s + 1;
      if (inside >= 0 && inside < W) {
        EXPECT_TRUE(Near(At(f, inside, y + 1), mixed, 1)) << c.progress << " row " << y;
      }
      if (std::abs(s) > 1 && outside >= 0 && outside < W) {
        // None of the backgrounds Run can lay down is black, so a zero pixel shows that the effect
        // itself cleared the bare side.
        EXPECT_EQ(At(f, outside, y + 1), 0u) << c.progress << " row " << y;
      }
    }
  }
}

TEST_F(Effects, ZoomsScaleAboutTheCentreBySineOfAnEighthOfTheProgress) {
  CTiledTextureImage* out = Flat(kRed);
  CTiledTextureImage* in = Flat(kBlue);
  CTransitionZoom1 z1;
  CTransitionZoomFade1 zf1;
  CTransitionZoom2 z2;
  CTransitionZoomFade2 zf2;
  struct Case {
    CTransitionEffect* e;
    int progress;
    // The sine of an eighth of the progress for the growing zooms, and of 1024 - progress for the
    // shrinking ones, on a turn of 512 steps. 512 / 8 = 64 is 45 degrees, hence 0.70711; 1023 / 8
    // = 127 gives 0.99992; 5 / 8 and 4 / 8 round down to 0, so the picture vanishes.
    float scale;
    // The fades blend inside the scaled picture only: ZoomFade1 at alpha 512 / 4 = 128, ZoomFade2
    // at 255 - 128 = 127.
    uint32_t inside, outside;
  } cases[] = {
      {&z1, 5, 0.0f, kRed, kRed},
      {&z1, 512, 0.70711f, kBlue, kRed},
      {&zf1, 512, 0.70711f, Mix(kBlue, kRed, 128), kRed},
      {&z2, 1, 0.99992f, kRed, kBlue},
      {&z2, 512, 0.70711f, kRed, kBlue},
      {&zf2, 512, 0.70711f, Mix(kRed, kBlue, 127), kBlue},
      {&zf2, 1020, 0.0f, kBlue, kBlue},
      {&z2, 1020, 0.0f, kBlue, kBlue},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> f = Run(c.e, out, in, c.progress);
    const float cx = W / 2.0f, cy = H / 2.0f;
    // The top left corner of the scaled picture. At 0.70711 it is 400 - 282.8 = 117 and 300 -
    // 212.1 = 87, and the samples keep about three pixels away from the edges so that rounding
    // there does not matter.
    const int left = int(cx - c.scale * cx), top = int(cy - c.scale * cy);
    if (c.scale > 0.01f) {
      EXPECT_TRUE(Near(At(f, W / 2, H / 2), c.inside, 1)) << c.progress;
      EXPECT_TRUE(Near(At(f, left + 3, H / 2), c.inside, 1)) << c.progress;
      EXPECT_TRUE(Near(At(f, W / 2, top + 3), c.inside, 1)) << c.progress;
      EXPECT_TRUE(Near(At(f, W - left - 4, H - top - 4), c.inside, 1)) << c.progress;
    } else {
      EXPECT_TRUE(Near(At(f, W / 2, H / 2), c.inside, 1)) << c.progress;
    }
    // At scale 0.99992 the corner is at 0, so left - 3 would lie outside the frame and there is no
    // outside to look at.
    if (c.scale < 0.99f) {
      EXPECT_TRUE(Near(At(f, left - 3, H / 2), c.outside, 0)) << c.progress;
      EXPECT_TRUE(Near(At(f, W / 2, top - 3), c.outside, 0)) << c.progress;
      EXPECT_TRUE(Near(At(f, 0, 0), c.outside, 0)) << c.progress;
    }
  }
  // Zoom3 at 512: both pictures cover the screen, the incoming at alpha 128.
  CTransitionZoom3 z3;
  std::vector<uint32_t> f = Run(&z3, out, in, 512);
  for (auto [x, y] : {std::pair{0, 0}, {W / 2, H / 2}, {W - 1, H - 1}})
    EXPECT_TRUE(Near(At(f, x, y), Mix(kBlue, kRed, 128), 1)) << x << "," << y;
  // At 512 the outgoing picture is at 1.354 and the incoming one at 1.146 of its size. Neither is
  // below 1, which is why both cover the screen up to the corners checked above.
  EXPECT_NEAR(1.0f + 0.5f * SinTable512(64), 1.354f, 0.001f);
  EXPECT_NEAR(1.5f - 0.5f * SinTable512(512 / 8 + 128), 1.146f, 0.001f);
  // 7 / 8 is integer division and gives 0, so the index is the crest at 128 and the incoming
  // picture ends at exactly its own size, without a jump to the final frame.
  EXPECT_EQ(1.5f - 0.5f * SinTable512(7 / 8 + 128), 1.0f);
}

class BlurEffects : public Effects, public ::testing::WithParamInterface<d3d8::Profile> {
 protected:
  void SetUp() override {
    Effects::SetUp();
    // The base SetUp has already made a device under the profile in force, so for kBasic that one
    // is destroyed and the profile set before a new device is made.
    if (GetParam() == d3d8::Profile::kBasic) {
      CDirect3D8Manager::Destroy(Hwnd());
      d3d8::SetProfile(d3d8::Profile::kBasic);
      m_Device = MakeDevice();
      ASSERT_NE(m_Device, nullptr);
    }
  }
};

TEST_P(BlurEffects, BlurBlendsTheIncomingPictureInAtAQuarterOfTheProgressOnEitherPath) {
  CTransitionBlur1 b1;
  CTransitionBlur2 b2;
  CTransitionBlur3 b3;
  CTiledTextureImage* out = Flat(kRed);
  CTiledTextureImage* in = Flat(kBlue);
  // The tiled pictures of an 800 x 600 screen are several tiles: the shader
  // path takes single-texture pictures only.
  EXPECT_FALSE(UsesBlurShader(m_Device, out, in));
  // Single textures in the back buffer's format, as the pool lends them.
  CSingleTextureImage so, si;
  ASSERT_TRUE(so.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(si.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  so.Fill(kRed);
  si.Fill(kBlue);
  // With the same two pictures the answer depends on the profile alone, so the loop below covers
  // the shader path in one instance and the fallback in the other.
  EXPECT_EQ(UsesBlurShader(m_Device, &so, &si), GetParam() == d3d8::Profile::kFull);
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&b1), static_cast<CTransitionEffect*>(&b2),
                               static_cast<CTransitionEffect*>(&b3)})
    for (int progress : {1, 256, 512, 1022}) {
      bool ok = false;
      std::vector<uint32_t> f = Run(e, &so, &si, progress, &ok);
      EXPECT_TRUE(ok);
      // Blurring a flat colour leaves it unchanged, so the pixels show only the blend: alpha 0 at
      // progress 1, 128 at 512 and 255 at 1022.
      const uint32_t want = Mix(kBlue, kRed, uint32_t(progress >> 2));
      for (auto [x, y] : {std::pair{W / 2, H / 2}, {10, 10}, {W - 10, H - 10}})
        EXPECT_TRUE(Near(At(f, x, y), want, 2)) << progress << " at " << x << "," << y << std::hex << " "
                                                << At(f, x, y) << " " << want;
    }
  // The pool textures of the shader path are given back every frame.
  EXPECT_EQ(m_Device->GetTexturePool()->GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BlurEffects, ::testing::Values(d3d8::Profile::kFull, d3d8::Profile::kBasic));

}  // namespace

namespace {

// The last filter each effect sends to stage 0 (0 when it sends none).
DWORD LastStage0Filter(const std::vector<d3d8::RecordedCall>& calls, DWORD type) {
  // Later calls overwrite earlier ones, so the value returned is the state left behind and not
  // every filter used on the way.
  DWORD last = 0;
  for (const auto& c : calls)
    if (c.method == "SetTextureStageState" && c.args.size() == 3 && c.args[0] == 0 && c.args[1] == type)
      last = DWORD(c.args[2]);
  return last;
}

TEST_F(Effects, EffectsLeaveStageZeroFilteringAsTheirFamilySetsIt) {
  CTiledTextureImage* out = Flat(kRed);
  CTiledTextureImage* in = Flat(kBlue);
  CSingleTextureImage so, si;
  ASSERT_TRUE(so.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  ASSERT_TRUE(si.Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
  struct Case {
    int id;
    // Id 38 appears with both kinds of picture because the path decides the filter: point for
    // tiled pictures, linear for single textures.
    bool single;  // single-texture pictures (the blur's shader path)
    DWORD filter;
  } cases[] = {
      {6, false, D3DTEXF_POINT},  {7, false, D3DTEXF_POINT},  {10, false, D3DTEXF_POINT},
      {18, false, D3DTEXF_POINT}, {21, false, D3DTEXF_POINT}, {53, false, D3DTEXF_POINT},
      {38, false, D3DTEXF_POINT}, {40, false, D3DTEXF_POINT}, {38, true, D3DTEXF_LINEAR},
      {39, true, D3DTEXF_LINEAR}, {40, true, D3DTEXF_LINEAR}, {22, false, D3DTEXF_POINT},
      {25, false, D3DTEXF_POINT}, {26, false, D3DTEXF_POINT}, {29, false, D3DTEXF_POINT},
  };
  for (const Case& c : cases) {
    CTransitionEffect* e = m_Factory.Create(c.id);
    d3d8::StartRecording();
    if (c.single)
      Run(e, &so, &si, 512);
    else
      Run(e, out, in, 512);
    d3d8::StopRecording();
    const std::vector<d3d8::RecordedCall> calls = d3d8::TakeRecordedCalls();
    EXPECT_EQ(LastStage0Filter(calls, D3DTSS_MINFILTER), c.filter) << c.id << (c.single ? " single" : "");
    EXPECT_EQ(LastStage0Filter(calls, D3DTSS_MAGFILTER), c.filter) << c.id << (c.single ? " single" : "");
    m_Factory.Destroy(e);
  }
}

}  // namespace

namespace {

TEST_F(Effects, WavesCutOnlyWholeStripsAndAPictureThinnerThanOneDrawsNothing) {
  struct Case {
    int w, h;
    bool columns;
  } cases[] = {{64, 10, false}, {10, 64, true}, {64, 3, false}, {3, 64, true}};
  CTransitionWave2 rows;
  CTransitionWave5 columns;
  for (const Case& c : cases) {
    CTiledTextureImage p;
    ASSERT_TRUE(p.Create(c.w, c.h, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
    ASSERT_TRUE(p.Fill(0xFFFFFFFFu));
    m_Device->ClearTarget(0xFF000000u);
    // Progress 1022: amplitude 0, alpha 255, so every drawn strip is white in place.
    CTransitionEffect* e = c.columns ? static_cast<CTransitionEffect*>(&columns) : &rows;
    EXPECT_TRUE(e->RunIncoming(m_Device, &p, 1022));
    std::vector<uint32_t> f = Frame();
    const int whole = ((c.columns ? c.w : c.h) / 4) * 4;
    for (int i = 0; i < (c.columns ? c.w : c.h); ++i) {
      const uint32_t got = c.columns ? At(f, i, c.h / 2) : At(f, c.w / 2, i);
      EXPECT_EQ(got, i < whole ? 0xFFFFFFu : 0u) << c.w << "x" << c.h << " at " << i;
    }
  }
}

TEST_F(Effects, ADissolveWhosePictureCannotBeReadBackFailsEveryMiddleFrame) {
  CTiledTextureImage* out = Flat(kRed);
  // The picture is made before the formats are refused, so it exists and only what the dissolve
  // itself asks for afterwards is turned down.
  d3d8::RefuseFormat(m_Device->GetBackBufferFormat(), 0);
  d3d8::RefuseFormat(D3DFMT_A4R4G4B4, 0);
  CTransitionBit1 bit1;
  for (int progress : {1, 512, 1022}) {
    m_Device->ClearTarget(kBlue);
    EXPECT_FALSE(bit1.RunOutgoing(m_Device, out, progress)) << progress;
    EXPECT_EQ(CountOf(Frame(), kBlue), size_t(W) * H) << progress;
  }
  // The end state succeeds under the same refusal, so only the frames from 1 to 1022 depend on
  // reading the picture.
  EXPECT_TRUE(bit1.RunOutgoing(m_Device, out, 1023));
}

}  // namespace
