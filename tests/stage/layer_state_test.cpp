// The layer manager's per-layer operations and their records, the quake
// tables, the effects setting's hold on transitions and motion blur, and a
// picture rebuilt from records that went through the saved state's bytes.
#include <gtest/gtest.h>

#include <functional>

#include "app/stage_effects.h"
#include "files/archive.h"
#include "foundation/matrix.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "stage/adv_layer_manager.h"
#include "stage/image_object.h"
#include "stage_fixture.h"

namespace {

// A motion blur that only keeps whether it runs.
class StandInBlur : public IMotionBlur3D {
 public:
  // Nothing is rendered. Start sets the flag, and FadeOut clears it at once whatever length it is
  // given, so a test can see directly whether the manager has the blur running.
  int Start(int) override {
    active = true;
    return 1;
  }
  void FadeOut(int) override { active = false; }
  void Release() override { active = false; }
  void Update() override {}
  bool Draw() override { return true; }
  bool IsActive() override { return active; }
  bool active = false;
};

class BlurProvider : public IStageEffectProvider {
 public:
  ITransiter3D* CreateTransiter() override { return nullptr; }
  IMotionBlur3D* CreateMotionBlur() override { return new StandInBlur; }
  void ClearTarget(uint32_t) override {}
};

class LayerState : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    // Registered before a test body builds its manager, so that the manager finds this provider
    // when it needs a blur.
    SetStageEffectProvider(&m_Provider);
  }
  void TearDown() override {
    // Unregistered before the base class tears down and before m_Provider is destroyed, so no
    // pointer to a dead provider is left behind for later tests.
    SetStageEffectProvider(nullptr);
    StageOnDevice::TearDown();
  }
  BlurProvider m_Provider;
};

TEST_F(LayerState, SettersWriteTheRecordAndFinishTheMotion) {
  WriteSolid("pic", 40, 30, 0x808080);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(200, true, "pic.bmp"));
  m.SetMotionText(200, "pos_x 300 0 50\n");
  m.StartMotion(200, false);
  // Points into the manager's own list, so the setters' effects show through it directly. It holds
  // because layer 200 is neither shown again nor removed below.
  CLayerRecord* r = &m.GetLayerState().m_Records.front();
  EXPECT_TRUE(r->m_MotionOn);
  // The end position is recorded as soon as the motion starts, long before the object gets there.
  EXPECT_EQ(r->m_EndPos.x, 300);
  m.Update();
  // The motion runs to its end after the position is set: the object ends
  // where the motion ends, the record holds the set position.
  m.SetPos(200, 10, 20);
  EXPECT_EQ(m.GetPos(200).x, 300);
  EXPECT_EQ(r->m_Pos.x, 10);
  EXPECT_FALSE(r->m_MotionOn);
  struct Case {
    // The record keeps the clamped value, and the on flag follows it: 300 is stored as 255 and on,
    // -4 as 0 and off.
    int in, stored;
    bool on;
  } const blurs[] = {{0, 0, false}, {1, 1, true}, {300, 255, true}, {-4, 0, false}};
  for (const Case& c : blurs) {
    m.SetBlur(200, c.in);
    EXPECT_EQ(r->m_Blur, c.stored);
    EXPECT_EQ(r->m_BlurOn, c.on);
    EXPECT_EQ(m.GetBlur(200), c.stored);
  }
  m.SetBright(200, 999);
  EXPECT_EQ(r->m_Bright, 255);
  m.HideNow(200);
  EXPECT_FALSE(r->m_Shown);
  m.StartAppear(200);
  // The record counts the layer as shown from the start of its appearance, not from the end.
  EXPECT_TRUE(r->m_Shown);
  // A layer without object: getters answer the defaults, nothing recorded.
  EXPECT_EQ(m.GetBright(555), 0);
  EXPECT_EQ(m.GetSize(555).cx, 0);
  float sx = 7;
  POINT c{7, 7};
  m.GetScale(555, &sx, &sx, &c);
  // The 7 put in before is still there: for an empty layer GetScale leaves the caller's variables
  // alone, so they must be initialised.
  EXPECT_EQ(sx, 7.0f);
  m.SetPos(555, 1, 1);
  EXPECT_EQ(m.GetLayerState().m_Records.size(), 1u);
}

// The offsets of the first frames of a quake, as the objects receive them.
std::vector<POINT> QuakeFrames(CAdvLayerManager& m, CScriptObject* o, int frames, int stopAt = -1) {
  std::vector<POINT> out;
  for (int i = 0; i < frames; ++i) {
    // The gradual stop is requested just before the frame with index stopAt, and that frame may
    // still move. With -1 it is never requested.
    if (i == stopAt) m.StopQuake(true);
    m.Quake();
    out.push_back(o->GetQuakeOffset());
  }
  return out;
}

std::vector<int> Xs(const std::vector<POINT>& p) {
  std::vector<int> v;
  for (POINT q : p) v.push_back(q.x);
  return v;
}
std::vector<int> Ys(const std::vector<POINT>& p) {
  std::vector<int> v;
  for (POINT q : p) v.push_back(q.y);
  return v;
}

TEST_F(LayerState, TheQuakeTables) {
  WriteSolid("pic", 8, 8, 0x808080);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(100, true, "pic.bmp"));
  CScriptObject* o = m.FindObject(100);
  struct Case {
    const char* name;
    // stopAt is the frame index given to QuakeFrames. In Mode0StoppedAfterAPair the stop comes
    // before frame 1, which still gives -2 to finish the pair; frame 2 is at rest. Mode 3 is
    // stopped before frame 3 but swings on to the end of its 16-frame period. Modes 4 and 5 die
    // out by themselves, and the stop given to mode 5 changes nothing.
    int mode, frames, stopAt;
    std::vector<int> xs, ys;
    bool quakingAfter;
  } const cases[] = {
      {"Mode0", 0, 5, -1, {2, -2, 2, -2, 2}, {0, 0, 0, 0, 0}, true},
      {"Mode1", 1, 3, -1, {0, 0, 0}, {2, -2, 2}, true},
      // A gradual stop waits for counter 0: after the -2 frame, at rest.
      {"Mode0StoppedAfterAPair", 0, 4, 1, {2, -2, 0, 0}, {0, 0, 0, 0}, false},
            // (s x 32) >> 16 rounds toward minus infinity: 12.2 -> 12, -12.2 -> -13.
      {"Mode2", 2, 17, -1, {0, 12, 22, 29, 32, 29, 22, 12, 0, -13, -23, -30, -32, -30, -23, -13, 0},
       std::vector<int>(17, 0), true},
      {"Mode3StoppedAfterAPeriod", 3, 18, 3, std::vector<int>(18, 0),
       {0, 12, 22, 29, 32, 29, 22, 12, 0, -13, -23, -30, -32, -30, -23, -13, 0, 0}, false},
      {"Mode4", 4, 12, -1, {29, 0, -24, 0, 18, 0, -12, 0, 6, 0, 0, 0}, std::vector<int>(12, 0), false},
      {"Mode5RunsItsCourseThoughStopped", 5, 12, 2, std::vector<int>(12, 0),
       {29, 0, -24, 0, 18, 0, -12, 0, 6, 0, 0, 0}, false},
      {"Other", 9, 3, -1, {0, 0, 0}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.StartQuake(c.mode);
    const std::vector<POINT> got = QuakeFrames(m, o, c.frames, c.stopAt);
    EXPECT_EQ(Xs(got), c.xs);
    EXPECT_EQ(Ys(got), c.ys);
    EXPECT_EQ(m.IsQuaking(), c.quakingAfter);
    // The record's flag is on for a quake still running with no stop requested, and off once the
    // quake has ended.
    EXPECT_EQ(m.GetLayerState().m_QuakeOn, c.quakingAfter && c.stopAt < 0);
    // Stops at once, unlike the gradual true, so the next case does not start on top of a running
    // quake.
    m.StopQuake(false);
  }
  // The random modes stay within their ranges; mode 8 shrinks and ends on
  // its sixteenth frame, a gradual stop not cutting it short.
  for (int mode : {6, 7}) {
    m.StartQuake(mode);
    // The ranges are half open: mode 6 gives -3 to 2 and mode 7 gives -30 to 29. The values are
    // random, so 200 frames are checked against the bounds only.
    const int h = mode == 6 ? 3 : 30;
    for (POINT p : QuakeFrames(m, o, 200)) {
      EXPECT_GE(p.x, -h);
      EXPECT_LT(p.x, h);
      EXPECT_GE(p.y, -h);
      EXPECT_LT(p.y, h);
    }
    m.StopQuake(true);
    // For these modes the gradual stop takes effect at the next Quake call, not inside StopQuake.
    m.Quake();
    EXPECT_FALSE(m.IsQuaking());
  }
  m.StartQuake(8);
  const std::vector<POINT> jitter = QuakeFrames(m, o, 16, 3);
  for (int i = 0; i < 15; ++i) {
    // n is the width of the range and h its lower half. Frame 0 has n = 60 and h = 30, so -30 to
    // 29; frame 14 has n = 4 and h = 2, so -2 to 1. At frame 15 the width reaches 0 and the object
    // rests.
    const int n = 60 - 4 * i, h = 30 - 2 * i;
    EXPECT_GE(jitter[size_t(i)].x, -h) << i;
    EXPECT_LT(jitter[size_t(i)].x, n - h) << i;
  }
  EXPECT_EQ(jitter[15].x, 0);
  EXPECT_FALSE(m.IsQuaking());
}

TEST_F(LayerState, TheEffectsSettingHoldsBackTransitionsAndTheBlur) {
  WriteSolid("pic", 8, 8, 0x808080);
  m_Config.ConfigData[1] = 0;
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(100, false, "pic.bmp"));
  // Shown with false, the image waits for the next transition and is not yet counted on the stage.
  EXPECT_EQ(m.GetStage().Count(), 0);
  m.StartTransition(5, 60);
  // Transition 0 over no frames: the deferred add is in at once.
  EXPECT_EQ(m.GetStage().Count(), 1);
  EXPECT_FALSE(m.IsInTransition());
  // The call succeeds although nothing runs: the wish is kept in the state while the setting holds
  // the blur back.
  EXPECT_TRUE(m.StartMotionBlur(128));
  EXPECT_FALSE(m.IsMotionBlur());
  EXPECT_TRUE(m.GetLayerState().m_MotionBlurOn);
  m_Config.ConfigData[1] = 1;
  // A changed setting reaches the manager only through this call. The recorded wish now starts the
  // blur without another StartMotionBlur.
  m.OnSystemDataChanged(m_Config);
  EXPECT_TRUE(m.IsMotionBlur());
  m_Config.ConfigData[1] = 0;
  m.OnSystemDataChanged(m_Config);
  EXPECT_FALSE(m.IsMotionBlur());
  // The blur is already held back here, but the wish must be cleared as well, or switching the
  // effects on again would bring it back.
  m.StopMotionBlur(10);
  EXPECT_FALSE(m.GetLayerState().m_MotionBlurOn);
}

TEST_F(LayerState, ThePictureIsRebuiltFromRecordsThroughTheSavedBytes) {
  WriteSolid("bg", 40, 30, 0x204060);
  WriteSolid("chara", 20, 20, 0xC08040);
  WritePicture("strip", 30, 10, [](int x, int) { return x < 10 ? 0xFF0000u : 0x00FF00u; },
               [](int, int) { return 255; });
  CLayerSaveState saved;
  {
    CAdvLayerManager m(&m_Config, &m_Owner.cache);
    ASSERT_TRUE(m.ShowImage(100, true, "bg.bmp"));
    ASSERT_TRUE(m.ShowImage(200, true, "chara.bmp"));
    ASSERT_TRUE(m.ShowFrameAnim(300, true, "strip.bmp", 3, -2, true));
    m.ShowNow(100);
    m.SetAppearEffect(200, 7, 30);
    m.StartAppear(200);
    m.SetPos(200, 50, 60);
    m.SetRotate(200, 64, 10, 10);
    m.SetScale(200, 1.5f, 0.5f, 2, 3);
    m.SetBright(200, 128);
    m.SetBlendMode(200, 1);
    m.SetBlur(300, 12);
    m.SetMotionText(200, "pos_y 200 0 100\n");
    m.StartMotion(200, true);
    // Seven updates put the motion at time 7, the value expected after the restore, and leave the
    // 30-frame appearance unfinished.
    for (int i = 0; i < 7; ++i) m.Update();
    m.StartQuake(2);
    m.StartMotionBlur(90);
    const CLayerSaveState captured = m.CaptureState();
    EXPECT_EQ(captured.m_Records.size(), 3u);
    // Through the bytes of the saved state.
    CMemoryArchive out(true);
    // Serialize also reads into its object and so needs one it can change; captured is const,
    // hence the copy.
    CLayerSaveState copy = captured;
    copy.Serialize(out);
    CMemoryArchive in(false);
    in.GetBuffer() = out.GetBuffer();
    in.SetStoring(false);
    saved.Serialize(in);
  }
  ASSERT_EQ(saved.m_Records.size(), 3u);
  EXPECT_EQ(saved.m_Records.front().m_Layer, 100);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  m.RestoreState(saved);
  auto* chara = dynamic_cast<CImageObject*>(m.FindObject(200));
  ASSERT_NE(chara, nullptr);
  EXPECT_EQ(chara->GetFileName(), "chara.bmp");
  EXPECT_EQ(chara->GetPos().x, 50);
  int angle = 0;
  POINT rc{0, 0};
  chara->GetRotate(&angle, &rc);
  EXPECT_EQ(angle, 64);
  EXPECT_EQ(rc.x, 10);
  float sx = 0, sy = 0;
  POINT sc{0, 0};
  chara->GetScale(&sx, &sy, &sc);
  EXPECT_EQ(sx, 1.5f);
  EXPECT_EQ(sc.y, 3);
  EXPECT_EQ(chara->GetBright(), 128);
  EXPECT_EQ(chara->GetBlendMode(), 1);
  // The appearance was cut off by the save after 7 of 30 updates. It is not resumed: the layer
  // comes back fully shown.
  EXPECT_EQ(chara->GetDisplayState(), CImageObject::DisplayShown);
  EXPECT_TRUE(chara->IsMotionPlaying());
  EXPECT_TRUE(chara->IsMotionLooping());
  EXPECT_EQ(chara->GetMotionTime(), 7);
  EXPECT_EQ(m.FindObject(300)->GetBlur(), 12);
  EXPECT_EQ(m.FindObject(300)->GetKind(), 1);
  EXPECT_TRUE(m.IsQuaking());
  EXPECT_TRUE(m.IsMotionBlur());
  // The records rebuilt in the order they were shown, and a second capture
  // gives the same state.
  const CLayerSaveState again = m.CaptureState();
  // Has to be an assertion: the loop below moves a second iterator in step with the saved records,
  // and a shorter list would run it past the end.
  ASSERT_EQ(again.m_Records.size(), 3u);
  auto a = again.m_Records.begin();
  for (const CLayerRecord& r : saved.m_Records) {
    EXPECT_EQ(a->m_Layer, r.m_Layer);
    EXPECT_EQ(a->m_Kind, r.m_Kind);
    EXPECT_EQ(a->m_Name, r.m_Name);
    EXPECT_EQ(a->m_Pos.x, r.m_Pos.x);
    EXPECT_EQ(a->m_Shown, r.m_Shown);
    EXPECT_EQ(a->m_MotionText, r.m_MotionText);
    EXPECT_EQ(a->m_MotionTime, r.m_MotionTime);
    ++a;
  }
  // Quake modes 4, 5 and 6 are not restored.
  for (int mode : {4, 5, 6, 7}) {
    CLayerSaveState s = saved;
    s.m_QuakeMode = mode;
    m.RestoreState(s);
    // The manager was quaking in mode 2 when the loop began, so the false for modes 4 to 6 also
    // shows that restoring ends a running quake.
    EXPECT_EQ(m.IsQuaking(), mode == 7) << mode;
  }
}

// A saved game comes back as the player left it: after restore and one
// update the frame is the one the saved manager draws after one more
// update (a motion running at the save goes on from where it was; one that
// ended leaves the layer where it ended, and does not play again).
TEST_F(LayerState, ARestoredStageDrawsTheFrameTheSavedOneDrawsNext) {
  WriteSolid("bg", 60, 40, 0x204060);
  WritePicture("chara", 40, 40, [](int x, int y) { return x < 20 ? (y < 20 ? 0xC08040u : 0x40C080u) : 0x8040C0u; },
               [](int, int) { return 255; });
  struct Case {
    const char* name;
    std::function<void(CAdvLayerManager&)> play;
  };
  auto updates = [](CAdvLayerManager& m, int n) {
    for (int i = 0; i < n; ++i) m.Update();
  };
  // A failed ASSERT inside this lambda only leaves the lambda. The calling case goes on, so later
  // messages may stem from the first failure.
  auto chara = [](CAdvLayerManager& m) {
    ASSERT_TRUE(m.ShowImage(100, true, "bg.bmp"));
    ASSERT_TRUE(m.ShowImage(200, true, "chara.bmp"));
    m.ShowNow(100);
    m.ShowNow(200);
    m.SetPos(200, 0, 100);
  };
  const Case cases[] = {
      {"every property and a matrix",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetPos(100, 20, 30);
         m.SetPos(200, 150, 60);
         m.SetRotate(200, 40, 20, 20);
         D3DMATRIX tilt;
         MatrixSet(&tilt, 1, 0.25f, 0, 0, 0, 0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         m.SetMatrix(200, tilt);
         m.SetScale(200, 1.5f, 0.75f, 4, 6);
         m.SetBright(200, 160);
         m.SetBlur(100, 40);
         updates(m, 3);
       }},
      {"a motion ended before the save",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetMotionText(200, "pos_x 400 0 30\n");
         m.StartMotion(200, false);
         // Forty updates outlast the 30-frame motion. The layer rests at x = 400 although SetPos
         // last gave 0, so a restore from the set position alone would draw it in the wrong place.
         updates(m, 40);
       }},
      {"a relative motion after an ended one",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetMotionText(200, "pos_x 400 0 30\n");
         m.StartMotion(200, false);
         updates(m, 40);
         // The relative line starts from where the first motion ended: 400 + 100 = 500. Restoring
         // needs that end point as well as the second text.
         m.SetMotionText(200, "relative_pos_x 100 0 10\n");
         m.StartMotion(200, false);
         updates(m, 15);
       }},
      {"a motion running at the save after an earlier one",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetMotionText(200, "pos_x 400 0 30\n");
         m.StartMotion(200, false);
         updates(m, 40);
         m.SetMotionText(200, "pos_y 300 0 50\n");
         m.StartMotion(200, false);
         // The save falls 20 updates into a 50-frame motion of y, while x = 400 comes from the
         // finished one. Both must survive.
         updates(m, 20);
       }},
      {"a bright motion and a direct setter after it",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetMotionText(200, "bright 60 0 20\nscale 2.0 0 0 0 20\n");
         m.StartMotion(200, false);
         updates(m, 25);
         m.SetPos(100, 10, 10);
         m.SetMotionText(100, "bright 90 0 40\n");
         m.StartMotion(100, false);
         // Layer 200 has finished its motion, while layer 100 is saved 10 updates into its
         // 40-frame one, so one state holds a finished and a running motion.
         updates(m, 10);
       }},
      {"a blur motion that ended, then a setter",
       [&](CAdvLayerManager& m) {
         chara(m);
         m.SetMotionText(200, "blur 120 0 10\nrelative_pos_x 200 0 10\n");
         m.StartMotion(200, false);
         updates(m, 15);
         // Set after the motion has ended: the new brightness must be kept together with the blur
         // and position the motion left.
         m.SetBright(200, 200);
         updates(m, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLayerSaveState saved;
    std::vector<uint32_t> next;
    {
      CAdvLayerManager m(&m_Config, &m_Owner.cache);
      c.play(m);
      // Through the bytes of the saved state.
      CMemoryArchive out(true);
      // Captured before the extra update below. The saved manager then moves on one frame,
      // matching the single update the restored one gets.
      CLayerSaveState captured = m.CaptureState();
      captured.Serialize(out);
      CMemoryArchive in(false);
      in.GetBuffer() = out.GetBuffer();
      in.SetStoring(false);
      saved.Serialize(in);
      m.Update();
      next = DrawFrame([&] { m.Draw(); });
    }
    CAdvLayerManager m(&m_Config, &m_Owner.cache);
    m.RestoreState(saved);
    m.Update();
    const std::vector<uint32_t> restored = DrawFrame([&] { m.Draw(); });
    Save(std::string("restored_") + c.name);
    // Asserted first because the loop indexes both frames with the same i.
    ASSERT_EQ(restored.size(), next.size());
    size_t differ = 0, first = 0;
    // The top byte is masked off, so only the colours count. differ++ is evaluated only for
    // unequal pixels, and first keeps the index of the earliest one.
    for (size_t i = 0; i < next.size(); ++i)
      if ((next[i] & 0xFFFFFFu) != (restored[i] & 0xFFFFFFu) && differ++ == 0) first = i;
    // The index is turned back into a position row by row: with a width of 800, index 1605 would
    // be (5, 2).
    EXPECT_EQ(differ, 0u) << "first at (" << first % size_t(m_Width) << ", " << first / size_t(m_Width) << ")";
    // A second save of the restored stage holds what the first did.
    m.Update();
    const CLayerSaveState again = m.CaptureState();
    ASSERT_EQ(again.m_Records.size(), saved.m_Records.size());
  }
}

}  // namespace
