// The translator table as the command codes find it: each used code's class,
// one object a code, no translator for the free codes; every translator runs
// the pre-step (its record counts read) and answers its result code also to a
// stand-in player; and the commands that follow a wait or a message take the
// objects the pre-step asked the layer manager to make.
#include "adv/script_translator_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <typeindex>

#include "adv/flow_commands.h"
#include "adv/layer_commands.h"
#include "adv/message_commands.h"
#include "adv/nop_command.h"
#include "adv/picture_commands.h"
#include "adv/sound_commands.h"
#include "adv_fixtures.h"
#include "command_fixture.h"
#include "files/read_range_table.h"
#include "support/game_folder.h"
#include "support/script_fixtures.h"

namespace {

struct Row {
  int32_t code;
  std::type_index type;
};

#define ROW(code, cls) Row{code, std::type_index(typeid(cls))}

const Row kRows[] = {
    ROW(0, CNopCommand),           ROW(1, CNopCommand),           ROW(7, CNopCommand),
    ROW(8, CNopCommand),           ROW(46, CNopCommand),          ROW(47, CNopCommand),
    ROW(80, CNopCommand),          ROW(2, CWaitCommand),          ROW(3, CShowWindowCommand),
    ROW(4, CHideWindowCommand),    ROW(5, CMessageCommand),       ROW(6, CYieldCommand),
    ROW(9, CTransitionCommand),    ROW(10, CBgImageCommand),      ROW(11, CBgImageCommand),
    ROW(12, CBgColorCommand),      ROW(13, CCharImageCommand),    ROW(14, CRemoveCharCommand),
    ROW(15, CLayerImageCommand),   ROW(16, CLayerAnimCommand),    ROW(17, CRemoveLayerCommand),
    ROW(18, CLayerTransformCommand), ROW(19, CLayerMotionCommand), ROW(20, CFinishLayerMotionCommand),
    ROW(21, CRemoveCharsCommand),  ROW(22, CBlackBgCommand),      ROW(30, CBgmPlayCommand),
    ROW(31, CBgmStopCommand),      ROW(32, CBgmStopAllCommand),   ROW(33, CBgmVolumeCommand),
    ROW(34, CBgmPanCommand),       ROW(35, CSePlayCommand),       ROW(36, CSeStopCommand),
    ROW(37, CSeStopAllCommand),    ROW(38, CSeVolumeCommand),     ROW(39, CSePanCommand),
    ROW(40, CSoundStopAllCommand), ROW(41, CVoicePlayCommand),    ROW(42, CVoiceStopCommand),
    ROW(43, CVoiceStopAllCommand), ROW(44, CVoiceVolumeCommand),  ROW(45, CVoicePanCommand),
    ROW(48, CVoiceListCommand),    ROW(50, CColorFadeCommand),    ROW(51, CNoiseShowCommand),
    ROW(52, CNoiseRemoveCommand),  ROW(53, CQuakeStartCommand),   ROW(54, CQuakeStopCommand),
    ROW(60, CJumpIfReplayCommand), ROW(71, CEffectShowCommand),   ROW(72, CEffectRemoveCommand),
    ROW(73, CEffectWaitCommand),   ROW(74, CMotionBlurStartCommand), ROW(75, CMotionBlurStopCommand),
    ROW(81, CSpecialRemoveCommand), ROW(82, CPartsShowCommand),   ROW(83, CPartsRemoveCommand),
    ROW(84, CRainShowCommand),     ROW(85, CRainRemoveCommand),   ROW(86, CRainExShowCommand),
    ROW(87, CRainExRemoveCommand), ROW(88, CAuraShowCommand),     ROW(89, CLogEntryCommand),
    ROW(90, CHScrollShowCommand),  ROW(91, CVScrollShowCommand),  ROW(92, CLayerImageBlendCommand),
    ROW(93, CTextShowCommand),     ROW(94, CTextureNoiseShowCommand), ROW(95, CParticlesShowCommand),
    ROW(96, CClearLayerCommand),   ROW(97, CTextAnimShowCommand), ROW(98, CWaveStartCommand),
    ROW(99, CWaveStopCommand),
};

#undef ROW

TEST(TranslatorTable, EachUsedCodeHasItsOwnObjectOfItsClassAndTheOthersNone) {
  ASSERT_EQ(std::size(kRows), 73u);
  CScriptTranslatorTable* table = CScriptTranslatorTable::Instance();
  std::set<CScriptTranslator*> objects;
  std::set<int32_t> used;
  for (const Row& r : kRows) {
    CScriptTranslator* t = table->GetAt(r.code);
    ASSERT_NE(t, nullptr) << r.code;
    EXPECT_EQ(std::type_index(typeid(*t)), r.type) << r.code;
    EXPECT_TRUE(objects.insert(t).second) << r.code;
    used.insert(r.code);
  }
  for (int32_t code = 0; code < CScriptTranslatorTable::kSlotCount; ++code)
    if (used.count(code) == 0) EXPECT_EQ(table->GetAt(code), nullptr) << code;
}

// With a stand-in player (no whole script player) each command still runs
// the pre-step and answers its code.
TEST(TranslatorTable, EveryCommandRunsThePreStepAndAnswersItsCodeToAStandIn) {
  const std::map<int32_t, int> done = {{2, kCommandDone}, {3, kCommandDone}, {4, kCommandDone},
                                       {5, kCommandDone}, {6, kCommandDone}, {9, kCommandDone},
                                       {50, kCommandDone}, {73, kCommandDone}};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.code);
    GameFolder game;
    ASSERT_EQ(WriteScriptFile(game, "s.txt", "1 nop\n10 " + std::to_string(r.code) + " s0=\"x\"\n"), "");
    CScriptTranslatorFactory factory;
    FakePlayer player(&factory);
    factory.SetOwner(&player);
    ASSERT_TRUE(player.m_Control.Load("s.txt"));
    const CScriptCommand* record = player.m_Control.FindById(10);
    CScriptTranslator* t = factory.Create(r.code);
    ASSERT_NE(t, nullptr);
    const auto it = done.find(r.code);
    EXPECT_EQ(t->Execute(record), it == done.end() ? kCommandContinue : it->second);
    EXPECT_TRUE(player.m_SystemData.GetReadRangeTable().IsRead("s.txt", 10));
    // A null record is left alone.
    t->Execute(nullptr);
  }
}

}  // namespace

namespace player_test {
namespace {

TEST_F(CommandTest, TheShowsAfterAWaitTakeTheObjectsItsPreStepAskedFor) {
  WritePicture("pic", 200, 100, [](int, int) { return 0x40C040u; }, [](int, int) { return 255; });
  WritePicture("strip", 64, 32, [](int, int) { return 0x4040C0u; }, [](int, int) { return 255; });
  std::filesystem::create_directories("sys");
  WritePicture("sys/noise2_small", 64, 64, [](int, int) { return 0x808080u; }, [](int, int) { return 255; });
  const char* const shows[] = {
      "bg_image s0=\"pic.bmp\"",
      "char_image a0=1 s0=\"pic.bmp\"",
      "layer_image a3=20 a4=1 s0=\"pic.bmp\"",
      "layer_anim a3=20 a4=0 a7=2 a8=3 a9=1 s0=\"strip.bmp\"",
      "aura_show a3=20 a4=0 a7=2 s0=\"pic.bmp\"",
      "noise_show",
      "parts_show a0=3 a1=4 a2=50 a3=1",
      "rain_show a0=3 a1=4 a2=50",
      "rain_ex_show a0=3 a1=4 a2=50 a3=100 a4=200 a5=1",
      "effect_show a0=1 a1=2 a4=3",
  };
  for (const char* show : shows) {
    SCOPED_TRACE(show);
    Play(std::string("10 wait a0=0\n11 ") + show + "\n12 wait a0=5000\n13 190\n");
    Step();
    EXPECT_EQ(Layers().GetRequestCount(), 1u);
    for (int i = 0; i < 5 && m_pPlayer->GetCommandControl()->CurrentId() != 13; ++i) Step();
    ASSERT_EQ(m_pPlayer->GetCommandControl()->CurrentId(), 13u);
    // The show asked for exactly what was prefetched, so it took the request.
    EXPECT_EQ(Layers().GetRequestCount(), 0u);
  }
}

}  // namespace
}  // namespace player_test
