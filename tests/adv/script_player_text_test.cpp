// The script player with its message window: clicks complete and erase a
// message, the text speed's extra typing steps, auto advance waiting for the
// voice, skipping through messages, hiding the windows by the cancel button,
// the backlog opened by the wheel (no commands, no layer updates while open,
// kept in the saved state), and the role buttons kept in step with the modes.
#include <gtest/gtest.h>

#include "../sound/sound_fixtures.h"
#include "adv/message_log_view.h"
#include "adv/message_text.h"
#include "adv/message_window.h"
#include "adv/message_window_panel.h"
#include "adv/script_command_control.h"
#include "player_fixture.h"
#include "sound/sound_object.h"
#include "stage/adv_layer_manager.h"

namespace player_test {
namespace {

using Lines = std::vector<std::string>;

class PlayerTextTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    WritePicture("win", 700, 150, [](int, int) { return 0x203040u; }, [](int, int) { return 220; });
    WritePicture("button", 80, 30, [](int x, int) { return x < 40 ? 0xFF0000u : 0x20C020u; },
                 [](int, int) { return 255; });
    std::filesystem::create_directories("voice");
    std::ofstream("voice/v001_0001.wav", std::ios::binary)
        << sound_test::MakeWav(sound_test::WavLayout{},
                               sound_test::Bytes(std::vector<int16_t>(44100 / 10 * 2, 1000)));
    std::ofstream("cfg_voice_type.ini") << "#type 3\nv001\n##\n";
    m_SystemData.LoadVoiceTypeTable("cfg_voice_type.ini");
    Settings(kWindowSettings);
  }
  CMessageWindow& Window() { return *m_pPlayer->GetMessageWindow(); }
  CSoundObject& Voice() { return Window().GetMessageText()->GetVoice(); }
  // Steps until the condition holds (at most 200 frames); the frames taken.
  template <class Condition>
  int StepUntil(Condition condition) {
    int n = 0;
    while (!condition() && n < 200) {
      Step();
      ++n;
    }
    return n;
  }
  // Steps until the journal has a line; the frames taken.
  int StepUntilRun() {
    int n = 0;
    while (m_Journal.empty() && n < 200) {
      Step();
      ++n;
    }
    return n;
  }
  // The window has appeared and the text is typing, or stands complete.
  bool TextTyping() { return !Window().IsWindowAnimating() && Window().IsTextVisible() && Window().IsTextAppearing(); }
  bool TextStands() {
    return !Window().IsWindowAnimating() && Window().IsTextVisible() && !Window().IsTextAppearing();
  }

  static constexpr const char* kWindowSettings =
      "MsgWinFilename win.bmp\nMsgWinPosX 50\nMsgWinPosY 430\nMsgWinShowType 1\n"
      "MsgNamePosX 70\nMsgNamePosY 440\nMsgStringPosX 70\nMsgStringPosY 470\nMsgFontSize 24\n"
      "MsgMaxCharNum 60\nMsgMaxLineNum 3\nMsgLineInterval 4\nMsgColorR 255\nMsgColorG 255\nMsgColorB 255\n"
      "MsgFontQuality 2\nMsgFontType 2\n";
};

TEST_F(PlayerTextTest, AClickCompletesTheTypingTextTheNextErasesItAndTheScriptGoesOn) {
  Script("m.txt", "1 nop\n10 192 s0=\"ユイ\" s1=\"あいうえおかきくけこさしすせそ\"\n11 190\n");
  m_SystemData.ConfigData[4] = 0;  // slowest typing
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("m.txt"));
  Step();
  EXPECT_EQ(Take(), Lines{"message 10"});
  // The window appears, then the text types; a click while the window
  // appears does nothing.
  EXPECT_FALSE(Step(true));
  ASSERT_TRUE(Window().IsWindowAppearing());
  StepUntil([&] { return TextTyping(); });
  ASSERT_TRUE(TextTyping());
  EXPECT_TRUE(Step(true));  // the click completes the text
  EXPECT_EQ(StepUntil([&] { return TextStands(); }), 0);
  EXPECT_EQ(Take(), Lines{});
  // A frame without input leaves it standing; the next click erases it.
  Step();
  EXPECT_TRUE(TextStands());
  EXPECT_TRUE(Step(true));
  EXPECT_LT(StepUntilRun(), 60);
  EXPECT_EQ(Take(), Lines{"run 11"});
  EXPECT_FALSE(Window().IsTextVisible());
}

TEST_F(PlayerTextTest, TextSpeedsAboveFiftyAddTypingStepsEachFrame) {
  // The same typing (one frame a character, no fade) at each speed, so only
  // the extra steps differ: (S - 50) / 5 of them.
  Script("t.txt", "1 nop\n10 192 s1=\"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh\"\n11 190\n");
  auto framesToType = [&](int speed) {
    m_SystemData.ConfigData[4] = speed;
    CScriptPlayer& p = MakePlayer();
    p.GetMessageWindow()->SetTextWait(1);
    p.GetMessageWindow()->SetTextAppear(1, 0);
    EXPECT_TRUE(p.PlayScript("t.txt"));
    StepUntil([&] { return TextTyping(); });
    return StepUntil([&] { return !Window().IsTextAppearing(); });
  };
  const int plain = framesToType(51);
  EXPECT_GT(plain, 40);
  EXPECT_EQ(framesToType(54), plain);
  const int six = framesToType(75);  // five extra steps
  EXPECT_NEAR(six, plain / 6, 2) << plain;
  const int ten = framesToType(99);  // nine extra steps
  EXPECT_NEAR(ten, plain / 10, 2) << plain;
}

TEST_F(PlayerTextTest, TheTextSpeedSetsTheTypingWaitAndTheCharacterFade) {
  struct Case {
    int speed;
    int32_t wait;
    int32_t duration;
  } const cases[] = {{0, 11, 10}, {50, 1, 10}, {49, 1, 10}, {45, 2, 10}, {51, 1, 0}, {75, 1, 12}, {100, 1, 25}};
  CScriptPlayer& p = MakePlayer();
  for (const Case& c : cases) {
    m_SystemData.ConfigData[4] = c.speed;
    p.OnSystemDataChanged(m_SystemData);
    const CMessageWindowSaveState s = Window().CaptureState();
    EXPECT_EQ(s.m_TextWait, c.wait) << c.speed;
    EXPECT_EQ(s.m_AppearKind, 1) << c.speed;
    EXPECT_EQ(s.m_AppearDuration, c.duration) << c.speed;
  }
}

TEST_F(PlayerTextTest, AutoModeWaitsForTheVoiceUnlessTheSpeakersVolumeIsZero) {
  Script("a.txt", "1 nop\n10 192 s1=\"あい\" s2=\"voice\\\\v001_0001.wav\" a0=100\n11 190\n");
  m_SystemData.ConfigData[3] = 1;    // auto on
  m_SystemData.ConfigData[4] = 100;  // whole texts at once
  m_SystemData.ConfigData[5] = 100;  // no countdown
  for (int speakerVolume : {100, 0}) {
    SCOPED_TRACE(speakerVolume);
    m_SystemData.ConfigData[103] = speakerVolume;
    CScriptPlayer& p = MakePlayer();
    ASSERT_TRUE(p.PlayScript("a.txt"));
    Step();
    Take();
    const int frames = StepUntilRun();
    if (speakerVolume == 0) {
      // Nothing to wait for: the text goes and the script runs on.
      EXPECT_LT(frames, 40);
      EXPECT_EQ(Take(), Lines{"run 11"});
      continue;
    }
    // The voice keeps playing while no sound is mixed: auto waits.
    EXPECT_EQ(frames, 200);
    EXPECT_TRUE(Voice().IsPlay());
    EXPECT_FALSE(p.CanAutoAdvance());
    // Once the voice is over, auto advances.
    IDirectSound* device = CDirectSoundManager::GetInstance()->Find(Hwnd())->GetInterface();
    std::vector<int16_t> out(size_t(4410) * 2);
    for (int i = 0; i < 4 && Voice().IsPlay(); ++i) ASSERT_TRUE(dsound::PullFrames(device, out.data(), 4410));
    ASSERT_FALSE(Voice().IsPlay());
    EXPECT_LT(StepUntilRun(), 40);
    EXPECT_EQ(Take(), Lines{"run 11"});
  }
}

TEST_F(PlayerTextTest, TheCountdownRunsOnlyWhileTheTextStandsAndHoldsTheAutoAdvance) {
  Script("d.txt", "1 nop\n10 192 s1=\"abcdefgh\"\n11 190\n");
  m_SystemData.ConfigData[3] = 1;
  m_SystemData.ConfigData[4] = 100;
  m_SystemData.ConfigData[5] = 84;  // (100 - 84) x 8 / 16 + 25 = 33 frames
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("d.txt"));
  Step();
  Take();
  EXPECT_EQ(p.GetAutoCountdown(), 33);
  // It counts down a frame at a time while the (whole) text stands, but not
  // in a held frame.
  Step();
  Step();
  const int32_t left = p.GetAutoCountdown();
  EXPECT_EQ(left, 31);
  p.HoldThisFrame();
  Step();
  EXPECT_EQ(p.GetAutoCountdown(), left);
  int frames = 0;
  while (m_Journal.empty() && frames < 200) {
    EXPECT_TRUE(Window().IsTextVisible());
    Step();
    ++frames;
  }
  // Then the text is erased (a few frames) and the script goes on.
  EXPECT_GE(frames, left);
  EXPECT_LT(frames, left + 20);
  EXPECT_EQ(Take(), Lines{"run 11"});
}

TEST_F(PlayerTextTest, SkipModeRunsThroughMessagesAFrameEach) {
  Script("s.txt", "1 nop\n10 192 s1=\"いち\"\n11 192 s1=\"に\"\n12 192 s1=\"さん\"\n13 190\n");
  m_SystemData.ConfigData[4] = 0;
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("s.txt"));
  p.SetSkipMode(true);
  Lines all;
  int frames = 0;
  while (frames < 100 && (all.empty() || all.back() != "run 13")) {
    Step();
    for (const std::string& l : Take()) all.push_back(l);
    ++frames;
  }
  EXPECT_EQ(all, (Lines{"message 10", "message 11", "message 12", "run 13"}));
  EXPECT_LT(frames, 30);
}

TEST_F(PlayerTextTest, TheCancelButtonHidesTheWindowsAndTheNextPressOnlyShowsThem) {
  Script("h.txt", "1 nop\n10 192 s1=\"かくれる\"\n11 191 a0=0\n12 190\n");
  m_SystemData.ConfigData[4] = 100;
  m_SystemData.ConfigData[11] = 0;
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("h.txt"));
  Step();
  Take();
  StepUntil([&] { return TextStands(); });
  // The cancel hides; the message stays.
  Step(false, true);
  EXPECT_FALSE(p.IsWindowShown());
  EXPECT_TRUE(TextStands());
  // Hidden: a click only shows the windows again (consumed), the text stays.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_FALSE(p.IsWindowShown());
  EXPECT_TRUE(Step(true));
  EXPECT_TRUE(p.IsWindowShown());
  EXPECT_TRUE(TextStands());
  EXPECT_EQ(Take(), Lines{});
  // The same with the cancel button.
  Step(false, true);
  ASSERT_FALSE(p.IsWindowShown());
  EXPECT_TRUE(Step(false, true));
  EXPECT_TRUE(p.IsWindowShown());
  EXPECT_TRUE(TextStands());
  // The click after that advances.
  Step(true);
  EXPECT_LT(StepUntilRun(), 60);
  EXPECT_EQ(Take(), Lines{"wait 11"});
  // With the right button set to skip, the cancel does not hide.
  m_SystemData.ConfigData[11] = 2;
  p.SetWindowShown(true);
  Step(false, true);
  EXPECT_TRUE(p.IsWindowShown());
}

TEST_F(PlayerTextTest, TheWheelOpensTheBacklogWhichStopsCommandsAndLayersUntilAClickClosesIt) {
  WritePicture("pic", 40, 30, [](int, int) { return 0x30C060u; }, [](int, int) { return 255; });
  Script("b.txt", "1 nop\n10 192 s1=\"ひとつめ\"\n11 192 s1=\"ふたつめ\"\n12 190\n");
  m_SystemData.ConfigData[4] = 100;
  CScriptPlayer& p = MakePlayer();
  ASSERT_TRUE(p.PlayScript("b.txt"));
  Step();
  StepUntil([&] { return TextStands(); });
  Step(true);
  StepUntil([&] { return TextStands() && !m_Journal.empty() && m_Journal.back() == "message 11"; });
  Take();
  ASSERT_TRUE(p.ShowImage(200, true, "pic.bmp"));
  p.ShowNow(200);
  p.SetMotionText(200, "pos_x 300 0 100\n");
  p.StartMotion(200, false);
  m_Mouse.wheel = -1;
  EXPECT_TRUE(Step());
  ASSERT_TRUE(Window().IsLogOpen());
  EXPECT_EQ(Window().GetLogIndex(), 0);
  // Older with the page-up key.
  Press(2);
  EXPECT_TRUE(Step());
  EXPECT_EQ(Window().GetLogIndex(), 1);
  // While open: the layers do not move and no command runs.
  const int32_t motionTime = p.GetLayerManager()->GetMotionTime(200);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(p.GetLayerManager()->GetMotionTime(200), motionTime);
  // The saved state keeps the open backlog and its entry.
  CScriptPlayerSaveState state = p.CaptureState();
  EXPECT_EQ(state.m_Ints[0], 1);
  EXPECT_EQ(state.m_Ints[1], 1);
  // A click closes it; the text stands again.
  EXPECT_TRUE(Step(true));
  EXPECT_FALSE(Window().IsLogOpen());
  EXPECT_EQ(p.CaptureState().m_Ints[0], 0);
  Step();
  EXPECT_GT(p.GetLayerManager()->GetMotionTime(200), motionTime);
  EXPECT_EQ(Take(), Lines{});
  // Restored, the backlog opens at the saved entry.
  CScriptPlayer& q = MakePlayer();
  q.RestoreState(state);
  EXPECT_TRUE(Window().IsLogOpen());
  EXPECT_EQ(Window().GetLogIndex(), 1);
}

TEST_F(PlayerTextTest, TheRoleButtonsFollowSkipAutoBacklogAndVoice) {
  auto section = [](const char* role, int x) {
    return std::string("#inner ") + role + "\nbutton.bmp\n0\n" + std::to_string(x) +
           " 560\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n";
  };
  std::ofstream("cfg/msg_button.ini") << section("Skip", 100) + section("Auto", 200) + section("BackText", 300) +
                                             section("NextText", 400) + section("Voice", 500);
  Script("v.txt", "1 nop\n10 192 s1=\"こえ\" s2=\"voice\\\\v001_0001.wav\" a0=100\n11 190\n");
  m_SystemData.ConfigData[4] = 100;
  CScriptPlayer& p = MakePlayer();
  ASSERT_NE(Window().GetRoleButton(kMessageButtonSkip), -1);
  p.UpdateMessageButtons();
  EXPECT_FALSE(Window().IsButtonPush(kMessageButtonSkip));
  EXPECT_FALSE(Window().IsButtonPush(kMessageButtonAuto));
  EXPECT_TRUE(Window().IsButtonDisable(kMessageButtonBackText));
  EXPECT_TRUE(Window().IsButtonDisable(kMessageButtonNextText));
  EXPECT_TRUE(Window().IsButtonDisable(kMessageButtonVoice));
  p.SetSkipMode(true);
  m_SystemData.ConfigData[3] = 1;
  p.UpdateMessageButtons();
  EXPECT_TRUE(Window().IsButtonPush(kMessageButtonSkip));
  EXPECT_TRUE(Window().IsButtonPush(kMessageButtonAuto));
  p.SetSkipMode(false);
  m_SystemData.ConfigData[3] = 0;
  p.UpdateMessageButtons();
  EXPECT_FALSE(Window().IsButtonPush(kMessageButtonSkip));
  EXPECT_FALSE(Window().IsButtonPush(kMessageButtonAuto));
  // A message with a voice: Voice enabled; in the backlog, NextText too.
  ASSERT_TRUE(p.PlayScript("v.txt"));
  Step();
  StepUntil([&] { return TextStands(); });
  p.UpdateMessageButtons();
  EXPECT_FALSE(Window().IsButtonDisable(kMessageButtonVoice));
  EXPECT_FALSE(Window().IsButtonDisable(kMessageButtonBackText));
  EXPECT_TRUE(Window().IsButtonDisable(kMessageButtonNextText));
  m_Mouse.wheel = -1;
  Step();
  ASSERT_TRUE(Window().IsLogOpen());
  p.UpdateMessageButtons();
  EXPECT_FALSE(Window().IsButtonDisable(kMessageButtonNextText));
  // The role wrappers answer for the role's button; a role without one is false.
  EXPECT_FALSE(p.IsMessageButtonPushDown(kMessageButtonSave));
  p.DisableMessageButton(kMessageButtonVoice);
  EXPECT_TRUE(p.IsMessageButtonDisable(kMessageButtonVoice));
  p.PushUpMessageButton(kMessageButtonVoice);
  EXPECT_FALSE(p.IsMessageButtonDisable(kMessageButtonVoice));
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(PlayerTextTest, AFrameDrawsLayersThenTheChoiceWindowThenTheMessageWindow) {
  WritePicture("room", 800, 600, [](int x, int y) { return ((x / 100 + y / 100) % 2) ? 0x6080C0u : 0xD0D0E0u; },
               [](int, int) { return 255; });
  WritePicture("plate", 400, 200, [](int, int) { return 0x404060u; }, [](int, int) { return 255; });
  WritePicture("choice", 300, 150, [](int, int y) { return y < 50 ? 0xE0A040u : (y < 100 ? 0xF0E080u : 0x806020u); },
               [](int, int) { return 255; });
  Settings(std::string(kWindowSettings) +
           "SelectPlateFilename plate.bmp\nSelectPlatePosX 200\nSelectPlatePosY 100\n"
           "SelectButton1PosX 250\nSelectButton1PosY 150\nSelectButton2PosX 250\nSelectButton2PosY 230\n");
  Script("p.txt", "1 nop\n10 192 s0=\"ユイ\" s1=\"どちらにしますか。\"\n11 190\n");
  m_SystemData.ConfigData[4] = 100;
  CScriptPlayer& p = MakePlayer();
  CScriptPlayerSaveState state = p.CaptureState();
  state.m_SelectWindow.m_Shown = true;
  state.m_SelectWindow.m_ChoiceCount = 2;
  state.m_SelectWindow.m_Choices[0] = "choice.bmp";
  state.m_SelectWindow.m_Choices[1] = "choice.bmp";
  state.m_ScriptName = "p.txt";
  state.m_CommandId = 10;
  p.RestoreState(state);
  ASSERT_TRUE(p.ShowImage(100, true, "room.bmp"));
  p.ShowNow(100);
  StepUntil([&] { return TextStands(); });
  for (int i = 0; i < 40; ++i) Step();
  ASSERT_TRUE(TextStands());
  m_pDevice->ClearTarget(0xFF000000u);
  m_pDevice->BeginScene();
  p.Draw();
  m_pDevice->EndScene();
  SaveFrame("script_player_message_and_choice");
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFFu; };
  const uint32_t shadedLight = 0x4D4D52u;  // 0xD0D0E0 under black at alpha 160
  auto near = [](uint32_t a, uint32_t b) {
    for (int s : {0, 8, 16})
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2) return false;
    return true;
  };
  EXPECT_TRUE(near(at(20, 20), shadedLight)) << std::hex << at(20, 20);
  EXPECT_EQ(at(210, 110), 0x404060u);
  EXPECT_EQ(at(260, 160), 0xE0A040u);
  // The message window lies over the shade: its plate is not darkened.
  const uint32_t plate = at(700, 560);
  EXPECT_FALSE(near(plate, shadedLight)) << std::hex << plate;
  EXPECT_NEAR(int(plate & 0xFF), (0x40 * 220 + 0x52 * 35) / 255, 3) << std::hex << plate;
  // Some text pixels are white.
  int white = 0;
  for (int y = 470; y < 500; ++y)
    for (int x = 70; x < 300; ++x) white += at(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 20);
  // Hidden windows: the layers only.
  p.SetWindowShown(false);
  ASSERT_FALSE(p.IsWindowShown());
  m_pDevice->ClearTarget(0xFF000000u);
  m_pDevice->BeginScene();
  p.Draw();
  m_pDevice->EndScene();
  px = Frame(&w, &h);
  EXPECT_EQ(at(20, 20), 0xD0D0E0u);
  EXPECT_EQ(at(700, 560), 0xD0D0E0u);
}

}  // namespace
}  // namespace player_test
