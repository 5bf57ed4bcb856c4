#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/app_environment.h"
#include "app/script_tool_link.h"
#include "foundation/shared_memory.h"
#include "platform/win32/file_api.h"
#include "platform/win32/named_objects.h"

namespace {

// Runs f in a second process (standing for the tool) on the shared block;
// answers its exit code.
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

int32_t ValueAt(const uint8_t* b) {
  return (int32_t)(b[264] | b[265] << 8 | b[266] << 16 | (uint32_t)b[267] << 24);
}

// Everything on the block in one test: one block name serves every process.
TEST(ScriptToolLink, TwoProcessesShareTheBlock) {
  // The block's name is fixed: other test programs running beside this one
  // must not meet it.
  SetNamedObjectScope("script-tool-link-" + std::to_string(getpid()));
  CSharedMemory keep;  // keeps the block alive between the steps
  ASSERT_TRUE(keep.Create("ScriptToolInterfaceShareMapping", ScriptToolBlock::kSize, 0));
  win32::SetCommandLine("game.exe SCRIPT_TOOL_EXECUTE a  b");
  {
    CAppEnvironment env(nullptr, nullptr, "", 1);
    auto* link = new CScriptToolLink;
    EXPECT_EQ(InToolProcess([](uint8_t* b) { return b[1]; }), 1);  // the game is present
    link->Detect();
    ASSERT_TRUE(link->IsToolMode());
    EXPECT_TRUE(link->HasToolArguments());
    EXPECT_EQ(link->GetToolArgument(0), "a");
    EXPECT_EQ(link->GetToolArgument(1), "");
    EXPECT_EQ(link->GetToolArgument(9), "");
    EXPECT_EQ(link->GetToolArgumentCount(), 1);  // stops at the empty one

    // The tool fills the whole message field without a zero byte.
    EXPECT_EQ(InToolProcess([](uint8_t* b) {
                memset(b + 4, 'x', 260);
                b[264] = 77;
                return b[268];  // tool mode acknowledged
              }),
              1);
    EXPECT_EQ(link->ReadMessage(), std::string(260, 'x'));

    link->WriteValue(-2);
    link->WriteMessage(std::string(300, 'm').c_str());
    EXPECT_EQ(InToolProcess([](uint8_t* b) {
                std::string m(reinterpret_cast<char*>(b + 4));
                return (m == std::string(259, 'm') && ValueAt(b) == -2) ? 0 : 1;
              }),
              0);
    link->WriteMessage("short");
    EXPECT_EQ(InToolProcess([](uint8_t* b) { return ValueAt(b) == -2 ? 0 : 1; }), 0);
    EXPECT_EQ(link->ReadMessage(), "short");
    delete link;
    EXPECT_EQ(InToolProcess([](uint8_t* b) { return b[1] * 100 + b[269] * 10 + b[542]; }), 11);
  }
  // The tool word in another letter case: not tool mode, and the block is
  // left alone.
  win32::SetCommandLine("game.exe script_tool_execute");
  {
    CAppEnvironment env(nullptr, nullptr, "", 1);
    CScriptToolLink link;
    link.Detect();
    EXPECT_FALSE(link.IsToolMode());
    EXPECT_FALSE(link.HasToolArguments());
    EXPECT_EQ(link.GetToolArgumentCount(), 0);
    link.WriteMessage("ignored");
    link.WriteValue(5);
    EXPECT_EQ(link.ReadMessage(), "");
    EXPECT_EQ(InToolProcess([](uint8_t* b) {
                return (strcmp(reinterpret_cast<char*>(b + 4), "short") == 0 && ValueAt(b) == -2) ? 0 : 1;
              }),
              0);
  }
}

}  // namespace
