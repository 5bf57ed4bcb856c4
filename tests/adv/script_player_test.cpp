// The script player: a script played frame by frame to its end with its waits,
// the read record it keeps, skip mode and the skip keys, the saved state taken
// and given back, scripts that follow each other on one stage, the voice list,
// and a frame drawn with a picture and the choice window.
#include "adv/script_player.h"

#include <gtest/gtest.h>

#include "../sound/sound_fixtures.h"
#include "adv/adv_sound_channels.h"
#include "adv/script_command_control.h"
#include "adv/select_window.h"
#include "files/archive.h"
#include "files/read_range_table.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "player_fixture.h"
#include "sound/sound_object.h"
#include "stage/adv_layer_manager.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace player_test {
namespace {

using Lines = std::vector<std::string>;

// The samples hold one constant level rather than a wave, two per frame at 44100 frames a second.
// ToneWav(1.0, 2000) is 88200 samples of 2000.
std::string ToneWav(double seconds, int16_t level) {
  return sound_test::MakeWav(sound_test::WavLayout{},
                             sound_test::Bytes(std::vector<int16_t>(size_t(seconds * 44100) * 2, level)));
}

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be loaded at once. Binary mode keeps the WAV bytes from newline translation.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Code 190 journals "run", 191 "wait" with its frame count in a0, and 193 "yield"; the opening nop
// leaves no line. Commands go on running within one frame until a wait or a yield stops them, so
// 10 and 11 share frame 1.
TEST_F(PlayerTest, AScriptPlaysFrameByFrameThroughItsWaitsToItsEnd) {
  UseManualClock();
  Script("s.txt", R"(
1 nop
10 190
11 191 a0=3
12 190
13 193
14 190
)");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("s.txt"));
  EXPECT_EQ(p.GetScriptName(), "s.txt");
  // The three-frame wait keeps frames 2 and 3 empty; the yield ends frame 4.
  const std::vector<Lines> frames = {
      {"run 10", "wait 11"}, {}, {}, {"run 12", "yield 13"}, {"run 14"}, {},
  };
  // The end is tested before the step because it comes a frame late: 14 is the last command and
  // runs in frame 5, yet the script counts as ended only after the empty frame 6.
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f + 1);
    EXPECT_FALSE(p.IsScriptEnded());
    Step();
    // Take hands over the journal and empties it, so the comparison sees just the lines of this
    // step.
    EXPECT_EQ(Take(), frames[f]);
  }
  EXPECT_TRUE(p.IsScriptEnded());
  // The read record belongs to the system data, not to the player, and is filled in as a side
  // effect of playing.
  const CReadRangeTable& read = m_SystemData.GetReadRangeTable();
  EXPECT_TRUE(read.IsFinished("s.txt"));
  for (uint32_t id : {10u, 11u, 12u, 13u, 14u}) EXPECT_TRUE(read.IsRead("s.txt", id)) << id;
  // An ended script stays ended; a new one starts it again.
  Step();
  EXPECT_TRUE(p.IsScriptEnded());
  ASSERT_TRUE(p.PlayScript("s.txt"));
  EXPECT_FALSE(p.IsScriptEnded());
  Step();
  EXPECT_EQ(Take(), (Lines{"run 10", "wait 11"}));
}

TEST_F(PlayerTest, AScriptThatCannotBeLoadedEndsOnTheNextFrame) {
  UseManualClock();
  CScriptPlayer& p = MakePlayer();
  LogCapture log;
  EXPECT_FALSE(p.PlayScript("missing.txt"));
  EXPECT_EQ(log.CountOf("スクリプト再生失敗 : missing.txt"), 1u);
  // A failed PlayScript does not report the end by itself. Code that polls IsScriptEnded sees it
  // only after the next frame, the same way as for a script that ran out.
  EXPECT_FALSE(p.IsScriptEnded());
  Step();
  EXPECT_TRUE(p.IsScriptEnded());
}

TEST_F(PlayerTest, WaitsAreSpeedScaledUnlessForcedAndEndAtOnceWithTheWaitSettingOff) {
  UseManualClock();
  // The expected lengths fit frames x (2 - speed / 100), truncated: 150 gives 10 x 0.5 = 5, so 4
  // held frames. At 170 the exact result is 3, but in single precision 2 - 1.7 falls just below
  // 0.3, the product just below 3, and truncation leaves 2, so 1 held frame. A forced wait ignores
  // both the speed and the wait setting.
  struct Case {
    const char* name;
    int effectSpeed;
    int waitSetting;
    bool forced;
    int32_t frames;
    int32_t held;  // empty frames after the wait's own: its frames less one
  } const cases[] = {
      // 10 frames: 10, 5, 0 and (single precision) 2 at the four speeds.
      {"Default", 100, 1, false, 10, 9},   {"Fast", 150, 1, false, 10, 4},
      {"Fastest", 200, 1, false, 10, 0},   {"SinglePrecision", 170, 1, false, 10, 1},
      {"Forced", 170, 1, true, 10, 9},     {"WaitSettingOff", 100, 0, false, 10, 0},
      {"ForcedWithWaitSettingOff", 100, 0, true, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("w.txt", "1 nop\n10 191 a0=" + std::to_string(c.frames) + " a1=" + (c.forced ? "1" : "0") +
                        "\n11 190\n");
    // Entry 12 is the effect speed and entry 2 the switch for waits. Both are set before the
    // player is made, so it sees them from its first frame.
    m_SystemData.ConfigData[12] = c.effectSpeed;
    m_SystemData.ConfigData[2] = c.waitSetting;
    CScriptPlayer& p = MakePlayer();
    ASSERT_TRUE(p.PlayScript("w.txt"));
    Step();
    EXPECT_EQ(Take(), Lines{"wait 10"});
    int held = 0;
    // The frame in which 11 runs leaves the loop before the increment and is not counted. The
    // bound of 50 turns a wait that never ends into a failed comparison instead of a hang.
    while (held < 50) {
      Step();
      if (!Take().empty()) break;
      ++held;
    }
    EXPECT_EQ(held, c.held);
  }
}

TEST_F(PlayerTest, SkipModeAndTheSkipKeysEndEveryWaitOnePerFrame) {
  UseManualClock();
  // Three kinds of wait in a row: a plain one of 100 frames, a forced one (a1), and one with no
  // frame count that runs on until something ends it (a2).
  Script("k.txt", "1 nop\n10 191 a0=100\n11 191 a0=100 a1=1\n12 191 a0=0 a2=1\n13 190\n");
  struct Case {
    const char* name;
    bool skipMode;
    // Action 4 is the Ctrl case and action 1 the No case. Holding No skips only while entry 11,
    // the use of the right button, is 2; with 0 the same key leaves the wait running.
    int heldAction;  // -1 none
    int rightButtonUse;
    bool skips;
  } const cases[] = {
      {"SkipMode", true, -1, 0, true},     {"Ctrl", false, 4, 0, true},
      {"NoHeldWithUse2", false, 1, 2, true}, {"NoHeldWithUse0", false, 1, 0, false},
      {"Nothing", false, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_SystemData.ConfigData[11] = c.rightButtonUse;
    CScriptPlayer& p = MakePlayer();
    ASSERT_TRUE(p.PlayScript("k.txt"));
    p.SetSkipMode(c.skipMode);
    if (c.heldAction >= 0) Hold(c.heldAction, true);
    std::vector<Lines> got;
    for (int f = 0; f < 4; ++f) {
      Step();
      got.push_back(Take());
    }
    // The action map outlives the player of one case, so a key left down would make the next case
    // skip as well.
    if (c.heldAction >= 0) Hold(c.heldAction, false);
    // Forced and until-click waits end too, one wait a frame.
    const std::vector<Lines> skipping = {{"wait 10"}, {"wait 11"}, {"wait 12"}, {"run 13"}};
    const std::vector<Lines> waiting = {{"wait 10"}, {}, {}, {}};
    EXPECT_EQ(got, c.skips ? skipping : waiting);
    // IsSkipping answers for skip mode alone. A held skip key ends waits just the same but leaves
    // it false.
    EXPECT_EQ(p.IsSkipping(), c.skipMode);
  }
}

TEST_F(PlayerTest, AHeldFrameNeitherSkipsNorEndsAWait) {
  UseManualClock();
  Script("h.txt", "1 nop\n10 191 a0=100\n11 190\n");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("h.txt"));
  p.SetSkipMode(true);
  Step();
  EXPECT_EQ(Take(), Lines{"wait 10"});
  // The hold takes effect at once: IsSkipping turns false before the step, although skip mode
  // itself stays on. Without the hold this step would already end the wait and run 11.
  p.HoldThisFrame();
  EXPECT_FALSE(p.IsSkipping());
  Step();
  EXPECT_EQ(Take(), Lines{});
  // The hold lasts one frame.
  EXPECT_TRUE(p.IsSkipping());
  Step();
  EXPECT_EQ(Take(), Lines{"run 11"});
}

TEST_F(PlayerTest, SkippingReadTextOnlyStopsBeforeUnreadRecordsAndAtTheEndOfAnUnfinishedScript) {
  UseManualClock();
  Script("r.txt", "1 nop\n10 191 a0=100\n11 191 a0=100\n12 191 a0=100\n13 191 a0=100\n");
  // Entry 7 set to 1 limits skipping to text already read. Records 10 to 12 are marked below and
  // 13 is left unread, so the stop falls in the middle of the script.
  m_SystemData.ConfigData[7] = 1;
  CReadRangeTable& read = m_SystemData.GetReadRangeTable();
  for (uint32_t id : {10u, 11u, 12u}) read.SetRead("r.txt", id, true);
  CScriptPlayer& p = MakePlayer();
  EXPECT_FALSE(p.IsSkipping());  // no script: never
  ASSERT_TRUE(p.PlayScript("r.txt"));
  p.SetSkipMode(true);
  std::vector<Lines> got;
  for (int f = 0; f < 4; ++f) {
    Step();
    got.push_back(Take());
  }
  // The wait of 10 is skipped while 12 (read) follows the cursor on 11; on
  // 12 skipping stops, since 13 was never read: the wait of 11 runs on.
  EXPECT_EQ(got, (std::vector<Lines>{{"wait 10"}, {"wait 11"}, {}, {}}));
  EXPECT_EQ(p.GetCommandControl()->CurrentId(), 12u);
  EXPECT_FALSE(p.IsSkipping());

  // At the last record the test is whether the script was ever finished.
  CScriptPlayer& q = MakePlayer();
  // Starting at 13 puts the cursor on the last record, where no following record is left to look
  // up.
  ASSERT_TRUE(q.PlayScriptAt("r.txt", 13));
  q.SetSkipMode(true);
  // Marking 13 itself as read is not enough; only the finished mark of the whole script allows
  // skipping here.
  read.SetRead("r.txt", 13, true);
  EXPECT_FALSE(q.IsSkipping());
  read.SetFinished("r.txt", true);
  EXPECT_TRUE(q.IsSkipping());
  // With the setting off, everything skips.
  read.SetFinished("r.txt", false);
  m_SystemData.ConfigData[7] = 0;
  EXPECT_TRUE(q.IsSkipping());
}

TEST_F(PlayerTest, ACancelPressEndsSkipModeAndDoesNothingElse) {
  UseManualClock();
  // The wait has a4 set, so a cancel press would end it if skip mode did not take the press first.
  Script("c.txt", "1 nop\n10 191 a0=100 a4=1\n11 190\n");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("c.txt"));
  Step();
  EXPECT_EQ(Take(), Lines{"wait 10"});
  p.SetSkipMode(true);
  p.HoldThisFrame();  // keeps this frame's skip from ending the wait
  // The cancel goes to skip mode only: the cancel-ends wait keeps running.
  EXPECT_TRUE(Step(false, true));
  EXPECT_FALSE(p.GetSkipMode());
  // A cancel press can also hide the windows. That must not happen either while the press is used
  // up by skip mode.
  EXPECT_TRUE(p.IsWindowShown());
  EXPECT_EQ(Take(), Lines{});
  EXPECT_TRUE(p.IsWaiting());
  // The next cancel ends the wait.
  EXPECT_TRUE(Step(false, true));
  EXPECT_EQ(Take(), Lines{"run 11"});
}

TEST_F(PlayerTest, ClickAndCancelEndTheWaitsThatAskForThem) {
  UseManualClock();
  // The wait has a2 set and therefore no end of its own; a3 lets a click end it and a4 a cancel.
  // The last case has neither flag, so even both presses together leave it running.
  struct Case {
    const char* flags;
    bool click;
    bool cancel;
    bool ends;
  } const cases[] = {
      {"a3=1", true, false, true},  {"a3=1", false, true, false}, {"a4=1", false, true, true},
      {"a4=1", true, false, false}, {"", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + (c.click ? " click" : "") + (c.cancel ? " cancel" : ""));
    Script("e.txt", std::string("1 nop\n10 191 a0=100 a2=1 ") + c.flags + "\n11 190\n");
    CScriptPlayer& p = MakePlayer();
    ASSERT_TRUE(p.PlayScript("e.txt"));
    Step();
    Take();
    // Step returns whether the input was used. A press that the wait does not ask for must be
    // reported as unused, which is why the same flag is expected here and in the journal.
    EXPECT_EQ(Step(c.click, c.cancel), c.ends);
    EXPECT_EQ(Take(), c.ends ? Lines{"run 11"} : Lines{});
  }
}

TEST_F(PlayerTest, TheSavedStateBringsBackScriptLayersSoundsChoicesAndSkipModeButNotTheWait) {
  WritePicture("pic", 40, 30, [](int, int) { return 0x30C060u; }, [](int, int) { return 255; });
  WriteBytes("loop.wav", ToneWav(1.0, 2000));
  WritePicture("choice", 60, 90, [](int, int) { return 0xC04040u; }, [](int, int) { return 255; });
  Settings("SelectPlateFilename pic.bmp\r\nSelectButton1PosX 300\r\nSelectButton1PosY 200\r\n");
  Script("scr/a.txt", "1 nop\n10 191 a0=50 a3=1\n11 190\n");
  CScriptPlayer& p = MakePlayer();
  // The file was written with a forward slash and is played with a backslash. The name is kept as
  // it was passed, and the saved state carries that spelling.
  ASSERT_TRUE(p.PlayScript("scr\\a.txt"));
  Step();
  EXPECT_EQ(Take(), Lines{"wait 10"});
  ASSERT_TRUE(p.ShowImage(200, true, "pic.bmp"));
  p.SetPos(200, 70, 80);
  ASSERT_TRUE(p.Load(kSoundKindBgm, 2, "loop.wav"));
  ASSERT_TRUE(p.Play(kSoundKindBgm, 2, 0, 0, 0.0));
  CSelectWindowSaveState choices;
  choices.m_Shown = true;
  choices.m_ChoiceCount = 1;
  choices.m_Choices[0] = "choice.bmp";
  p.GetSelectWindow()->RestoreState(choices);
  p.SetSkipMode(true);
  p.HoldThisFrame();

  CScriptPlayerSaveState captured = p.CaptureState();
  EXPECT_EQ(captured.m_ScriptName, "scr\\a.txt");
  // The saved command is the next one to run, 11, not the wait of 10 that is still under way. This
  // is what lets a restored script go on without repeating 10.
  EXPECT_EQ(captured.m_CommandId, 11u);
  EXPECT_EQ(captured.m_WaitFrames, 50);
  EXPECT_TRUE(captured.m_ClickEndsWait);
  // The state stores the mode, not whether this frame skips: it is true even though the frame is
  // held.
  EXPECT_TRUE(captured.m_SkipMode);
  // The first integer is 1 while the backlog is open, so it is 0 here.
  EXPECT_EQ(captured.m_Ints[0], 0);
  // Through the save-file bytes.
  CMemoryArchive ar(true);
  // One Serialize serves both directions and the archive's storing flag picks which. Fields must
  // therefore be written and read in the same order; nothing remaining after the read shows that
  // both passes covered the same bytes.
  captured.Serialize(ar);
  ar.SetStoring(false);
  CScriptPlayerSaveState back;
  back.Serialize(ar);
  EXPECT_EQ(ar.GetRemaining(), 0u);

  // A new player has no layers, sounds or choices of its own, so what is found below must come
  // from the restored state.
  CScriptPlayer& q = MakePlayer();
  q.RestoreState(back);
  EXPECT_EQ(q.GetScriptName(), "scr\\a.txt");
  EXPECT_EQ(q.GetCommandControl()->CurrentId(), 11u);
  EXPECT_TRUE(q.GetSkipMode());
  // The capture did hold the 50 frames and the click flag; it is RestoreState that drops them.
  EXPECT_EQ(q.GetState().m_WaitFrames, 0);
  EXPECT_FALSE(q.GetState().m_ClickEndsWait);
  EXPECT_FALSE(q.IsWaiting());
  ASSERT_NE(q.GetLayerManager()->FindObject(200), nullptr);
  EXPECT_EQ(q.GetLayerManager()->GetPos(200).x, 70);
  CSoundObject* music = q.GetChannels()->GetSound(kSoundKindBgm, 2);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlay());
  EXPECT_TRUE(q.GetSelectWindow()->IsShown());
  EXPECT_TRUE(q.GetSelectWindow()->GetButton(0).IsValid());
  // The script goes on at the saved command at once.
  q.SetSkipMode(false);
  Step();
  EXPECT_EQ(Take(), Lines{"run 11"});
  // The comma expression allows one more frame, since the end is noticed only when a frame finds
  // no command left.
  EXPECT_TRUE(q.IsScriptEnded() || (Step(), q.IsScriptEnded()));
}

TEST_F(PlayerTest, ASavedCommandThatNoLongerExistsEndsTheScriptOnTheFirstFrame) {
  UseManualClock();
  Script("g.txt", "1 nop\n10 191 a0=5\n");
  CScriptPlayerSaveState state;
  state.m_ScriptName = "g.txt";
  state.m_CommandId = 77;
  CScriptPlayer& p = MakePlayer();
  p.RestoreState(state);
  // An id that is not in the script leaves the cursor at 0, meaning no command. The script does
  // not fall back to its first record, so 10 never runs and the journal stays empty.
  EXPECT_EQ(p.GetCommandControl()->CurrentId(), 0u);
  Step();
  EXPECT_TRUE(p.IsScriptEnded());
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(PlayerTest, TheNextScriptGoesOnOnTheStageAndWithTheMusicTheFirstLeft) {
  WritePicture("pic", 40, 30, [](int, int) { return 0x30C060u; }, [](int, int) { return 255; });
  WriteBytes("loop.wav", ToneWav(1.0, 2000));
  Script("one.txt", "1 nop\n10 190\n");
  Script("two.txt", "1 nop\n20 190\n");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("one.txt"));
  ASSERT_TRUE(p.ShowImage(200, true, "pic.bmp"));
  ASSERT_TRUE(p.Load(kSoundKindBgm, 0, "loop.wav"));
  ASSERT_TRUE(p.Play(kSoundKindBgm, 0, 0, 0, 0.0));
  while (!p.IsScriptEnded()) Step();
  ASSERT_TRUE(p.PlayScript("two.txt"));
  Step();
  // The journal was not taken between the two scripts, so it holds the lines of both in order.
  EXPECT_EQ(Take(), (Lines{"run 10", "run 20"}));
  EXPECT_NE(p.GetLayerManager()->FindObject(200), nullptr);
  ASSERT_NE(p.GetChannels()->GetSound(kSoundKindBgm, 0), nullptr);
  EXPECT_TRUE(p.GetChannels()->GetSound(kSoundKindBgm, 0)->IsPlay());
  // Reset clears both.
  p.Reset();
  EXPECT_EQ(p.GetLayerManager()->FindObject(200), nullptr);
  EXPECT_EQ(p.GetChannels()->GetSound(kSoundKindBgm, 0), nullptr);
  EXPECT_EQ(p.GetScriptName(), "");
}

TEST_F(PlayerTest, TheVoiceListPlaysItsNamesOneAfterTheOther) {
  WriteBytes("v1.wav", ToneWav(0.05, 1000));
  WriteBytes("v2.wav", ToneWav(0.05, 1000));
  CScriptPlayer& p = MakePlayer();
  const std::string names[2] = {"v1.wav", "v2.wav"};
  // Setting the list only stores the names; nothing sounds until PlayVoiceList.
  p.SetVoiceList(2, names);
  EXPECT_FALSE(p.GetVoiceListSound()->IsPlay());
  p.PlayVoiceList();
  CSoundObject* s = p.GetVoiceListSound();
  EXPECT_TRUE(s->IsPlay());
  EXPECT_EQ(s->GetName(), "v1.wav");
  // Voice volume 80 x the type's 100 / 100, on the 0..1000 scale.
  EXPECT_EQ(s->GetVolume(), 800);
  // The sounds advance only when the test pulls mixed frames from the device, so playing time does
  // not depend on the clock.
  IDirectSound* device = CDirectSoundManager::GetInstance()->Find(Hwnd())->GetInterface();
  // One pull is 4410 frames of two samples, 0.1 s at 44100 a second, which is longer than a 0.05 s
  // voice. The limit of four pulls keeps a voice that never stops from hanging the test.
  auto playOut = [&] {
    std::vector<int16_t> out(size_t(4410) * 2);
    for (int i = 0; i < 4 && s->IsPlay(); ++i) ASSERT_TRUE(dsound::PullFrames(device, out.data(), 4410));
  };
  playOut();
  EXPECT_FALSE(s->IsPlay());
  // The end of a voice does not start the next one by itself; Update notices it and moves on.
  // After the last name the list stops instead of starting over.
  p.Update();
  EXPECT_TRUE(s->IsPlay());
  EXPECT_EQ(s->GetName(), "v2.wav");
  playOut();
  p.Update();
  EXPECT_FALSE(s->IsPlay());
  // Stopped list: nothing plays on.
  p.PlayVoiceList();
  EXPECT_TRUE(s->IsPlay());
  p.StopVoiceList();
  EXPECT_FALSE(s->IsPlay());
  // After a stop, Update must not take the silent sound for a voice that has ended and go on to
  // v2.wav.
  p.Update();
  EXPECT_FALSE(s->IsPlay());
}

TEST_F(PlayerTest, TheAutoCountdownFollowsTheAutoSpeedAndTheTextLength) {
  // The countdown is (100 - speed) x bytes / 16 + 25 in whole numbers: speed 0 with 7 bytes gives
  // 700 / 16 = 43, plus 25 = 68. Speed 100 is a case of its own and gives 0, without the 25. An
  // empty text still gets the 25.
  struct Case {
    int autoSpeed;
    size_t bytes;
    int32_t countdown;
  } const cases[] = {{100, 40, 0}, {50, 32, 125}, {0, 7, 68}, {90, 0, 25}};
  CScriptPlayer& p = MakePlayer();
  for (const Case& c : cases) {
    // The speed changes while the same player lives on, so ShowMessage has to read the current
    // setting for each message.
    m_SystemData.ConfigData[5] = c.autoSpeed;
    CMessageRecord m;
    m.m_Text.assign(c.bytes, 'x');
    p.ShowMessage(m);
    EXPECT_EQ(p.GetAutoCountdown(), c.countdown) << c.autoSpeed << " " << c.bytes;
  }
}

TEST_F(PlayerTest, AFrameShowsTheLayersUnderTheDarkenedChoiceWindow) {
  WritePicture("room", 800, 600, [](int x, int y) { return ((x / 100 + y / 100) % 2) ? 0x6080C0u : 0xD0D0E0u; },
               [](int, int) { return 255; });
  WritePicture("plate", 400, 300, [](int, int) { return 0x404060u; }, [](int, int) { return 255; });
  // The choice picture holds three rows of 50 pixels, one per button state. The first is the
  // normal look and the second the look under the mouse.
  WritePicture("choice", 300, 150, [](int, int y) { return y < 50 ? 0xE0A040u : (y < 100 ? 0xF0E080u : 0x806020u); },
               [](int, int) { return 255; });
  Settings(
      "SelectPlateFilename plate.bmp\r\nSelectPlatePosX 200\r\nSelectPlatePosY 150\r\n"
      "SelectButton1PosX 250\r\nSelectButton1PosY 200\r\nSelectButton2PosX 250\r\nSelectButton2PosY 300\r\n");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.ShowImage(100, true, "room.bmp"));
  p.ShowNow(100);
  CSelectWindowSaveState choices;
  choices.m_Shown = true;
  choices.m_ChoiceCount = 2;
  choices.m_Choices[0] = "choice.bmp";
  choices.m_Choices[1] = "choice.bmp";
  // The choices are put into a captured state, so that restoring it keeps the room layer shown
  // above.
  CScriptPlayerSaveState state = p.CaptureState();
  state.m_SelectWindow = choices;
  p.RestoreState(state);
  // The mouse over the second choice.
  EXPECT_TRUE(p.HandleInput(260, 310, false, false));
  p.Update();
  m_pDevice->ClearTarget(0xFF000000u);
  m_pDevice->BeginScene();
  p.Draw();
  m_pDevice->EndScene();
  SaveFrame("script_player_choice");
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFFu; };
  // The room under black at alpha 160 outside the plate, the plate, the
  // choices in their normal and over rows.
  auto shaded = [](uint32_t rgb) {
    // Black at alpha 160 leaves 95 / 255 of each channel: 0xD0 is 208, and (208 x 95 + 127) / 255
    // = 77, or 0x4D.
    uint32_t out = 0;
    for (int s : {0, 8, 16}) out |= ((((rgb >> s) & 0xFF) * 95 + 127) / 255) << s;
    return out;
  };
  // A difference of up to 2 per channel passes, which leaves room for rounding in the blend. The
  // channels are compared as signed numbers so that a negative difference does not wrap.
  auto near = [](uint32_t a, uint32_t b) {
    for (int s : {0, 8, 16})
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2) return false;
    return true;
  };
  EXPECT_TRUE(near(at(50, 50), shaded(0xD0D0E0u))) << std::hex << at(50, 50);
  EXPECT_TRUE(near(at(150, 50), shaded(0x6080C0u))) << std::hex << at(150, 50);
  // This point lies in the plate but outside the choices. The plate is opaque and drawn over the
  // shade, so its colour must match exactly.
  EXPECT_EQ(at(210, 160), 0x404060u);
  EXPECT_EQ(at(260, 210), 0xE0A040u);
  EXPECT_EQ(at(260, 310), 0xF0E080u);
  // Hidden windows draw the layers only.
  p.GetSelectWindow()->Reset();
  m_pDevice->ClearTarget(0xFF000000u);
  m_pDevice->BeginScene();
  p.Draw();
  m_pDevice->EndScene();
  px = Frame(&w, &h);
  EXPECT_EQ(at(50, 50), 0xD0D0E0u);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(PlayerTest, WithScreenEffectsOffAppearsAndMotionsCompleteAtOnce) {
  WritePicture("pic", 40, 30, [](int, int) { return 0x30C060u; }, [](int, int) { return 255; });
  for (int effects : {1, 0}) {
    SCOPED_TRACE(effects);
    // Entry 1 switches screen effects. The fade of 30 and the motion of 100 are both far from done
    // after the single Update below, so only the setting can complete them.
    m_SystemData.ConfigData[1] = effects;
    CScriptPlayer& p = MakePlayer();
    ASSERT_TRUE(p.ShowImage(200, true, "pic.bmp"));
    p.SetAppearEffect(200, 1, 30);
    p.StartAppear(200);
    p.SetMotionText(200, "pos_x 300 0 100\n");
    p.StartMotion(200, false);
    p.Update();
    m_pDevice->ClearTarget(0xFF000000u);
    m_pDevice->BeginScene();
    p.Draw();
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    const POINT pos = p.GetLayerManager()->GetPos(200);
    // The sample point moves with the layer, 10 pixels inside the 40 x 30 picture, so it hits the
    // picture in both runs.
    const uint32_t seen = px[size_t(pos.y + 10) * w + size_t(pos.x + 10)] & 0xFFFFFFu;
    if (effects) {
      EXPECT_NE(seen, 0x30C060u);  // still fading in
      EXPECT_LT(pos.x, 300);      // still moving
    } else {
      EXPECT_EQ(seen, 0x30C060u);
      EXPECT_EQ(pos.x, 300);
    }
  }
}

TEST_F(PlayerTest, QuakesFourToSixAreLeftOutWhileSkipping) {
  Script("q.txt", "1 nop\n10 191 a0=100\n");
  CScriptPlayer& p = MakePlayer();
  // Skip mode has no effect without a script, so one must be playing for the skipping half of the
  // loop.
  ASSERT_TRUE(p.PlayScript("q.txt"));
  // 3 and 7 are the neighbours on both sides of the range and must still quake while skipping.
  for (int mode : {3, 4, 5, 6, 7}) {
    SCOPED_TRACE(mode);
    p.SetSkipMode(false);
    EXPECT_TRUE(p.StartScreenEffect(mode));
    EXPECT_TRUE(p.GetLayerManager()->IsQuaking());
    p.SetSkipMode(true);
    // A quake that is left out still reports success. The one begun above in the same pass must be
    // gone too, or IsQuaking would stay true for 4 to 6.
    EXPECT_TRUE(p.StartScreenEffect(mode));
    EXPECT_EQ(p.GetLayerManager()->IsQuaking(), mode < 4 || mode > 6);
  }
}

TEST_F(PlayerTest, AnEffectWaitLastsWhileTheEffectHostRunsItsSequence) {
  UseManualClock();
  Script("f.txt", "1 nop\n10 190\n11 190\n");
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("f.txt"));
  // Without an effect host the wait is over at once, and the flag with it:
  // a frame wait after it counts.
  p.WaitForEffect();
  EXPECT_FALSE(p.IsWaiting());
  EXPECT_FALSE(p.GetState().m_WaitForEffect);
  p.Wait(5, true, false, false, false);
  EXPECT_TRUE(p.IsWaiting());
  // A wait of 0 frames clears the 5-frame wait, so that what follows measures the effect alone.
  p.Wait(0, true, false, false, false);
  ASSERT_TRUE(p.ShowEffect(CScriptPlayer::kEffectLayer, true, 1, 0, 0));
  p.WaitForEffect();
  EXPECT_TRUE(p.IsWaiting());
  int frames = 0;
  // The journal stays empty as long as the effect holds the script back. Once it is over, 10 and
  // 11 run in the same frame, as no wait stands between them.
  while (m_Journal.empty() && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(Take(), (Lines{"run 10", "run 11"}));
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 30);
  // Reset clears the flag.
  p.Reset();
  p.Wait(5, true, false, false, false);
  EXPECT_TRUE(p.IsWaiting());
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Without a window, a device or a sound device (as the game's main object
// may build its players), a script still plays to its end.
TEST(HeadlessPlayer, PlaysAScriptToItsEnd) {
  // The script is written and played by a bare file name, so the working directory must be the
  // temporary folder before either happens.
  TempCurrentDir folder;
  advscript::Bytes bytes;
  std::string error;
  ASSERT_TRUE(advscript::CompileScript("1 nop\n10 190\n11 191 a0=2\n12 30 s0=\"bgm\\\\none.ogg\"\n13 190\n", bytes,
                                       error))
      << error;
  std::ofstream("h.txt", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::vector<std::string> journal;
  TestTranslator translator(&journal);
  // The translators are registered globally and point to a local object that writes into the local
  // journal. They are taken out again below, after the inner block has destroyed the player and
  // before the object itself goes.
  for (int32_t code : {kMark, kWait}) SetTestTranslator(code, &translator);
  {
    CSystemData data;
    data.ResetSettings();
    CImageCache cache;
    CInputActionMap actions;
    FakeMouse mouse;
    // The player is built on the four objects declared before it. Being declared last it is
    // destroyed first, while they still exist.
    CScriptPlayer p(data, cache, actions, mouse, false);
    ASSERT_TRUE(p.PlayScript("h.txt"));
    int frames = 0;
    while (!p.IsScriptEnded() && frames < 20) {
      p.HandleInput(-1, -1, false, false);
      p.Update();
      p.Draw();
      ++frames;
    }
    EXPECT_TRUE(p.IsScriptEnded());
    // Command 12 names a sound that was not written to the folder and has no test translator, so
    // it leaves no line. The script must pass it and still reach 13.
    EXPECT_EQ(journal, (std::vector<std::string>{"run 10", "wait 11", "run 13"}));
    EXPECT_TRUE(data.GetReadRangeTable().IsFinished("h.txt"));
  }
  for (int32_t code : {kMark, kWait}) SetTestTranslator(code, nullptr);
}

}  // namespace
}  // namespace player_test
