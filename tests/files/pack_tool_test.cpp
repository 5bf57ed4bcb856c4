/*
 * Runs the pack tool as a separate process and judges it as a user would, by exit status, printed
 * text and the files it leaves. RunTool starts the command through the shell, and the library's
 * own ReadFile and WriteFile prepare inputs and read results. Everything happens inside a TempDir.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pack/pack_writer.h"
#include "support/temp_dir.h"

namespace {

// Runs the pack tool with arguments; its exit status and what it printed.
int RunTool(const std::string& arguments, std::string* output = nullptr) {
  // The pipe carries standard output only, so 2>&1 joins the error messages to it for the tests to
  // search. The shell splits the line at spaces, so arguments holding paths must contain none.
  const std::string command = std::string(PACK_TOOL) + " " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  // No exit status is negative, so -1 cannot be mistaken for an answer from the tool.
  if (p == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  const int status = pclose(p);
  if (output) *output = text;
  // pclose returns a wait status, not the exit code itself; the macro takes the code out of it.
  return WEXITSTATUS(status);
}

std::string Slurp(const std::string& path) {
  pack::Bytes b;
  pack::ReadFile(path, b);
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(PackTool, PacksAFolderListsAndExtractsIt) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.Path("game/data/bg"));
  ASSERT_TRUE(pack::WriteFile(dir.Path("game/data/bg/x.bmp"), pack::Bytes(3000, 7)));
  ASSERT_TRUE(pack::WriteFile(dir.Path("game/data/init.ini"), pack::Bytes{'a', ',', '1'}));
  std::string out;
  ASSERT_EQ(RunTool("create " + dir.Path("game/data") + " " + dir.Path("game/data.pak"), &out), 0) << out;
  ASSERT_EQ(RunTool("list " + dir.Path("game/data.pak"), &out), 0) << out;
  EXPECT_NE(out.find("bg\\x.bmp\t"), std::string::npos) << out;
  EXPECT_NE(out.find("init.ini\t"), std::string::npos) << out;
  ASSERT_EQ(RunTool("extract " + dir.Path("game/data.pak") + " " + dir.Path("out"), &out), 0) << out;
  EXPECT_EQ(Slurp(dir.Path("out/bg/x.bmp")), std::string(3000, 7));
  EXPECT_EQ(Slurp(dir.Path("out/init.ini")), "a,1");

  // Without an output argument the archive is placed beside the source file, under the name
  // derived from it.
  ASSERT_EQ(RunTool("single " + dir.Path("game/data/bg/x.bmp"), &out), 0) << out;
  EXPECT_TRUE(fs::exists(dir.Path("game/data/bg/x98109112.pak")));
  ASSERT_EQ(RunTool("list " + dir.Path("game/data/bg/x98109112.pak"), &out), 0) << out;
  EXPECT_EQ(out.rfind("x.bmp\t", 0), 0u) << out;

  // Other keys make archives that the default keys do not read.
  ASSERT_EQ(RunTool("--entry-seed=0x1234 create " + dir.Path("game/data") + " " + dir.Path("other.pak"), &out), 0);
  // Each extraction has its own target folder, so files left by this failing run cannot satisfy
  // the check on out3.
  EXPECT_NE(RunTool("extract " + dir.Path("other.pak") + " " + dir.Path("out2"), &out), 0);
  EXPECT_EQ(RunTool("--entry-seed=0x1234 extract " + dir.Path("other.pak") + " " + dir.Path("out3"), &out), 0) << out;
  EXPECT_EQ(Slurp(dir.Path("out3/init.ini")), "a,1");

  EXPECT_NE(RunTool("list " + dir.Path("game/data/init.ini"), &out), 0);
  EXPECT_NE(RunTool("bogus", &out), 0);
}

// Given a folder where a file or an archive belongs, every command says so and
// exits with 1 (not an abort).
TEST(PackTool, AFolderInPlaceOfAFileIsAClearError) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("folder.pak"));
  struct Row {
    std::string arguments;
    const char* says;
  };
  const Row rows[] = {
      {"list " + dir.Path("folder.pak"), "not a file"},
      {"extract " + dir.Path("folder.pak") + " " + dir.Path("out"), "not a file"},
      {"single " + dir.Path("folder.pak"), "not a file"},
      {"single " + dir.Path("folder.pak") + " " + dir.Path("out"), "not a file"},
      {"list " + dir.Path("missing.pak"), "cannot read"},
  };
  for (const Row& r : rows) {
    std::string out;
    // The status must be exactly 1, and the message must give both the reason and the path
    // concerned.
    EXPECT_EQ(RunTool(r.arguments, &out), 1) << r.arguments << "\n" << out;
    EXPECT_NE(out.find(r.says), std::string::npos) << r.arguments << "\n" << out;
    EXPECT_NE(out.find(dir.Path()), std::string::npos) << r.arguments << "\n" << out;
  }
}
