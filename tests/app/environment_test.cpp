#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/app_environment.h"
#include "foundation/com_init.h"
#include "foundation/path_utils.h"
#include "pixel/core/alpha_mul_table.h"
#include "platform/win32/file_api.h"

namespace {

namespace fs = std::filesystem;

std::string WriteTemp(const std::string& name, const std::string& text) {
  fs::path p = fs::temp_directory_path() / ("env_" + std::to_string(getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

TEST(SettingMap, LinesKeysAndNumbers) {
  std::string path = WriteTemp("init.ini",
                               "AppName one\r\n"
                               "AppName two\r\n"
                               "Tab\tvalue\r\n"
                               "Blanks    value\r\n"
                               "// a comment line\r\n"
                               "\r\n"
                               "FPS 12abc\r\n"
                               "Word abc\r\n"
                               "Scale 1.5\r\n"
                               "Lonely\r\n"
                               "Title \x83\x65\x83\x58\x83\x67\r\n");
  CSettingMap m(path.c_str());
  EXPECT_EQ(m.GetString("AppName"), "one");  // the first of a duplicated key
  EXPECT_EQ(m.GetString("Tab"), "value");
  EXPECT_EQ(m.GetString("Blanks"), "value");
  EXPECT_EQ(m.GetInt("FPS"), 12);
  EXPECT_EQ(m.GetInt("Word"), 0);
  EXPECT_EQ(m.GetInt("Missing"), 0);
  EXPECT_FLOAT_EQ(m.GetFloat("Scale"), 1.5f);
  EXPECT_FLOAT_EQ(m.GetFloat("Word"), 0.0f);
  EXPECT_EQ(m.GetString("Lonely"), "");
  EXPECT_EQ(m.GetString("appname"), "");  // keys are case-sensitive
  EXPECT_EQ(m.GetString("Title"), "\x83\x65\x83\x58\x83\x67");
  fs::remove(path);
  CSettingMap none("no\\such\\file.ini");
  EXPECT_TRUE(none.Entries().empty());
}

TEST(CommandLine, Splitting) {
  using V = std::vector<std::string>;
  struct Row {
    const char* text;
    V args;
  };
  const Row rows[] = {
      {"\"C:\\Program Files\\game.exe\" word", V{"C:\\Program Files\\game.exe", "word"}},
      {"game.exe  second", V{"game.exe", "", "second"}},
      {"game.exe ", V{"game.exe"}},
      {"a b c", V{"a", "b", "c"}},
      {"\"a\"b c\" d", V{"a\"b c", "d"}},  // a quote not followed by a blank stays
      {"\"open quote", V{"\"open quote"}},
      {"", V{}},
      {"\"\" x", V{"", "x"}},
      // A quote followed by a quote: the second is passed over unexamined, so
      // it never closes the argument.
      {"\"a\"\" b", V{"\"a\"\" b"}},
      {"\"ab\"\"", V{"\"ab\"\""}},
      {"\"say \"\"hi\"\" now\" end", V{"say \"\"hi\"\" now", "end"}},
  };
  for (const Row& r : rows) EXPECT_EQ(SplitCommandLine(r.text), r.args) << r.text;
  EXPECT_EQ(SplitCommandLine(nullptr), V{});
}

int g_startups = 0;
int g_shutdowns = 0;
void OnStartup() { ++g_startups; }
void OnShutdownHook() { ++g_shutdowns; }

struct DetachProbe : IPerThreadCounter {
  void RemoveCurrent() override {}
  void Clear() override {}
  void SetDetached(int32_t flag) override { detached = flag; }
  int32_t detached = 0;
};

// Building the environment detaches the COM counters that exist by then.
TEST(AppEnvironment, StartUpDetachesThePerThreadCounters) {
  DetachProbe probe;
  CPerThreadCounterRegistry::GetInstance()->Add(&probe);
  {
    CAppEnvironment env(nullptr, nullptr, "ignored", 1);
    EXPECT_EQ(probe.detached, 1);
  }
  CPerThreadCounterRegistry::GetInstance()->Remove(&probe);
}

// The settings are read from the program's directory even when the program
// is started from elsewhere.
TEST(AppEnvironment, ReadsSettingsBesideTheProgramAndSplitsArguments) {
  fs::path exe = fs::read_symlink("/proc/self/exe");
  fs::path cfg = exe.parent_path() / "cfg";
  fs::create_directories(cfg);
  std::ofstream(cfg / "init.ini") << "AppName EnvTest\r\nFPS 30\r\n";
  fs::path elsewhere = fs::temp_directory_path();
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  win32::SetCommandLine("\"prog name.exe\" SCRIPT_TOOL_EXECUTE  tail");
  CAppHookRegistry::GetInstance()->AddStartupHook(make_callback(&OnStartup));
  CAppHookRegistry::GetInstance()->AddShutdownHook(make_callback(&OnShutdownHook));
  CAppHookRegistry::GetInstance()->AddShutdownHook(nullptr);
  // The multiply table is also filled at load; emptied here, only the
  // environment's start-up can fill it again.
  memset(g_AlphaMulTable, 0, sizeof g_AlphaMulTable);
  {
    CAppEnvironment env(nullptr, nullptr, "ignored", 1);
    EXPECT_EQ(GetSettings().GetString("AppName"), "EnvTest");
    EXPECT_EQ(GetSettings().GetInt("FPS"), 30);
    EXPECT_EQ(ReadSettingString("AppName"), "EnvTest");
    EXPECT_EQ(fs::current_path(), exe.parent_path());
    EXPECT_EQ(GetArgumentCount(), 4);
    EXPECT_EQ(GetArgument(0), "prog name.exe");
    EXPECT_EQ(GetArgument(1), "SCRIPT_TOOL_EXECUTE");
    EXPECT_EQ(GetArgument(2), "");
    EXPECT_EQ(GetArgument(3), "tail");
    EXPECT_EQ(GetArgument(4), "");  // index equal to the count
    EXPECT_EQ(GetArgument(-1), "");
    EXPECT_EQ(g_startups, 1);
    EXPECT_EQ(g_shutdowns, 0);
    EXPECT_EQ(AlphaMul(255, 128), 128);  // the pixel tables are filled
    EXPECT_EQ(AlphaMul(255, 255), 255);
    EXPECT_EQ(AlphaMul(200, 100), 78);
    EXPECT_EQ(GetAvailableMemory(), 0u);
    EXPECT_EQ(GetThreadCount(), 0u);
    // A start-up hook added now never runs.
    CAppHookRegistry::GetInstance()->AddStartupHook(make_callback(&OnStartup));
  }
  EXPECT_EQ(g_shutdowns, 1);
  EXPECT_EQ(g_startups, 1);
  EXPECT_EQ(GetArgumentCount(), 0);
  EXPECT_EQ(GetSettings().GetString("AppName"), "");
  fs::remove_all(cfg);
}

}  // namespace
