/*
 * Checks the step that comes before a script command: it marks the record read, reports its id to
 * the script tool and, for a wait or a message, walks the records behind it to ask for their
 * pictures and sounds early. Most tests load a small script into a fake player, prepare one record
 * and compare the requests the player noted. Transition masks go to the preload thread instead,
 * which the tests share and therefore clear. The rest covers the translator table, which is shared
 * between players.
 */
#include "adv/prepare_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "adv/script_translator_table.h"
#include "adv_fixtures.h"
#include "app/app_environment.h"
#include "app/script_tool_link.h"
#include "files/preload_thread.h"
#include "foundation/shared_memory.h"
#include "platform/win32/file_api.h"
#include "platform/win32/named_objects.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/script_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// Every kind of request the look-ahead makes, between a wait and a message.
const char kEveryKind[] = R"(
1 nop
10 wait
11 bg_image s0="bg\\a.bmp"
12 11 s0="bg\\b.bmp"
13 char_image a0=0 s0="c0.bmp"
14 char_image a0=1 s0="c1.bmp"
15 char_image a0=2 s0="c2.bmp"
16 char_image a0=3 s0="c3.bmp"
17 layer_image a3=500 a4=0 s0="l0.bmp"
18 layer_image a3=501 a4=1 s0="l1.bmp"
19 layer_image a3=502 a4=2 s0="l2.bmp"
20 layer_anim a3=503 a4=1 a7=8 a8=3 a9=5 s0="anim.bmp"
21 layer_anim a3=504 a4=-1 s0="anim2.bmp"
22 bgm_play a0=2 s0="bgm\\m.ogg"
23 se_play a0=4 s0="se\\s.ogg"
24 voice_play a0=0 s0="voice\\v.ogg"
25 noise_show
26 effect_show a0=3 a1=10 a4=20
27 parts_show a0=5 a1=6 a2=7 a3=9
28 rain_show a0=5 a1=6 a2=7 a3=0
29 rain_ex_show a0=1 a1=2 a2=3 a3=4 a4=5 a5=1
30 aura_show a3=600 a4=0 a7=2 s0="aura.bmp"
31 aura_show a3=601 a4=5 s0="aura2.bmp"
32 show_window
33 message
34 bg_image s0="after.bmp"
)";

// Character slots 0, 1 and 2 land on 200, 400 and 300; slot 3 asks for nothing, nor do layer_image
// with a4=2, layer_anim with a4=-1 and aura_show with a4=5. A voice slot goes up by one (a0=0
// gives 1), parts_show and both rain commands swap a0 and a1, and a9=5 or a3=9 becomes the flag 1.
// after.bmp lies behind the message that ends the walk.
const Lines kEveryKindRequests = {
    "image 100 0 bg\\a.bmp",
    "image 100 0 bg\\b.bmp",
    "image 200 0 c0.bmp",
    "image 400 0 c1.bmp",
    "image 300 0 c2.bmp",
    "image 500 0 l0.bmp",
    "image 501 1 l1.bmp",
    "anim 503 1 8 3 1 anim.bmp",
    "sound 0 2 bgm\\m.ogg",
    "sound 1 4 se\\s.ogg",
    "sound 2 1 voice\\v.ogg",
    "noise 10000 0 800 600",
    "effect 100001 0 3 10 20",
    "parts 9998 0 6 5 7 1",
    "rain 9997 0 6 5 7 0",
    "rainex 9996 0 2 1 3 4 5 1",
    "aura 600 0 2 aura.bmp",
};

}  // namespace

// Nothing is executed, so the requests come from the look-ahead alone. In the third case it
// collects a.bmp and m.ogg, stops at message 13 and leaves late.ogg alone.
TEST(PrepareCommand, AWaitOrAMessageAsksForWhatTheCommandsUpToTheNextOneShow) {
  struct Case {
    const char* what;
    std::string script;
    uint32_t prepared;
    Lines requests;
  };
  const Case cases[] = {
      {"every kind, ahead of a wait", kEveryKind, 10, kEveryKindRequests},
      {"a message whose next record is a wait", "1 nop\n10 message\n11 wait\n12 bg_image s0=\"x.bmp\"\n", 10, {}},
      {"a wait, an image, a BGM and a message",
       "10 wait\n11 bg_image s0=\"a.bmp\"\n12 bgm_play a0=1 s0=\"m.ogg\"\n13 message\n14 se_play s0=\"late.ogg\"\n",
       10,
       {"image 100 0 a.bmp", "sound 0 1 m.ogg"}},
      {"a message looks ahead as a wait does", "10 message\n11 se_play a0=29 s0=\"s.ogg\"\n", 10,
       {"sound 1 29 s.ogg"}},
      {"the largest voice slot wraps instead of overflowing",
       "10 wait\n11 voice_play a0=2147483647 s0=\"v.ogg\"\n12 voice_play a0=-1 s0=\"w.ogg\"\n", 10,
       {"sound 2 -2147483648 v.ogg", "sound 2 0 w.ogg"}},
      {"other commands do not look ahead", "10 wait\n11 bg_image s0=\"a.bmp\"\n12 bg_image s0=\"b.bmp\"\n", 11, {}},
      {"the look-ahead ends with the chain",
       "10 wait\n11 bg_image s0=\"a.bmp\" next=99\n12 bg_image s0=\"b.bmp\"\n", 10, {"image 100 0 a.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    ASSERT_EQ(WriteScriptFile(game, "s.txt", c.script), "");
    FakePlayer player(nullptr);
    ASSERT_TRUE(player.m_Control.Load("s.txt"));
    PrepareCommand(player.m_Control.FindById(c.prepared), &player);
    EXPECT_EQ(player.Take(), c.requests);
    // Marking does not depend on looking ahead: the bg_image with id 11 asks for nothing and is
    // still read.
    EXPECT_TRUE(player.m_SystemData.GetReadRangeTable().IsRead("s.txt", c.prepared));
  }
}

// A walk hands over one mask, the first with a name: record 11 has none and is passed over, 12
// supplies m1, and 13 comes too late.
TEST(PrepareCommand, OnlyTheFirstTransitionMaskIsPreloaded) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "s.txt", R"(
10 wait
11 transition a0=2
12 transition a0=2 s0="mask\\m1.bmp"
13 transition a0=2 s0="mask\\m2.bmp"
14 message
15 transition s0="mask\\m3.bmp"
)"),
            "");
  CPreloadThread* preload = GetPreloadThread();
  // Requests left by another test would be counted below.
  preload->ClearAll();
  FakePlayer player(nullptr);
  ASSERT_TRUE(player.m_Control.Load("s.txt"));
  PrepareCommand(player.m_Control.FindById(10), &player);
  EXPECT_TRUE(preload->HasRequest("mask\\m1.bmp"));
  EXPECT_EQ(preload->GetRequestCount(), 1);
  EXPECT_TRUE(player.Take().empty());
  // The next look-ahead may ask again.
  PrepareCommand(player.m_Control.FindById(14), &player);
  EXPECT_TRUE(preload->HasRequest("mask\\m3.bmp"));
  // Nothing removed m1 in between, so the count grows to 2; only the one-mask limit starts anew
  // with each walk.
  EXPECT_EQ(preload->GetRequestCount(), 2);
  preload->ClearAll();
}

// Records 11 and 12 link to each other with no wait or message between them, so only a step limit
// can end the walk.
TEST(PrepareCommand, ALookAheadAlongACycleStopsAtTheRecordCount) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "s.txt", "1 nop\n10 wait\n11 bg_image s0=\"a.bmp\"\n12 bg_image s0=\"b.bmp\" next=11\n"),
            "");
  FakePlayer player(nullptr);
  ASSERT_TRUE(player.m_Control.Load("s.txt"));
  LogCapture log;
  PrepareCommand(player.m_Control.FindById(10), &player);
  // The script has four records with the nop, so the walk takes 11, 12, 11, 12 and gives up.
  // Repeated pictures are asked for again, not filtered out.
  EXPECT_EQ(player.Take(), (Lines{"image 100 0 a.bmp", "image 100 0 b.bmp", "image 100 0 a.bmp", "image 100 0 b.bmp"}));
  EXPECT_EQ(log.Lines(), Lines{"PrepareCommand() 先読みするコマンドの連結が循環しています。[s.txt][id:10][count:4]"});
}

TEST(PrepareCommand, APlayerWithoutLayersOrSoundsStillMarksAndPreloads) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "s.txt", "10 wait\n11 bg_image s0=\"a.bmp\"\n12 se_play s0=\"s.ogg\"\n13 transition s0=\"m.bmp\"\n"),
            "");
  CPreloadThread* preload = GetPreloadThread();
  preload->ClearAll();
  FakePlayer player(nullptr);
  // The requests for a.bmp and s.ogg must be dropped without ending the walk, which still has to
  // reach the mask in record 13.
  player.m_WithPrefetch = false;
  ASSERT_TRUE(player.m_Control.Load("s.txt"));
  PrepareCommand(player.m_Control.FindById(10), &player);
  PrepareCommand(nullptr, &player);
  EXPECT_TRUE(player.Take().empty());
  EXPECT_TRUE(preload->HasRequest("m.bmp"));
  EXPECT_TRUE(player.m_SystemData.GetReadRangeTable().IsRead("s.txt", 10));
  preload->ClearAll();
}

TEST(PrepareCommand, RecordsRunThroughTheTableAreMarkedReadButTheStartAndUnknownCodesAreNot) {
  GameFolder game;
  // Codes 250 and -3 lie outside the table and fall back to code 0, so records 11 and 12 run; code
  // 23 lies inside it but has no translator.
  ASSERT_EQ(WriteScriptFile(game, "scr/a.txt", "1 0\n10 0\n11 250\n12 -3\n13 23\n14 80\n15 7\n16 1\n17 8\n18 46\n19 47\n"),
            "");
  CScriptTranslatorFactory factory;
  FakePlayer player(&factory);
  factory.SetOwner(&player);
  ASSERT_TRUE(player.m_Control.Load("scr\\a.txt"));
  LogCapture log;
  // Every no-op answers 2, so the whole script runs in one frame.
  EXPECT_TRUE(player.m_Control.Execute());
  EXPECT_FALSE(player.m_Control.Execute());
  EXPECT_EQ(log.Lines(), Lines{"CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗"});
  const CReadRangeTable& read = player.m_SystemData.GetReadRangeTable();
  for (uint32_t id = 1; id <= 19; ++id) {
    // Ids 2 to 9 do not exist, and 1 is the start marker, which is stepped over.
    const bool expected = id >= 10 && id != 13;
    EXPECT_EQ(read.IsRead("scr\\a.txt", id), expected) << id;
  }
  EXPECT_FALSE(read.IsFinished("scr\\a.txt"));
}

TEST(ScriptTranslatorTable, EachUsedCodeHasItsOwnTranslatorAndTheCallersOwner) {
  CScriptTranslatorFactory a;
  CScriptTranslatorFactory b;
  FakePlayer pa(&a);
  FakePlayer pb(&b);
  a.SetOwner(&pa);
  b.SetOwner(&pb);
  EXPECT_EQ(CScriptTranslatorTable::Instance(), CScriptTranslatorTable::Instance());

  CScriptTranslator* nop = a.Create(0);
  ASSERT_NE(nop, nullptr);
  EXPECT_EQ(nop->GetOwner(), &pa);
  // The table is shared: the owner follows the latest Create.
  EXPECT_EQ(b.Create(0), nop);
  EXPECT_EQ(nop->GetOwner(), &pb);
  // Release leaves the object in the table, so the next Create hands out the same one.
  b.Release(nop);
  EXPECT_EQ(b.Create(0), nop);

  // Codes outside 0..199 run the code-0 translator.
  for (int32_t code : {-1, -3, 200, 250, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(a.Create(code), nop);
  }
  // The codes of one class still get an object each.
  std::vector<CScriptTranslator*> seen;
  for (int32_t code : {0, 1, 7, 8, 46, 47, 80}) {
    CScriptTranslator* t = a.Create(code);
    ASSERT_NE(t, nullptr) << code;
    for (CScriptTranslator* s : seen) EXPECT_NE(s, t) << code;
    seen.push_back(t);
  }
  // These codes are within 0..199 but unused: they give null, not the code-0 translator.
  for (int32_t code : {23, 29, 49, 55, 61, 70, 76, 79, 100, 199}) {
    EXPECT_EQ(a.Create(code), nullptr) << code;
  }
}

// The block and the command-line switch are both in place before Detect, after which the link
// reports tool mode.
TEST(PrepareCommand, TheIdIsReportedToTheScriptTool) {
  // The block's name is fixed: other test programs running beside this one
  // must not meet it.
  SetNamedObjectScope("prepare-command-" + std::to_string(getpid()));
  CSharedMemory tool;  // the tool's side of the block
  ASSERT_TRUE(tool.Create("ScriptToolInterfaceShareMapping", ScriptToolBlock::kSize, 0));
  win32::SetCommandLine("game.exe SCRIPT_TOOL_EXECUTE");
  CAppEnvironment env(nullptr, nullptr, "", 1);
  GetScriptToolLink()->Detect();
  ASSERT_TRUE(GetScriptToolLink()->IsToolMode());
  FakePlayer player(nullptr);
  CScriptCommand record;
  // Four different bytes reveal a wrong byte order: the block must hold 04 03 02 01.
  record.id = 0x01020304;
  PrepareCommand(&record, &player);
  const uint8_t* b = static_cast<const uint8_t*>(tool.Map());
  ASSERT_NE(b, nullptr);
  const uint8_t* v = b + ScriptToolBlock::kValue;
  EXPECT_EQ(v[0] | v[1] << 8 | v[2] << 16 | v[3] << 24, 0x01020304);
  tool.Unmap();
}
