// The blur and zoom transitions on pictures with sharp edges and thin lines,
// where a flat colour shows neither a blur nor a scale: how far each
// picture's edges spread along x and y, and where a thin line of each
// lands, per id and progress. The outgoing picture is drawn in red, the
// incoming one in blue, so one frame shows both.
#include <cmath>

#include "image/single_texture_image.h"
#include "transition/blur_transitions.h"
#include "transition/zoom_transitions.h"
#include "transition_fixture.h"

namespace {

constexpr int kRedShift = 16, kBlueShift = 0;

class EdgeSpread : public TransitionTest, public ::testing::WithParamInterface<d3d8::Profile> {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    if (HasFailure()) return;
    if (GetParam() == d3d8::Profile::kBasic) {
      CDirect3D8Manager::Destroy(Hwnd());
      d3d8::SetProfile(d3d8::Profile::kBasic);
      m_Device = MakeDevice();
      ASSERT_NE(m_Device, nullptr);
    }
  }
  // The colour on the left half (one vertical edge at x = W / 2) or the top
  // half (one horizontal edge at y = H / 2), black elsewhere. Single
  // textures, so the blur's shader path takes them where it can.
  CSingleTextureImage* Half(uint32_t colour, bool left) {
    return FilledPicture(&m_Singles,
                         [=, this](int x, int y) { return (left ? x < W / 2 : y < H / 2) ? colour : 0xFF000000u; });
  }
  // How far an edge spreads (pixels): along the row y = H / 2 (x) or the
  // column x = W / 2 (y), the number of pixels whose channel lies strictly
  // between a tenth and nine tenths of its largest value on that line. A
  // sharp edge is 0; -1 when the channel is too faint to tell.
  double Spread(const std::vector<uint32_t>& f, int shift, bool alongX) {
    const int n = alongX ? W : H;
    auto value = [&](int i) { return Channel(alongX ? At(f, i, H / 2) : At(f, W / 2, i), shift); };
    int top = 0;
    for (int i = 0; i < n; ++i) top = std::max(top, value(i));
    if (top < 24) return -1.0;
    int between = 0;
    for (int i = 0; i < n; ++i) between += value(i) * 10 > top && value(i) * 10 < top * 9;
    return between;
  }

  std::vector<std::unique_ptr<CSingleTextureImage>> m_Singles;
};

// Blur1 (id 38) spreads along x, Blur2 (39) along y, Blur3 (40) both. The
// outgoing picture's blur grows with the progress and the incoming one's
// shrinks: a quarter of the way the outgoing picture is the sharper, three
// quarters of the way the incoming one. An axis the variant does not blur
// stays as sharp as the path draws (the shader path works at a quarter of
// the size, so its edges take a few pixels). The fallback's blocks grow
// past the picture's scale, so only the shader path is checked for a spread
// that grows or shrinks at every step.
TEST_P(EdgeSpread, BlursSpreadTheOutgoingPictureEverMoreAndTheIncomingEverLess) {
  CTransitionBlur1 b1;
  CTransitionBlur2 b2;
  CTransitionBlur3 b3;
  struct Variant {
    const char* name;
    CTransitionEffect* e;
    bool blurs[2];  // along x, along y
  } variants[] = {{"Blur1 (38)", &b1, {true, false}},
                  {"Blur2 (39)", &b2, {false, true}},
                  {"Blur3 (40)", &b3, {true, true}}};
  const bool shader = GetParam() == d3d8::Profile::kFull;
  ASSERT_EQ(UsesBlurShader(m_Device, Half(kRed, true), Half(kBlue, true)), shader);
  const double sharp = shader ? 7.0 : 2.0;
  const int progresses[] = {1, 256, 512, 768, 1016};
  for (const Variant& v : variants) {
    double spread[2][2][5] = {};  // [axis][outgoing, incoming][progress]
    for (int axis = 0; axis < 2; ++axis) {
      for (int k = 0; k < 5; ++k) {
        const int p = progresses[k];
        SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(p) + (axis == 0 ? " along x" : " along y"));
        // Fresh pictures every run: the fallback leaves its reduced copy in
        // their corner.
        m_Singles.clear();
        ASSERT_TRUE(RunOn(v.e, kGreen, Half(kRed, axis == 0), Half(kBlue, axis == 0), p));
        const std::vector<uint32_t> f = Frame();
        spread[axis][0][k] = Spread(f, kRedShift, axis == 0);
        spread[axis][1][k] = Spread(f, kBlueShift, axis == 0);
        // The outgoing picture is gone at 1016 (alpha 1 of 255 left), the
        // incoming one not yet there at 1.
        for (int picture = 0; picture < 2; ++picture) {
          const char* which = picture == 0 ? "outgoing" : "incoming";
          if (picture == 0 ? p == 1016 : p == 1) continue;
          const double s = spread[axis][picture][k];
          ASSERT_GE(s, 0.0) << which << " edge visible";
          const bool nearlyUnblurred = picture == 0 ? p == 1 : p == 1016;
          if (!v.blurs[axis] || nearlyUnblurred) {
            EXPECT_LE(s, sharp) << which << " sharp";
          } else {
            EXPECT_GT(s, 2 * sharp) << which << " blurred";
          }
        }
      }
      if (!v.blurs[axis]) continue;
      SCOPED_TRACE(std::string(v.name) + (axis == 0 ? " along x" : " along y"));
      const double* outS = spread[axis][0];
      const double* inS = spread[axis][1];
      EXPECT_LT(outS[1], inS[1]) << "a quarter of the way the outgoing picture is the sharper";
      EXPECT_GT(outS[3], inS[3]) << "three quarters of the way the incoming picture is the sharper";
      if (!shader) continue;
      EXPECT_LT(outS[1], outS[2]);
      EXPECT_LT(outS[2], outS[3]);
      EXPECT_GT(inS[1], inS[2]);
      EXPECT_GT(inS[2], inS[3]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, EdgeSpread, ::testing::Values(d3d8::Profile::kFull, d3d8::Profile::kBasic));

class LinePlaces : public TransitionTest {
 protected:
  // A line of the colour three pixels wide about x = W / 4 and one about
  // y = H / 4, on black (a thinner one could fall between the samples of a
  // picture drawn smaller with point sampling).
  CTiledTextureImage* Lines(uint32_t colour) {
    return Picture(
        [=, this](int x, int y) { return std::abs(x - W / 4) <= 1 || std::abs(y - H / 4) <= 1 ? colour : 0xFF000000u; });
  }
  // Where the vertical line crosses the row y = H / 2 (alongX) or the
  // horizontal line the column x = W / 2: the centroid of the channel over
  // the half before the centre, in pixel centres; -1 when it is too faint.
  double Place(const std::vector<uint32_t>& f, int shift, bool alongX) {
    const int n = alongX ? W : H;
    double sum = 0, weighted = 0;
    int top = 0;
    for (int i = 0; i < n / 2 - 4; ++i) top = std::max(top, Channel(alongX ? At(f, i, H / 2) : At(f, W / 2, i), shift));
    if (top < 24) return -1.0;
    for (int i = 0; i < n / 2 - 4; ++i) {
      const int v = Channel(alongX ? At(f, i, H / 2) : At(f, W / 2, i), shift);
      if (v * 4 < top) continue;
      sum += v;
      weighted += double(v) * i;
    }
    return weighted / sum;
  }
  // Where a line at pixel `at` of a picture n pixels long lands scaled by s
  // about the centre.
  static double Scaled(int at, int n, double s) { return n / 2.0 + s * (at + 0.5 - n / 2.0) - 0.5; }
};

// Zoom3 (53) scales the outgoing picture up from 1 to 1.5 (1 + sin / 2 of an
// eighth of the progress) and brings the incoming one down from 1.5 to 1
// (1.5 - cos / 2 of an eighth of what is left), so neither jumps at an end;
// Zoom1 (18) brings the incoming picture up from nothing, Zoom2 (20) takes
// the outgoing one down to nothing.
TEST_F(LinePlaces, ZoomsPutAThinLineWhereTheirScaleSays) {
  CTransitionZoom1 z1;
  CTransitionZoom2 z2;
  CTransitionZoom3 z3;
  CTiledTextureImage* out = Lines(kRed);
  CTiledTextureImage* in = Lines(kBlue);
  const double pi = std::acos(-1.0);
  auto sine = [pi](double eighth) { return std::sin(eighth * 2 * pi / 512); };
  struct Case {
    const char* name;
    CTransitionEffect* e;
    int progress;
    double outScale, inScale;  // 0: that picture is not looked at
  } cases[] = {
      {"Zoom3 (53)", &z3, 1, 1.0 + 0.5 * sine(0), 0},
      {"Zoom3 (53)", &z3, 256, 1.0 + 0.5 * sine(32), 1.5 - 0.5 * sine(96 + 128)},
      {"Zoom3 (53)", &z3, 768, 1.0 + 0.5 * sine(96), 1.5 - 0.5 * sine(32 + 128)},
      {"Zoom3 (53)", &z3, 1016, 0, 1.5 - 0.5 * sine(1 + 128)},
      {"Zoom1 (18)", &z1, 256, 0, sine(32)},
      {"Zoom1 (18)", &z1, 768, 0, sine(96)},
      {"Zoom1 (18)", &z1, 1016, 0, sine(127)},
      {"Zoom2 (20)", &z2, 1, sine(127), 0},
      {"Zoom2 (20)", &z2, 256, sine(96), 0},
      {"Zoom2 (20)", &z2, 768, sine(32), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.progress));
    ASSERT_TRUE(RunOn(c.e, 0xFF000000u, out, in, c.progress));
    const std::vector<uint32_t> f = Frame();
    for (auto [shift, scale] : {std::pair{kRedShift, c.outScale}, {kBlueShift, c.inScale}}) {
      if (scale == 0) continue;
      const char* which = shift == kRedShift ? "outgoing" : "incoming";
      EXPECT_NEAR(Place(f, shift, true), Scaled(W / 4, W, scale), 1.5) << which << " line along x, scale " << scale;
      EXPECT_NEAR(Place(f, shift, false), Scaled(H / 4, H, scale), 1.5) << which << " line along y, scale " << scale;
    }
  }
}

}  // namespace
