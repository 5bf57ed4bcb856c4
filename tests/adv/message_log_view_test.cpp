// The backlog view: its limit, opening and scrolling, and voice replays
// (refused while the player skips).
#include <gtest/gtest.h>

#include "adv_fixtures.h"
#include "message_window_fixture.h"

namespace {

// Drives the backlog view that a real message window hands out, with a fake player as the window's
// owner so that a test can switch skipping on and off. Records go in through Add, the newest at
// index 0, and the tests then open, scroll and replay by that index.
class LogView : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    WriteVoice("voice/a.wav");
    // The settings must be on disk before MakeWindow, which reads them while it builds the window.
    WriteSettings({{"MsgFontSize", "20"}, {"MsgMaxCharNum", "40"}, {"MsgMaxLineNum", "3"}});
    CMessageWindow& w = MakeWindow();
    w.SetOwner(&m_Player);
    m_pView = w.GetLogView();
  }
  // On an empty log under its limit, entry i afterwards holds the text n - 1 - i: with n = 3,
  // entry 2 is "0".
  void AddNumbered(int n) {
    for (int i = 0; i < n; ++i) m_pView->Add(Record("", std::to_string(i)));
  }

  // TearDown destroys the window before this member goes, so the window's owner outlives it.
  FakePlayer m_Player{nullptr};
  CMessageLogView* m_pView = nullptr;
};

TEST_F(LogView, TheLimitDropsTheOldest) {
  EXPECT_EQ(m_pView->GetLimit(), 60);
  AddNumbered(61);
  // Texts "0" to "60" went in, so the 61st pushed out "0".
  EXPECT_EQ(m_pView->GetCount(), 60);
  EXPECT_EQ(m_pView->GetEntry(0)->m_Text, "60");
  EXPECT_EQ(m_pView->GetEntry(59)->m_Text, "1");  // the second one added
  EXPECT_EQ(m_pView->GetEntry(60), nullptr);
  EXPECT_EQ(m_pView->GetEntry(-1), nullptr);
  m_pView->SetLimit(2);
  // The count is checked only after this Add: "x" and "60" remain.
  m_pView->Add(Record("", "x"));
  EXPECT_EQ(m_pView->GetCount(), 2);
  EXPECT_EQ(m_pView->GetEntry(1)->m_Text, "60");
}

TEST_F(LogView, OpeningAndScrolling) {
  // Empty: scrolling older leaves it closed.
  EXPECT_FALSE(m_pView->CanScrollOlder());
  m_pView->ScrollOlder();
  EXPECT_FALSE(m_pView->IsOpen());

  AddNumbered(3);  // entries "2", "1", "0"
  EXPECT_TRUE(m_pView->CanScrollOlder());
  EXPECT_FALSE(m_pView->CanScrollNewer());
  m_pView->ScrollNewer();  // closed: opens the newest
  EXPECT_TRUE(m_pView->IsOpen());
  EXPECT_EQ(m_pView->GetIndex(), 0);
  EXPECT_TRUE(m_pView->GetTextSprite().IsVisible());
  m_pView->ScrollOlder();
  m_pView->ScrollOlder();
  EXPECT_EQ(m_pView->GetIndex(), 2);
  std::string text;
  m_pView->GetTextSprite().GetPieceText(0, 0, &text);
  EXPECT_EQ(text, "0");
  m_pView->ScrollOlder();  // at the oldest: stays
  EXPECT_EQ(m_pView->GetIndex(), 2);
  EXPECT_TRUE(m_pView->CanScrollNewer());
  m_pView->ScrollNewer();
  m_pView->ScrollNewer();
  EXPECT_EQ(m_pView->GetIndex(), 0);
  m_pView->ScrollNewer();  // at the newest: closes
  EXPECT_FALSE(m_pView->IsOpen());
  EXPECT_FALSE(m_pView->GetTextSprite().IsVisible());

  m_pView->Open(7);  // beyond the oldest: closes instead
  EXPECT_FALSE(m_pView->IsOpen());
  m_pView->Open(1);
  EXPECT_EQ(m_pView->GetIndex(), 1);
  m_pView->Clear();
  EXPECT_TRUE(m_pView->IsOpen());  // open and index stay
  EXPECT_EQ(m_pView->GetIndex(), 1);
  // Index 1 now points past the empty log, so the voice query has to cope with an index that has
  // no entry.
  EXPECT_FALSE(m_pView->IsVoicePlayable());
}

TEST_F(LogView, ReplayPlaysTheEntrysVoiceUnlessThePlayerSkips) {
  m_pView->Add(Record("", "声", "voice\\a.wav", 50));
  // Added last, so this voiceless record is entry 0 and the voiced one moves to entry 1.
  m_pView->Add(Record("", "無声"));
  m_pView->Open(0);
  EXPECT_FALSE(m_pView->IsVoicePlayable());
  m_pView->ReplayVoice();
  EXPECT_FALSE(m_pView->GetVoice().IsOpen());
  m_pView->Open(1);
  EXPECT_TRUE(m_pView->IsVoicePlayable());
  m_Player.m_Skipping = true;
  m_pView->ReplayVoice();
  EXPECT_FALSE(m_pView->GetVoice().IsPlay());
  // Clearing the flag is enough: the same open entry replays without being opened again.
  m_Player.m_Skipping = false;
  m_pView->ReplayVoice();
  EXPECT_TRUE(m_pView->GetVoice().IsPlay());
  // Evaluated left to right in integers: 80 * 50 = 4000, / 100 = 40, * 10 = 400. The 50 is the
  // record's own volume.
  EXPECT_EQ(m_pView->GetVoice().GetVolume(), 80 * 50 / 100 * 10);
  m_pView->StopVoice();
  EXPECT_FALSE(m_pView->GetVoice().IsPlay());
  // Through the window: scrolling stops the replay.
  m_pView->ReplayVoice();
  // Moves from entry 1 to entry 0, so the view stays open while the voice stops.
  m_pWindow->ScrollLogNewer();
  EXPECT_FALSE(m_pView->GetVoice().IsPlay());
  EXPECT_EQ(m_pWindow->GetLogIndex(), 0);
}

}  // namespace
