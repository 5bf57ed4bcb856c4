// The music, sound-effect and voice commands: each one's calls on the player's
// channels, in order, against a stand-in that journals them, run through the
// translator table as the command control runs them.
#include "adv/sound_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/adv_sound_channels.h"
#include "adv/script_translator_table.h"
#include "adv_fixtures.h"
#include "support/game_folder.h"
#include "support/script_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// Journals every call into the player's journal; a load line ends with
// "heard" when the music room already counts the file heard, and a call made
// before the pre-step marked record 10 read ends with "unread".
class RecordingChannels : public IAdvSoundChannels {
 public:
  explicit RecordingChannels(FakePlayer& player) : m_Player(player) {}

  // The heard flag is looked up at the moment of the call, so "heard" in the journal proves that
  // the play command marked the file before loading it.
  bool Load(int32_t kind, int32_t slot, const std::string& file) override {
    return Note("load", {kind, slot}, file + (IsHeard(file) ? " heard" : ""));
  }
  bool SetVolume(int32_t kind, int32_t slot, int32_t volume) override { return Note("volume", {kind, slot, volume}); }
  bool SetPan(int32_t kind, int32_t slot, int32_t pan) override { return Note("pan", {kind, slot, pan}); }
  bool FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms) override {
    return Note("fade volume", {kind, slot, volume, ms});
  }
  bool FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms) override {
    return Note("fade pan", {kind, slot, pan, ms});
  }
  // The start position is journaled in thousandths, cut to an integer, to keep floating-point text
  // out of the expected lines.
  bool Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start) override {
    return Note("play", {kind, slot, count, fadeMs, int32_t(start * 1000)});
  }
  bool Stop(int32_t kind, int32_t slot, int32_t fadeMs) override { return Note("stop", {kind, slot, fadeMs}); }
  bool StopAll(int32_t kind, int32_t fadeMs) override { return Note("stop all", {kind, fadeMs}); }

  // The table and m_SoundFlags share their index: the row whose name matches gives the flag to
  // test. The name must match exactly, and a file without a row counts as not heard.
  bool IsHeard(const std::string& file) {
    const auto& table = m_Player.m_SystemData.GetSoundViewTable();
    for (size_t k = 0; k < table.size(); ++k) {
      if (table[k].name == file) return m_Player.m_SystemData.m_SoundFlags[k] != 0;
    }
    return false;
  }

 private:
  // Builds a line such as "volume 0 2 80" from the call's name, its numbers in order and an
  // optional text. It reports success for every call, so the commands run here do not meet a
  // refusing channel.
  bool Note(const char* what, std::vector<int32_t> values, const std::string& text = std::string()) {
    std::string s = what;
    for (int32_t v : values) s += " " + std::to_string(v);
    if (!text.empty()) s += " " + text;
    // The record id is fixed at 10, so the script under test has to give its sound command that
    // id.
    if (!m_Player.m_SystemData.GetReadRangeTable().IsRead(m_Player.GetScriptName(), 10)) s += " unread";
    // Channel calls share one journal with the player's own entries, which is how the order of
    // "stop voice list" against the channel calls can be checked.
    m_Player.Record(s);
    return true;
  }

  FakePlayer& m_Player;
};

// The music room knows every file the plays below name.
const char kSoundView[] =
    "bgm\\m.ogg,a,b,0,0,0,0,0,0,0,0,0,0,0,0\n"
    "se\\s.ogg,a,b,0,0,0,0,0,0,0,0,0,0,0,0\n"
    "voice\\v.ogg,a,b,0,0,0,0,0,0,0,0,0,0,0,0\n";

}  // namespace

TEST(SoundCommands, EachCommandCallsTheChannelsInOrderAndContinues) {
  struct Case {
    // Backslashes are unescaped twice, by C++ and by the script parser: four here become two in
    // the script text and one in the file name.
    const char* line;
    Lines calls;
  };
  // The first number after the call's name is the kind: 0 music, 1 effects, 2 voice. Voice slots
  // are shifted by one, so a0=0 plays on slot 1 and a0=2147483647 wraps to -2147483648. The repeat
  // count comes from a4 for effects and voice, while music passes 0 even with a4=7. The stop-all
  // commands ignore a0 and take the fade from a1. Fields left out arrive as 0, as the second
  // voice_play shows.
  const Case cases[] = {
      {"bgm_play a0=2 a1=80 a2=-30 a3=1500 a4=7 s0=\"bgm\\\\m.ogg\"",
       {"load 0 2 bgm\\m.ogg heard", "volume 0 2 80", "pan 0 2 -30", "play 0 2 0 1500 0"}},
      {"bgm_stop a0=3 a1=700", {"stop 0 3 700"}},
      {"bgm_stop_all a0=3 a1=250", {"stop all 0 250"}},
      {"bgm_volume a0=4 a1=60 a2=900", {"fade volume 0 4 60 900"}},
      {"bgm_pan a0=4 a1=-100 a2=300", {"fade pan 0 4 -100 300"}},
      {"se_play a0=29 a1=100 a2=5 a3=0 a4=3 s0=\"se\\\\s.ogg\"",
       {"load 1 29 se\\s.ogg heard", "volume 1 29 100", "pan 1 29 5", "play 1 29 3 0 0"}},
      {"se_stop a0=1 a1=0", {"stop 1 1 0"}},
      {"se_stop_all a0=9 a1=40", {"stop all 1 40"}},
      {"se_volume a0=5 a1=20 a2=10", {"fade volume 1 5 20 10"}},
      {"se_pan a0=5 a1=100 a2=0", {"fade pan 1 5 100 0"}},
      {"sound_stop_all a0=1 a1=600", {"stop all 0 600", "stop all 1 600", "stop all 2 600"}},
      {"voice_play a0=0 a1=90 a2=10 a3=20 a4=1 s0=\"voice\\\\v.ogg\"",
       {"stop voice list", "load 2 1 voice\\v.ogg heard", "volume 2 1 90", "pan 2 1 10", "play 2 1 1 20 0"}},
      {"voice_play a0=28 a4=0 s0=\"voice\\\\v.ogg\"",
       {"stop voice list", "load 2 29 voice\\v.ogg heard", "volume 2 29 0", "pan 2 29 0", "play 2 29 0 0 0"}},
      {"voice_stop a0=3 a1=100", {"stop voice list", "stop 2 4 100"}},
      {"voice_stop_all a0=3 a1=0", {"stop voice list", "stop all 2 0"}},
      // Volume and pan changes leave a running voice list alone.
      {"voice_volume a0=0 a1=50 a2=200", {"fade volume 2 1 50 200"}},
      {"voice_pan a0=27 a1=-20 a2=0", {"fade pan 2 28 -20 0"}},
      // Slots are passed on as the script gives them; the channels refuse
      // the ones outside their range.
      {"se_stop a0=-1 a1=5", {"stop 1 -1 5"}},
      {"voice_stop a0=2147483647", {"stop voice list", "stop 2 -2147483648 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Folder, factory and player are built anew for each case, so heard flags and read marks from
    // one command cannot satisfy the next.
    GameFolder game;
    ASSERT_TRUE(game.WriteFile("sound_view.ini", kSoundView));
    ASSERT_EQ(WriteScriptFile(game, "s.txt", std::string("10 ") + c.line + "\n"), "");
    // Player and factory refer to each other: the player takes the factory when constructed, and
    // the factory learns its owner afterwards, before a translator is executed.
    CScriptTranslatorFactory factory;
    FakePlayer player(&factory);
    factory.SetOwner(&player);
    player.m_SystemData.LoadSoundViewTable("sound_view.ini");
    RecordingChannels channels(player);
    player.m_pSoundChannels = &channels;
    // Loading comes before the lookup and the run, because FindById searches the loaded records
    // and the "unread" check asks for the current script's name.
    ASSERT_TRUE(player.m_Control.Load("s.txt"));
    const CScriptCommand* record = player.m_Control.FindById(10);
    ASSERT_NE(record, nullptr);

    // The translator is called directly instead of through the control's Execute, which exposes
    // its return value and runs just this record.
    CScriptTranslator* t = factory.Create(record->type);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Execute(record), kCommandContinue);
    // No line says "unread": the pre-step ran first.
    EXPECT_EQ(player.Take(), c.calls);
  }
}

TEST(SoundCommands, PlaysMarkTheirFileHeardAlsoWithoutChannels) {
  // All three commands play the same music file, so the mark is shown to depend on the file name
  // and not on the kind of sound.
  for (const char* line : {"bgm_play s0=\"bgm\\\\m.ogg\"", "se_play s0=\"bgm\\\\m.ogg\"", "voice_play s0=\"bgm\\\\m.ogg\""}) {
    for (bool withChannels : {true, false}) {
      SCOPED_TRACE(std::string(line) + (withChannels ? " with channels" : " without channels"));
      GameFolder game;
      ASSERT_TRUE(game.WriteFile("sound_view.ini", kSoundView));
      ASSERT_EQ(WriteScriptFile(game, "s.txt", std::string("1 nop\n10 ") + line + "\n11 bgm_stop\n"), "");
      CScriptTranslatorFactory factory;
      FakePlayer player(&factory);
      factory.SetOwner(&player);
      player.m_SystemData.LoadSoundViewTable("sound_view.ini");
      RecordingChannels channels(player);
      if (withChannels) player.m_pSoundChannels = &channels;
      ASSERT_TRUE(player.m_Control.Load("s.txt"));
      ASSERT_FALSE(channels.IsHeard("bgm\\m.ogg"));
      // Both records answer 2: one frame runs them both, the next ends the script.
      EXPECT_TRUE(player.m_Control.Execute());
      EXPECT_FALSE(player.m_Control.Execute());
      EXPECT_TRUE(channels.IsHeard("bgm\\m.ogg"));
      EXPECT_FALSE(channels.IsHeard("se\\s.ogg"));
      // Record 11 being read shows that the script went on past the play, also when there was no
      // channel to play on.
      EXPECT_EQ(player.m_SystemData.GetReadRangeTable().IsRead("s.txt", 11), true);
    }
  }
}

TEST(SoundCommands, EveryCodeHasItsOwnTranslator) {
  CScriptTranslatorFactory factory;
  std::vector<CScriptTranslator*> seen;
  // The sixteen codes match the sixteen different commands in the case table above; se_play, for
  // one, is 35.
  for (int32_t code = 30; code <= 45; ++code) {
    CScriptTranslator* t = factory.Create(code);
    ASSERT_NE(t, nullptr) << code;
    // Earlier translators are compared by address, so a factory that returned one shared object
    // for two codes would fail here.
    for (CScriptTranslator* s : seen) EXPECT_NE(s, t) << code;
    seen.push_back(t);
  }
}
