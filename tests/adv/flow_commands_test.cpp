// The wait, window, message, log, voice-list, transition, colour-fade, quake,
// replay-jump, effect and motion-blur commands played through a script
// player frame by frame: waits and transitions counted in frames at several
// effect speeds, the mask fade's mask, the flush colour on the screen, the
// message window's records and the voice list's names as they play.
#include "adv/flow_commands.h"

#include <gtest/gtest.h>

#include "../sound/sound_fixtures.h"
#include "adv/message_commands.h"
#include "adv/script_command_control.h"
#include "command_fixture.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "sound/sound_object.h"
#include "stage/effect_object.h"
#include "support/log_capture.h"
#include "transition/bitmap_fade_mask.h"
#include "transition/transition_effect.h"

namespace player_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(CommandTest, AWaitLastsItsFramesPlusTwoScaledByTheEffectSpeedUnlessForced) {
  struct Case {
    int32_t ms;
    int speed;
    bool forced;
    int32_t frames;
  } const cases[] = {
      {0, 100, false, 2},    {0, 150, false, 1},   {0, 200, false, 0},    {0, 200, true, 2},
      {1000, 100, false, 62}, {1000, 150, false, 31}, {1000, 200, true, 62},
      // 8 + 2 frames at 170: 10 x 0.29999998f truncates to 2, not 3.
      {134, 170, false, 2},  {134, 170, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms at " + std::to_string(c.speed) + (c.forced ? " forced" : ""));
    m_SystemData.ConfigData[12] = c.speed;
    Play("10 wait a0=" + std::to_string(c.ms) + " a1=" + (c.forced ? "1" : "0") + "\n11 190\n");
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(m_pPlayer->GetState().m_WaitFrames, c.frames);
    // The countdown runs from the next frame; the command after it runs in
    // the frame where it reaches 0.
    EXPECT_EQ(StepsUntilRun(), std::max(c.frames, 1));
    EXPECT_EQ(Take(), Lines{"run 11"});
  }
}

TEST_F(CommandTest, AWaitKeepsItsClickAndKeyFlags) {
  Play("10 wait a0=0 a2=1 a3=1\n11 wait a0=0 a2=1 a4=1\n12 190\n");
  Step();
  const CScriptPlayerSaveState& s = m_pPlayer->GetState();
  EXPECT_TRUE(s.m_WaitUntilClick);
  EXPECT_TRUE(s.m_ClickEndsWait);
  EXPECT_FALSE(s.m_CancelEndsWait);
  // A cancel does not end it; a click does.
  for (int i = 0; i < 3; ++i) Step(false, true);
  EXPECT_TRUE(m_pPlayer->GetState().m_WaitUntilClick);
  Step(true);
  EXPECT_TRUE(m_pPlayer->GetState().m_WaitUntilClick);  // the next wait, cancel-ended
  EXPECT_FALSE(m_pPlayer->GetState().m_ClickEndsWait);
  EXPECT_TRUE(m_pPlayer->GetState().m_CancelEndsWait);
  Step(false, true);
  Step();
  EXPECT_EQ(Take(), Lines{"run 12"});
}

TEST_F(CommandTest, ATransitionRunsItsScaledFramesAndEndsTheFrameUnlessSkipping) {
  struct Case {
    const char* name;
    int32_t ms;
    int speed;
    bool skipping;
    int effects;
    int frames;    // frames the layer stage stays in its transition
    bool sameFrame;  // the next command runs in the transition's frame
  } const cases[] = {
      {"Default", 500, 100, false, 1, 30, false},
      {"Fast", 500, 150, false, 1, 15, false},
      {"SinglePrecision", 167, 170, false, 1, 2, false},
      {"Fastest", 500, 200, false, 1, 1, false},  // 0 frames: one frame to apply it
      {"EffectsOff", 500, 100, false, 0, 1, false},
      {"Skipping", 500, 100, true, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[12] = c.speed;
    m_SystemData.ConfigData[1] = c.effects;
    Play("10 transition a0=1 a1=" + std::to_string(c.ms) + "\n11 190\n12 wait a0=5000\n");
    m_pPlayer->SetSkipMode(c.skipping);
    Step();
    EXPECT_EQ(Take(), c.sameFrame ? Lines{"run 11"} : Lines{});
    EXPECT_EQ(StepsInTransition(), c.frames);
    if (!c.sameFrame) EXPECT_EQ(Take(), Lines{"run 11"});
  }
}

TEST_F(CommandTest, TheMaskFadeLoadsItsMaskAtScreenSizeOnlyWhenNamed) {
  WritePicture("mask", 64, 32, [](int x, int) { return uint32_t(x * 4); }, [](int, int) { return 255; });
  GetBitmapFadeMask().Free();
  SetBitmapFadeSoftness(255);
  Play("10 transition a0=2 a1=100 a2=40 s0=\"mask.bmp\"\n11 wait a0=0\n"
       "12 transition a0=2 a1=100 a2=90\n13 wait a0=0\n"
       "14 transition a0=1 a1=100 a2=7 s0=\"mask.bmp\"\n15 wait a0=0\n");
  Step();
  CBitmapFadeMask& mask = GetBitmapFadeMask();
  EXPECT_EQ(mask.GetWidth(), 800);
  EXPECT_EQ(mask.GetHeight(), 600);
  EXPECT_EQ(mask.GetSoftness(), 40);
  // The mask repeats the picture's blue channel.
  ASSERT_NE(mask.GetBits(), nullptr);
  EXPECT_EQ(mask.GetBits()[10], 40);
  EXPECT_EQ(mask.GetBits()[64 + 10], 40);
  // Without a name the mask and its softness stay; another transition
  // leaves both alone.
  mask.Free();
  for (int i = 0; i < 80 && m_pPlayer->GetCommandControl()->CurrentId() != 15; ++i) Step();
  StepsInTransition();
  EXPECT_EQ(mask.GetBits(), nullptr);
  EXPECT_EQ(mask.GetSoftness(), 40);
}

TEST_F(CommandTest, AColourFadeFlushesOverItsTimeAndWaitsAHundredAndTwentyMsLonger) {
  struct Case {
    int speed;
    int transition;
    int wait;
  } const cases[] = {{100, 30, 37}, {150, 15, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    m_SystemData.ConfigData[12] = c.speed;
    // Only the low bytes of the colour count.
    Play("10 color_fade a0=500 a1=0x1C0 a2=0x20 a3=0x30\n11 190\n");
    Step();
    EXPECT_EQ(g_FlushColor, 0xFFC02030u);
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    EXPECT_EQ(px[size_t(300) * w + 400] & 0xFFFFFFu, 0xC02030u);
    const int inTransition = StepsInTransition();
    EXPECT_EQ(inTransition, c.transition);
    EXPECT_TRUE(Take().empty());
    // Both count from the colour fade's frame.
    EXPECT_EQ(inTransition + StepsUntilRun(), c.wait);
    EXPECT_EQ(Take(), Lines{"run 11"});
  }
  g_FlushColor = 0xFFFFFFFFu;
}

TEST_F(CommandTest, AQuakeStartStopsTheRunningQuakeFirstAndAQuakeStopEndsItGradually) {
  Play("10 quake_start a0=3\n11 yield\n12 quake_start a0=5\n13 yield\n14 quake_start a0=2\n15 quake_stop\n16 yield\n");
  Step();
  EXPECT_TRUE(Layers().IsQuaking());
  EXPECT_EQ(Layers().GetLayerState().m_QuakeMode, 3);
  // Mode 5 is left out while skipping, and the quake before it is gone.
  m_pPlayer->SetSkipMode(true);
  Step();
  EXPECT_FALSE(Layers().IsQuaking());
  m_pPlayer->SetSkipMode(false);
  Step();
  int frames = 0;
  while (Layers().IsQuaking() && frames < 200) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(Layers().IsQuaking());
  EXPECT_LT(frames, 200);
}

TEST_F(CommandTest, JumpIfReplayGoesToTheBranchOnlyInTheReplayPlayer) {
  const std::string script = "10 jump_if_replay b0=20\n11 190\n12 yield\n20 190\n21 yield\n";
  Play(script, false);
  Step();
  EXPECT_EQ(Take(), (Lines{"run 11"}));
  Play(script, true);
  Step();
  EXPECT_EQ(Take(), (Lines{"run 20"}));
  // A branch cut at load (it named no record) ends the replay.
  Play("10 jump_if_replay b0=99\n11 190\n", true);
  Step();
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(m_pPlayer->IsScriptEnded());
  Step();
  EXPECT_TRUE(m_pPlayer->IsScriptEnded());
}

TEST_F(CommandTest, TheEffectCommandsShowTheHostWaitForItsSequenceAndRemoveIt) {
  // The host fades in over 20 frames, speed-scaled.
  for (int speed : {100, 150}) {
    SCOPED_TRACE(speed);
    m_SystemData.ConfigData[12] = speed;
    Play("10 effect_show a0=1\n11 wait a0=5000\n");
    Step();
    EXPECT_EQ(KindOf(CScriptPlayer::kEffectLayer), 12);
    EXPECT_EQ(StepsInTransition(), speed == 100 ? 20 : 10);
  }
  // The effect wait holds the script until the sequence has run; the removal
  // (which ends the fade-in if it still runs) takes the host away.
  m_SystemData.ConfigData[12] = 100;
  Play("10 effect_show a0=1\n11 effect_wait\n12 effect_remove\n13 190\n14 wait a0=5000\n");
  Step();
  EXPECT_TRUE(m_pPlayer->GetState().m_WaitForEffect);
  auto* host = dynamic_cast<CEffectObject*>(Layers().FindObject(CScriptPlayer::kEffectLayer));
  ASSERT_NE(host, nullptr);
  int frames = 0;
  while (!host->IsSequenceFinished() && frames < 200) {
    EXPECT_TRUE(Take().empty());
    Step();
    ++frames;
  }
  EXPECT_GT(frames, 5);
  // The frame in which it finished ran the removal and the next command.
  EXPECT_EQ(Take(), Lines{"run 13"});
  EXPECT_EQ(Layers().FindObject(CScriptPlayer::kEffectLayer), nullptr);
}

TEST_F(CommandTest, AfterTheEffectWaitEndsTheLaterWaitsHoldAgain) {
  m_SystemData.ConfigData[12] = 100;
  Play("10 effect_show a0=1\n11 effect_wait\n12 effect_remove\n13 wait a0=500\n14 190\n15 wait a0=5000\n");
  Step();
  auto* host = dynamic_cast<CEffectObject*>(Layers().FindObject(CScriptPlayer::kEffectLayer));
  ASSERT_NE(host, nullptr);
  for (int frames = 0; !host->IsSequenceFinished() && frames < 200; ++frames) Step();
  ASSERT_TRUE(host->IsSequenceFinished());
  // The frame the effect finished in ran the removal and started the wait of
  // 13, which now holds the script as any wait does.
  Step();
  EXPECT_FALSE(m_pPlayer->GetState().m_WaitForEffect);
  EXPECT_TRUE(m_pPlayer->IsWaiting());
  Take();
  int held = 0;
  while (held < 400 && Take().empty()) {
    Step();
    ++held;
  }
  EXPECT_GT(held, 5);
  EXPECT_LT(held, 400);
}

TEST_F(CommandTest, TheMotionBlurCommandsStartAndStopTheBlur) {
  Play("10 motion_blur_start a0=120\n11 yield\n12 motion_blur_stop a0=10\n13 yield\n");
  Step();
  EXPECT_TRUE(Layers().GetLayerState().m_MotionBlurOn);
  EXPECT_EQ(Layers().GetLayerState().m_MotionBlurStrength, 120);
  EXPECT_TRUE(Layers().IsMotionBlur());
  Step();
  EXPECT_FALSE(Layers().GetLayerState().m_MotionBlurOn);
}

TEST(VoiceFileNames, AreNormalisedToTheVoiceFolderAndOgg) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"voice\\.ogg", ""},
      {"a01", "voice\\a01.ogg"},
      {"voice\\a01.ogg", "voice\\a01.ogg"},
      {"voice\\a01", "voice\\a01.ogg"},
      {"a01.ogg", "voice\\a01.ogg"},
      {"sub\\a01", "voice\\sub\\a01.ogg"},
      {".ogg", "voice\\.ogg"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeVoiceFileName(in), out) << in;
}

TEST_F(CommandTest, AMessageStandsInTheWindowWithItsNormalisedVoiceAndHoldsTheScript) {
  std::ofstream("voice_type.ini") << "#type 3\nv001\n##\n";
  m_SystemData.LoadVoiceTypeTable("voice_type.ini");
  struct Case {
    const char* voice;
    const char* file;
    int32_t type;
  } const cases[] = {{"v001_0001", "voice\\v001_0001.ogg", 3}, {"voice\\.ogg", "", 0}, {"x", "voice\\x.ogg", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    Play(std::string("10 message s0=\"ユイ\" s1=\"こんにちは。\" s2=") + Quote(c.voice) +
         " a0=80 a1=-20\n11 190\n12 wait a0=5000\n");
    Step();
    const CMessageRecord m = Window().CaptureState().m_Current;
    EXPECT_EQ(m.m_Name, "ユイ");
    EXPECT_EQ(m.m_Text, "こんにちは。");
    EXPECT_EQ(m.m_VoiceFile, c.file);
    EXPECT_EQ(m.m_VoiceType, c.type);
    EXPECT_EQ(m.m_VoiceVolume, 80);
    EXPECT_EQ(m.m_VoicePan, -20);
    EXPECT_EQ(Window().CaptureState().m_Backlog.size(), 1u);
    // The script waits while the text stands.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(Window().IsTextVisible());
    EXPECT_TRUE(Take().empty());
  }
}

TEST_F(CommandTest, AMessageTypesOutUnlessTheTextSpeedIsFullOrSkipping) {
  struct Case {
    const char* name;
    int textSpeed;
    bool skipping;
    bool typing;  // still typing once the window stands
  } const cases[] = {{"Typing", 50, false, true}, {"FullSpeed", 100, false, false}, {"Skipping", 50, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[4] = c.textSpeed;
    Play("10 message s0=\"A\" s1=\"あいうえおかきくけこさしすせそ\"\n11 190\n12 wait a0=5000\n");
    m_pPlayer->SetSkipMode(c.skipping);
    Step();
    if (c.skipping) {
      // The window stands at once and the skip goes on to the next command.
      EXPECT_FALSE(Window().IsWindowAnimating());
      EXPECT_LE(StepsUntilRun(), 2);
      EXPECT_EQ(Take(), Lines{"run 11"});
      continue;
    }
    for (int i = 0; i < 100 && Window().IsWindowAnimating(); ++i) Step();
    EXPECT_TRUE(Window().IsTextVisible());
    EXPECT_EQ(Window().IsTextAppearing(), c.typing);
  }
}

TEST_F(CommandTest, ShowAndHideWindowAnimateUnlessSkippingOrWithEffectsOff) {
  struct Case {
    const char* name;
    int effects;
    bool skipping;
    bool animates;
  } const cases[] = {{"Effects", 1, false, true}, {"EffectsOff", 0, false, false}, {"Skipping", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[1] = c.effects;
    Play("10 show_window\n11 wait a0=1000\n12 hide_window\n13 190\n14 wait a0=5000\n");
    m_pPlayer->SetSkipMode(c.skipping);
    Step();
    Step();
    EXPECT_TRUE(Window().IsWindowVisible());
    EXPECT_EQ(Window().IsWindowAppearing(), c.animates);
    // The command after the hide runs in the frame after it.
    StepsUntilRun();
    EXPECT_EQ(Take(), Lines{"run 13"});
    EXPECT_EQ(Window().IsWindowDisappearing(), c.animates);
    for (int i = 0; i < 100 && Window().IsWindowAnimating(); ++i) Step();
    EXPECT_FALSE(Window().IsWindowVisible());
  }
}

TEST_F(CommandTest, ALogEntryGoesIntoTheBacklogOnlyWithItsVoiceAsWritten) {
  Play("10 log_entry s0=\"A\" s1=\"one\" s2=\"a01\" a0=70\n11 log_entry s0=\"B\" s1=\"two\" s2=\"voice\\\\.ogg\"\n"
       "12 190\n13 wait a0=5000\n");
  Step();
  EXPECT_EQ(Take(), Lines{"run 12"});
  EXPECT_FALSE(Window().IsTextVisible());
  const CMessageWindowSaveState s = Window().CaptureState();
  ASSERT_EQ(s.m_Backlog.size(), 2u);
  EXPECT_EQ(s.m_Backlog.front().m_Text, "two");
  EXPECT_EQ(s.m_Backlog.front().m_VoiceFile, "");
  EXPECT_EQ(s.m_Backlog.back().m_Text, "one");
  EXPECT_EQ(s.m_Backlog.back().m_VoiceFile, "a01");
  EXPECT_EQ(s.m_Backlog.back().m_VoiceVolume, 70);
}

class VoiceListTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    std::vector<float> samples(2205, 0.2f);
    m_Ogg = sound_test::EncodeOgg(samples, 1, 22050);
    std::filesystem::create_directories("voice");
  }
  void Voice(const std::string& name) { std::ofstream("voice/" + name + ".ogg", std::ios::binary) << m_Ogg; }
  // The names the voice-list sound plays, in order, until it has played
  // nothing for a few frames.
  Lines Played() {
    Lines names;
    CSoundObject* s = m_pPlayer->GetVoiceListSound();
    IDirectSound* device = CDirectSoundManager::GetInstance()->Find(Hwnd())->GetInterface();
    std::vector<int16_t> out(size_t(4410) * 2);
    for (int idle = 0; idle < 3;) {
      if (!s->IsPlay()) {
        ++idle;
      } else {
        idle = 0;
        names.push_back(s->GetName());
        for (int i = 0; i < 8 && s->IsPlay(); ++i) EXPECT_TRUE(dsound::PullFrames(device, out.data(), 4410));
      }
      m_pPlayer->Update();
    }
    return names;
  }
  std::string m_Ogg;
};

TEST_F(VoiceListTest, PlaysItsUsableNamesInLineOrder) {
  for (const char* n : {"a01", "b02", "c03"}) Voice(n);
  Play("10 voice_list s0=\"a01\\n\\nvoice\\\\.ogg\\n  voice\\\\b02 words after\\nc03,d04\\n\"\n11 wait a0=5000\n");
  Step();
  EXPECT_EQ(Played(), (Lines{"voice\\a01.ogg", "voice\\b02.ogg", "voice\\c03.ogg"}));
}

TEST_F(VoiceListTest, KeepsTheFirstTwentyNamesAndLogsTheRest) {
  std::string text;
  Lines first20;
  for (int i = 1; i <= 25; ++i) {
    const std::string n = (i < 10 ? "n0" : "n") + std::to_string(i);
    Voice(n);
    text += n + "\\n";
    if (i <= 20) first20.push_back("voice\\" + n + ".ogg");
  }
  LogCapture log;
  Play("10 voice_list s0=\"" + text + "\"\n11 wait a0=5000\n");
  Step();
  EXPECT_EQ(log.CountOf("CVoiceListCommand::Execute() ボイスが多すぎるため無視します[Id:10][Max:20][Ignored:5]"), 1u);
  EXPECT_EQ(Played(), first20);
}

TEST_F(VoiceListTest, AListWithoutNamesStopsTheRunningOneAndPlaysNothing) {
  Voice("a01");
  Play("10 voice_list s0=\"a01\"\n11 yield\n12 voice_list s0=\"\\nvoice\\\\.ogg\\n\"\n13 wait a0=5000\n");
  Step();
  EXPECT_TRUE(m_pPlayer->GetVoiceListSound()->IsPlay());
  Step();
  EXPECT_FALSE(m_pPlayer->GetVoiceListSound()->IsPlay());
  EXPECT_TRUE(Played().empty());
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(VoiceListTest, StopAllSoundsLeavesItPlayingTheVoiceStopsEndIt) {
  Voice("a01");
  struct Case {
    const char* line;
    bool stops;
  } const cases[] = {{"sound_stop_all", false},
                     {"voice_volume a1=50", false},
                     {"voice_stop a0=0", true},
                     {"voice_stop_all", true},
                     {"voice_play a0=0 s0=\"voice\\\\a01.ogg\"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Play(std::string("10 voice_list s0=\"a01\"\n11 yield\n12 ") + c.line + "\n13 wait a0=5000\n");
    Step();
    ASSERT_TRUE(m_pPlayer->GetVoiceListSound()->IsPlay());
    Step();
    EXPECT_EQ(m_pPlayer->GetVoiceListSound()->IsPlay(), !c.stops);
  }
}

}  // namespace
}  // namespace player_test
