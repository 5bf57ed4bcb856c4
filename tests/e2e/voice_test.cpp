// A new game with the music and sound effects turned down, so what the mixer
// puts out is the voices alone: the first voiced line is heard, the message
// window's voice button plays it again from the backlog, and in auto mode a
// voiced line stays until its voice has played (while a narration line
// right after the start goes on at once).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "adv/message_text.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/user_test.h"
#include "story_play.h"

namespace {

using namespace e2e;

constexpr int kConfigAuto = 3, kConfigAutoSpeed = 5, kConfigBgm = 8, kConfigSe = 9;
// The message window's voice button (demo/cfg/msg_button.ini).
constexpr int kVoiceButtonX = 736, kVoiceButtonY = 418;
// A sample magnitude no voice at the demo's levels stays under.
constexpr int kHeard = 500;

CMessageWindow* Window(Play& p) { return p.Game()->m_pScriptPlayer[0]->GetMessageWindow(); }

std::string VoiceFile(Play& p) { return Window(p)->GetMessageText()->GetRecord().m_VoiceFile; }

// The loudest sample of the next `frames` frames, each given 10 ms of real
// time, so the sound device (which keeps real time) mixes while the game's
// clock runs on.
int Listen(Play& p, int frames) {
  dsound::TakeOutputPeak();
  int peak = 0;
  for (int i = 0; i < frames && p.Next(); ++i) {
    usleep(10000);
    peak = std::max(peak, dsound::TakeOutputPeak());
  }
  return peak;
}

CHILD_ROLE(voice) {
  return Play::Get().Run([](Play& p) {
    int32_t* config = p.Game()->m_SystemData.ConfigData.data();
    config[kConfigBgm] = 0;
    config[kConfigSe] = 0;
    p.Game()->ApplySettings();
    if (!StartNewGame(p)) return p.Report("no story");
    p.Frames(50);
    p.Report("narration peak " + std::to_string(Listen(p, 30)));
    p.Click(kReadX, kReadY);
    p.Report("voiced " + VoiceFile(p));
    p.Report("voice peak " + std::to_string(Listen(p, 60)));
    // Let it end, then the backlog (the wheel turned up) and its voice button.
    p.Until([&] { return !Window(p)->IsVoicePending(); }, 400);
    win32::test::InjectMouseWheel(p.Game()->GetHWnd(), 1);
    p.Frames(10);
    p.Report("log open " + std::to_string(Window(p)->IsLogOpen()));
    p.Report("log silent peak " + std::to_string(Listen(p, 20)));
    p.Click(kVoiceButtonX, kVoiceButtonY);
    p.Report("replay peak " + std::to_string(Listen(p, 60)));
    p.Click(kReadX, kReadY);  // closes the backlog
    p.Frames(20);
    // Auto mode at full speed: no countdown, only the voice holds a line.
    config[kConfigAuto] = 1;
    config[kConfigAutoSpeed] = 100;
    const std::string first = VoiceFile(p);
    if (!p.Until([&] { return TextShown(p) && !VoiceFile(p).empty() && VoiceFile(p) != first; }, 3000))
      return p.Report("no next voiced line " + Position(p));
    p.Report("auto voiced " + VoiceFile(p));
    // Frames the line stays shown whole (the voice is mixed at the game's
    // pace), and how many of them came after its voice was over.
    int held = 0, afterVoice = 0;
    while (held < 1000 && TextShown(p)) {
      if (!Window(p)->IsVoicePending()) ++afterVoice;
      if (!p.Next()) break;
      ++held;
    }
    p.Report("auto held " + std::to_string(held));
    p.Report("auto after voice " + std::to_string(afterVoice));
  });
}

int Number(const GameRun& run, const std::string& key) {
  const std::string v = run.Value(key);
  return v.empty() ? -1 : std::stoi(v);
}

TEST(Voice, VoicedLinesAreHeardReplayedFromTheBacklogAndHoldAutoModeUntilTheyEnd) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "voice");
  SCOPED_TRACE(run.Journal());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.Value("voiced"), "voice\\a_0001.ogg");
  // Music and effects are down: a narration line is silent, a voiced one is not.
  EXPECT_LT(Number(run, "narration peak"), kHeard);
  EXPECT_GE(Number(run, "voice peak"), kHeard);
  EXPECT_EQ(run.Value("log open"), "1");
  EXPECT_LT(Number(run, "log silent peak"), kHeard);
  EXPECT_GE(Number(run, "replay peak"), kHeard);
  EXPECT_FALSE(run.Value("auto voiced").empty()) << run.Value("no next voiced line");
  // At 10 ms a frame or less, a voice of a second or more holds the line
  // for over 100 frames; it goes once the voice is over.
  // The voice (1.09 s) runs on while the line types; what is left of it
  // holds the whole line for well over the frame or two auto mode takes at
  // full speed without a voice.
  EXPECT_GT(Number(run, "auto held"), 20);
  EXPECT_LT(Number(run, "auto held"), 1000);
  EXPECT_LE(Number(run, "auto after voice"), 2);
}

}  // namespace
