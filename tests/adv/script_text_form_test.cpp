/*
 * Exercises the text form of scripts on three levels: parsing text into records, compiling it into
 * the bytes of a script file, and running the command-line tool. Parsing is checked both for the
 * records it yields and for the exact message each mistake gives. The byte test reads the compiled
 * buffer at fixed offsets, so it pins the file layout independently of the reader. The tool test
 * goes the whole way round, from a text on disk to a binary that ReadScriptFile turns back into
 * records.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adv/script_format.h"
#include "advscript/script_writer.h"
#include "pack/pack_writer.h"
#include "support/temp_dir.h"

namespace {

// A parse error is recorded without ending the test, since a fatal assertion cannot be used in a
// function that returns a value. Callers that index the result rely on the text being good or
// check the size first.
std::vector<CScriptCommand> Parse(const std::string& text) {
  std::vector<CScriptCommand> records;
  std::string error;
  EXPECT_TRUE(advscript::ParseScript(text, records, error)) << error;
  return records;
}

}  // namespace

TEST(ScriptTextForm, RecordsLinkToTheNextOneWrittenUnlessTheySayOtherwise) {
  const std::vector<CScriptCommand> r = Parse(R"(
# a comment line
1 nop                 # the start
10 message s0="a # b"
   a0=3               # continues record 10
20 wait next=0
0x1E se_play next=10
40 -3
)");
  ASSERT_EQ(r.size(), 5u);
  const uint32_t ids[] = {1, 10, 20, 30, 40};
  const int32_t types[] = {0, 5, 2, 35, -3};
  // Records 1 and 10 name no next and get the id written after them. Records 20 and 30 keep their
  // explicit 0 and 10, and 40 gets 0 because nothing follows it.
  const uint32_t nexts[] = {10, 20, 0, 10, 0};
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].id, ids[i]);
    EXPECT_EQ(r[i].type, types[i]);
    EXPECT_EQ(r[i].next, nexts[i]);
  }
  EXPECT_EQ(r[1].sargs[0], "a # b");
  EXPECT_EQ(r[1].args[0], 3);
  // Leading zeros are decimal, not octal.
  EXPECT_EQ(Parse("010 7 a1=-010\n")[0].args[1], -10);
}

TEST(ScriptTextForm, MistakesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Indices count from 0, so a32 and b16 are the first ones past the 32 args and 16 branches.
  // 4294967296 is 2^32, one more than 32 bits can hold. A quoted value given to a numeric field is
  // reported as an empty number.
  const Case cases[] = {
      {"  a0=1\n", "line 1: a continuation line before the first record"},
      {"1\n", "line 1: record 1 has no type"},
      {"x nop\n", "line 1: bad record id 'x'"},
      {"-1 nop\n", "line 1: bad record id '-1'"},
      {"1 nop\n2 frobnicate\n", "line 2: unknown command 'frobnicate'"},
      {"1 nop\n  a32=1\n", "line 2: bad field 'a32'"},
      {"1 nop b16=1\n", "line 1: bad field 'b16'"},
      {"1 nop a0=\"x\"\n", "line 1: bad number for a0: ''"},
      {"1 nop a0=1x\n", "line 1: bad number for a0: '1x'"},
      {"1 nop a0=4294967296\n", "line 1: bad number for a0: '4294967296'"},
      {"1 nop next=-1\n", "line 1: bad number for next: '-1'"},
      {"1 nop s0=3\n", "line 1: s0 needs a quoted string"},
      {"1 nop s0=\"open\n", "line 1: string not closed on its line"},
      {"1 nop s0=\"a\"b\n", "line 1: text after a closing quote"},
      {"1 nop s0=\"\\q\"\n", "line 1: unknown escape \\q"},
      {"1 nop s0=\"\\x4\"\n", "line 1: \\x needs two hex digits"},
      {"1 nop colour=3\n", "line 1: unknown field 'colour'"},
      {"1 nop a0\n", "line 1: expected name=value, got 'a0'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<CScriptCommand> records;
    std::string error;
    EXPECT_FALSE(advscript::ParseScript(c.text, records, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptTextForm, TheFileHoldsTheMagicTheCountAndEachStringWithItsNul) {
  advscript::Bytes file;
  std::string error;
  ASSERT_TRUE(advscript::CompileScript("7 9 a2=-2 s1=\"ab\" next=5 b3=6\n", file, error)) << error;
  // The 33 bytes are one NUL per string of the record, empty strings included, and the 2 are the
  // letters of "ab".
  ASSERT_EQ(file.size(), kScriptMagicSize + 4 + kScriptMinRecordSize + 33 + 2);
  EXPECT_EQ(std::string(file.begin(), file.begin() + kScriptMagicSize), std::string(kScriptMagic, kScriptMagicSize));
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
  };
  const size_t r = kScriptMagicSize + 4;
  EXPECT_EQ(u32(kScriptMagicSize), 1u);
  EXPECT_EQ(u32(r), 7u);                   // id
  EXPECT_EQ(u32(r + 12), 9u);              // type
  EXPECT_EQ(u32(r + 16 + 2 * 4), 0xFFFFFFFEu);  // args[2]
  EXPECT_EQ(u32(r + 144), 5u);             // next
  EXPECT_EQ(u32(r + 148 + 3 * 4), 6u);     // branch[3]
  // Each string is a 4-byte length that counts the NUL, then the bytes, with no padding. An empty
  // one takes 5 bytes: from 212 the next starts at 217, and the one after at 222.
  EXPECT_EQ(u32(r + 212), 1u);             // reservedText: only its NUL
  EXPECT_EQ(file[r + 216], 0);
  EXPECT_EQ(u32(r + 217), 1u);             // sargs[0]
  EXPECT_EQ(u32(r + 222), 3u);             // sargs[1] "ab" and its NUL
  // The explicit length 3 keeps the NUL in the expected string; without it the literal would end
  // at "ab".
  EXPECT_EQ(std::string(file.begin() + r + 226, file.begin() + r + 229), std::string("ab\0", 3));
}

namespace {

// Runs the advscript tool; its exit status and what it printed.
int RunTool(const std::string& arguments, std::string* output) {
  // popen captures standard output only, so the redirection is what brings error messages into the
  // text.
  const std::string command = std::string(ADVSCRIPT_TOOL) + " " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  // pclose waits for the tool and returns a wait status, from which the exit code still has to be
  // extracted.
  const int status = pclose(p);
  *output = text;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(ScriptTextForm, TheToolCompilesUtf8TextIntoShiftJisStrings) {
  TempDir dir;
  ASSERT_TRUE(pack::WriteFile(dir.Path("a.txt"), [] {
    // In Shift-JIS the second byte of 表 is 0x5C, the same as a backslash, so handling escapes on
    // converted bytes would damage it. The text holds two backslashes and an n, which parse to one
    // backslash and an n, not a line break.
    const std::string t = U8(u8"1 nop\n10 message s0=\"ユイ\" s1=\"表示\\\\n\"\n");
    return pack::Bytes(t.begin(), t.end());
  }()));
  std::string out;
  ASSERT_EQ(RunTool(dir.Path("a.txt") + " " + dir.Path("a.bin"), &out), 0) << out;
  pack::Bytes file;
  ASSERT_TRUE(pack::ReadFile(dir.Path("a.bin"), file));
  std::vector<CScriptCommand> records;
  ASSERT_EQ(ReadScriptFile(file.data(), file.size(), "a.bin", records), kScriptReadOk);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].sargs[0], "ユイ");
  EXPECT_EQ(records[1].sargs[1], "表示\\n");

  ASSERT_TRUE(pack::WriteFile(dir.Path("bad.txt"), pack::Bytes{'1', '\n'}));
  EXPECT_EQ(RunTool(dir.Path("bad.txt") + " " + dir.Path("bad.bin"), &out), 1);
  EXPECT_EQ(out, "advscript: " + dir.Path("bad.txt") + ": line 1: record 1 has no type\n");
  EXPECT_EQ(RunTool(dir.Path("missing.txt") + " " + dir.Path("x.bin"), &out), 1);
  // Calling it without arguments gives 2, distinct from the 1 for a bad or absent input.
  EXPECT_EQ(RunTool("", &out), 2);
}
