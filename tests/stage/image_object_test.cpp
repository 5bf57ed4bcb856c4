// The image object: loading through the owner's cache, its properties, and
// what it draws, read back from the device.
#include <gtest/gtest.h>

#include "stage/frame_anim_object.h"
#include "stage/image_object.h"
#include "stage_fixture.h"

namespace {

// Exercises CImageObject in two groups. The ImageObjectProperties tests drive bare objects with no
// picture and check stored values, clamping, the wave phase and the display states. The
// ImageObjectOnDevice tests write small pictures, link objects to the fixture's owner, load them,
// and then compare pixels of a drawn frame or the recorded device calls. Linking comes before
// loading because pictures are fetched through the owner's cache. Effects and motions advance only
// by explicit Update calls, so the number of updates before a draw decides what the frame shows.
int Red(uint32_t c) { return int((c >> 16) & 255); }
int Blue(uint32_t c) { return int(c & 255); }

TEST(ImageObjectProperties, SettersClampAndKindsAnswerTheirNumbers) {
  struct Case {
    // 256 and -5 lie just outside the range and tell clamping from masking: a mask with 255 would
    // store 0 and 251 instead of 255 and 0.
    int in, bright, blur;
  } const cases[] = {{256, 255, 255}, {-5, 0, 0}, {0, 0, 0}, {128, 128, 128}, {100000, 255, 255}};
  for (const Case& c : cases) {
    CImageObject o;
    o.SetBright(c.in);
    o.SetBlur(c.in);
    EXPECT_EQ(o.GetBright(), c.bright) << c.in;
    EXPECT_EQ(o.GetBlur(), c.blur) << c.in;
  }
  CImageObject o;
  o.SetBlendMode(7);
  EXPECT_EQ(o.GetBlendMode(), 7);
  EXPECT_EQ(o.GetKind(), 0);
  EXPECT_EQ(CFrameAnimObject().GetKind(), 1);
  // Nothing loaded: no size, and the frame animation answers zeros.
  EXPECT_EQ(o.GetSize().cx, 0);
  CFrameAnimObject f;
  EXPECT_EQ(f.GetBright(), 0);
  // Seeded with 5 so that the zeros checked below must have been written by GetScale and cannot be
  // left over.
  float sx = 5, sy = 5;
  POINT c{5, 5};
  f.GetScale(&sx, &sy, &c);
  EXPECT_EQ(sx, 0.0f);
  EXPECT_EQ(c.x, 0);
}

TEST(ImageObjectProperties, TheWavePhaseWrapsOnce) {
  struct Case {
    // The phase gains the speed at each update and is corrected by 512 at most once. 600 becomes
    // 88, 512 itself stays because only larger values wrap, and -1 becomes 511. -600 ends at -88,
    // still negative, since there is no second correction. Six steps of 100 pass 512 on the last
    // one: 600 - 512 = 88.
    int speed, updates, phase;
  } const cases[] = {{600, 1, 88}, {512, 1, 512}, {513, 1, 1}, {-1, 1, 511}, {-600, 1, -88}, {100, 6, 88}};
  for (const Case& c : cases) {
    CImageObject o;
    o.SetWave(true);
    o.SetWaveSpeed(c.speed);
    for (int i = 0; i < c.updates; ++i) o.Update();
    EXPECT_EQ(o.GetWavePhase(), c.phase) << c.speed;
    // Switching the wave on again restarts it from phase 0, even when it was already on.
    o.SetWave(true);
    EXPECT_EQ(o.GetWavePhase(), 0);
  }
}

TEST(ImageObjectProperties, TheDisplayStatesFollowTheEffects) {
  CImageObject o;
  o.SetAppearEffect(1, 3);
  o.StartAppear();
  EXPECT_EQ(o.GetDisplayState(), CImageObject::DisplayAppearing);
  int updates = 0;
  // The bound of 100 turns an effect that never finishes into a failed count instead of an endless
  // loop.
  while (o.GetDisplayState() == CImageObject::DisplayAppearing && updates < 100) {
    o.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(o.GetDisplayState(), CImageObject::DisplayShown);
  o.StartDisappear();
  EXPECT_EQ(o.GetDisplayState(), CImageObject::DisplayDisappearing);
  o.HideNow();
  EXPECT_EQ(o.GetDisplayState(), CImageObject::DisplayHidden);
  // The appear effect keeps a state of its own, and HideNow must bring it to hidden together with
  // the display state.
  EXPECT_EQ(o.GetAppearEffect()->GetState(), CAppearEffect::kHidden);
  // The plain kind ends at the first update.
  o.SetDisappearEffect(0, 50);
  o.ShowNow();
  o.StartDisappear();
  // One update is enough although 50 was given, so kind 0 does not wait out its duration.
  o.Update();
  EXPECT_EQ(o.GetDisplayState(), CImageObject::DisplayHidden);
}

class ImageObjectOnDevice : public StageOnDevice {
 protected:
  // 64 x 48: the left half red, the right half blue.
  void WriteHalves(const std::string& name) {
    WritePicture(name, 64, 48, [](int x, int) { return x < 32 ? 0xFF0000u : 0x0000FFu; },
                 [](int, int) { return 255; });
  }
};

TEST_F(ImageObjectOnDevice, LoadsShareTheCacheAndReleaseGivesBack) {
  WriteHalves("pic");
  CImageObject a, b, missing;
  Link(a);
  Link(b);
  Link(missing);
  ASSERT_TRUE(a.Load("pic.bmp"));
  ASSERT_TRUE(b.Load("pic.bmp"));
  // Both objects hold the same picture, counted twice. Each Release takes one count away, and the
  // cache entry goes with the last.
  EXPECT_EQ(a.GetPicture(), b.GetPicture());
  EXPECT_EQ(m_Owner.cache.GetRefCount(a.GetPicture()), 2);
  EXPECT_EQ(a.GetSize().cx, 64);
  EXPECT_EQ(a.GetFileName(), "pic.bmp");
  EXPECT_FALSE(missing.Load("none.bmp"));
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.GetFileName(), "");
  b.Release();
  EXPECT_EQ(m_Owner.cache.GetRefCount(a.GetPicture()), 1);
  a.Release();
  EXPECT_EQ(m_Owner.cache.GetCount(), 0u);
  // An own picture: its size, no cache entry.
  ASSERT_TRUE(a.CreateEmpty(30, 20, 0));
  EXPECT_TRUE(a.IsLoaded());
  EXPECT_EQ(a.GetSize().cy, 20);
  EXPECT_EQ(m_Owner.cache.GetCount(), 0u);
  // A zero width is refused, and b stays unloaded after its earlier Release.
  EXPECT_FALSE(b.CreateEmpty(0, 20, 0));
  EXPECT_FALSE(b.IsLoaded());
}

// One object is carried through the fade, the motion, the turn and the blur. Each stage starts
// from what the previous one left, so the blocks cannot be reordered.
TEST_F(ImageObjectOnDevice, AppearsMovesRotatesAndBlurs) {
  WriteHalves("pic");
  CImageObject o;
  Link(o);
  ASSERT_TRUE(o.Load("pic.bmp"));
  o.SetPos(100, 50);
  o.SetAppearEffect(1, 10);
  o.StartAppear();
  for (int i = 0; i < 5; ++i) o.Update();
  std::vector<uint32_t> px = DrawFrame([&] { o.Draw(); });
  Save("appear_05");
  // Half way through the fade.
  EXPECT_GT(Red(At(px, 110, 70)), 60);
  EXPECT_LT(Red(At(px, 110, 70)), 200);
  for (int i = 0; i < 6; ++i) o.Update();
  ASSERT_EQ(o.GetDisplayState(), CImageObject::DisplayShown);
  px = DrawFrame([&] { o.Draw(); });
  // At (100, 50) the picture covers x 100 to 163 with the colour edge at 132, so 99 and 164 are
  // the first columns outside it.
  EXPECT_EQ(At(px, 110, 70), 0xFF0000u);
  EXPECT_EQ(At(px, 150, 70), 0x0000FFu);
  EXPECT_EQ(At(px, 99, 70), 0u);
  EXPECT_EQ(At(px, 164, 70), 0u);

  // Moving right by 200 and a quarter turn about the middle over 20 frames,
  // the blur rising from frame 10.
  o.SetMotion("pos_x 300 0 20\nrotate 128 center center 0 20\nblur 48 10 10\n");
  o.StartMotion(false);
  // A motion's first update plays frame 0, so lines ending at frame 20 arrive at update 21, and
  // update 22 finds them all done.
  for (int f = 1; f <= 22; ++f) {
    o.Update();
    if (f % 4 == 1 || f == 22) {
      DrawFrame([&] { o.Draw(); });
      // Adding 100 and dropping the first digit pads the number to two digits: f = 5 gives 105,
      // then "05".
      Save("motion_" + std::to_string(100 + f).substr(1));
    }
  }
  EXPECT_FALSE(o.IsMotionPlaying());
  EXPECT_EQ(o.GetPos().x, 300);
  int angle = 0;
  POINT rc{0, 0};
  o.GetRotate(&angle, &rc);
  EXPECT_EQ(angle, 128);
  // "center" resolves to half the picture's width, 64 / 2 = 32.
  EXPECT_EQ(rc.x, 32);
  EXPECT_EQ(o.GetBlur(), 48);

  // Sharp, turned a quarter: (x, y) -> (-y, x) about the middle (332, 74),
  // so the red half lies above the middle and the blue half below.
  o.SetBlur(0);
  px = DrawFrame([&] { o.Draw(); });
  Save("turned_sharp");
  // The middle is (300 + 32, 50 + 24). A red point 20 to its left, (-20, 0), turns to (0, -20),
  // which is 20 above it.
  EXPECT_EQ(At(px, 332, 74 - 20), 0xFF0000u);
  EXPECT_EQ(At(px, 332, 74 + 20), 0x0000FFu);
  EXPECT_EQ(At(px, 332 - 40, 74), 0u);  // past the turned width of 48
  const uint32_t sharpEdge = At(px, 332, 74 - 3);
  // Blurred: the colours run into each other across the middle.
  o.SetBlur(48);
  px = DrawFrame([&] { o.Draw(); });
  Save("turned_blurred");
  const uint32_t blurredEdge = At(px, 332, 74 - 3);
  EXPECT_EQ(Blue(sharpEdge), 0);
  EXPECT_GT(Blue(blurredEdge), 20);
  EXPECT_GT(Red(blurredEdge), 20);
  EXPECT_GT(Red(At(px, 332, 74 - 20)), 100);
}

TEST_F(ImageObjectOnDevice, WithoutShadersTheBlurIsLeftOut) {
  d3d8::SetProfile(d3d8::Profile::kBasic);
  // The profile is set before the old device is destroyed and a new one made, so that the new
  // device is created under it.
  CDirect3D8Manager::Destroy(Hwnd());
  m_pDevice = MakeDevice();
  ASSERT_NE(m_pDevice, nullptr);
  WriteHalves("pic");
  CImageObject o;
  Link(o);
  ASSERT_TRUE(o.Load("pic.bmp"));
  o.ShowNow();
  o.SetBlur(200);
  std::vector<uint32_t> px = DrawFrame([&] { o.Draw(); });
  // Columns 31 and 32 touch the colour edge, where a blur would mix red and blue first.
  EXPECT_EQ(At(px, 31, 10), 0xFF0000u);
  EXPECT_EQ(At(px, 32, 10), 0x0000FFu);
}

TEST_F(ImageObjectOnDevice, StatesBlendModesWaveAndQuake) {
  WriteSolid("red", 40, 30, 0xFF0000);
  struct Case {
    const char* name;
    // State 0 makes no show call at all, so a freshly loaded object must be hidden. A lit x of -1
    // means that no pixel is expected to be red.
    int state;  // 0 hidden, 1 appearing (mid way), 2 shown
    int blend;
    bool wave, effects;
    int quake;
    POINT lit, dark;
  } const cases[] = {
      {"Shown", 2, 0, false, true, 0, {105, 55}, {95, 55}},
      {"Hidden", 0, 0, false, true, 0, {-1, -1}, {105, 55}},
      {"BlendFiveShownDrawsNothing", 2, 5, false, true, 0, {-1, -1}, {105, 55}},
      {"BlendFiveAppearingStillDraws", 1, 5, false, true, 0, {105, 55}, {95, 55}},
      {"Additive", 2, 1, false, true, 0, {105, 55}, {95, 55}},
      {"WaveDrawsAtTheOrigin", 2, 0, true, true, 0, {5, 5}, {105, 55}},
      {"WaveLeftOutWithEffectsOff", 2, 0, true, false, 0, {105, 55}, {5, 5}},
      {"QuakeMovesWithEffectsOn", 2, 0, false, true, 30, {135, 85}, {105, 55}},
      {"QuakeIgnoredWithEffectsOff", 2, 0, false, false, 30, {105, 55}, {135, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Config.ConfigData[1] = c.effects ? 1 : 0;
    CImageObject o;
    Link(o);
    ASSERT_TRUE(o.Load("red.bmp"));
    o.SetPos(100, 50);
    o.SetBlendMode(c.blend);
    o.SetWave(c.wave);
    o.SetQuakeOffset(c.quake, c.quake);
    if (c.state == 1) {
      // No update follows StartAppear, so the object is still appearing when drawn. Blend mode 5
      // draws in that state but not once shown.
      o.SetAppearEffect(0, 0);
      o.StartAppear();
    } else if (c.state == 2) {
      o.ShowNow();
    }
    std::vector<uint32_t> px = DrawFrame([&] { o.Draw(); });
    if (c.lit.x >= 0) EXPECT_EQ(At(px, c.lit.x, c.lit.y), 0xFF0000u);
    EXPECT_EQ(At(px, c.dark.x, c.dark.y), 0u);
  }
}

TEST_F(ImageObjectOnDevice, FiltersLinearlyOnlyThroughAMatrixAndPointAfter) {
  WriteSolid("red", 40, 30, 0xFF0000);
  struct Case {
    const char* name;
    int x, angle;
    std::vector<uint64_t> filters;
  } const cases[] = {
      {"Identity", 0, 0, {D3DTEXF_POINT}},
      {"Moved", 10, 0, {D3DTEXF_LINEAR, D3DTEXF_POINT}},
      {"Turned", 0, 64, {D3DTEXF_LINEAR, D3DTEXF_POINT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImageObject o;
    Link(o);
    ASSERT_TRUE(o.Load("red.bmp"));
    o.ShowNow();
    o.SetPos(c.x, 0);
    o.SetRotate(c.angle, 0, 0);
    d3d8::StartRecording();
    o.Draw();
    d3d8::StopRecording();
    std::vector<uint64_t> filters;
    // Keeps the magnification filter values in call order. The trailing point filter matters
    // because a linear one left set would carry over into later draws.
    for (const auto& call : d3d8::TakeRecordedCalls())
      if (call.method == "SetTextureStageState" && call.args[1] == D3DTSS_MAGFILTER) filters.push_back(call.args[2]);
    EXPECT_EQ(filters, c.filters);
  }
}

TEST_F(ImageObjectOnDevice, TheThumbnailDrawTakesTheSmallPictureScaledUp) {
  WriteSolid("red", 40, 30, 0xFF0000);
  std::filesystem::create_directories("obj/small");
  WritePicture("obj/small/red", 20, 15, [](int, int) { return 0x00FF00u; }, [](int, int) { return 255; });
  CImageObject o;
  Link(o);
  ASSERT_TRUE(o.Load("red.bmp"));
  o.ShowNow();
  o.SetPos(100, 50);
  std::vector<uint32_t> px = DrawFrame([&] { EXPECT_TRUE(o.DrawSmall()); });
  EXPECT_EQ(At(px, 102, 52), 0x00FF00u);
  // Offset (37, 27) lies outside the small picture's own 20 x 15, so green here proves the scaling
  // by two.
  EXPECT_EQ(At(px, 137, 77), 0x00FF00u);  // scaled to the picture's 40 x 30
  EXPECT_EQ(At(px, 141, 55), 0u);
  // Without a small picture the picture itself.
  WriteSolid("blue", 40, 30, 0x0000FF);
  ASSERT_TRUE(o.Load("blue.bmp"));
  o.ShowNow();
  px = DrawFrame([&] { EXPECT_TRUE(o.DrawSmall()); });
  // Blue at (5, 5) also shows that loading again put the object back at the origin, since (100,
  // 50) was set before.
  EXPECT_EQ(At(px, 5, 5), 0x0000FFu);
}

}  // namespace
