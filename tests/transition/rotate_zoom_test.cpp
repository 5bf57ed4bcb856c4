// The rotate-zooms: the picture's corners through the transform each variant
// draws with, against the turns applied one by one; the colours; the device
// states around the draw; a frame of the spun picture.
#include <cmath>

#include "foundation/sine_table.h"
#include "recording_picture.h"
#include "transition/rotate_zoom_transitions.h"
#include "transition_fixture.h"

namespace {

double S(int i) { return FixedSin(i & 511) / 65536.0; }
double C(int i) { return FixedSin((i + 128) & 511) / 65536.0; }

// Where corner (x, y) of a w x h picture goes at motion p.
D3DVECTOR ModelCorner(int w, int h, int p, bool tumble, double x, double y) {
  double px = x - w / 2.0, py = y - h / 2.0, pz = 0.0, a, b;
  const int spin = FixedSin(p / 8) * 1024 / 65536;
  if (tumble) {
    const int t = (1024 - p) / 4;
    a = py * C(t) - pz * S(t), b = py * S(t) + pz * C(t), py = a, pz = b;
  }
  a = px * C(spin) - py * S(spin), b = px * S(spin) + py * C(spin), px = a, py = b;
  if (tumble) {
    const int t = (1024 - p) / 6;
    a = px * C(t) + pz * S(t), b = -px * S(t) + pz * C(t), px = a, pz = b;
  }
  const double k = p / 1024.0;
  return D3DVECTOR{float(px * k + w / 2.0), float(py * k + h / 2.0), float(pz)};
}

D3DVECTOR Through(const D3DMATRIX& m, float x, float y) {
  return D3DVECTOR{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
                   x * m.m[0][2] + y * m.m[1][2] + m.m[3][2]};
}

class RotateZoom : public TransitionTest {};

TEST_F(RotateZoom, EachVariantDrawsItsPictureThroughTheSpinScaleAndTumbleOfItsMotion) {
  CTransitionRotateZoom1 r1;
  CTransitionRotateZoomFade1 f1;
  CTransitionRotateZoom2 r2;
  CTransitionRotateZoomFade2 f2;
  CTransitionRotateZoom3 r3;
  CTransitionRotateZoomFade3 f3;
  CTransitionRotateZoom4 r4;
  CTransitionRotateZoomFade4 f4;
  struct Case {
    CTransitionEffect* e;
    bool outgoing, tumble, fade;
  } cases[] = {{&r1, false, false, false}, {&f1, false, false, true}, {&r2, true, false, false},
               {&f2, true, false, true},   {&r3, false, true, false}, {&f3, false, true, true},
               {&r4, true, true, false},   {&f4, true, true, true}};
  GridPicture picture(W, H, 1, 1, W, H, m_Device->GetBackBufferFormat());
  for (const Case& c : cases)
    for (int progress : {1, 3, 100, 512, 900, 1020, 1022}) {
      picture.transforms.clear();
      EXPECT_TRUE(c.outgoing ? c.e->RunOutgoing(m_Device, &picture, progress)
                             : c.e->RunIncoming(m_Device, &picture, progress));
      ASSERT_EQ(picture.transforms.size(), 1u);
      const RecordedTransform& t = picture.transforms[0];
      const int p = c.outgoing ? 1024 - progress : progress;
      const uint32_t alpha = !c.fade ? 255u : c.outgoing ? uint32_t(255 - (progress >> 2)) : uint32_t(progress >> 2);
      EXPECT_EQ(t.colour, alpha << 24 | 0xFFFFFFu) << progress;
      EXPECT_EQ(t.x, 0.0f);
      EXPECT_EQ(t.y, 0.0f);
      for (auto [x, y] : {std::pair{0, 0}, {W, 0}, {0, H}, {W, H}, {W / 2, H / 2}}) {
        const D3DVECTOR got = Through(t.m, float(x), float(y));
        const D3DVECTOR want = ModelCorner(W, H, p, c.tumble, x, y);
        EXPECT_NEAR(got.x, want.x, 0.01) << progress << " corner " << x << "," << y;
        EXPECT_NEAR(got.y, want.y, 0.01) << progress << " corner " << x << "," << y;
        EXPECT_NEAR(got.z, want.z, 0.01) << progress << " corner " << x << "," << y;
      }
    }
  // The edge values the motion names: no spin at p = 1 and 2, a tumble of
  // 255 and 170 steps at p = 1, almost two turns at the end.
  EXPECT_EQ(FixedSin(1 / 8) * 1024 >> 16, 0);
  EXPECT_EQ(FixedSin(1023 / 8) * 1024 >> 16, 1023);
  EXPECT_EQ(FadeInColour(3) >> 24, 0u);
  EXPECT_EQ(FadeOutColour(1022) >> 24, 0u);
}

TEST_F(RotateZoom, TumblesTurnCullingOffAroundTheDrawAndEveryVariantEndsAtPointSampling) {
  CTiledTextureImage* in = Flat(kBlue);
  CTransitionRotateZoom1 flat;
  CTransitionRotateZoom3 tumble;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&flat), static_cast<CTransitionEffect*>(&tumble)}) {
    const bool isTumble = e == &tumble;
    m_Device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    d3d8::StartRecording();
    e->RunIncoming(m_Device, in, 300);
    d3d8::StopRecording();
    std::vector<DWORD> culls, filters;
    bool drawn = false, cullNoneBeforeDraw = false, linearAtDraw = false;
    DWORD minFilter = 0;
    for (const d3d8::RecordedCall& c : d3d8::TakeRecordedCalls()) {
      if (c.method == "SetRenderState" && c.args.size() == 2 && c.args[0] == D3DRS_CULLMODE && !drawn)
        cullNoneBeforeDraw = c.args[1] == D3DCULL_NONE;
      if (c.method == "SetTextureStageState" && c.args.size() == 3 && c.args[0] == 0 && c.args[1] == D3DTSS_MINFILTER)
        minFilter = DWORD(c.args[2]);
      if (c.method == "DrawPrimitiveUP") {
        drawn = true;
        linearAtDraw = minFilter == D3DTEXF_LINEAR;
      }
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(linearAtDraw) << isTumble;
    EXPECT_EQ(minFilter, DWORD(D3DTEXF_POINT)) << isTumble;
    if (isTumble) {
      EXPECT_TRUE(cullNoneBeforeDraw);
    }
    EXPECT_EQ(m_Device->GetCullMode(), DWORD(D3DCULL_CCW));
    EXPECT_FALSE(m_Device->IsZBufferEnabled());
  }
}

TEST_F(RotateZoom, TheSpunPictureCoversItsTurnedRectangleAndLeavesTheRestAlone) {
  // The incoming picture at 512: half size, A = 724 steps (a little over a
  // turn and a third), blue over the red outgoing set.
  CTiledTextureImage* in = Flat(kBlue);
  CTransitionRotateZoom1 r1;
  m_Device->ClearTarget(kRed);
  EXPECT_TRUE(r1.RunIncoming(m_Device, in, 512));
  const std::vector<uint32_t> f = Frame();
  const D3DVECTOR a = ModelCorner(W, H, 512, false, 0, 0), b = ModelCorner(W, H, 512, false, W, 0);
  const D3DVECTOR d = ModelCorner(W, H, 512, false, 0, H);
  // Points a little inside and outside the turned rectangle, in its own
  // coordinates (s, t) from corner a along its edges.
  size_t wrong = 0;
  for (double s = -0.1; s <= 1.1; s += 0.05)
    for (double t = -0.1; t <= 1.1; t += 0.05) {
      const bool inside = s > 0.02 && s < 0.98 && t > 0.02 && t < 0.98;
      const bool outside = s < -0.02 || s > 1.02 || t < -0.02 || t > 1.02;
      if (!inside && !outside) continue;
      const int x = int(a.x + s * (b.x - a.x) + t * (d.x - a.x)), y = int(a.y + s * (b.y - a.y) + t * (d.y - a.y));
      if (x < 0 || y < 0 || x >= W || y >= H) continue;
      wrong += At(f, x, y) != ((inside ? kBlue : kRed) & 0xFFFFFF);
    }
  EXPECT_EQ(wrong, 0u);
  WriteStrip("rotate_zoom_512", {f});
}

}  // namespace
