// The script-tool scene against a second process standing for the tool on
// the shared block: it plays the scripts of the command line one after
// another, or the one the tool left in the block, writes each name into the
// block as it starts it, and then asks the application to quit.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "adv/script_player.h"
#include "app/app_environment.h"
#include "app/script_tool_link.h"
#include "foundation/shared_memory.h"
#include "platform/win32/file_api.h"
#include "platform/win32/named_objects.h"
#include "play_scene_fixtures.h"
#include "scenes/system/script_tool_scene.h"
#include "support/log_capture.h"
#include "support/script_fixtures.h"

namespace play_scene_test {
namespace {

// Runs f in a second process on the shared block; answers its exit code.
int InToolProcess(const std::function<int(uint8_t*)>& f) {
  pid_t pid = fork();
  if (pid == 0) {
    CSharedMemory tool;
    int code = 100;
    if (tool.Create("ScriptToolInterfaceShareMapping", ScriptToolBlock::kSize, 0)) {
      if (auto* b = static_cast<uint8_t*>(tool.Map())) code = f(b);
      tool.Unmap();
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// 0 when the block's message is the text.
int MessageIs(const char* text) {
  return InToolProcess([text](uint8_t* b) {
    return strcmp(reinterpret_cast<const char*>(b + ScriptToolBlock::kMessage), text) == 0 ? 0 : 1;
  });
}

class ScriptToolSceneTest : public PlaySceneTest {
 protected:
  // The players' loader threads wait in real time.
  ScriptToolSceneTest() { useManualClock = false; }
  void SetUp() override {
    // The block's name is fixed: other test programs running beside this one
    // must not meet it.
    SetNamedObjectScope("script-tool-scene-" + std::to_string(getpid()));
    PlaySceneTest::SetUp();
    ASSERT_TRUE(keep.Create("ScriptToolInterfaceShareMapping", ScriptToolBlock::kSize, 0));
    ASSERT_EQ(WriteScriptFile(game, "scr/a.txt", "1 nop\n10 nop\n"), "");
    ASSERT_EQ(WriteScriptFile(game, "scr/b.txt", "1 nop\n10 nop\n"), "");
  }
  void TearDown() override {
    PlaySceneTest::TearDown();
    // Out of tool mode for the tests that follow.
    CommandLine("game.exe");
    env.reset();
  }
  // Parses the command line (the environment lives on: the link reads the
  // arguments from it) and decides the tool mode again; the game folder
  // stays the current directory.
  void CommandLine(const char* line) {
    win32::SetCommandLine(line);
    env.reset();
    env = std::make_unique<CAppEnvironment>(nullptr, nullptr, "", 1);
    GetScriptToolLink()->Detect();
    ASSERT_EQ(chdir(game.Root().c_str()), 0);
  }
  std::unique_ptr<CAppEnvironment> env;
  CScriptToolScene* Tool() { return Scene<CScriptToolScene>(kSceneScriptTool); }

  CSharedMemory keep;  // keeps the block alive between the processes
};

TEST_F(ScriptToolSceneTest, TheCommandLinesScriptsOneAfterAnotherOrTheOneTheToolLeftThenQuit) {
  CommandLine("game.exe SCRIPT_TOOL_EXECUTE scr\\a.txt scr\\b.txt");
  ASSERT_TRUE(GetScriptToolLink()->IsToolMode());
  MakeWithDevices();
  system->StartGame();
  FrameWith({});
  ASSERT_NE(Tool(), nullptr);
  EXPECT_TRUE(Tool()->IsListMode());
  EXPECT_EQ(Tool()->GetNextIndex(), 1);
  EXPECT_EQ(system->GetScriptPlayer()->GetScriptName(), "scr\\a.txt");
  EXPECT_EQ(MessageIs("scr\\a.txt"), 0);
  bool sawSecond = false;
  for (int i = 0; i < 30 && app.quits == 0; ++i) {
    FrameWith({});
    if (!sawSecond && system->GetScriptPlayer()->GetScriptName() == "scr\\b.txt") {
      sawSecond = true;
      EXPECT_EQ(MessageIs("scr\\b.txt"), 0);
      EXPECT_EQ(app.quits, 0);
    }
  }
  EXPECT_TRUE(sawSecond);
  EXPECT_EQ(app.quits, 1);
  EXPECT_EQ(Tool()->GetNextIndex(), 2);

  // Then with only the tool word: the script the tool left in the block.
  // (One test for both: every process shares the one named block.)
  system.reset();
  app.quits = 0;

  CommandLine("game.exe SCRIPT_TOOL_EXECUTE");
  ASSERT_TRUE(GetScriptToolLink()->IsToolMode());
  ASSERT_EQ(InToolProcess([](uint8_t* b) {
              strcpy(reinterpret_cast<char*>(b + ScriptToolBlock::kMessage), "scr\\a.txt");
              return 0;
            }),
            0);
  LogCapture log;
  MakeWithDevices();
  system->StartGame();
  FrameWith({});
  ASSERT_NE(Tool(), nullptr);
  EXPECT_FALSE(Tool()->IsListMode());
  EXPECT_EQ(system->GetScriptPlayer()->GetScriptName(), "scr\\a.txt");
  EXPECT_EQ(log.CountOf("scr\\a.txt"), 1u);
  for (int i = 0; i < 30 && app.quits == 0; ++i) FrameWith({});
  EXPECT_EQ(app.quits, 1);
  EXPECT_EQ(MessageIs("scr\\a.txt"), 0);
}

TEST_F(ScriptToolSceneTest, OutsideToolModeStartDoesNothing) {
  CommandLine("game.exe");
  MakeWithDevices();
  system->JumpSystemScene(kSceneScriptTool, 0, 0);
  FrameWith({});
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(system->GetScriptPlayer()->GetScriptName(), "");
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneScriptTool);
}

}  // namespace
}  // namespace play_scene_test
