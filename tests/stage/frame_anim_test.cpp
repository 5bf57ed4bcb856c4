// The frame animation: cells cut from a strip, their order by speed, the
// cross-fade over what lies behind, and the frame count kept to the strip.
#include <gtest/gtest.h>

#include "stage/frame_anim_object.h"
#include "stage_fixture.h"

namespace {

const uint32_t kCell[5] = {0xFF0000u, 0x0000FFu, 0x00FF00u, 0xFFFF00u, 0x00FFFFu};

class FrameAnimOnDevice : public StageOnDevice {
 protected:
  // Five cells of 10 x 10; the right two columns of each are transparent.
  void WriteStrip() {
    WritePicture("strip", 50, 10, [](int x, int) { return kCell[x / 10]; },
                 [](int x, int) { return x % 10 < 8 ? 255 : 0; });
  }
};

TEST_F(FrameAnimOnDevice, TheFrameCountIsKeptWithinTheStrip) {
  WriteStrip();
  WriteSolid("wide", 640, 4, 0x808080);
  struct Case {
    const char* file;
    int asked, frames, cellWidth;
  } const cases[] = {
      {"strip.bmp", 5, 5, 10},    {"strip.bmp", 0, 1, 50},      {"strip.bmp", -3, 1, 50},
      {"strip.bmp", 1000, 50, 1}, {"strip.bmp", INT32_MIN, 1, 50}, {"wide.bmp", 3, 3, 213},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " of " + c.file);
    CFrameAnimObject a;
    Link(a);
    ASSERT_TRUE(a.Load(c.file, c.asked, false));
    EXPECT_EQ(a.GetFrameCount(), c.frames);
    EXPECT_EQ(a.GetSize().cx, c.cellWidth);
    EXPECT_EQ(a.GetFrame(c.frames - 1)->GetSize().cx, c.cellWidth);
  }
  CFrameAnimObject missing;
  EXPECT_FALSE(missing.Load("none.bmp", 3, false));
  EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(FrameAnimOnDevice, SpeedSetsTheOrderOfTheFrames) {
  WriteStrip();
  struct Case {
    int speed;
    std::vector<int> frames;  // after each update
  } const cases[] = {
      {1, {1, 2, 3, 4, 0, 1}},
      {0, {1, 2, 3, 4, 0, 1}},
      {3, {3, 1, 4, 2, 0, 3}},
      // The first update ends the load's one-step timer; then every 4th.
      {-4, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
      // A script's extremes: the frames speed x 1 would reach, at once; the
      // slowest speed waits its two billion updates without overflow.
      {INT32_MAX, {2, 4, 1}},
      {1000000007, {2, 4, 1}},
      {INT32_MIN, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    CFrameAnimObject a;
    Link(a);
    ASSERT_TRUE(a.Load("strip.bmp", 5, false));
    a.SetSpeed(c.speed);
    a.ShowNow();
    std::vector<int> got;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      a.Update();
      got.push_back(a.GetCurrentFrame());
    }
    EXPECT_EQ(got, c.frames);
  }
}

TEST_F(FrameAnimOnDevice, DrawsTheCurrentCellAndOnlyTheFirstWithEffectsOff) {
  WriteStrip();
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects);
    m_Config.ConfigData[1] = effects ? 1 : 0;
    CFrameAnimObject a;
    Link(a);
    ASSERT_TRUE(a.Load("strip.bmp", 5, false));
    a.SetSpeed(3);
    a.SetPos(100, 50);
    a.SetQuakeOffset(20, 0);
    a.ShowNow();
    a.Update();  // frame 3
    std::vector<uint32_t> px = DrawFrame([&] { a.Draw(); });
    if (effects) {
      EXPECT_EQ(At(px, 122, 55), kCell[3]);
      EXPECT_EQ(At(px, 102, 55), 0u);
    } else {
      EXPECT_EQ(At(px, 102, 55), kCell[0]);
      EXPECT_EQ(At(px, 122, 55), 0u);
    }
    EXPECT_EQ(At(px, 129, 55), 0u);  // transparent columns
  }
}

TEST_F(FrameAnimOnDevice, TheNewFrameFadesInOverThePreviousAndTheBackground) {
  WriteStrip();
  CFrameAnimObject a;
  Link(a);
  ASSERT_TRUE(a.Load("strip.bmp", 5, true));
  a.SetSpeed(-4);
  a.SetPos(100, 50);
  a.ShowNow();
  const uint32_t grey = 0xFF404040u;
  std::vector<int> reds, blues;
  for (int i = 0; i < 5; ++i) {
    a.Update();
    std::vector<uint32_t> px = DrawFrame([&] { a.Draw(); }, grey);
    Save("crossfade_" + std::to_string(i));
    reds.push_back(int(At(px, 103, 55) >> 16 & 255));
    blues.push_back(int(At(px, 103, 55) & 255));
    // The transparent columns keep the background in both textures.
    EXPECT_EQ(At(px, 109, 55), grey & 0xFFFFFFu) << i;
    EXPECT_EQ(At(px, 98, 55), grey & 0xFFFFFFu) << i;
  }
  // Frame 1 fades in over frame 0: weights 0, 63, 127, 191, then frame 2
  // over frame 1 from 0.
  EXPECT_EQ(reds[0], 255);
  EXPECT_EQ(blues[0], 0);
  for (int i = 1; i < 4; ++i) {
    const int w = 255 * i / 4;
    EXPECT_NEAR(blues[size_t(i)], w, 2) << i;
    EXPECT_NEAR(reds[size_t(i)], 255 - w, 2) << i;
  }
  EXPECT_EQ(blues[4], 255);
  EXPECT_EQ(reds[4], 0);
}

TEST_F(FrameAnimOnDevice, PropertiesGoToEveryFrame) {
  WriteStrip();
  CFrameAnimObject a;
  Link(a);
  ASSERT_TRUE(a.Load("strip.bmp", 5, false));
  a.SetPos(3, 4);
  a.SetBright(300);
  a.SetRotate(9, 1, 2);
  a.SetAppearEffect(1, 6);
  a.StartAppear();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.GetFrame(i)->GetPos().x, 3);
    EXPECT_EQ(a.GetFrame(i)->GetBright(), 255);
    EXPECT_EQ(a.GetFrame(i)->GetDisplayState(), CImageObject::DisplayAppearing);
  }
  EXPECT_EQ(a.GetBright(), 255);
  // A motion moves every frame through the object.
  a.SetMotion("pos_y 40 0 4\n");
  a.StartMotion(false);
  for (int i = 0; i < 6; ++i) a.Update();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.GetFrame(i)->GetPos().y, 40);
  EXPECT_EQ(a.GetFrame(4)->GetDisplayState(), CImageObject::DisplayShown);
  a.Release();
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_EQ(a.GetFrameCount(), 0);
  EXPECT_EQ(a.GetPos().y, 0);
}

}  // namespace
