/*
 * Checks how a script file becomes records and how one call of Execute, a frame, moves through
 * them. Loading verifies the header and the lengths, cuts links that name no record and gives
 * fresh ids; the cursor then starts at record 1, which is stepped over, not run. A recording
 * factory takes the place of the translators: it journals create, run and release, and its queued
 * result codes decide whether the frame goes on. Scripts are compiled from text, except where a
 * test needs exact or damaged bytes.
 */
#include "adv/script_command_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/script_format.h"
#include "adv_fixtures.h"
#include "support/byte_writer.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/script_fixtures.h"

namespace {

// The "run <id>" lines of a journal.
std::vector<std::string> Runs(const std::vector<std::string>& journal) {
  std::vector<std::string> runs;
  for (const std::string& j : journal) {
    if (j.rfind("run ", 0) == 0) runs.push_back(j);
  }
  return runs;
}

// Builds what Runs returns for these ids, so that whole frames can be compared: 10 gives "run 10".
std::vector<std::string> RunList(std::initializer_list<int> ids) {
  std::vector<std::string> r;
  for (int id : ids) r.push_back("run " + std::to_string(id));
  return r;
}

// The bytes of one string field.
void PutString(ByteWriter& w, uint32_t count, const std::string& bytes) {
  // The count is written as given, not taken from the bytes, and includes the terminator: "abc"
  // with its NUL goes with 4.
  w.U32(count).Raw(bytes.data(), bytes.size());
}

}  // namespace

// Links are checked against the ids the file itself holds: the highest is 11, so the record with
// id 0 becomes 12, yet the earlier next=12 is still cut.
TEST(ScriptCommandControl, AFixtureScriptLoadsWithItsLinksCheckedAndFreshIds) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "scr/a.txt", R"(
# id 5 lies before the start marker and is never linked to
5 message next=10
1 message next=10        # the start marker: skipped although it is a message
10 100 b0=11 b1=99 next=11
11 100 next=77           # 77 names no record: cut
10 100 next=12           # a second id 10: never reached; 12 is no id of the file
0 100 next=5             # gets the fresh id 12
)"),
            "");
  RecordingFactory factory;
  CScriptCommandControl control(&factory);
  ASSERT_TRUE(control.Load("scr\\a.txt"));
  EXPECT_EQ(control.GetScriptName(), "scr\\a.txt");
  ASSERT_EQ(control.GetCount(), 6);
  EXPECT_EQ(control.GetAt(5)->id, 12u);
  EXPECT_EQ(control.GetAt(5)->next, 5u);
  EXPECT_EQ(control.NewId(), 13u);
  // Of two records with id 10 the first wins, so NextIdOf gives its link, 11.
  EXPECT_EQ(control.FindById(10), control.GetAt(2));
  EXPECT_EQ(control.NextIdOf(10), 11u);
  EXPECT_EQ(control.GetAt(2)->branch[0], 11u);
  // 99 names no record, so the branch is cleared just as a next link would be.
  EXPECT_EQ(control.GetAt(2)->branch[1], 0u);
  EXPECT_EQ(control.GetAt(3)->next, 0u);
  EXPECT_EQ(control.GetAt(4)->next, 0u);
  EXPECT_EQ(control.FindById(0), nullptr);
  EXPECT_EQ(control.FindById(12), control.GetAt(5));
  EXPECT_EQ(control.NextIdOf(404), 0u);
  EXPECT_EQ(control.CurrentId(), 1u);

  // One frame runs 10 and 11; the end is reported on the next call.
  EXPECT_TRUE(control.Execute());
  EXPECT_EQ(factory.Take(), (std::vector<std::string>{"create 100", "run 10", "release", "create 100", "run 11",
                                                       "release"}));
  EXPECT_EQ(control.CurrentId(), 0u);
  EXPECT_FALSE(control.Execute());
  EXPECT_TRUE(factory.Take().empty());

  control.Unload();
  EXPECT_EQ(control.GetCount(), 0);
  EXPECT_EQ(control.GetScriptName(), "");
  EXPECT_FALSE(control.Execute());
}

// Each record has its own queue of answers, one used per run; once it is empty the record answers
// 2.
TEST(ScriptCommandControl, EachResultCodeMovesTheCursorAsItSays) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "s.txt", R"(
1 nop
10 100
11 100
12 100 b0=20
13 100
20 100 b0=404
)"),
            "");
  RecordingFactory factory;
  CScriptCommandControl control(&factory);
  factory.m_pControl = &control;
  ASSERT_TRUE(control.Load("s.txt"));
  factory.m_Results[10] = {kCommandDone};
  // 3 and 0 each hold the cursor for a frame, then 2 lets it pass, so record 11 runs in three
  // frames.
  factory.m_Results[11] = {3, 0, kCommandContinue};
  factory.m_Results[12] = {kCommandJumped};
  factory.m_Results[20] = {-1, kCommandJumped};
  struct Frame {
    const char* what;
    bool result;
    std::vector<std::string> runs;
    uint32_t currentAfter;
  };
  // In the fourth frame 11 answers 2, 12 jumps to 20, and 20 answers -1, which ends the frame with
  // the cursor still on 20. In the fifth, 20 jumps nowhere, so the cursor becomes 0, yet Execute
  // returns true because the frame ran a record.
  const Frame frames[] = {
      {"1 stops after advancing", true, RunList({10}), 11},
      {"3 runs the record again next frame", true, RunList({11}), 11},
      {"0 as well", true, RunList({11}), 11},
      {"2 goes on, 4 runs the jump's target at once, -1 stays", true, RunList({11, 12, 20}), 20},
      {"4 to an id no record has ends the script", true, RunList({20}), 0},
      {"the end is reported a frame later", false, {}, 0},
      {"and stays", false, {}, 0},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(control.Execute(), f.result);
    EXPECT_EQ(Runs(factory.Take()), f.runs);
    EXPECT_EQ(control.CurrentId(), f.currentAfter);
  }
  // A jump restarts a finished script.
  EXPECT_EQ(control.JumpTo(13), control.GetAt(4));
  EXPECT_TRUE(control.Execute());
  // The queue of 20 is used up, so it answers 2 and, having no successor, ends the script again.
  EXPECT_EQ(Runs(factory.Take()), RunList({13, 20}));
  EXPECT_EQ(control.JumpTo(404), nullptr);
  EXPECT_FALSE(control.Execute());
}

// The missing code leaves neither a run nor a release line, and record 11 still runs in the same
// frame.
TEST(ScriptCommandControl, ACodeWithoutTranslatorIsLoggedAndSkipped) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "s.txt", "1 nop\n10 23\n11 5\n"), "");
  RecordingFactory factory;
  factory.m_Missing = {23};
  CScriptCommandControl control(&factory);
  ASSERT_TRUE(control.Load("s.txt"));
  LogCapture log;
  EXPECT_TRUE(control.Execute());
  EXPECT_EQ(factory.Take(), (std::vector<std::string>{"create 23", "create 5", "run 11", "release"}));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗"}));
}

// An empty file or a missing start marker is no error for Load; only Execute reports that there is
// nothing to run.
TEST(ScriptCommandControl, ScriptsThatCannotRunEndOnTheFirstFrame) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "empty.txt", ""), "");
  ASSERT_EQ(WriteScriptFile(game, "nostart.txt", "10 100\n11 100\n"), "");
  ASSERT_EQ(WriteScriptFile(game, "one.txt", "1 100\n"), "");
  RecordingFactory factory;
  struct Case {
    const char* file;
    int32_t count;
    bool firstExecute;
  };
  const Case cases[] = {
      {"empty.txt", 0, false},
      {"nostart.txt", 2, false},
      // The start marker alone: the frame skips it and finds no successor.
      {"one.txt", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CScriptCommandControl control(&factory);
    ASSERT_TRUE(control.Load(c.file));
    EXPECT_EQ(control.GetCount(), c.count);
    EXPECT_EQ(control.Execute(), c.firstExecute);
    EXPECT_FALSE(control.Execute());
    EXPECT_TRUE(Runs(factory.Take()).empty());
  }
  // Without a factory even the script that gave true above ends at once.
  CScriptCommandControl noFactory(nullptr);
  ASSERT_TRUE(noFactory.Load("one.txt"));
  EXPECT_FALSE(noFactory.Execute());
}

// A frame may take as many steps as there are records, here 3, and the start marker uses one: the
// first frame runs only 10 and 11. The cursor stays where the frame stopped, so next.txt goes on
// with 10, 11, 10 and then 11, 10, 11.
TEST(ScriptCommandControl, LinksThatCycleStopTheFrameAtTheRecordCount) {
  GameFolder game;
  // Three records, all answering 2: the next links loop, or a jump returns to itself.
  ASSERT_EQ(WriteScriptFile(game, "next.txt", "1 nop\n10 100\n11 100 next=10\n"), "");
  ASSERT_EQ(WriteScriptFile(game, "jump.txt", "1 nop\n10 100\n11 100 b0=11\n"), "");
  struct Case {
    const char* file;
    std::vector<std::vector<std::string>> frames;
  };
  const Case cases[] = {
      {"next.txt", {RunList({10, 11}), RunList({10, 11, 10}), RunList({11, 10, 11})}},
      {"jump.txt", {RunList({10, 11}), RunList({11, 11, 11}), RunList({11, 11, 11})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingFactory factory;
    CScriptCommandControl control(&factory);
    factory.m_pControl = &control;
    ASSERT_TRUE(control.Load(c.file));
    // The frames take 7 answers from record 11. The long queue keeps it from falling back to 2,
    // which would end the loop.
    if (std::string(c.file) == "jump.txt") factory.m_Results[11] = std::deque<int>(100, kCommandJumped);
    LogCapture log;
    for (const auto& runs : c.frames) {
      EXPECT_TRUE(control.Execute());
      EXPECT_EQ(Runs(factory.Take()), runs);
    }
    // Logged once for the script, with the record the frame stopped at.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The id is the record that was due next when the first frame ran out of steps.
    EXPECT_EQ(lines[0], "CScriptCommandControl::Execute() コマンドの連結が循環しています。[" + std::string(c.file) +
                            (std::string(c.file) == "next.txt" ? "][id:10][count:3]" : "][id:11][count:3]"));
  }
}

// Values at both ends of each array would show a shifted offset or a lost sign.
TEST(ScriptCommandControl, EveryFieldIsReadBackAsWritten) {
  GameFolder game;
  ASSERT_EQ(WriteScriptFile(game, "f.txt", R"(
1 -7 next=4000000000 r1=-1 r2=0x7fffffff rt="reserved"
   a0=-2147483648 a31=2147483647 a5=0xffffffff
   b0=1 b15=1
   s0="表示" s31="tab\there \"quoted\" \\ \x81\x40" s7=""
)"),
            "");
  CScriptCommandControl control(nullptr);
  ASSERT_TRUE(control.Load("f.txt"));
  ASSERT_EQ(control.GetCount(), 1);
  const CScriptCommand& r = *control.GetAt(0);
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(r.type, -7);
  EXPECT_EQ(r.next, 0u);  // 4000000000 names no record
  EXPECT_EQ(r.reserved1, -1);
  EXPECT_EQ(r.reserved2, 0x7fffffff);
  EXPECT_EQ(r.reservedText, "reserved");
  EXPECT_EQ(r.args[0], INT32_MIN);
  EXPECT_EQ(r.args[31], INT32_MAX);
  EXPECT_EQ(r.args[5], -1);
  EXPECT_EQ(r.args[1], 0);
  // Id 1 is this very record: a link to itself passes the check and is kept.
  EXPECT_EQ(r.branch[0], 1u);
  EXPECT_EQ(r.branch[15], 1u);
  EXPECT_EQ(r.branch[1], 0u);
  // A trail byte of 0x5C (the second byte of 表) stays as it is.
  EXPECT_EQ(r.sargs[0], "表示");
  EXPECT_EQ(r.sargs[31], "tab\there \"quoted\" \\ \x81\x40");
  EXPECT_EQ(r.sargs[7], "");
  EXPECT_EQ(r.sargs[1], "");
}

// The last counted byte is dropped whatever it holds, then the text ends at the first NUL. So
// "abX" becomes "ab" and a lone "x" becomes empty.
TEST(ScriptCommandControl, StringsEndAtTheirFirstNulAndTheLastByteIsTheTerminator) {
  struct Case {
    const char* what;
    uint32_t count;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"count 0", 0, "", ""},
      {"count 1", 1, std::string(1, '\0'), ""},
      {"count 1 with a letter", 1, "x", ""},
      {"terminated", 4, std::string("abc\0", 4), "abc"},
      {"last byte not NUL", 3, "abX", "ab"},
      {"NUL inside", 5, std::string("a\0bc\0", 5), "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter w;
    w.Raw(kScriptMagic, kScriptMagicSize).U32(1);
    // The fixed part of a record: 4 + 32 + 1 + 16 numbers of 4 bytes, 212 bytes in all.
    w.U32(1).I32(0).I32(0).I32(0).Zeros(4 * 32).U32(0).Zeros(4 * 16);
    PutString(w, c.count, c.bytes);  // reservedText
    // More strings follow number 3, so a reader that consumed too many or too few bytes would
    // misread their lengths.
    for (int i = 0; i < 32; ++i) PutString(w, i == 3 ? c.count : 0, i == 3 ? c.bytes : "");
    std::vector<CScriptCommand> records;
    ASSERT_EQ(ReadScriptFile(w.Bytes().data(), w.Size(), "x", records), kScriptReadOk);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].reservedText, c.text);
    EXPECT_EQ(records[0].sargs[3], c.text);
  }
}

// The valid file has 785 bytes: 19 of magic, 4 of count, two records of 377 and 8 letters. Each
// case damages one spot, and the log line tells which check caught it.
TEST(ScriptCommandControl, DamagedFilesAreRefusedWithTheirLogLine) {
  GameFolder game;
  advscript::Bytes good;
  std::string error;
  ASSERT_TRUE(advscript::CompileScript("1 nop\n10 5 s0=\"name\" s1=\"text\"\n", good, error)) << error;
  const size_t record0 = kScriptMagicSize + 4;
  // Works on a copy, low byte first as the file stores its numbers, so the valid file stays intact
  // for the next case.
  auto withU32 = [&](size_t at, uint32_t v) {
    advscript::Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto cut = [&](size_t size) { return advscript::Bytes(good.begin(), good.begin() + size); };
  advscript::Bytes badMagic = good;
  badMagic[3] = 'X';
  advscript::Bytes noNul = good;
  // Index 18 is the last byte of the magic, its NUL, which counts as part of it.
  noNul[18] = '!';
  // Record 0 (the nop): 344 bytes and a NUL for each of its 33 empty strings.
  const size_t record0Size = kScriptMinRecordSize + 33;
  const size_t rtAt = record0 + 4 * (4 + 32 + 1 + 16);
  // Guards the offsets above: if the layout changes, the test stops here instead of damaging some
  // other byte.
  ASSERT_EQ(good.size(), record0 + 2 * record0Size + 4 + 4);  // "name" and "text" add 4 bytes each
  struct Case {
    const char* what;
    advscript::Bytes bytes;
    std::string log;
  };
  const std::string name = "bad.txt";
  // A record takes at least 344 bytes, so a count of 3 needs 1032 where only 762 follow it, and
  // the file cut to 500 has 477 left for two. The last string is 5 bytes, a length and its NUL:
  // cutting 3 breaks the length, cutting 1 leaves a length of 1 with nothing behind it.
  const Case cases[] = {
      {"wrong magic", badMagic, "CScriptCommandControl::Load() スクリプトファイルではありません。[bad.txt]"},
      {"magic without its NUL", noNul, "CScriptCommandControl::Load() スクリプトファイルではありません。[bad.txt]"},
      {"shorter than the magic", cut(10), "CScriptCommandControl::Load() スクリプトファイルではありません。[bad.txt]"},
      {"no count", cut(kScriptMagicSize + 2),
       "CScriptCommandControl::Load() スクリプトファイルが途中で切れています。[bad.txt][record:0]"},
      {"a count the bytes cannot hold", withU32(kScriptMagicSize, 3),
       "CScriptCommandControl::Load() スクリプトのレコード数が不正です。[bad.txt][count:3][size:" +
           std::to_string(good.size()) + "]"},
      {"a huge count", withU32(kScriptMagicSize, 0xFFFFFFFFu),
       "CScriptCommandControl::Load() スクリプトのレコード数が不正です。[bad.txt][count:4294967295][size:" +
           std::to_string(good.size()) + "]"},
      // Too short for two records: refused by the count before reading any.
      {"cut inside the numbers of record 1", cut(record0 + record0Size + 100),
       "CScriptCommandControl::Load() スクリプトのレコード数が不正です。[bad.txt][count:2][size:500]"},
      {"cut before the last string's length", cut(good.size() - 3),
       "CScriptCommandControl::Load() スクリプトファイルが途中で切れています。[bad.txt][record:1]"},
      {"a string longer than the bytes left", withU32(rtAt, 0xFFFFFFF0u),
       "CScriptCommandControl::Load() スクリプトの文字列の長さが不正です。[bad.txt][record:0][length:4294967280]"},
      {"cut inside the last string", cut(good.size() - 1),
       "CScriptCommandControl::Load() スクリプトの文字列の長さが不正です。[bad.txt][record:1][length:1]"},
  };
  ASSERT_TRUE(game.WriteBytes("good.txt", good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(game.WriteBytes(name, c.bytes));
    RecordingFactory factory;
    CScriptCommandControl control(&factory);
    // A good script goes in first, so the checks below can show that a refused load also empties
    // the control.
    ASSERT_TRUE(control.Load("good.txt"));
    LogCapture log;
    EXPECT_FALSE(control.Load(name));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.log});
    // Nothing of the previous script is left.
    EXPECT_EQ(control.GetCount(), 0);
    EXPECT_EQ(control.GetScriptName(), "");
    EXPECT_EQ(control.CurrentId(), 0u);
    EXPECT_FALSE(control.Execute());
  }
  // A missing file is refused quietly: the player logs its own line.
  CScriptCommandControl control(nullptr);
  LogCapture log;
  EXPECT_FALSE(control.Load("missing.txt"));
  EXPECT_EQ(log.Count(), 0u);
}

// No loose file is written: the first folder name leads to scr.pak, and the rest of the path is
// the entry inside it.
TEST(ScriptCommandControl, AScriptInsideAnArchiveLoads) {
  GameFolder game;
  advscript::Bytes file;
  std::string error;
  ASSERT_TRUE(advscript::CompileScript("1 nop\n3 100\n", file, error)) << error;
  ASSERT_TRUE(game.WriteBytes(
      "scr.pak", pack::BuildDirectoryArchive({GameFolder::Entry("sc1\\a.txt", std::string(file.begin(), file.end()))})));
  RecordingFactory factory;
  CScriptCommandControl control(&factory);
  ASSERT_TRUE(control.Load("scr\\sc1\\a.txt"));
  EXPECT_TRUE(control.Execute());
  EXPECT_EQ(Runs(factory.Take()), RunList({3}));
}

// With no records the first fresh id is 3, so 1 and 2 are not handed out; a nonzero id is taken as
// it stands.
TEST(ScriptCommandControl, AppendGivesFreshIdsAboveTheLargestAndFillsGapsAtTheTop) {
  CScriptCommandControl control(nullptr);
  EXPECT_EQ(control.NewId(), 3u);
  CScriptCommand r;
  struct Step {
    uint32_t id;
    uint32_t appended;
    uint32_t newIdAfter;
  };
  // After 0xFFFFFFFD one more would be 0xFFFFFFFE, so the search restarts at the bottom: 3 and 4
  // are taken, which gives 5, while the free 2 is passed over. Appending 7 later changes nothing,
  // since 6 is still the lowest free id.
  const Step steps[] = {
      {0, 3, 4},
      {1, 1, 4},
      {0, 4, 5},
      {0xFFFFFFFCu, 0xFFFFFFFCu, 0xFFFFFFFDu},
      // One more would be the read record's end mark: the lowest free id instead.
      {0xFFFFFFFDu, 0xFFFFFFFDu, 5},
      {0, 5, 6},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 6},
      {7, 7, 6},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    r.id = s.id;
    EXPECT_EQ(control.Append(r), s.appended);
    EXPECT_EQ(control.NewId(), s.newIdAfter);
  }
  // Appended records are copies.
  r.id = 0;
  r.type = 42;
  // Takes id 6; the change to r that follows must not reach the stored record.
  const uint32_t id = control.Append(r);
  r.type = 43;
  EXPECT_EQ(control.FindById(id)->type, 42);
  // Appending does not move the cursor; JumpTo does.
  EXPECT_EQ(control.CurrentId(), 0u);
  EXPECT_NE(control.JumpTo(1), nullptr);
  EXPECT_EQ(control.CurrentId(), 1u);
}
