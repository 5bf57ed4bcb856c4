// The preprocessor's walk: comments, includes, the stray "#", Shift-JIS pairs, the
// ends of the buffer and the folders an include may reach.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scripting/script_preprocessor.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// A host path in the Windows form the engine uses (drive "Z:").
std::string WindowsPath(const std::string& host) {
  // Assumes an absolute host path that starts with a slash: /tmp/a/x.nut becomes Z:\tmp\a\x.nut. A
  // relative path would turn into a drive-relative name with no separator after the colon.
  std::string s = "Z:" + host;
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

// A match anywhere in a line is enough, so callers give only the fixed part of a message and any
// detail logged around it does not matter.
bool HasLineContaining(const LogCapture& log, const std::string& part) {
  for (const std::string& line : log.Lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// One run of the preprocessor over a small folder tree. When ok is false, expected is not looked
// at, because the output of a failed run is left open.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // host path below the game folder, contents
  bool ok;
  std::string expected;  // output when ok
};

TEST(ScriptPreprocessor, CaseTable) {
  // Placed last in a text it has no trail byte to pair with, so reading the pair without a bounds
  // check would run past the buffer.
  const std::string lead = "\x82";  // lead byte of a two-byte character
  const std::vector<Case> cases = {
      {"line comment joins the next line", {{"pg/main.txt", "a = 1; // note\nb = 2;"}}, true, "a = 1; b = 2;"},
      {"line comment at the end", {{"pg/main.txt", "a // rest"}}, true, "a "},
      {"slash star slash is a whole comment", {{"pg/main.txt", "x/*/y"}}, true, "xy"},
      {"block comment leaves no line breaks", {{"pg/main.txt", "a/* 1\n2\r\n3 */b"}}, true, "ab"},
      {"unclosed block comment runs to the end", {{"pg/main.txt", "a/* open\nb"}}, true, "a"},
      {"lone slashes stay", {{"pg/main.txt", "a / b /"}}, true, "a / b /"},
      {"trail byte slash starts no comment", {{"pg/main.txt", "\x81/" "/x"}}, true, "\x81/" "/x"},
      {"trail byte star does not close a comment", {{"pg/main.txt", "/*\x81*/ z */w"}}, true, "w"},
      {"trail byte newline does not end a line comment", {{"pg/main.txt", "a//\x81\nb\nc"}}, true, "ac"},
      {"lead byte last emits itself alone", {{"pg/main.txt", "ab" + lead}}, true, "ab" + lead},
      {"two-byte characters copied whole", {{"pg/main.txt", "s = \"日本語\";"}}, true, "s = \"日本語\";"},
      {"line comment inside a string", {{"pg/main.txt", "s = \"a//b\";\nt = 1;"}}, true, "s = \"at = 1;"},
      {"block comment inside a string", {{"pg/main.txt", "s = \"/*x*/\";"}}, true, "s = \"\";"},
      {"stray hash dropped", {{"pg/main.txt", "#define X\n\"#1\" #Include"}}, true, "define X\n\"1\" Include"},
      {"directive word needs a byte after it", {{"pg/main.txt", "a#include"}}, true, "ainclude"},
      {"empty file", {{"pg/main.txt", ""}}, true, ""},
      {"include in angle brackets below the including folder",
       {{"pg/main.txt", "a<-1\n#include <lib\\util.nut>\r\nb<-2"}, {"pg/lib/util.nut", "u<-3"}},
       true,
       "a<-1\nu<-3\nb<-2"},
      {"text before the quote is skipped, the byte after the closing quote dropped",
       {{"pg/main.txt", "#include junk\n \"x.nut\";c"}, {"pg/x.nut", "X"}},
       true,
       "Xc"},
      {"each file once, at its first inclusion",
       {{"pg/main.txt", "M\n#include \"x.nut\"\nN\n#include \"x.nut\"\nO"}, {"pg/x.nut", "X\n#include \"main.txt\"\nY"}},
       true,
       "M\nX\nYN\nO"},
      {"nested include is relative to the including file",
       {{"pg/main.txt", "#include \"sub\\a.nut\"\n"}, {"pg/sub/a.nut", "A #include \"b.nut\"\n"}, {"pg/sub/b.nut", "B"},
        {"pg/b.nut", "wrong"}},
       true,
       "A B"},
      {"doubled backslashes collapse", {{"pg/main.txt", "#include \"lib\\\\u.nut\"\n"}, {"pg/lib/u.nut", "U"}}, true, "U"},
      {"two-byte file name with a backslash trail byte",
       {{"pg/main.txt", "#include \"表.nut\"\n"}, {U8(u8"pg/表.nut"), "H"}},
       true,
       "H"},
      {"comments of an included file are removed", {{"pg/main.txt", "#include \"c.nut\"\n"}, {"pg/c.nut", "p//q\nr/*s*/t"}},
       true, "prt"},
      {"missing include fails", {{"pg/main.txt", "a\n#include \"none.nut\"\nb"}}, false, ""},
      {"unterminated name fails", {{"pg/main.txt", "#include \"x.nut"}, {"pg/x.nut", "X"}}, false, ""},
      {"directive without a name fails", {{"pg/main.txt", "#include x.nut\n"}, {"pg/x.nut", "X"}}, false, ""},
      {"lead byte last inside a name fails", {{"pg/main.txt", "#include \"x" + lead}}, false, ""},
      {"missing first file fails", {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that a file left by one case cannot satisfy an include that
    // another expects to be missing.
    GameFolder game;
    // The case without files writes nothing here, so Process fails on opening the first file
    // itself.
    for (const auto& [path, contents] : c.files) ASSERT_TRUE(game.WriteFile(path, contents));
    // The preprocessor remembers the files it has met and emits each path once, so every case
    // starts with one that has met nothing.
    CScriptPreprocessor preprocessor;
    std::vector<char> output;
    EXPECT_EQ(preprocessor.Process("pg\\main.txt", output), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(output.begin(), output.end()), c.expected);
    }
  }
}

// Every construct cut off at every length: each read stays inside the file (the
// address sanitizer build checks the buffer's end), nothing that is not in the text
// is emitted, and only a cut inside a directive's name fails.
TEST(ScriptPreprocessor, TextCutAtEveryLengthIsReadWithinItsSize) {
  // Holds a line comment, a pair whose trail byte is a slash, a block comment with a pair whose
  // trail byte is a star, a complete include, a stray hash, a quoted two-byte character and, at
  // the very end, a lead byte without its trail.
  const std::string text = "a//c\n\x82/ /*\x82**/#include \"i.nut\"\r\n#x \"日\"/\x82";
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/i.nut", "I"));
  // Runs from the empty file through the whole text, both ends included.
  for (size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(game.WriteFile("pg/main.txt", text.substr(0, n)));
    CScriptPreprocessor preprocessor;
    std::vector<char> output;
    const bool ok = preprocessor.Process("pg\\main.txt", output);
    const size_t directive = text.find("#include"), closing = text.find("\"\r\n");
    // The directive starts at offset 14 and its eight bytes end at 22, so up to n = 22 no byte
    // follows the word and the hash is merely dropped. From n = 23 the word counts as a directive.
    // Its closing quote is at offset 29, which makes n = 23 to 29 the lengths that fail; from 30
    // on the name is complete.
    EXPECT_EQ(ok, n <= directive + 8 || n > closing);
    const std::string cut = text.substr(0, n);
    for (char c : output) EXPECT_TRUE(c == 'I' || cut.find(c) != std::string::npos) << int(c);
  }
}

TEST(ScriptPreprocessor, FilesAreMetOnceByTheirFullPathsAndAppendToTheOutput) {
  GameFolder game;
  // Only x.nut is written below. Both spellings open it, since the file lookup ignores case, while
  // the list of met files does not.
  ASSERT_TRUE(game.WriteFile("pg/main.txt", "#include \"x.nut\"\n#include \"X.NUT\"\n"));
  ASSERT_TRUE(game.WriteFile("pg/x.nut", "x"));
  CScriptPreprocessor preprocessor;
  // The leading mark shows that Process appends to what the caller passes in and does not clear
  // it.
  std::vector<char> output = {'>'};
  ASSERT_TRUE(preprocessor.Process("pg\\main.txt", output));
  // Names are compared byte for byte: another spelling of one file is a second file.
  EXPECT_EQ(std::string(output.begin(), output.end()), ">xx");
  const std::string root = WindowsPath(game.Root());
  // The list is in order of first meeting, with the entry file in front, and keeps the spelling
  // used in the directive.
  EXPECT_EQ(preprocessor.GetIncludedFiles(),
            (std::vector<std::string>{root + "\\pg\\main.txt", root + "\\pg\\x.nut", root + "\\pg\\X.NUT"}));
  // Processing a file already met appends nothing and succeeds.
  ASSERT_TRUE(preprocessor.Process("pg\\x.nut", output));
  EXPECT_EQ(std::string(output.begin(), output.end()), ">xx");
}

TEST(ScriptPreprocessor, IncludedFilesAreFoundInPackArchives) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/main.txt", "m #include <lib\\util.nut>\n#include \"lib\\deep\\d.nut\"\n"));
  // The archive lib.pak stands in for a folder pg\lib: pg\lib\deep\d.nut is looked up as its entry
  // deep\d.nut.
  ASSERT_TRUE(game.WriteBytes("pg/lib.pak", pack::BuildDirectoryArchive({GameFolder::Entry("util.nut", "u // c\n"),
                                                                        GameFolder::Entry("deep\\d.nut", "d")})));
  CScriptPreprocessor preprocessor;
  std::vector<char> output;
  ASSERT_TRUE(preprocessor.Process("pg\\main.txt", output));
  // The first include gives "u " once its comment is cut, the line break after each directive is
  // dropped, and "d" follows directly.
  EXPECT_EQ(std::string(output.begin(), output.end()), "m u d");
}

TEST(ScriptPreprocessor, AbsoluteNamesAreTakenAsTheyAreInsideTheProgramDirectory) {
  GameFolder game;
  // The file lies beside pg and not below it, so joining its name to the including file's folder
  // would not find it.
  ASSERT_TRUE(game.WriteFile("other/abs.nut", "A"));
  const std::string absolute = WindowsPath(game.Host("other/abs.nut"));
  ASSERT_TRUE(game.WriteFile("pg/main.txt", "#include \"" + absolute + "\"\n;"));
  CScriptPreprocessor preprocessor;
  std::vector<char> output;
  ASSERT_TRUE(preprocessor.Process("pg\\main.txt", output));
  EXPECT_EQ(std::string(output.begin(), output.end()), "A;");
  // The included file is met after main.txt, so it is the last entry, listed exactly as it was
  // written in the directive.
  EXPECT_EQ(preprocessor.GetIncludedFiles().back(), absolute);
}

TEST(ScriptPreprocessor, PathsOutsideTheProgramDirectoryFailTheCompilation) {
  TempDir outside;  // below the temporary folder, not the program directory
  // The single byte S is the marker searched for in the output below.
  ASSERT_TRUE(pack::WriteFile(outside.Path("secret.nut"), pack::Bytes{'S'}));
  const std::string secret = WindowsPath(outside.Path("secret.nut"));
  GameFolder game;
  // The game folder lies one level below the program directory.
  const std::string upward = "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\.." + outside.Path("secret.nut");
  struct Refused {
    const char* name;
    std::string main;
    std::string entry;
  };
  // The substr(2) calls cut off the "Z:" that WindowsPath puts in front: in the second case so
  // that the name is relative, in the third so that the drive does not appear again in the middle
  // of the path.
  const std::vector<Refused> cases = {
      {"absolute include", "#include \"" + secret + "\"\n", "pg\\main.txt"},
      {"relative include climbing out", "#include \"" + WindowsPath(upward).substr(2) + "\"\n", "pg\\main.txt"},
      {"dots inside an absolute include",
       "#include \"" + WindowsPath(game.ProgramDir()) + "\\..\\..\\..\\..\\..\\..\\..\\..\\..\\.." +
           WindowsPath(outside.Path("secret.nut")).substr(2) + "\"\n",
       "pg\\main.txt"},
      {"first file outside", "", secret},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    // Also written for the last case, where it plays no part because the entry path is the outside
    // file itself.
    ASSERT_TRUE(game.WriteFile("pg/main.txt", c.main));
    LogCapture log;
    CScriptPreprocessor preprocessor;
    std::vector<char> output;
    EXPECT_FALSE(preprocessor.Process(c.entry, output));
    // Failing is not enough: no content of the refused file may have reached the caller's buffer
    // before the failure.
    EXPECT_EQ(std::string(output.begin(), output.end()).find('S'), std::string::npos);
    EXPECT_TRUE(HasLineContaining(log, "CScriptPreprocessor::Process() プログラムのフォルダの外にあるファイルは読み込めません。"));
  }
}

TEST(ScriptPreprocessor, BoundaryFailuresAreLogged) {
  GameFolder game;
  // Creates the folder pg\x that the self include steps into and out of again.
  ASSERT_TRUE(game.WriteFile("pg/x/keep.txt", "k"));
  struct Logged {
    const char* name;
    std::string main;
    const char* line;
  };
  // In the last case the file is met as pg\main.txt, then pg\x\..\main.txt, then
  // pg\x\..\x\..\main.txt. Paths are compared as text, so the rule of including each file once
  // does not stop the recursion.
  const std::vector<Logged> cases = {
      {"unterminated name", "#include \"x.nut", "CScriptPreprocessor::Process() includeのファイル名が閉じていません。"},
      {"no opening quote", "#include x.nut\n", "CScriptPreprocessor::Process() includeのファイル名が閉じていません。"},
      // Every round names the same file by a longer path; the path limit ends it.
      {"self include through a longer path each time", "#include \"x\\..\\main.txt\"\n",
       "CScriptPreprocessor::Process() パスが長すぎます。"},
  };
  for (const Logged& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(game.WriteFile("pg/main.txt", c.main));
    LogCapture log;
    CScriptPreprocessor preprocessor;
    std::vector<char> output;
    EXPECT_FALSE(preprocessor.Process("pg\\main.txt", output));
    EXPECT_TRUE(HasLineContaining(log, c.line));
  }
}

}  // namespace
