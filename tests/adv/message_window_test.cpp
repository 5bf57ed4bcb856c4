// The message window: the button layout and its roles, the order in which
// requests are carried out (text waits for the window, the window's hide
// waits for the text, the voice starts with the text), typing speed, the
// backlog view, voices and the saved state.
#include <gtest/gtest.h>

#include <vector>

#include "adv_fixtures.h"
#include "message_window_fixture.h"
#include "support/log_capture.h"

namespace {

class Window : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    WritePlain("win", 600, 150, 0x203040);
    WritePlain("plate", 300, 40, 0x404040);
    WritePicture("button", 80, 30, [](int x, int) { return x < 40 ? 0xFF0000u : 0x20C020u; },
                 [](int, int) { return 255; });
    WriteVoice("voice/v001_0001.wav");
    WriteText("cfg/voice_type.ini", "#type 3\nv001\n##\n");
    m_SystemData.LoadVoiceTypeTable("cfg\\voice_type.ini");
    m_Settings = {{"MsgWinFilename", "win.bmp"},  {"MsgWinPosX", "100"},      {"MsgWinPosY", "430"},
                  {"MsgWinShowType", "1"},        {"MsgNamePosX", "120"},     {"MsgNamePosY", "440"},
                  {"MsgStringPosX", "120"},       {"MsgStringPosY", "470"},   {"MsgFontSize", "24"},
                  {"MsgMaxCharNum", "40"},        {"MsgMaxLineNum", "3"},     {"MsgLineInterval", "4"},
                  {"MsgColorR", "255"},           {"MsgColorG", "255"},       {"MsgColorB", "255"},
                  {"MsgFontQuality", "2"},        {"MsgFontType", "2"}};
  }
  CMessageWindow& Make(bool replay = false) {
    WriteSettings(m_Settings);
    CMessageWindow& w = MakeWindow(replay);
    w.SetOwner(&m_Player);
    return w;
  }
  static std::string Section(const char* kind, const char* role, int x) {
    return std::string(kind) + " " + role + "\nbutton.bmp\n0\n" + std::to_string(x) +
           " 560\n2 1\n0 0\n1 0\n1 0\n1 0\n0 0\n##\n";
  }
  // Updates until the panel reports the window shown; the number of updates.
  int UntilShown() {
    int n = 0;
    while (m_pWindow->GetPanel()->GetWindowState() != CMessageWindowPanel::kShown && n < 100) {
      m_pWindow->Update();
      ++n;
    }
    return n;
  }
  CTextSprite& Text() { return m_pWindow->GetMessageText()->GetTextSprite(); }
  CSoundObject& Voice() { return m_pWindow->GetMessageText()->GetVoice(); }

  std::map<std::string, std::string> m_Settings;
  FakePlayer m_Player{nullptr};
};

TEST_F(Window, TheButtonLayoutGivesButtonsAndRoles) {
  WriteText("cfg/msg_button.ini", Section("#under", "Save", 0) + Section("#under", "Special", 100) +
                                      Section("#inner", "Skip", 200) + Section("#inner", "Voice", 300));
  WriteText("cfg/msg_button_playview.ini", Section("#inner", "Exit", 0));
  CMessageWindow& w = Make();
  EXPECT_EQ(w.GetRoleButton(kMessageButtonSave), 0);
  EXPECT_EQ(w.GetRoleButton(kMessageButtonSkip), 20);
  EXPECT_EQ(w.GetRoleButton(kMessageButtonVoice), 21);
  EXPECT_EQ(w.GetRoleButton(kMessageButtonLoad), -1);
  // The button without a known role works, no role reaches it.
  EXPECT_TRUE(w.GetPanel()->GetButton(1)->IsValid());
  for (int r = 0; r < CMessageWindow::kRoleTableSize; ++r) EXPECT_NE(w.GetRoleButton(r), 1) << r;

  w.RequestShowWindowAtOnce();
  w.Update();
  EXPECT_TRUE(w.HandleInput(210, 565, true));
  EXPECT_TRUE(w.IsButtonPushDown(kMessageButtonSkip));
  EXPECT_TRUE(w.IsButtonPush(kMessageButtonSkip));
  EXPECT_FALSE(w.IsButtonPushDown(kMessageButtonLoad));
  w.DisableButton(kMessageButtonVoice);
  EXPECT_TRUE(w.IsButtonDisable(kMessageButtonVoice));
  w.PushButtonUp(kMessageButtonVoice);
  EXPECT_FALSE(w.IsButtonDisable(kMessageButtonVoice));
  EXPECT_FALSE(w.HandleInput(700, 100, false));

  CMessageWindow& replay = Make(true);
  EXPECT_EQ(replay.GetRoleButton(kMessageButtonExit), 20);
  EXPECT_EQ(replay.GetRoleButton(kMessageButtonSave), -1);

  std::filesystem::remove("cfg/msg_button.ini");
  CMessageWindow& none = Make();
  for (int r = 0; r < kMessageButtonRoleCount; ++r) {
    EXPECT_FALSE(none.IsButtonPushDown(r));
    EXPECT_FALSE(none.IsButtonDisable(r));
    none.DisableButton(r);  // ignored
  }
  EXPECT_EQ(FindMessageButtonRole("BackSelection"), kMessageButtonBackSelection);
  EXPECT_EQ(FindMessageButtonRole("save"), -1);
}

// A text request made while the window appears waits for the frame in which
// the panel reports it shown; the voice starts in that frame.
TEST_F(Window, TheTextWaitsForTheWindowAndTheVoiceStartsWithIt) {
  CMessageWindow& w = Make();
  w.ShowMessage(Record("名前", "あいうえお", "voice\\v001_0001.wav"));
  w.RequestShowText();
  EXPECT_TRUE(w.IsWindowAppearing());
  EXPECT_TRUE(w.IsTextAppearing());
  EXPECT_TRUE(w.IsVoicePending());
  int frame = 0;
  bool started = false;
  while (!Text().IsVisible() && frame < 40) {
    const int before = w.GetPanel()->GetWindowState();
    w.Update();
    ++frame;
    if (before != CMessageWindowPanel::kShown) {
      EXPECT_FALSE(Voice().IsPlay()) << frame;
    }
    if (Text().IsVisible()) {
      started = true;
      // The panel turned shown in the update before: the text follows in the next.
      EXPECT_EQ(before, CMessageWindowPanel::kShown);
      EXPECT_TRUE(Voice().IsPlay());
    }
  }
  EXPECT_TRUE(started);
  EXPECT_EQ(frame, 16);  // 15 frames of fade, then the text
  EXPECT_EQ(Voice().GetVolume(), 800);  // ConfigData[10] 80 x 100 % x type 3's 100 %
  EXPECT_TRUE(w.CaptureState().m_TextShown);
  EXPECT_TRUE(w.CaptureState().m_WindowShown);
}

// A hide request erases the text first; the window starts to disappear in
// the first update after the text sprite is no longer visible.
TEST_F(Window, HidingWaitsForTheTextToDisappear) {
  CMessageWindow& w = Make();
  w.ShowMessage(Record("名前", "あいうえお"));
  w.RequestShowTextAtOnce();
  UntilShown();
  Run(2);
  ASSERT_TRUE(Text().IsVisible());
  ASSERT_FALSE(Text().IsAppearing());
  // A slow erase: every character fades out over 4 frames, 2 frames apart.
  w.GetMessageText()->SetEraseWait(2);
  w.GetMessageText()->SetTextDisappear(1, 4);
  w.GetMessageText()->SetMessage(Record("名前", "あいうえお"));
  w.GetMessageText()->ShowAtOnce();
  w.RequestHideWindow();
  EXPECT_EQ(w.GetTextRequest(), 3);
  EXPECT_EQ(w.GetWindowRequest(), 3);
  EXPECT_TRUE(w.IsWindowDisappearing());
  int frames = 0;
  while (Text().IsVisible() && frames < 100) {
    w.Update();
    ++frames;
    if (Text().IsVisible()) {
      EXPECT_EQ(w.GetPanel()->GetWindowState(), CMessageWindowPanel::kShown) << frames;
    }
  }
  EXPECT_GT(frames, 4);
  EXPECT_EQ(w.GetWindowRequest(), 3);  // the text went in this update: the hide waits one more
  w.Update();
  EXPECT_EQ(w.GetPanel()->GetWindowState(), CMessageWindowPanel::kDisappearing);
  EXPECT_FALSE(w.CaptureState().m_WindowShown);
  Run(15);
  EXPECT_FALSE(w.IsWindowVisible());
}

TEST_F(Window, RequestsAndTheirQueries) {
  CMessageWindow& w = Make();
  w.RequestShowWindowAtOnce();
  w.RequestShowWindow();  // a pending show-at-once stays
  EXPECT_EQ(w.GetWindowRequest(), 2);
  EXPECT_TRUE(w.IsWindowVisible());
  EXPECT_FALSE(w.IsWindowAnimating());
  w.Update();
  EXPECT_EQ(w.GetPanel()->GetWindowState(), CMessageWindowPanel::kShown);
  EXPECT_EQ(w.GetWindowAlpha(), 255);
  w.RequestShowWindowAtOnce();  // shown: left alone
  w.RequestShowWindow();
  EXPECT_EQ(w.GetWindowRequest(), 0);

  w.ShowMessage(Record("", "テキスト"));
  w.RequestShowTextAtOnce();
  EXPECT_EQ(w.GetTextRequest(), 2);
  w.RequestShowText();  // show at once stays
  EXPECT_EQ(w.GetTextRequest(), 2);
  w.Update();
  EXPECT_TRUE(w.IsTextVisible());
  EXPECT_FALSE(w.IsTextAppearing());
  w.RequestHideWindowAtOnce();
  EXPECT_EQ(w.GetTextRequest(), 4);
  EXPECT_EQ(w.GetWindowRequest(), 4);
  w.RequestEraseText();  // a clear is not turned into an erase
  EXPECT_EQ(w.GetTextRequest(), 4);
  w.Update();
  EXPECT_FALSE(w.IsTextVisible());
  EXPECT_FALSE(w.IsWindowVisible());
  EXPECT_FALSE(w.GetWaitMark()->IsVisible());
}

// The wait mark stands beside a complete text and goes with the erase.
TEST_F(Window, TheWaitMarkShowsWhenTheTextIsComplete) {
  WritePicture("mark", 32, 16, [](int x, int) { return x < 16 ? 0xFFFFFFu : 0x808080u; }, [](int, int) { return 255; });
  m_Settings["MsgWaitMarkFilename"] = "mark.bmp";
  m_Settings["MsgWaitMarkPattern"] = "2";
  m_Settings["MsgWaitMarkSpeed"] = "0.5";
  CMessageWindow& w = Make();
  EXPECT_EQ(w.GetWaitMark()->GetPattern(), 2);
  w.SetTextWait(1);
  w.GetMessageText()->SetTextDisappear(1, 6);  // a slow erase, taken by the layout
  w.ShowMessage(Record("", "あいう"));
  w.RequestShowText();
  UntilShown();
  w.Update();
  ASSERT_TRUE(Text().IsAppearing());
  EXPECT_FALSE(w.GetWaitMark()->IsVisible());
  int n = 0;
  while (Text().IsAppearing() && n++ < 50) w.Update();
  EXPECT_FALSE(w.GetWaitMark()->IsVisible());
  w.Update();
  EXPECT_TRUE(w.GetWaitMark()->IsVisible());
  // A slow erase: the mark does not come back beside the disappearing text
  // (it would then stand beside the next message while that types).
  w.RequestEraseText();
  for (int i = 0; i < 10; ++i) {
    w.Update();
    EXPECT_FALSE(w.GetWaitMark()->IsVisible()) << i;
  }
  EXPECT_FALSE(Text().IsVisible());
}

// Typing speed: the wait is the number of updates between two characters.
TEST_F(Window, TypingWaitsTheTextWaitBetweenCharacters) {
  for (int wait : {11, 1}) {
    SCOPED_TRACE(wait);
    CMessageWindow& w = Make();
    w.SetTextWait(wait);
    w.SetTextAppear(0, 0);
    w.ShowMessage(Record("", "あいうえ"));
    w.RequestShowTextAtOnce();
    w.Update();  // the window shows at once, the text follows next update
    w.Update();
    w.RequestShowTextAtOnce();
    Run(3);
    w.RequestEraseText();
    Run(3);
    w.ShowMessage(Record("", "あいうえ"));
    w.RequestShowText();
    std::vector<int> revealed;  // the update in which each character started
    for (int frame = 1; frame <= 60; ++frame) {
      w.Update();
      for (int i = int(revealed.size()); i < 4; ++i) {
        const CTextPiece* p = Text().GetPiece(0, i);
        ASSERT_NE(p, nullptr);
        if (p->state != 0) revealed.push_back(frame);
        else break;
      }
    }
    ASSERT_EQ(revealed.size(), 4u);
    // The update that starts the typing also runs the text's own update, so
    // the second character comes one update sooner.
    EXPECT_EQ(revealed[1] - revealed[0], wait - 1);
    for (int i = 2; i < 4; ++i) EXPECT_EQ(revealed[i] - revealed[i - 1], wait) << i;
    EXPECT_EQ(w.CaptureState().m_TextWait, wait);
  }
}

// With the backlog open the current text neither types nor draws; closing
// resumes it where it was. Opening stops the voice, and it does not start
// again.
TEST_F(Window, TheBacklogReplacesTheCurrentText) {
  CMessageWindow& w = Make();
  w.AddLogEntry(Record("前", "ひとつ前"));
  w.SetTextWait(5);
  w.ShowMessage(Record("名前", "あいうえおかきくけこ", "voice\\v001_0001.wav"));
  w.RequestShowText();
  UntilShown();
  Run(8);
  ASSERT_TRUE(Voice().IsPlay());
  ASSERT_TRUE(Text().IsAppearing());
  int typed = 0;
  while (typed < 10 && Text().GetPiece(0, typed)->state != 0) ++typed;

  w.OpenLog();
  EXPECT_TRUE(w.IsLogOpen());
  EXPECT_FALSE(Voice().IsPlay());
  EXPECT_FALSE(w.IsVoicePending());
  EXPECT_EQ(w.GetLogIndex(), 0);  // the newest entry: the current message
  EXPECT_TRUE(w.CanScrollLogOlder());
  Run(30);
  int still = 0;
  while (still < 10 && Text().GetPiece(0, still)->state != 0) ++still;
  EXPECT_EQ(still, typed);
  w.ScrollLogOlder();
  EXPECT_EQ(w.GetLogIndex(), 1);
  EXPECT_FALSE(w.CanScrollLogOlder());
  EXPECT_EQ(w.GetLogView()->GetNameSprite().GetPieceCount(0), 1);  // "前"
  w.CloseLog();
  EXPECT_EQ(w.GetLogIndex(), 0);
  Run(10);
  int after = 0;
  while (after < 10 && Text().GetPiece(0, after)->state != 0) ++after;
  EXPECT_GT(after, typed);
  EXPECT_FALSE(Voice().IsPlay());
}

TEST_F(Window, RestoreBringsTheWindowBackInOneFrameWithoutItsVoice) {
  CMessageWindow& w = Make();
  w.SetTextWait(3);
  w.SetTextAppear(1, 10);
  w.AddLogEntry(Record("A", "一"));
  w.AddLogEntry(Record("B", "二"));
  w.ShowMessage(Record("C", "三つめ", "voice\\v001_0001.wav", 50));
  w.RequestShowTextAtOnce();
  Run(20);
  const CMessageWindowSaveState saved = w.CaptureState();
  EXPECT_TRUE(saved.m_WindowShown);
  EXPECT_TRUE(saved.m_TextShown);
  ASSERT_EQ(saved.m_Backlog.size(), 3u);
  EXPECT_EQ(saved.m_Backlog.front().m_Name, "C");
  EXPECT_EQ(saved.m_TextWait, 3);
  EXPECT_EQ(saved.m_AppearDuration, 10);

  CMessageWindow& r = Make();
  r.RestoreState(saved);
  r.Update();
  EXPECT_EQ(r.GetPanel()->GetWindowState(), CMessageWindowPanel::kShown);
  r.Update();
  EXPECT_TRUE(r.IsTextVisible());
  EXPECT_FALSE(r.IsTextAppearing());
  EXPECT_FALSE(r.GetMessageText()->GetVoice().IsPlay());
  EXPECT_FALSE(r.IsVoicePending());
  const CMessageWindowSaveState again = r.CaptureState();
  EXPECT_EQ(again.m_Current.m_Text, "三つめ");
  ASSERT_EQ(again.m_Backlog.size(), 3u);
  EXPECT_EQ(again.m_Backlog.front().m_Name, "C");
  EXPECT_EQ(again.m_Backlog.back().m_Name, "A");
  EXPECT_EQ(r.GetLogView()->GetEntry(2)->m_Name, "A");
  EXPECT_EQ(again.m_TextWait, 3);

  r.Reset();
  const CMessageWindowSaveState empty = r.CaptureState();
  EXPECT_FALSE(empty.m_WindowShown);
  EXPECT_TRUE(empty.m_Backlog.empty());
  EXPECT_EQ(empty.m_TextWait, 0);
  EXPECT_EQ(empty.m_BacklogLimit, 60);
  EXPECT_EQ(r.GetLogView()->GetCount(), 0);
  EXPECT_FALSE(r.IsWindowVisible());
  EXPECT_FALSE(r.IsTextVisible());
}

// Voice volume: ConfigData[10] x record volume / 100, times the type's
// ConfigData[100 + t] / 100, on the 0..1000 scale; a voice can be heard only
// with a file name and both volumes above 0.
TEST_F(Window, VoiceAudibilityAndVolume) {
  CMessageWindow& w = Make();
  m_SystemData.ConfigData[10] = 100;
  m_SystemData.ConfigData[103] = 50;
  CMessageRecord typed = Record("", "声", "voice\\v001_0001.wav", 80);
  typed.m_VoiceType = 3;  // the Message command stores the type looked up from the name
  w.ShowMessage(typed);
  w.PlayVoice();
  EXPECT_EQ(Voice().GetVolume(), 400);
  EXPECT_EQ(w.GetVoiceType(), 3);
  w.StopVoice();
  EXPECT_FALSE(w.IsVoicePending());

  struct Case {
    const char* name;
    const char* file;
    int voice, type;
    bool audible;
  };
  const Case cases[] = {
      {"no file", "", 100, 100, false},
      {"voice off", "voice\\v001_0001.wav", 0, 100, false},
      {"character off", "voice\\v001_0001.wav", 100, 0, false},
      {"audible", "voice\\v001_0001.wav", 100, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMessageWindow& v = Make();
    m_SystemData.ConfigData[10] = c.voice;
    m_SystemData.ConfigData[103] = c.type;
    v.ShowMessage(Record("", "声", c.file));
    EXPECT_EQ(v.IsVoicePlayable(), c.audible);
    EXPECT_EQ(v.IsVoicePending(), c.audible);
    v.PlayVoice();
    EXPECT_EQ(v.GetMessageText()->GetVoice().IsOpen(), c.audible);
  }
}

// A voice type from the game's table whose volume entry does not exist reads
// type 0's (it used to read past the settings).
TEST_F(Window, AVoiceTypeWithoutAVolumeEntryReadsTypeZero) {
  WriteText("cfg/voice_type.ini", "#type 5000\nv001\n##\n");
  m_SystemData.LoadVoiceTypeTable("cfg\\voice_type.ini");
  CMessageWindow& w = Make();
  m_SystemData.ConfigData[100] = 40;
  LogCapture log;
  CMessageRecord typed = Record("", "声", "voice\\v001_0001.wav", 100);
  typed.m_VoiceType = 5000;
  w.ShowMessage(typed);
  EXPECT_TRUE(w.IsVoicePlayable());
  w.PlayVoice();
  EXPECT_EQ(Voice().GetVolume(), 80 * 40 / 100 * 10);
  EXPECT_GE(log.CountOf("CMessageText::PlayVoice() ボイスタイプが範囲外のため0とします[Type:5000]"), 1u);
}

}  // namespace
