// The motion blur over frames of known colours: no blend on the first frame,
// the kept frame's trail after it, the fade-out, and a reset in the middle.
#include "transition/motion_blur.h"
#include "transition_fixture.h"

namespace {

class MotionBlur : public TransitionTest {
 protected:
  // One finished frame: the target filled, then the blur drawn over it.
  uint32_t Show(CMotionBlur3D& blur, uint32_t colour) {
    m_Device->ClearTarget(colour);
    EXPECT_TRUE(blur.Draw());
    return At(Frame(), W / 2, H / 2);
  }
};

TEST_F(MotionBlur, TheFirstFrameIsOnlyKeptAndEachLaterOneBlendsTheKeptTrail) {
  struct Case {
    int alpha;
  } cases[] = {{0}, {128}, {200}, {255}};
  for (const Case& c : cases) {
    CMotionBlur3D blur;
    EXPECT_FALSE(blur.IsActive());
    EXPECT_EQ(blur.Start(c.alpha), c.alpha);
    ASSERT_TRUE(blur.IsActive());
    EXPECT_EQ(Show(blur, kRed), kRed & 0xFFFFFF) << c.alpha;
    // Red kept, blue drawn: the trail of red at alpha, and again at alpha
    // of that on the next frame.
    uint32_t kept = kRed;
    for (int frame = 0; frame < 3; ++frame) {
      const uint32_t want = Mix(kept, kBlue, uint32_t(c.alpha));
      const uint32_t got = Show(blur, kBlue);
      EXPECT_TRUE(Near(got, want, 2)) << "alpha " << c.alpha << " frame " << frame << std::hex << " " << got << " "
                                      << want;
      kept = got | 0xFF000000u;
    }
    blur.Release();
    EXPECT_FALSE(blur.IsActive());
    EXPECT_EQ(Show(blur, kGreen), kGreen & 0xFFFFFF);
  }
}

TEST_F(MotionBlur, FadeOutRunsTheAlphaDownLinearlyAndThenSwitchesTheBlurOff) {
  CMotionBlur3D blur;
  blur.Start(200);
  blur.FadeOut(4);
  EXPECT_TRUE(blur.IsFading());
  std::vector<int> alphas;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(blur.IsActive());
    blur.Update();
    alphas.push_back(blur.GetAlpha());
  }
  EXPECT_EQ(alphas, (std::vector<int>{150, 100, 50, 0}));
  EXPECT_FALSE(blur.IsActive());
  EXPECT_FALSE(blur.IsFading());
  // Zero frames: off at once; a fade while off switches nothing on.
  blur.Start(100);
  blur.FadeOut(0);
  EXPECT_FALSE(blur.IsActive());
  blur.FadeOut(2);
  blur.Update();
  blur.Update();
  EXPECT_FALSE(blur.IsActive());
  // The pool keeps the texture for the next start.
  EXPECT_EQ(m_Device->GetTexturePool()->GetCount(), 1u);
}

TEST_F(MotionBlur, AfterADeviceResetTheFirstFrameIsAgainOnlyKept) {
  CMotionBlur3D blur;
  blur.Start(128);
  Show(blur, kRed);
  d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
  EXPECT_FALSE(m_Device->Restore());
  EXPECT_FALSE(blur.IsActive());
  d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
  ASSERT_TRUE(m_Device->Restore());
  EXPECT_TRUE(blur.IsActive());
  EXPECT_EQ(blur.GetAlpha(), 128);
  EXPECT_EQ(Show(blur, kBlue), kBlue & 0xFFFFFF);
  EXPECT_TRUE(Near(Show(blur, kRed), Mix(kBlue, kRed, 128), 2));
}

TEST_F(MotionBlur, ATextureThatCannotBeMadeAgainSwitchesTheBlurOff) {
  CMotionBlur3D blur;
  blur.Start(128);
  Show(blur, kRed);
  d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
  EXPECT_FALSE(m_Device->Restore());
  d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
  d3d8::RefusePool(D3DPOOL_DEFAULT);
  d3d8::RefusePool(D3DPOOL_MANAGED);
  m_Device->Restore();
  EXPECT_EQ(Show(blur, kBlue), kBlue & 0xFFFFFF);
  EXPECT_FALSE(blur.IsActive());
}

TEST_F(MotionBlur, AFailedStartIsLoggedAndLeavesTheBlurOff) {
  LogCapture log;
  m_Device->GetTexturePool()->SetCapacity(0);
  CMotionBlur3D blur;
  blur.Start(128);
  EXPECT_FALSE(blur.IsActive());
  EXPECT_EQ(log.CountOf("CMotionBlur3D::_Create() レンダリングテクスチャ作成失敗"), 1u);
  EXPECT_EQ(Show(blur, kBlue), kBlue & 0xFFFFFF);
}

}  // namespace
