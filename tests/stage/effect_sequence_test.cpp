// The effect host and its five sequences: phase traces (finish frame, white
// frames, shake offsets, the sounds started, with a recording sound object),
// the slash-effect parts, and frames drawn on the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "sound/sound_object.h"
#include "stage/adv_layer_manager.h"
#include "stage/effect_object.h"
#include "stage/effect_sequence.h"
#include "stage/effect_sequence_test_hooks.h"
#include "stage/effect_sequences.h"
#include "stage_fixture.h"

namespace {

struct SoundEvent {
  int frame;
  std::string path;
  int volume;
  long pan;
};

std::vector<std::string> g_Opened;
std::vector<SoundEvent> g_Played;
int g_Frame = 0;

// Records what the sequences ask of their sound slots; plays nothing.
class RecordingSound : public CSoundObject {
 public:
  using CSoundObject::Play;
  bool Open(const char* path) override {
    m_Path = path;
    g_Opened.push_back(path);
    return true;
  }
  bool SetVolume(int v) override {
    m_Volume = v;
    return true;
  }
  bool SetPanRaw(LONG pan) override {
    m_Pan = pan;
    return true;
  }
  bool Play(bool loop, double start) override {
    EXPECT_FALSE(loop);
    EXPECT_EQ(start, 0.0);
    g_Played.push_back({g_Frame, m_Path, m_Volume, long(m_Pan)});
    return true;
  }

 private:
  std::string m_Path;
  int m_Volume = -1;
  LONG m_Pan = -1;
};

CSoundObject* MakeRecordingSound() { return new RecordingSound; }

class RecordedSounds {
 public:
  RecordedSounds() {
    g_Opened.clear();
    g_Played.clear();
    g_Frame = 0;
    SetEffectSoundMaker(&MakeRecordingSound);
  }
  ~RecordedSounds() { SetEffectSoundMaker(nullptr); }
};

struct Trace {
  int finishedAfter = -1;
  int whiteFrames = 0;
  std::vector<int> shake;  // x after each update
};

// Runs the host until its sequence finishes (at most 400 updates).
Trace RunHost(CEffectObject& host) {
  Trace t;
  CEffectSequence* s = host.GetSequence();
  for (g_Frame = 1; g_Frame <= 400; ++g_Frame) {
    host.Update();
    t.shake.push_back(s->GetShakeX());
    EXPECT_EQ(s->GetShakeY(), 0);
    if (s->GetFlash() >= 1) ++t.whiteFrames;
    if (host.IsSequenceFinished()) {
      t.finishedAfter = g_Frame;
      break;
    }
  }
  return t;
}

void SetConfig(CSystemData& c, int seVolume) {
  c.ConfigData.assign(CSystemData::kConfigData, 0);
  c.ConfigData[1] = 1;
  c.ConfigData[9] = seVolume;
}

TEST(EffectSequence, EachKindRunsItsPhasesWithItsSoundsAndFlashes) {
  struct Played {
    int frame;
    const char* path;
    int volume;
  };
  struct Case {
    int kind, a, b;
    std::vector<const char*> opened;
    std::vector<Played> played;
    int finishedAfter, whiteFrames;
  } const cases[] = {
      {0,
       0,
       0,
       {"se\\se_kin01.ogg", "se\\se_kin02.ogg", "se\\se_bun01.ogg"},
       {{9, "se\\se_kin01.ogg", 500},
        {32, "se\\se_kin01.ogg", 500},
        {53, "se\\se_kin01.ogg", 500},
        {68, "se\\se_bun01.ogg", 1000},
        {96, "se\\se_kin02.ogg", 1000}},
       140,
       8},
      {1, 1, 9, {"se\\se_nuke25.ogg"}, {{1, "se\\se_nuke25.ogg", 1000}}, 18, 3},
      {1, 0, 0, {"se\\se_bun02.ogg"}, {{1, "se\\se_bun02.ogg", 1000}}, 18, 3},
      {2,
       0,
       5,
       {"se\\se_bun02.ogg"},
       {{1, "se\\se_bun02.ogg", 1000}, {24, "se\\se_bun02.ogg", 1000}, {47, "se\\se_bun02.ogg", 1000}},
       101,
       9},
      {3,
       0,
       0,
       {"se\\se_bun02.ogg", "se\\se_gusya.ogg"},
       {{1, "se\\se_bun02.ogg", 1000}, {30, "se\\se_gusya.ogg", 1000}},
       169,
       6},
      {4,
       0,
       0,
       {"se\\se_bun01.ogg", "se\\se_bun02.ogg", "se\\se_bakin.ogg"},
       {{1, "se\\se_bun01.ogg", 1000}, {18, "se\\se_bakin.ogg", 1000}},
       57,
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " a " << c.a << " b " << c.b);
    RecordedSounds sounds;
    CSystemData config;
    SetConfig(config, 100);
    CEffectObject host;
    host.SetConfig(&config);
    ASSERT_TRUE(host.StartSequence(c.kind, c.a, c.b));
    EXPECT_EQ(host.GetSequence()->GetPhase(), 1);
    EXPECT_FALSE(host.IsSequenceFinished());
    ASSERT_EQ(g_Opened.size(), c.opened.size());
    for (size_t i = 0; i < c.opened.size(); ++i) EXPECT_EQ(g_Opened[i], c.opened[i]);
    const Trace t = RunHost(host);
    EXPECT_EQ(t.finishedAfter, c.finishedAfter);
    EXPECT_EQ(t.whiteFrames, c.whiteFrames);
    ASSERT_EQ(g_Played.size(), c.played.size());
    for (size_t i = 0; i < c.played.size(); ++i) {
      EXPECT_EQ(g_Played[i].frame, c.played[i].frame) << i;
      EXPECT_EQ(g_Played[i].path, c.played[i].path) << i;
      EXPECT_EQ(g_Played[i].volume, c.played[i].volume) << i;
      EXPECT_EQ(g_Played[i].pan, 0) << i;
    }
    // Finished sequences stay at phase 0 and keep being updated harmlessly.
    host.Update();
    EXPECT_TRUE(host.IsSequenceFinished());
    EXPECT_EQ(host.GetSequence()->GetPhase(), 0);
  }
}

TEST(EffectSequence, TheShakeDecaysInModeOneAndSwingsInModeTwo) {
  RecordedSounds sounds;
  CSystemData config;
    SetConfig(config, 100);
  // Kind 1 starts a decaying shake in its first update (one step at once,
  // one at the end of the update); kind 4 shakes constantly from update 26.
  CEffectObject cutIn;
  cutIn.SetConfig(&config);
  cutIn.StartSequence(1, 0, 9);
  const Trace a = RunHost(cutIn);
  const std::vector<int> decaying = {0, -20, -27, -19, 0, 16, 23, 15, 0, -15};
  for (size_t i = 0; i < decaying.size(); ++i) EXPECT_EQ(a.shake[i], decaying[i]) << "update " << i + 1;
  // The amplitude reaches 0 after 29 steps and stays there.
  EXPECT_EQ(a.shake[16], 0);

  CEffectObject zoom;
  zoom.SetConfig(&config);
  zoom.StartSequence(4, 0, 0);
  const Trace b = RunHost(zoom);
  const std::vector<int> constant = {14, 0, -15, -20, -15, 0, 14, 20};
  for (size_t i = 0; i < constant.size(); ++i) EXPECT_EQ(b.shake[25 + i], constant[i]) << "update " << 26 + i;
}

TEST(EffectSequence, SoundVolumesFollowTheEffectVolumeSetting) {
  struct Case {
    int setting, expected;
  } const cases[] = {{55, 270}, {100, 500}, {0, 0}, {1, 0}, {99, 490}};
  for (const Case& c : cases) {
    RecordedSounds sounds;
    CSystemData config;
    SetConfig(config, c.setting);
    CEffectObject host;
    host.SetConfig(&config);
    host.StartSequence(0, 0, 0);
    RunHost(host);
    ASSERT_FALSE(g_Played.empty());
    EXPECT_EQ(g_Played[0].volume, c.expected) << c.setting;
  }
}

TEST(EffectSequence, KindZeroLandsThreeSlashesWhereTheTableSays) {
  RecordedSounds sounds;
  CSystemData config;
    SetConfig(config, 100);
  CEffectObject host;
  host.SetConfig(&config);
  host.StartSequence(0, 0, 0);
  auto* s = static_cast<CSlashComboSequence*>(host.GetSequence());
  std::vector<POINT> landed;
  for (int f = 1; f <= 140; ++f) {
    const size_t before = s->GetSlash().GetSlashes().size();
    host.Update();
    const auto& slashes = s->GetSlash().GetSlashes();
    if (slashes.size() > before) landed.push_back(POINT{slashes.back().x, slashes.back().y});
  }
  ASSERT_EQ(landed.size(), 3u);
  EXPECT_EQ(landed[0].x, 200);
  EXPECT_EQ(landed[0].y, 150);
  EXPECT_EQ(landed[1].x, 300);
  EXPECT_EQ(landed[1].y, 500);
  EXPECT_EQ(landed[2].x, 650);
  EXPECT_EQ(landed[2].y, 200);
}

TEST(EffectSequence, CutInNumbersOutsideTheTableShowNothingAndEndTheWipeAtOnce) {
  for (int b : {12, -1, 1000, INT32_MIN}) {
    RecordedSounds sounds;
    CSystemData config;
    SetConfig(config, 100);
    CEffectObject host;
    host.SetConfig(&config);
    ASSERT_TRUE(host.StartSequence(1, 0, b));
    auto* s = static_cast<CCutInSequence*>(host.GetSequence());
    EXPECT_FALSE(s->GetPart().IsLoaded()) << b;
    EXPECT_EQ(s->GetDirection(), 0) << b;
    host.Update();
    // The wipe ended in the first update: the flash follows in the next.
    EXPECT_EQ(s->GetPhase(), 3) << b;
    host.Update();
    EXPECT_EQ(s->GetFlash(), 3) << b;
  }
}

TEST(EffectObject, KindsOutsideTheTableMakeNoSequenceAndTheHostAnswersZeros) {
  CEffectObject host;
  EXPECT_EQ(host.GetKind(), 12);
  EXPECT_TRUE(host.IsSequenceFinished());
  for (int kind : {-1, 5, 100}) {
    EXPECT_FALSE(host.StartSequence(kind, 0, 0)) << kind;
    EXPECT_EQ(host.GetSequence(), nullptr);
    EXPECT_TRUE(host.IsSequenceFinished());
  }
  // A started sequence is replaced by a failed start.
  ASSERT_TRUE(host.StartSequence(3, 0, 0));
  EXPECT_FALSE(host.StartSequence(9, 0, 0));
  EXPECT_EQ(host.GetSequence(), nullptr);
  host.SetPos(10, 20);
  host.SetBright(99);
  EXPECT_EQ(host.GetPos().x, 0);
  EXPECT_EQ(host.GetBright(), 0);
  host.Update();
  host.Draw();
  EXPECT_TRUE(host.DrawSmall());
}

TEST(EffectImagePart, AlphaClampsAndAMissingPictureLeavesThePartEmpty) {
  CEffectImagePart part;
  struct Case {
    int in, stored;
  } const cases[] = {{256, 255}, {-5, 0}, {0, 0}, {255, 255}, {17, 17}};
  for (const Case& c : cases) {
    part.SetAlpha(c.in);
    EXPECT_EQ(part.GetAlpha(), c.stored);
  }
  part.SetOffset(10, 3);
  part.SetDestRect(1, 2, 3, 4);
  EXPECT_FALSE(part.Load("zan\\missing.bmp"));
  EXPECT_FALSE(part.IsLoaded());
  EXPECT_EQ(part.GetAlpha(), 0);
  EXPECT_EQ(part.GetDestRect().right, 0);
  EXPECT_EQ(part.GetOffset().x, 10);
  part.Draw();
}

TEST(SlashEffect, ASlashFadesOverThirtyDrawsAndIsErasedAfterThirtyFiveUpdates) {
  CSlashEffect slashes;
  slashes.AddSlash(200, 100);
  ASSERT_EQ(slashes.GetSlashes().size(), 1u);
  const CSlashEffect::Slash& s = slashes.GetSlashes().front();
  const std::vector<int> alphas = {248, 239, 231, 222};
  for (int f = 1; f <= 35; ++f) {
    slashes.Draw();
    if (f <= 4) {
      EXPECT_EQ(s.alpha.GetValue(), alphas[size_t(f - 1)]) << f;
    }
    if (f == 29) {
      EXPECT_GT(s.alpha.GetValue(), 0);
    }
    if (f == 30) {
      EXPECT_EQ(s.alpha.GetValue(), 0);
    }
    slashes.Update();
    EXPECT_EQ(slashes.GetSlashes().size(), f < 35 ? 1u : 0u) << f;
  }
}

TEST(SlashEffect, BothPicturesAreChosenAboutEquallyOften) {
  win32::ManualClock clock(4321);
  CSlashEffect slashes;
  int a = 0;
  for (int i = 0; i < 1000; ++i) {
    slashes.AddSlash(0, 0);
    a += slashes.GetSlashes().back().pictureA;
  }
  EXPECT_GT(a, 430);
  EXPECT_LT(a, 570);
}

class EffectOnDevice : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    m_Config.ConfigData[9] = 100;
    namespace fs = std::filesystem;
    fs::create_directories("zan");
    fs::create_directories("zanobj");
  }
  // Colour bands that show where a picture lands.
  void WriteBands(const std::string& name, int w, int h, uint32_t a, uint32_t b) {
    WritePicture(
        name, w, h, [=](int x, int) { return (x / 40) % 2 ? a : b; }, [](int, int) { return 255; });
  }
  RecordedSounds m_Sounds;
};

TEST_F(EffectOnDevice, ACutInWipesInFromTheRightOverBlackWithTheShakeThenFlashes) {
  WriteBands("zan/zan000-009", 800, 600, 0xFF2040u, 0x2040FFu);
  CEffectObject host;
  Link(host);
  ASSERT_TRUE(host.StartSequence(1, 0, 9));
  auto* s = static_cast<CCutInSequence*>(host.GetSequence());
  ASSERT_TRUE(s->GetPart().IsLoaded());
  EXPECT_EQ(s->GetDirection(), 3);
  struct Probe {
    int update, left, right;  // picture drawn on [left, right)
  } const probes[] = {{1, 720, 800}, {2, 640, 800}, {3, 540, 780}, {4, 453, 773}};
  int update = 0;
  for (const Probe& p : probes) {
    while (update < p.update) {
      host.Update();
      ++update;
    }
    const std::vector<uint32_t> px = DrawFrame([&] { host.Draw(); }, 0xFF808080u);
    Save("effect_cutin_" + std::to_string(p.update));
    EXPECT_EQ(At(px, p.left - 2, 300), 0x000000u) << p.update;
    EXPECT_NE(At(px, p.left + 1, 300), 0x000000u) << p.update;
    if (p.right < 800) {
      EXPECT_EQ(At(px, p.right + 1, 300), 0x000000u) << p.update;
    }
    // The picture is revealed in place: its bands stay where they are, moved
    // only by the shake.
    const int shift = s->GetPart().GetOffset().x;
    EXPECT_EQ(At(px, p.right - 10, 300), ((p.right - 10 - shift) / 40) % 2 ? 0xFF2040u : 0x2040FFu) << p.update;
  }
  while (update < 11) {
    host.Update();
    ++update;
  }
  std::vector<uint32_t> px = DrawFrame([&] { host.Draw(); });
  Save("effect_cutin_flash");
  EXPECT_EQ(At(px, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(At(px, 799, 599), 0xFFFFFFu);
  while (!host.IsSequenceFinished()) host.Update();
  // Finished: the picture stays on its black screen.
  px = DrawFrame([&] { host.Draw(); }, 0xFF808080u);
  EXPECT_EQ(At(px, 15, 300), 0x2040FFu);
  EXPECT_EQ(At(px, 45, 300), 0xFF2040u);
}

TEST_F(EffectOnDevice, TheSlashComboDrawsItsPicturesAndSlashesOverTheStage) {
  WriteSolid("zanobj/zan005-002", 200, 150, 0xE04040u);
  WriteSolid("zanobj/zan005-000", 200, 150, 0x40E040u);
  WriteSolid("zanobj/zan005-001", 200, 150, 0x4040E0u);
  WriteSolid("zanobj/zan007-000", 800, 600, 0x202020u);
  WriteSolid("zanobj/zan003-000", 800, 600, 0xF0C020u);
  // Slash pictures: a diagonal bar on transparency, 101 pixels wide.
  for (const char* name : {"zanobj/zan006-000", "zanobj/zan006-001"})
    WritePicture(
        name, 101, 61, [](int, int) { return 0xFFFFF0u; },
        [](int x, int y) { return std::abs(x * 60 / 100 - y) < 4 ? 255 : 0; });
  CEffectObject host;
  Link(host);
  ASSERT_TRUE(host.StartSequence(0, 0, 0));
  auto* s = static_cast<CSlashComboSequence*>(host.GetSequence());
  const uint32_t stage = 0xFF305070u;
  int update = 0;
  auto runTo = [&](int n) {
    while (update < n) {
      host.Update();
      ++update;
    }
  };
  runTo(1);
  std::vector<uint32_t> px = DrawFrame([&] { host.Draw(); }, stage);
  Save("effect_slash_1");
  EXPECT_EQ(At(px, 100, 100), 0xE04040u);  // P1 at (39, -11)
  EXPECT_EQ(At(px, 400, 400), stage & 0xFFFFFFu);
  runTo(10);
  px = DrawFrame([&] { host.Draw(); }, stage);
  Save("effect_slash_10");
  // The slash landed in update 9, centred on (200, 150): 101 wide gives the
  // destination 150..250; the shake moves it.
  const auto& slash = s->GetSlash().GetSlashes().front();
  EXPECT_EQ(slash.dest.left, 150);
  EXPECT_EQ(slash.dest.right, 250);
  const int dx = s->GetPart(1)->GetOffset().x;
  EXPECT_NE(At(px, 150 + dx + 1, 150 - 30 + 1), At(px, 150 + dx + 50, 150 - 30 + 1));
  runTo(70);
  px = DrawFrame([&] { host.Draw(); }, stage);
  Save("effect_slash_70");
  // P4 wipes in from the top at the alpha 0 it was placed with: the stage
  // shows through.
  EXPECT_EQ(s->GetPart(4)->GetDestRect().bottom, 180);
  EXPECT_EQ(s->GetPart(4)->GetAlpha(), 0);
  EXPECT_EQ(At(px, 400, 100), stage & 0xFFFFFFu);
  runTo(115);
  px = DrawFrame([&] { host.Draw(); }, stage);
  Save("effect_slash_115");
  // The zoom-out of P5 over white, fading.
  const uint32_t c = At(px, 400, 300);
  EXPECT_NE(c, 0xF0C020u);
  EXPECT_GT(c & 0xFF, 0x20u);  // whitened blue channel
  runTo(140);
  EXPECT_TRUE(host.IsSequenceFinished());
}

TEST_F(EffectOnDevice, TheLayerManagerShowsTheHostOnTheEffectLayer) {
  WriteBands("zan/zan000-003", 800, 600, 0xFF2040u, 0x2040FFu);
  CImageCache cache;
  CAdvLayerManager manager(&m_Config, &cache);
  ASSERT_TRUE(manager.ShowEffect(100001, true, 2, 1, 0));
  auto* host = dynamic_cast<CEffectObject*>(manager.FindObject(100001));
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->IsSequenceFinished());
  ASSERT_EQ(g_Opened.size(), 1u);
  EXPECT_EQ(g_Opened[0], "se\\se_nuke25.ogg");
  for (int i = 0; i < 101; ++i) manager.Update();
  EXPECT_TRUE(host->IsSequenceFinished());
  // A kind outside the table is refused and leaves the layer empty.
  EXPECT_FALSE(manager.ShowEffect(100001, true, 5, 0, 0));
  EXPECT_EQ(manager.FindObject(100001), nullptr);
  // The create operation makes a host linked to the manager, or nothing.
  std::unique_ptr<CScriptObject> made(manager.CreateEffect(4, 0, 2));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetConfig(), &m_Config);
  EXPECT_EQ(manager.CreateEffect(-1, 0, 0), nullptr);
  // Prefetched hosts are taken by the show.
  manager.PrefetchEffect(100001, 0, 3, 0, 0);
  EXPECT_TRUE(manager.ShowEffect(100001, true, 3, 0, 0));
  EXPECT_EQ(manager.GetRequestCount(), 0u);
}

}  // namespace
