#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the script runner; its exit status and what it printed.
// The shell runs `prefix` first (limits, a folder to run in).
int RunSq(const std::string& arguments, std::string* output, const std::string& prefix = "") {
  const std::string command = prefix + std::string(SQ_TOOL) + " " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  const int status = pclose(p);
  *output = text;
  return WEXITSTATUS(status);
}

TEST(SqTool, RunsAScriptAndRefusesWhatIsNoScriptFile) {
  TempDir dir;
  std::ofstream(dir.Path("hello.nut")) << "print(\"hello \" + (1 + 2));\n";
  std::ofstream(dir.Path("broken.nut")) << "function {\n";
  std::filesystem::create_directories(dir.Path("folder.nut"));
  struct Row {
    std::string arguments;
    int status;
    const char* says;
  };
  const Row rows[] = {
      {dir.Path("hello.nut"), 0, "hello 3"},
      {dir.Path("broken.nut"), 1, "error"},
      {dir.Path("folder.nut"), 2, "not a file"},
      {dir.Path("missing.nut"), 2, "cannot open"},
      {"", 2, "usage"},
  };
  for (const Row& r : rows) {
    std::string out;
    EXPECT_EQ(RunSq(r.arguments, &out), r.status) << r.arguments << "\n" << out;
    EXPECT_NE(out.find(r.says), std::string::npos) << r.arguments << "\n" << out;
  }
}

// Memory running out in a script is an error of the script, not the end of
// the process (it aborted with status 134): the script's own try catches it,
// and uncaught it is reported and the runner exits with status 1. The address
// space is capped for the child alone; the sanitizers' shadow memory cannot
// live under such a cap.
TEST(SqTool, ExhaustedMemoryIsAScriptError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space cap leaves no room for the sanitizer";
#else
  TempDir dir;
  std::ofstream(dir.Path("grow.nut")) << "local s = \"x\"\n"
                                         "try { for (local i = 0; i < 40; i++) s = s + s } catch (e) { print(\"caught \" + e + \"\\n\") }\n"
                                         "s = null\n"
                                         "local t = \"y\"\n"
                                         "for (local i = 0; i < 40; i++) t = t + t\n";
  std::string out;
  EXPECT_EQ(RunSq(dir.Path("grow.nut"), &out, "ulimit -v 393216; "), 1) << out;
  EXPECT_NE(out.find("caught out of memory"), std::string::npos) << out;
  EXPECT_NE(out.find("[out of memory]"), std::string::npos) << out;
#endif
}

}  // namespace
