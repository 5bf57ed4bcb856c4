// The program `game` itself: its help text, a second copy started from the same
// folder, and the C runtime generator seeded before the entry runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Runs argv, the environment extended by XDG_DATA_HOME=data, its output
// into out and its error output into err; answers the pid.
pid_t Start(const std::vector<std::string>& args, const fs::path& data, const std::string& out,
            const std::string& err = "/dev/null") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(*e);
  env.push_back("XDG_DATA_HOME=" + data.string());
  std::vector<char*> envp, argv;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> a = args;
  for (auto& v : a) argv.push_back(v.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Exit status, or -1 when it did not exit by itself within ms.
int WaitExit(pid_t pid, int ms) {
  for (int i = 0; i < ms; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(1000);
  }
  return -1;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramFolder : public ::testing::Test {
 protected:
  ProgramFolder() {
    std::string pattern = "/tmp/game_program_XXXXXX";
    if (mkdtemp(pattern.data())) dir = pattern;
    fs::copy_file(GAME_PROGRAM, dir / "game");
    fs::permissions(dir / "game", fs::perms::owner_all);
    fs::create_directories(dir / "cfg");
    std::ofstream(dir / "cfg" / "init.ini", std::ios::binary)
        << "AppName " << dir.filename().string()
        << "\r\nWindowWidth 320\r\nWindowHeight 240\r\nUserDataDirectory Program\r\n";
  }
  ~ProgramFolder() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(ProgramFolder, HelpListsTheCommandLineAndStartsNothing) {
  pid_t pid = Start({(dir / "game").string(), "--help"}, dir / "data", (dir / "out.txt").string());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, 10000), 0);
  std::string out = Read(dir / "out.txt");
  EXPECT_NE(out.find("usage: game"), std::string::npos);
  EXPECT_NE(out.find("SCRIPT_TOOL_EXECUTE"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "data" / "Program" / "log.txt"));
}

TEST_F(ProgramFolder, ASecondCopyFromTheSameFolderExitsAtOnceAndTheFirstKeepsRunning) {
  pid_t first = Start({(dir / "game").string()}, dir / "data", (dir / "first.txt").string());
  ASSERT_GT(first, 0);
  // The first copy has made its window and device once its system report is written.
  const fs::path report = dir / "data" / "Program" / "info.txt";
  for (int i = 0; i < 10000 && !fs::exists(report); ++i) usleep(1000);
  ASSERT_TRUE(fs::exists(report));
  std::string log = Read(dir / "data" / "Program" / "log.txt");
  pid_t second = Start({(dir / "game").string()}, dir / "data", (dir / "second.txt").string());
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, 10000), 0);
  EXPECT_EQ(WaitExit(first, 100), -1);  // still running
  // The second copy wrote nothing into the first one's log.
  EXPECT_EQ(Read(dir / "data" / "Program" / "log.txt").rfind("###"), log.rfind("###"));
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
}

// No size in the settings: the program refuses to start, with status 1, its
// reason on the error output (no display: the message box goes there) and in
// its log, closed with the end-of-process line (written by a static
// destructor after the main thread's converters are gone).
TEST_F(ProgramFolder, WithoutAWindowSizeTheProgramRefusesToStartWithStatusOne) {
  std::ofstream(dir / "cfg" / "init.ini", std::ios::binary)
      << "AppName " << dir.filename().string() << "\r\nUserDataDirectory Program\r\n";
  pid_t pid = Start({(dir / "game").string()}, dir / "data", (dir / "out.txt").string(), (dir / "err.txt").string());
  ASSERT_GT(pid, 0);
  int status = WaitExit(pid, 20000);
  if (status == -1) kill(pid, SIGKILL);
  EXPECT_EQ(status, 1);
  EXPECT_NE(Read(dir / "err.txt").find("WindowWidth"), std::string::npos);
  std::string log = Read(dir / "data" / "Program" / "log.txt");
  EXPECT_NE(log.find("GameWinMain()"), std::string::npos);
  EXPECT_NE(log.find("end of process"), std::string::npos);
  EXPECT_EQ(log.find("Direct3D"), std::string::npos);
}

// Without its settings file nothing is written: its files would land loose in
// the data folder.
TEST_F(ProgramFolder, WithoutItsSettingsFileTheProgramRefusesToStartAndWritesNothing) {
  fs::remove(dir / "cfg" / "init.ini");
  pid_t pid = Start({(dir / "game").string()}, dir / "data", (dir / "out.txt").string(), (dir / "err.txt").string());
  ASSERT_GT(pid, 0);
  int status = WaitExit(pid, 20000);
  if (status == -1) kill(pid, SIGKILL);
  EXPECT_EQ(status, 1);
  EXPECT_NE(Read(dir / "err.txt").find("cfg\\init.ini"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "data"));
}

// Ctrl+C, a closed terminal, logout or shutdown end the game as its own way
// out does: the process exits by itself and the exit save writes the
// configuration and the read marks.
TEST_F(ProgramFolder, AnEndSignalQuitsTheGameWithItsExitSave) {
  const struct {
    const char* name;
    int signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const auto& c : cases) {
    const fs::path data = dir / (std::string("data_") + c.name);
    pid_t pid = Start({(dir / "game").string()}, data, (dir / "out.txt").string());
    ASSERT_GT(pid, 0);
    const fs::path report = data / "Program" / "info.txt";
    for (int i = 0; i < 10000 && !fs::exists(report); ++i) usleep(1000);
    ASSERT_TRUE(fs::exists(report)) << c.name;
    kill(pid, c.signal);
    int status = WaitExit(pid, 20000);
    if (status == -1) kill(pid, SIGKILL);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_TRUE(fs::exists(data / "Program" / "save" / "cfg.sav")) << c.name;
    EXPECT_TRUE(fs::exists(data / "Program" / "save" / "read.sav")) << c.name;
    const std::string log = Read(data / "Program" / "log.txt");
    EXPECT_NE(log.find("CGameApp::QuitOnConsoleCtrl()"), std::string::npos) << c.name;
    EXPECT_NE(log.find("end of process"), std::string::npos) << c.name;
    // The sound device came up with the loop base and was released before the
    // end; the system sounds the folder lacks were logged.
    EXPECT_EQ(log.find("DirectSound作成に失敗しました"), std::string::npos);
    EXPECT_EQ(log.find("DirectSoundが解放されずにいるものがあります"), std::string::npos);
    for (const char* name : {"sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg"})
      EXPECT_NE(log.find(std::string("CGameMain::Main() システムサウンドを開けません<") + name + ">"), std::string::npos)
          << name;
  }
}

// The generator is seeded with 58931 before the entry point runs.
CHILD_ROLE(first_rand) {
  int a = rand(), b = rand(), c = rand();
  srand(58931);
  return a == rand() && b == rand() && c == rand() ? 0 : 1;
}

TEST(ProgramStart, TheRuntimeGeneratorStartsFromTheSameSeedEveryRun) {
  ChildProcess child("first_rand", {});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
