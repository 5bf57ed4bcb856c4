// The game system: its settings from "cfg\init.ini", the scene stack and its
// history, scene scripts steering the stack frame by frame, the clear-jump
// scenes, saving and loading a game, and the host scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "files/save_file.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "game_system_fixtures.h"
#include "sandbox_fixtures.h"
#include "scripting/clear_jump_scene.h"
#include "scripting/game_system_scene.h"
#include "support/log_capture.h"

namespace {

using namespace game_system_test;
using Lines = std::vector<std::string>;

// Binary mode keeps the bytes exactly as stored, so the result can be compared with what a test
// wrote. A file that cannot be opened gives an empty string, so comparing with non-empty text also
// fails when the file is gone.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Finds the text anywhere in a line, unlike With(), which matches the start of a line. Log lines
// carry more than the searched words, so callers pass just the telling part. An empty list gives
// false.
bool Contains(const Lines& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// ---- settings -------------------------------------------------------------------

TEST_F(GameSystemTest, InitIniGivesScriptsThumbnailAndPhaseWindows) {
  // Make() writes kSettings to "cfg/init.ini" and then builds the system, so the expected values
  // below have to follow that string when it changes.
  Make();
  ASSERT_TRUE(system->IsReady());
  EXPECT_EQ(system->GetEntryPointScriptFile(), "pg\\entry.txt");
  EXPECT_EQ(system->GetEntryPointFunction(), "scene");
  EXPECT_EQ(system->GetTitleScriptFile(), "pg\\title.txt");
  EXPECT_EQ(system->GetTitleFunction(), "scene");
  // kSettings names neither a start script nor any function name. These two values and the "scene"
  // functions above are therefore what the system uses by itself.
  EXPECT_EQ(system->GetStartScriptFile(), "scene\\main.txt");
  EXPECT_EQ(system->GetStartFunction(), "main");
  EXPECT_EQ(system->GetThumbnailWidth(), 100);
  EXPECT_EQ(system->GetThumbnailHeight(), 75);
  EXPECT_EQ(system->GetPhaseWindowX(), 12);
  EXPECT_EQ(system->GetPhaseWindowY(), 480);
  EXPECT_EQ(system->GetPhaseWindowFile(0), "sys\\phase0.bmp");
  EXPECT_EQ(system->GetPhaseWindowFile(2), "sys\\phase2.bmp");
  // kSettings lists three files, at indices 0 to 2. Index 3 lies inside the 200-entry table but
  // was not filled, so it reads as an empty name, as the indices outside the table do.
  EXPECT_EQ(system->GetPhaseWindowFile(3), "");
  // Indices from saves and scripts outside the table name nothing.
  EXPECT_EQ(system->GetPhaseWindowFile(-1), "");
  EXPECT_EQ(system->GetPhaseWindowFile(200), "");
  EXPECT_EQ(system->GetPhaseWindowFile(INT_MIN), "");
}

TEST_F(GameSystemTest, PhaseWindowListStopsAt200AndKeysAfterItAreRead) {
  std::string settings = "#PhaseWinFilename\n";
  // The table holds 200 names, so p0 to p199 fit at indices 0 to 199. The three left over, p200,
  // p201 and p202, are each reported in a log line of their own, which is where the count of 3
  // below comes from.
  for (int i = 0; i < 203; ++i) settings += "p" + std::to_string(i) + ".bmp\n";
  // These keys stand behind the overlong list. If reading stopped at entry 200, or took the
  // surplus names for keys, the 7 and the 64 would be lost.
  settings += "##\nPhaseWinPosX\t7\nSaveSmallImageSizeW\t64\n";
  // The capture has to exist before Make(), because the settings are read, and the dropped names
  // logged, while the system is being built.
  LogCapture log;
  Make(settings.c_str());
  EXPECT_EQ(system->GetPhaseWindowFile(199), "p199.bmp");
  EXPECT_EQ(system->GetPhaseWindowFile(200), "");
  EXPECT_EQ(system->GetPhaseWindowX(), 7);
  EXPECT_EQ(system->GetThumbnailWidth(), 64);
  // Keys left out keep their defaults.
  EXPECT_EQ(system->GetThumbnailHeight(), CGameSystem::kDefaultThumbnailHeight);
  EXPECT_EQ(system->GetTitleScriptFile(), "");
  Lines cut;
  for (const std::string& l : log.Lines())
    if (l.find("#PhaseWinFilename") != std::string::npos) cut.push_back(l);
  // An assertion that ends the test, since cut[0] and cut[2] are read right after it and would lie
  // outside a shorter list.
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_NE(cut[0].find("[file:p200.bmp]"), std::string::npos) << cut[0];
  EXPECT_NE(cut[2].find("[file:p202.bmp]"), std::string::npos) << cut[2];
}

TEST_F(GameSystemTest, PhaseWindowListMayRunToTheEndOfTheFile) {
  // There is no closing "##" here. The names collected up to the end of the file must still count,
  // and so must the key that stands before the list.
  Make("PhaseWinPosY\t3\n#PhaseWinFilename\na.bmp\nb.bmp\n");
  EXPECT_EQ(system->GetPhaseWindowFile(1), "b.bmp");
  EXPECT_EQ(system->GetPhaseWindowY(), 3);
}

TEST_F(GameSystemTest, WithoutInitIniNothingRunsAndStoredDataIsKept) {
  // The path follows from SetUp(): XDG_DATA_HOME is the game folder's root, and the setting reader
  // answers "user" for UserDataDirectory, so the system data file ends up in "user/save" below
  // that root.
  const std::string stored = game.Root() + "/user/save/cfg.sav";
  std::filesystem::create_directories(game.Root() + "/user/save");
  { std::ofstream(stored, std::ios::binary) << "stored settings"; }
  LogCapture log;
  // A null argument skips writing "cfg/init.ini", and the system is still built. The rest of the
  // test uses this system, which is not ready.
  Make(nullptr);
  EXPECT_FALSE(system->IsReady());
  EXPECT_TRUE(Contains(log.Lines(), "cfg\\init.ini")) << "no line for the missing settings";
  // From here the calls a host would make are run on the system that is not ready. They must come
  // back without failing, and the jump and the return must queue nothing, which is why no
  // transition is pending afterwards.
  system->StartGame();
  EXPECT_TRUE(Contains(log.Lines(), "CGameSystem::StartGame()"));
  system->Update();
  system->Draw();
  system->JumpSystemScene(3, 1, 20);
  system->ReturnScene(1, 20);
  EXPECT_FALSE(system->IsInTransition());
  // Destruction is the moment at which a ready system writes its data, so the system has to be
  // gone before the stored file is read again.
  system.reset();
  // Data that was never loaded is not saved over the stored file.
  EXPECT_EQ(ReadHostFile(stored), "stored settings");
}

TEST_F(GameSystemTest, DestructionSavesTheLoadedSystemData) {
  Make();
  system->GetSystemData().GlobalData[42] = 4242;
  system.reset();
  ASSERT_TRUE(std::filesystem::exists(game.Root() + "/user/save/cfg.sav"));
  // Built directly rather than through Make(), because "cfg/init.ini" is still in the game folder
  // from the first system. The 4242 can reach this second system just through the file written by
  // the first one's destructor.
  system = std::make_unique<CGameSystem>();
  EXPECT_EQ(system->GetSystemData().GlobalData[42], 4242);
}

// ---- display mode and system sounds ---------------------------------------------------

// A window whose full-screen depth the test sets; switches are recorded.
class CStandInWindow : public CWindowBase {
 public:
  // Stores the new depth as well as journaling it, so that the system finds window and setting in
  // agreement at its next comparison.
  bool SetDisplayMode(int depth) override {
    Note("switch " + std::to_string(depth));
    m_DisplayDepth = depth;
    return true;
  }
  // Changes the depth without a journal line. A "switch" line in a journal therefore means that
  // the game system itself asked for the change.
  void SwitchFromOutside(int depth) { m_DisplayDepth = depth; }
};

class CStandInApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override { Note("quit"); }
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return &window; }
  HWND GetHWnd() override { return nullptr; }
  CTimerThread* GetTimerThread() override { return nullptr; }
  CStandInWindow window;
};

// Writes down ConfigData[0] as it stands when the call arrives. A "changed 32" thus shows both
// that the listener was told and that the setting already held the new depth by then.
class CountingListener : public ISystemDataListener {
 public:
  void OnSystemDataChanged(CSystemData& data) override { Note("changed " + std::to_string(data.ConfigData[0])); }
};

TEST_F(GameSystemTest, AWindowSwitchFromOutsideReachesTheSettingsInTheSameUpdate) {
  Make();
  CStandInApp app;
  CountingListener listener;
  system->SetApp(&app);
  system->AddSystemDataListener(&listener);
  // Had the second registration been kept as well, the frame after the outside switch would
  // journal "changed 32" twice and the comparison with a single line would fail.
  system->AddSystemDataListener(&listener);  // registered once
  system->GetSystemData().ConfigData[0] = 0;
  EXPECT_EQ(Frame(), Lines{});
  app.window.SwitchFromOutside(32);
  // There is no "switch 32" line: the window already has that depth, so the system takes it into
  // ConfigData[0] and informs the listeners without setting the mode again. The next frame finds
  // both equal and stays silent.
  EXPECT_EQ(Frame(), Lines{"changed 32"});
  EXPECT_EQ(system->GetSystemData().ConfigData[0], 32);
  EXPECT_EQ(Frame(), Lines{});
  // The settings' own change switches the window, then tells the listeners.
  system->GetSystemData().ConfigData[0] = 0;
  SceneJournal().clear();
  system->ApplyDisplayMode();
  EXPECT_EQ(SceneJournal(), (Lines{"switch 0", "changed 0"}));
  SceneJournal().clear();
  // Window and setting are both 0 after the first call, so this one leaves the window alone. The
  // listeners are told all the same, because other settings may have changed.
  system->ApplyDisplayMode();
  EXPECT_EQ(SceneJournal(), Lines{"changed 0"});
  // The listener is a local of this test, while the system lives until TearDown(). It is taken off
  // the list before its lifetime ends.
  system->RemoveSystemDataListener(&listener);
}

TEST_F(GameSystemTest, WithoutInitIniTheStartAsksTheApplicationToQuit) {
  Make(nullptr);
  CStandInApp app;
  system->SetApp(&app);
  SceneJournal().clear();
  system->StartGame();
  // The whole journal is compared, not just the "ctl " lines, so this also shows that no scene
  // command was queued before the request to quit.
  EXPECT_EQ(SceneJournal(), Lines{"quit"});
}

// ---- the stack operations ----------------------------------------------------------

struct StackCase {
  const char* name;
  // The single operation under test. It gets a system whose history already holds one script
  // entry, pg\main.txt with the function "scene".
  std::function<void(CGameSystem&)> op;
  // The complete history expected afterwards, oldest entry first, in the "kind:file:function" form
  // of History(). Kinds that carry no script leave both texts empty, as in "3::".
  Lines history;
  const char* current;  // "file function" afterwards
  // The controller commands expected from the operation alone, in order. The scene command comes
  // before its transition.
  Lines commands;
};

TEST_F(GameSystemTest, StackOperationsRecordTheHistoryThenQueueTheirCommands) {
  // The entry made by the jump that prepares each row. Rows that jump replace it, rows that call
  // keep it and add their own entry above it, and the returning row removes it.
  const char* const kStart = "0:pg\\main.txt:scene";
  // User scene n is stored and queued as kind -n: 3 becomes -3, and -4 becomes 4, which is a
  // system scene. Talk scenes are kind 1, or 2 for a replay. The Fast calls queue CallKeep where
  // the plain ones queue Call. Only kind 0 entries carry a script, and only an operation that
  // names a script changes the current one, so after CallSystemScene the current script is still
  // pg\main.txt.
  const std::vector<StackCase> cases = {
      {"JumpScriptScene", [](CGameSystem& s) { s.JumpScriptScene("a.txt", "f", 1, 20); }, {"0:a.txt:f"}, "a.txt f",
       {"ctl Jump 0", "ctl StartTransition 1 20"}},
      {"JumpSystemScene", [](CGameSystem& s) { s.JumpSystemScene(3, 1, 20); }, {"3::"}, "pg\\main.txt scene",
       {"ctl Jump 3", "ctl StartTransition 1 20"}},
      {"JumpUserScene of -4 is system scene 4", [](CGameSystem& s) { s.JumpUserScene(-4, 2, 5); }, {"4::"},
       "pg\\main.txt scene", {"ctl Jump 4", "ctl StartTransition 2 5"}},
      {"JumpUserScene", [](CGameSystem& s) { s.JumpUserScene(2, 0, 0); }, {"-2::"}, "pg\\main.txt scene",
       {"ctl Jump -2", "ctl StartTransition 0 0"}},
      {"CallScriptScene", [](CGameSystem& s) { s.CallScriptScene("a.txt", "scene", 1, 20); },
       {kStart, "0:a.txt:scene"}, "a.txt scene", {"ctl Call 0", "ctl StartTransition 1 20"}},
      {"CallTalkScene replay", [](CGameSystem& s) { s.CallTalkScene("scr\\a.txt", true, 1, 20); }, {kStart, "2::"},
       "pg\\main.txt scene", {"ctl Call 2", "ctl StartTransition 1 20"}},
      {"CallSystemScene", [](CGameSystem& s) { s.CallSystemScene(7, 0, 0); }, {kStart, "7::"}, "pg\\main.txt scene",
       {"ctl Call 7", "ctl StartTransition 0 0"}},
      {"JumpSystemScene of Normal names the current script", [](CGameSystem& s) { s.JumpSystemScene(0, 1, 20); },
       {kStart}, "pg\\main.txt scene", {"ctl Jump 0", "ctl StartTransition 1 20"}},
      {"CallFastSystemScene of Normal names the current script",
       [](CGameSystem& s) { s.CallFastSystemScene(0, 0, 0); }, {kStart, kStart}, "pg\\main.txt scene",
       {"ctl CallKeep 0", "ctl StartTransition 0 0"}},
      {"CallUserScene", [](CGameSystem& s) { s.CallUserScene(3, 1, 2); }, {kStart, "-3::"}, "pg\\main.txt scene",
       {"ctl Call -3", "ctl StartTransition 1 2"}},
      {"CallFastScriptScene", [](CGameSystem& s) { s.CallFastScriptScene("b.txt", "g", 4, 8); },
       {kStart, "0:b.txt:g"}, "b.txt g", {"ctl CallKeep 0", "ctl StartTransition 4 8"}},
      {"CallFastTalkScene", [](CGameSystem& s) { s.CallFastTalkScene("scr\\a.txt", false, 0, 0); },
       {kStart, "1::"}, "pg\\main.txt scene", {"ctl CallKeep 1", "ctl StartTransition 0 0"}},
      {"CallFastSystemScene", [](CGameSystem& s) { s.CallFastSystemScene(3, 1, 20); }, {kStart, "3::"},
       "pg\\main.txt scene", {"ctl CallKeep 3", "ctl StartTransition 1 20"}},
      {"CallFastUserScene", [](CGameSystem& s) { s.CallFastUserScene(1, 1, 1); }, {kStart, "-1::"},
       "pg\\main.txt scene", {"ctl CallKeep -1", "ctl StartTransition 1 1"}},
      {"ReturnScene of the last entry", [](CGameSystem& s) { s.ReturnScene(1, 20); }, {}, "pg\\main.txt scene",
       {"ctl Return", "ctl StartTransition 1 20"}},
      {"JumpTitle", [](CGameSystem& s) { s.JumpTitle(); }, {"12::"}, "pg\\main.txt scene",
       {"ctl Jump 12", "ctl StartTransition 1 60"}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a system of its own, so history entries and queued commands of one row cannot
    // show up in the next.
    Make();
    system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
    // Drops the commands of the preparing jump, so that the lines read below belong to the
    // operation alone.
    SceneJournal().clear();
    c.op(*system);
    EXPECT_EQ(History(), c.history);
    EXPECT_EQ(system->GetCurrentScriptFile() + " " + system->GetCurrentFunction(), c.current);
    EXPECT_EQ(With("ctl "), c.commands);
    // No frame has run since the operation, so the controller has not yet applied anything. The
    // transition counts as pending from the moment it is queued, even with kind 0 and 0 frames.
    EXPECT_TRUE(system->IsInTransition());
    system.reset();
  }
}

TEST_F(GameSystemTest, ReturnTakesTheScriptOfTheEntryBelowAndAnEmptyHistoryStillReturns) {
  Make();
  // With nothing in the history there is no entry to take off, yet the return and its transition
  // still go to the controller. The history stays empty rather than failing.
  system->ReturnScene(0, 0);
  EXPECT_EQ(With("ctl "), (Lines{"ctl Return", "ctl StartTransition 0 0"}));
  EXPECT_TRUE(History().empty());
  system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  // Calling a system scene leaves the current script as it was, but returning to one does not. The
  // history is now main, Config, and then a.txt. The first return uncovers Config with its empty
  // script, and the second uncovers main and brings its file and function back.
  system->CallSystemScene(3, 1, 20);
  system->CallScriptScene("a.txt", "scene", 1, 20);
  EXPECT_EQ(system->GetCurrentScriptFile(), "a.txt");
  system->ReturnScene(1, 20);
  // The Config entry carries no script: the current one is "" now.
  EXPECT_EQ(system->GetCurrentScriptFile(), "");
  system->ReturnScene(1, 20);
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\main.txt");
  EXPECT_EQ(system->GetCurrentFunction(), "scene");
  EXPECT_EQ(History(), Lines{"0:pg\\main.txt:scene"});
}

// ---- scene scripts ------------------------------------------------------------------

const char* const kMainScript = R"(// The first scene: calls the sub scene once, then goes to the save scene.
function scene() {
  if (GetLocalSenarioData(0) == 0) {
    SetLocalSenarioData(0, 1);
    SetGlobalString(3, "from main");
    CallScene("pg\\sub.txt", "Trans_Fade", 20);
    SetGlobalData(2, IsTransition() ? 1 : 0);
    Suspend();
    return;
  }
  JumpScene("Save", "no such transition", 5);
}
)";

// GlobalData[1] is raised rather than set, so that a second run of the last part would show as 2.
// The call gives Trans_Mosaic1 and 3 frames, which the controller sees as "StartTransition 6 3".
const char* const kSubScript = R"(function scene() {
  CallFastScene("Config", "Trans_Mosaic1", 3);
  Suspend();   /* the frame of the call */
  Suspend();   /* paused below the configuration scene until it returns */
  SetGlobalData(1, GetGlobalData(1) + 1);
  ReturnScene("Trans_Fade", 10);
  Suspend();
}
)";

// The stack top of the current script scene's machine (0 when balanced),
// or -1 when no script scene is current.
int ScriptStackTop(CSceneController& controller) {
  auto* scene = dynamic_cast<CStandInScriptScene*>(controller.GetStage().Find(kSceneNormal));
  // A script scene that is not on the stack and one whose machine is not open both give -1. A
  // check for 0 then fails instead of passing without having looked at a machine.
  if (!scene || !scene->GetSandbox().GetVM().GetHandle()) return -1;
  return int(sq_gettop(scene->GetSandbox().GetVM().GetHandle()));
}

// The journal of a frame without the updates.
Lines Events(const Lines& frame) {
  Lines r;
  for (const std::string& l : frame)
    if (l.rfind("update", 0) != 0) r.push_back(l);
  return r;
}

TEST_F(GameSystemTest, ScriptScenesJumpCallAndReturnByNameFrameByFrame) {
  ASSERT_TRUE(game.WriteFile("pg/main.txt", kMainScript));
  ASSERT_TRUE(game.WriteFile("pg/sub.txt", kSubScript));
  // The configuration stand-in goes back on its second update, as its
  // return button would.
  OnUpdate()[kSceneConfig] = [](CGameSystem* s, int n) {
    // n is the number of updates this scene has had, counted from 1. Its first update falls in
    // frame 3, so the return is queued in frame 4.
    if (n == 2) s->ReturnScene(1, 20);
  };
  Make();
  system->SetStartScript("pg\\main.txt", "scene");
  // StartGame() only queues the jump and records the history entry. The script scene itself is
  // made in the first frame, so no "start 0" exists yet.
  system->StartGame();
  EXPECT_EQ(With("ctl "), (Lines{"ctl Jump 0", "ctl StartTransition 0 0"}));
  EXPECT_EQ(History(), Lines{"0:pg\\main.txt:scene"});

  // 1: the main scene starts and calls the sub scene.
  EXPECT_EQ(Events(Frame()), (Lines{"start 0", "script pg\\main.txt scene", "ctl Call 0", "ctl StartTransition 1 20"}));
  EXPECT_EQ(History(), (Lines{"0:pg\\main.txt:scene", "0:pg\\sub.txt:scene"}));
  EXPECT_EQ(system->GetSystemData().GlobalData[2], 1) << "IsTransition() right after the call";
  // 2: the call replaces the main scene; the sub scene calls the
  // configuration scene and keeps itself.
  EXPECT_EQ(Events(Frame()), (Lines{"start 0", "script pg\\sub.txt scene", "ctl CallKeep 3", "ctl StartTransition 6 3",
                                    "end 0", "delete 0"}));
  // The history is ahead of the controller: it holds the Config entry as soon as the script has
  // made the call, while the scene itself starts in the next frame. In the frame just run, the new
  // scene started and its script made its call before the old scene was ended and deleted.
  EXPECT_EQ(History(), (Lines{"0:pg\\main.txt:scene", "0:pg\\sub.txt:scene", "3::"}));
  EXPECT_EQ(ScriptStackTop(Controller()), 0) << "the suspended sub scene's natives left values behind";
  // 3: the configuration scene runs above the paused sub scene.
  EXPECT_EQ(Events(Frame()), (Lines{"start 3", "pause 0"}));
  // 4: it returns.
  EXPECT_EQ(Events(Frame()), (Lines{"ctl Return", "ctl StartTransition 1 20"}));
  // The return removed the Config entry at once, so the current script is again that of the sub
  // scene, although that scene resumes a frame later.
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\sub.txt");
  // 5: the sub scene resumes, counts and returns.
  EXPECT_EQ(Events(Frame()), (Lines{"resume 0", "end 3", "delete 3", "ctl Return", "ctl StartTransition 1 10"}));
  EXPECT_EQ(system->GetSystemData().GlobalData[1], 1);
  EXPECT_EQ(ScriptStackTop(Controller()), 0);
  EXPECT_EQ(History(), Lines{"0:pg\\main.txt:scene"});
  // 6: the main scene is made again with its script, which now jumps to
  // the save scene with transition 0 (a name not in the table).
  EXPECT_EQ(Events(Frame()), (Lines{"start 0", "script pg\\main.txt scene", "ctl Jump 7", "ctl StartTransition 0 5",
                                    "end 0", "delete 0"}));
  // The main scene was deleted by the plain call, so its script began again from the top. It went
  // on to the jump because LocalSenarioData[0], set to 1 in frame 1, is kept in the game state
  // record and not in the scene. The jump then replaced the last entry, leaving the save scene
  // alone.
  EXPECT_EQ(History(), Lines{"7::"});
  // 7: the save scene.
  EXPECT_EQ(Events(Frame()), (Lines{"start 7", "end 0", "delete 0"}));
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneSave);
  EXPECT_EQ(system->GetSystemData().GlobalString[3], "from main");
}

// A script scene that calls a further script scene keeping itself: both
// live on the stack with machines of their own, and when the further one
// returns, the first runs on where it was (it is not made again).
TEST_F(GameSystemTest, AScriptSceneCalledOverAScriptSceneReturnsToTheKeptOne) {
  // Three global values track the run. GlobalData[10] is raised at each start of keeper.txt, so 2
  // would mean it was made again. GlobalData[12] is set by the further scene and releases the
  // waiting loop. GlobalData[11] is set after that loop and ends the test's frame loop.
  ASSERT_TRUE(game.WriteFile("pg/keeper.txt", R"(function scene() {
  SetGlobalData(10, GetGlobalData(10) + 1);
  CallFastScene("pg\\over.txt", "Trans_Fade", 2);
  while (GetGlobalData(12) == 0) Suspend();
  SetGlobalData(11, 1);
  while (true) Suspend();
}
)"));
  // Waits until its own opening transition is over before it returns. It sets GlobalData[12] ahead
  // of the return, so the value is already there when the kept scene runs again. The endless loop
  // at the end keeps the function from finishing by itself.
  ASSERT_TRUE(game.WriteFile("pg/over.txt", R"(function scene() {
  Suspend();
  while (IsTransition()) Suspend();
  SetGlobalData(12, 1);
  ReturnScene("Trans_Fade", 2);
  while (true) Suspend();
}
)"));
  Make();
  system->SetStartScript("pg\\keeper.txt", "scene");
  system->StartGame();
  Lines journal;
  int mostScenes = 0;
  // The limit of 40 frames turns a script that never gets on into failed checks instead of a test
  // that hangs.
  for (int i = 0; i < 40 && system->GetSystemData().GlobalData[11] == 0; ++i) {
    for (const std::string& l : Frame()) journal.push_back(l);
    mostScenes = std::max(mostScenes, Controller().GetStage().Count());
  }
  const CSystemData& data = system->GetSystemData();
  EXPECT_EQ(data.GlobalData[12], 1) << "the further scene ran";
  EXPECT_EQ(data.GlobalData[11], 1) << "the kept scene ran on after the return";
  EXPECT_EQ(data.GlobalData[10], 1) << "the kept scene was started once";
  EXPECT_EQ(mostScenes, 2);
  EXPECT_TRUE(Contains(journal, "script pg\\over.txt scene"));
  // Both scenes are kind 0 and journal under the same number, so the lines do not tell which scene
  // wrote them. A single "resume 0" fits one pause of the kept scene and one return to it.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "resume 0"), 1);
  Frame();
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
  EXPECT_EQ(Controller().GetStage().Count(), 1);
  EXPECT_EQ(History(), Lines{"0:pg\\keeper.txt:scene"});
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\keeper.txt");
  EXPECT_EQ(ScriptStackTop(Controller()), 0);
}

// The value of a script expression in a sandbox holding the scene-script
// functions of the fixture's game system.
class ScriptFunctionTest : public GameSystemTest {
 protected:
  // The order matters: the base SetUp() installs the scene and controller makers before Make()
  // builds the system that uses them, and the machine must be open before the functions are
  // registered in it.
  void SetUp() override {
    GameSystemTest::SetUp();
    Make();
    sandbox = std::make_unique<CScriptSandbox>();
    sandbox->OpenVM(1024);
    system->RegisterScriptFunctions(sandbox->GetVM());
  }
  void TearDown() override {
    // The sandbox's machine holds functions registered by the game system, so it is closed down
    // before the base class destroys that system.
    sandbox.reset();
    GameSystemTest::TearDown();
  }
  // Results come back as text with the type in front, such as "int:7", "bool:true" or "string:v".
  // A call without a result gives "null".
  std::string Run(const std::string& expression) { return Eval(*sandbox, expression); }
  std::unique_ptr<CScriptSandbox> sandbox;
};

TEST_F(ScriptFunctionTest, EveryFunctionIsRegisteredInOrder) {
  const char* const names[] = {
      "JumpScene",          "JumpUserScene",        "CallScene",            "CallUserScene",
      "CallTalkScene",      "CallFastScene",        "CallFastUserScene",    "CallFastTalkScene",
      "ReturnScene",        "IsTransition",         "SetGlobalData",        "GetGlobalData",
      "SetGlobalString",    "GetGlobalString",      "SetConfigData",        "GetConfigData",
      "SetLocalSystemData", "GetLocalSystemData",   "SetLocalSenarioData",  "GetLocalSenarioData",
      "SetLocalSystemString", "GetLocalSystemString", "SetLocalSenarioString", "GetLocalSenarioString",
  };
  // A function added to the system's table stops this from compiling until its name is added
  // above, at the same position as in the table.
  static_assert(std::size(names) == CGameSystem::kScriptFunctionCount);
  const CGameSystem::ScriptFunctionRow* table = CGameSystem::GetScriptFunctionTable();
  for (int i = 0; i < CGameSystem::kScriptFunctionCount; ++i) {
    EXPECT_STREQ(table[i].name, names[i]);
    EXPECT_EQ(Run("typeof " + std::string(names[i])), "string:function") << names[i];
  }
  // The sandbox's own functions stay beside them.
  EXPECT_EQ(Run("typeof Suspend"), "string:function");
}

TEST_F(ScriptFunctionTest, NamesPickSceneKindsAndTransitions) {
  struct Case {
    const char* call;
    Lines commands;
    Lines history;
  };
  const std::string start = "0:pg\\main.txt:scene";
  // Scene names must match exactly. "Config" is kind 3, while "config" is taken as a script file
  // to be run with the function "scene". An unknown transition gives 0. Arguments that are not
  // strings read as empty names, so JumpScene(3, 1, 20) records "0::scene". A zero character
  // counts as part of the text: "Save\0" is not "Save", and its history entry keeps the character,
  // which is why that expected string is put together in pieces.
  const Case cases[] = {
      {"JumpScene(\"Config\", \"Trans_Fade\", 20)", {"ctl Jump 3", "ctl StartTransition 1 20"}, {"3::"}},
      // The current script stays and runs again; the entry names it.
      {"JumpScene(\"Normal\", \"\", 0)", {"ctl Jump 0", "ctl StartTransition 0 0"}, {"0:pg\\main.txt:scene"}},
      {"JumpScene(\"config\", \"Trans_Fade\", 20)", {"ctl Jump 0", "ctl StartTransition 1 20"}, {"0:config:scene"}},
      {"JumpScene(\"pg\\\\b.txt\", \"Trans_fade\", 20)", {"ctl Jump 0", "ctl StartTransition 0 20"},
       {"0:pg\\b.txt:scene"}},
      {"JumpScene(\"Clear_JumpTitleScene\", \"Trans_Flush\", 9)", {"ctl Jump 12", "ctl StartTransition -1 9"},
       {"12::"}},
      {"JumpScene(3, 1, 20)", {"ctl Jump 0", "ctl StartTransition 0 20"}, {"0::scene"}},
      {"JumpScene(\"Save\", \"Trans_Fade\\0x\", 2)", {"ctl Jump 7", "ctl StartTransition 0 2"}, {"7::"}},
      {"JumpScene(\"Save\\0\", \"Trans_Fade\", 2)", {"ctl Jump 0", "ctl StartTransition 1 2"},
       {std::string("0:Save") + '\0' + ":scene"}},
      {"JumpUserScene(2, \"Trans_Mosaic1\", 4)", {"ctl Jump -2", "ctl StartTransition 6 4"}, {"-2::"}},
      {"CallScene(\"Load\", \"Trans_Fade\", 20)", {"ctl Call 8", "ctl StartTransition 1 20"}, {start, "8::"}},
      {"CallUserScene(5, \"\", 0)", {"ctl Call -5", "ctl StartTransition 0 0"}, {start, "-5::"}},
      {"CallFastScene(\"CgView\", \"Trans_Fade\", 20)", {"ctl CallKeep 4", "ctl StartTransition 1 20"},
       {start, "4::"}},
      {"CallFastScene(\"pg\\\\c.txt\", \"\", 1)", {"ctl CallKeep 0", "ctl StartTransition 0 1"},
       {start, "0:pg\\c.txt:scene"}},
      {"CallFastUserScene(1, \"Trans_Fade\", 2)", {"ctl CallKeep -1", "ctl StartTransition 1 2"}, {start, "-1::"}},
      {"CallTalkScene(\"scr\\\\a.txt\", true, \"Trans_Fade\", 20)", {"ctl Call 2", "ctl StartTransition 1 20"},
       {start, "2::"}},
      // A replay flag that is not a bool reads as false.
      {"CallFastTalkScene(\"scr\\\\a.txt\", 1, \"Trans_Fade\", 20)",
       {"ctl CallKeep 1", "ctl StartTransition 1 20"}, {start, "1::"}},
      {"ReturnScene(\"Trans_Fade\", 20)", {"ctl Return", "ctl StartTransition 1 20"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The rows share one system. A call row leaves two entries and a jump replaces just the last
    // one, so without this the history would grow from row to row. On an empty history the jump
    // that follows makes the single start entry.
    system->GetGameStateRecord().ClearHistory();
    system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
    SceneJournal().clear();
    EXPECT_EQ(Run(c.call), "null");
    EXPECT_EQ(With("ctl "), c.commands);
    EXPECT_EQ(History(), c.history);
  }
  // The queued transition is seen until the controller has applied it.
  EXPECT_EQ(Run("IsTransition()"), "bool:true");
  // No frame has run since the first row, so the transitions queued by the rows are still waiting
  // in the controller. This one update applies them and the script function turns to false.
  system->Update();
  EXPECT_EQ(Run("IsTransition()"), "bool:false");
}

TEST_F(ScriptFunctionTest, DataAccessorsReadAndWriteInsideTheirArraysOnly) {
  struct Array {
    const char* name;
    int size;
    bool text;
  };
  // The sizes come from the classes' own constants, so the edges tested below move along when an
  // array is resized. The text flag picks the kind of value written and the empty value expected.
  const Array arrays[] = {
      {"GlobalData", CSystemData::kGlobalData, false},
      {"GlobalString", CSystemData::kGlobalStrings, true},
      {"ConfigData", CSystemData::kConfigData, false},
      {"LocalSystemData", CGameStateRecord::kSystemData, false},
      {"LocalSenarioData", CGameStateRecord::kSenarioData, false},
      {"LocalSystemString", CGameStateRecord::kSystemStrings, true},
      {"LocalSenarioString", CGameStateRecord::kSenarioStrings, true},
  };
  for (const Array& a : arrays) {
    SCOPED_TRACE(a.name);
    const std::string set = std::string("Set") + a.name, get = std::string("Get") + a.name;
    const std::string value = a.text ? "\"v\"" : "77";
    const std::string stored = a.text ? "string:v" : "int:77";
    // A read outside the array gives the empty value of its type, an empty text or 0, and not
    // null. A script can go on working with the result.
    const std::string empty = a.text ? "string:" : "int:0";
    // Indices run from 0, so size - 1 is the highest that may be written. The size itself is the
    // first index refused in the loop below.
    const std::string last = std::to_string(a.size - 1);
    EXPECT_EQ(Run(set + "(" + last + ", " + value + ")"), "null");
    EXPECT_EQ(Run(get + "(" + last + ")"), stored);
    EXPECT_EQ(Run(set + "(0, " + value + ")"), "null");
    // A string index reads as 0.
    EXPECT_EQ(Run(get + "(\"0\")"), stored);
    // The first index past the end, the one before the start, and both ends of the int range. A
    // refused write returns null just as a good one does, so the read of the same index is what
    // shows that nothing was stored.
    for (const std::string& bad : {std::to_string(a.size), std::string("-1"), std::to_string(INT_MAX),
                                   std::to_string(INT_MIN)}) {
      EXPECT_EQ(Run(set + "(" + bad + ", " + value + ")"), "null") << bad;
      EXPECT_EQ(Run(get + "(" + bad + ")"), empty) << bad;
    }
  }
  // A write past the end must not make an array grow either. The sizes are therefore compared
  // after all the refused writes.
  EXPECT_EQ(system->GetSystemData().GlobalData.size(), size_t(CSystemData::kGlobalData));
  EXPECT_EQ(system->GetGameStateRecord().LocalSenarioString.size(), size_t(CGameStateRecord::kSenarioStrings));
  EXPECT_EQ(system->GetSystemData().GlobalData[1], 0) << "a bad write landed next to the array's start";
  // The accessors write the arrays directly.
  EXPECT_EQ(Run("SetGlobalData(5, 7)"), "null");
  EXPECT_EQ(system->GetSystemData().GlobalData[5], 7);
  EXPECT_EQ(Run("GetGlobalData(5)"), "int:7");
}

// ---- clear-jump scenes -------------------------------------------------------------------

TEST_F(GameSystemTest, ClearJumpScenesResetThePlayOnTheir70thUpdate) {
  struct Case {
    int kind;
    const char* history;
  };
  for (const Case& c : {Case{kSceneClearJumpTitle, "0:pg\\title.txt:scene"},
                        Case{kSceneClearJumpInit, "0:pg\\entry.txt:scene"}}) {
    SCOPED_TRACE(c.kind);
    Make();
    // A history of two entries and values in the record are set up first, so that the jump has
    // something to throw away. With an untouched record the checks at the end would pass without
    // any reset.
    system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
    system->CallSystemScene(3, 0, 0);
    system->GetGameStateRecord().LocalSenarioData[9] = 9;
    system->GetGameStateRecord().LocalSystemString[2] = "kept until the jump";
    if (c.kind == kSceneClearJumpTitle)
      system->JumpTitle();
    else
      system->JumpSystemScene(kSceneClearJumpInit, 1, 20);
    Frame();
    Frame();
    ASSERT_EQ(Controller().GetCurrentSceneId(), c.kind);
    // The two frames above were updates 1 and 2. Each pass first checks the journal of the frame
    // before it and then runs the next update. With kJumpUpdate at 70, the last pass checks update
    // 69 and runs update 70, whose commands are compared after the loop.
    for (int update = 2; update < CClearJumpScene::kJumpUpdate; ++update) {
      EXPECT_TRUE(With("ctl ").empty()) << "at update " << update;
      Frame();
    }
    EXPECT_EQ(With("ctl "), (Lines{"ctl ClearReturnStack", "ctl Jump 0", "ctl StartTransition 1 20"}));
    // The two earlier entries are gone, and the one left names the title script or the entry
    // script from the settings. The return stack was cleared ahead of the jump, so history and
    // controller agree that nothing lies below.
    EXPECT_EQ(History(), Lines{c.history});
    EXPECT_EQ(system->GetGameStateRecord().LocalSenarioData[9], 0);
    EXPECT_EQ(system->GetGameStateRecord().LocalSystemString[2], "");
    Frame();
    EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
    system.reset();
  }
}

// ---- saving and loading ------------------------------------------------------------------

TEST_F(GameSystemTest, LoadRebuildsTheSavedStack) {
  Make();
  system->JumpScriptScene("pg\\a.txt", "scene", 0, 0);
  system->CallTalkScene("scr\\a.txt", false, 0, 0);
  // The game is saved while the save scene is on top, as in play. That entry does not come back:
  // the loaded history below ends with the Talk entry, so a loaded game does not open in the save
  // scene.
  system->CallSystemScene(kSceneSave, 1, 20);
  system->GetGameStateRecord().LocalSenarioData[3] = 33;
  Frame();
  ASSERT_TRUE(system->SaveGame("save\\slot.sav"));
  system.reset();

  Make();
  system->JumpSystemScene(kSceneLoad, 0, 0);
  Frame();
  SceneJournal().clear();
  // The commands first empty the controller and then rebuild the stack in one call, bottom scene
  // first: 0 for the script scene, then 1 for the Talk scene on top.
  EXPECT_TRUE(system->LoadGame("save\\slot.sav"));
  EXPECT_EQ(With("ctl "), (Lines{"ctl ClearCommands", "ctl ClearReturnStack", "ctl Clear", "ctl CallSequence 0 1",
                                 "ctl StartTransition 1 40"}));
  EXPECT_EQ(History(), (Lines{"0:pg\\a.txt:scene", "1::"}));
  // The Talk entry on top carries no script of its own. The current script is still the one the
  // game was saved with, so the script scene below can be run on the return.
  EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\a.txt");
  EXPECT_EQ(system->GetGameStateRecord().LocalSenarioData[3], 33);
  Frame();
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneTalk);
  // Returns lead down the loaded stack, and nothing lies below it (the
  // load scene is gone).
  system->ReturnScene(0, 0);
  // The script scene starts in the frame that handles the return. Its "script" line is looked for
  // in this frame's journal.
  Lines returns = Frame();
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
  EXPECT_TRUE(Contains(returns, "script pg\\a.txt scene"));
  system->ReturnScene(0, 0);
  for (const std::string& l : Frame()) returns.push_back(l);
  EXPECT_TRUE(Controller().IsEmpty());
  EXPECT_FALSE(Contains(returns, "start 8"));
}

// JumpScene("Normal") runs the current script again; a game saved there
// loads that script (an entry without one made a script scene that ran
// nothing).
TEST_F(GameSystemTest, ANormalSceneOpenedByItsKindIsSavedWithItsScript) {
  Make();
  system->JumpScriptScene("pg\\a.txt", "scene", 0, 0);
  // The jump replaces the a.txt entry with one that names the current script, which is a.txt
  // again. The history still has one entry here, and the save scene goes on top of it.
  system->JumpSystemScene(kSceneNormal, 0, 0);
  system->CallSystemScene(kSceneSave, 1, 20);
  Frame();
  ASSERT_TRUE(system->SaveGame("save\\normal.sav"));
  system.reset();

  Make();
  system->JumpSystemScene(kSceneLoad, 0, 0);
  Frame();
  EXPECT_TRUE(system->LoadGame("save\\normal.sav"));
  EXPECT_EQ(History(), Lines{"0:pg\\a.txt:scene"});
  Lines loaded = Frame();
  EXPECT_EQ(Controller().GetCurrentSceneId(), kSceneNormal);
  EXPECT_TRUE(Contains(loaded, "script pg\\a.txt scene"));
}

// A slot that does not load leaves the running game as it was: its record,
// its history and the controller's stack (a failed load used to reset the
// record under a stack that no longer matched it, and the next save wrote an
// empty history).
TEST_F(GameSystemTest, SlotsThatDoNotLoadAreRefusedAndKeepTheRunningGame) {
  // Gives back a function that writes a save file with the wanted kinds and used flag. Both are
  // captured by value, since the function runs after the arguments are gone. Building the record
  // by hand allows histories that a running system would not accept.
  auto saved = [](const std::vector<int>& kinds, bool used) {
    return [kinds, used](const char* path) {
      CGameStateRecord record;
      for (int kind : kinds) record.PushHistory(CHistoryEntry{kind, "pg\\b.txt", "scene"});
      // A marker for the stored game. The running record must still hold 0 at this index after the
      // refused load; a 5 would mean that part of the file had got through.
      record.LocalSenarioData[1] = 5;
      record.m_Used = used;
      CMemoryArchive archive(true);
      record.Serialize(archive);
      ASSERT_TRUE(MakeParentDirectories(path));
      ASSERT_TRUE(archive.SaveToFile(path));
    };
  };
  struct Case {
    const char* name;
    std::function<void(const char*)> write;
  };
  // The highest kind accepted is 12, as the last part of this test shows, so 13 is the first one
  // refused. INT_MIN looks like a user scene but has no positive counterpart in an int. The
  // overlong history uses valid kinds, so its length is the sole reason to refuse it.
  const std::vector<Case> cases = {
      {"kind past the table", saved({0, 13}, true)},
      {"INT_MIN", saved({0, INT_MIN}, true)},
      {"too long", saved(std::vector<int>(CGameSystem::kMaxHistory + 1, 0), true)},
      {"empty history", saved({}, true)},
      {"never saved", saved({0, 1}, false)},
      {"missing", [](const char*) {}},
      {"not a save",
       [](const char*) {
         std::filesystem::create_directories("save");
         std::ofstream("save/bad.sav", std::ios::binary) << "damaged";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Removes the file of the row before; otherwise the "missing" row would find that one. The
    // form with an error code does not throw.
    std::filesystem::remove("save/bad.sav", ec);
    c.write("save\\bad.sav");
    Make();
    system->JumpScriptScene("pg\\a.txt", "scene", 0, 0);
    system->CallTalkScene("scr\\a.txt", false, 0, 0);
    Frame();
    // Together with index 1 this tells two failures apart: a 5 at index 1 would mean the slot was
    // taken over, and a 0 here that the running record was reset.
    system->GetGameStateRecord().LocalSenarioData[2] = 6;
    const Lines history = History();
    const int scene = Controller().GetCurrentSceneId();
    LogCapture log;
    // Clears the commands of the preparation, so that an empty "ctl " list below means the refused
    // load queued nothing.
    SceneJournal().clear();
    EXPECT_FALSE(system->LoadGame("save\\bad.sav"));
    EXPECT_TRUE(Contains(log.Lines(), "CGameSystem::LoadGame()"));
    EXPECT_EQ(History(), history);
    EXPECT_EQ(system->GetGameStateRecord().LocalSenarioData[1], 0);
    EXPECT_EQ(system->GetGameStateRecord().LocalSenarioData[2], 6);
    EXPECT_EQ(system->GetCurrentScriptFile(), "pg\\a.txt");
    EXPECT_TRUE(With("ctl ").empty());
    // A frame is run after the refusal, because queued commands take effect just then. The same
    // scene on top shows that the stack was left alone as well.
    Frame();
    EXPECT_EQ(Controller().GetCurrentSceneId(), scene);
    system.reset();
  }
  // User scenes' negative kinds are histories this system can make.
  {
    CGameStateRecord record;
    // Kind -2 is user scene 2 and 12 is the title jump scene. Neither needs a script, so empty
    // names are accepted, and both go to the controller in the order they were pushed.
    record.PushHistory(CHistoryEntry{-2, "", ""});
    record.PushHistory(CHistoryEntry{12, "", ""});
    ASSERT_TRUE(record.SaveToFile("save\\user.sav"));
  }
  Make();
  EXPECT_TRUE(system->LoadGame("save\\user.sav"));
  EXPECT_TRUE(Contains(SceneJournal(), "ctl CallSequence -2 12"));
}

// ---- the script players ------------------------------------------------------------------

// A game system with its two script players, made once the mouse and the
// action map are known.
class PlayerTest : public GameSystemTest {
 protected:
  // Set in the constructor because SetUp() reads the flag to decide whether to make the manual
  // clock. Setting it in the test body would be too late.
  PlayerTest() { useManualClock = false; }
  void MakeWithPlayers() {
    Make();
    system->SetMouse(&mouse);
    // The mouse alone is not enough. The players appear when the action map arrives as the second
    // of the two, so the mouse is given first here to see the state in between.
    EXPECT_EQ(system->GetScriptPlayer(), nullptr) << "made before the action map";
    system->SetActionMap(&map);
    ASSERT_NE(system->GetScriptPlayer(), nullptr);
    ASSERT_NE(system->GetReplayScriptPlayer(), nullptr);
  }
  CScriptPlayer& Player(int i) { return i ? *system->GetReplayScriptPlayer() : *system->GetScriptPlayer(); }
  // The system keeps working with the mouse and the map after they are set. As members of the
  // fixture they outlive it, since TearDown() destroys the system before the fixture's members go.
  CMouse mouse;
  CInputActionMap map;
};

TEST_F(PlayerTest, PlayersAreMadeWithTheirReplayFlagsAndTheFirstPhaseWindow) {
  MakeWithPlayers();
  EXPECT_FALSE(Player(0).IsReplay());
  EXPECT_TRUE(Player(1).IsReplay());
  EXPECT_EQ(Player(0).GetDecorationFile(), "sys\\phase0.bmp");
  EXPECT_EQ(Player(1).GetDecorationFile(), "sys\\phase0.bmp");
  // A script (or a save) chooses the phase; the next Talk scene applies it.
  system->GetGameStateRecord().LocalSystemData[6] = 2;
  // Writing LocalSystemData[6] changes nothing by itself. This call looks the number up in the
  // phase window list and gives the file to both players. A number outside the list gives an empty
  // file name, as the loop below shows.
  system->ApplyPhaseWindow();
  EXPECT_EQ(Player(0).GetDecorationFile(), "sys\\phase2.bmp");
  EXPECT_EQ(Player(1).GetDecorationFile(), "sys\\phase2.bmp");
  for (int phase : {200, -1, INT_MAX}) {
    system->GetGameStateRecord().LocalSystemData[6] = phase;
    system->ApplyPhaseWindow();
    EXPECT_EQ(Player(0).GetDecorationFile(), "") << phase;
  }
}

TEST_F(PlayerTest, TalkScenesGiveTheirScriptToTheirPlayer) {
  MakeWithPlayers();
  // The script name reaches the player during the call, before any frame has run. The replay flag
  // decides between the two players, and the other one keeps what it had.
  system->CallTalkScene("scr\\replayed.txt", true, 1, 20);
  EXPECT_EQ(Player(1).GetScriptName(), "scr\\replayed.txt");
  EXPECT_EQ(Player(0).GetScriptName(), "");
  system->CallFastTalkScene("scr\\story.txt", false, 0, 0);
  EXPECT_EQ(Player(0).GetScriptName(), "scr\\story.txt");
  EXPECT_EQ(History(), (Lines{"2::", "1::"}));
}

TEST_F(PlayerTest, SaveAndLoadCarryPlayerZerosStateAndTheClearJumpResetsBoth) {
  MakeWithPlayers();
  system->JumpScriptScene("pg\\main.txt", "scene", 0, 0);
  system->CallTalkScene("scr\\story.txt", false, 0, 0);
  ASSERT_TRUE(system->SaveGame("save\\slot.sav"));
  // Moves player 0 away from the saved script, so that finding story.txt after the load proves the
  // state came from the slot.
  system->CallTalkScene("scr\\other.txt", false, 0, 0);
  EXPECT_TRUE(system->LoadGame("save\\slot.sav"));
  EXPECT_EQ(Player(0).GetScriptName(), "scr\\story.txt");
  EXPECT_EQ(system->GetGameStateRecord().GetScriptPlayerState().m_ScriptName, "scr\\story.txt");
  // A slot that does not load leaves player 0 as it runs.
  system->CallTalkScene("scr\\other.txt", false, 0, 0);
  EXPECT_FALSE(system->LoadGame("save\\missing.sav"));
  EXPECT_EQ(Player(0).GetScriptName(), "scr\\other.txt");
  // Gives the replay player a script too. Otherwise its empty name after the clear jump would say
  // nothing, as it would have been empty all along.
  system->CallTalkScene("scr\\replayed.txt", true, 0, 0);
  system->JumpTitle();
  // The clear-jump scene queues its jump on update kJumpUpdate, and the one extra frame lets the
  // controller carry it out.
  for (int i = 0; i < CClearJumpScene::kJumpUpdate + 1; ++i) Frame();
  EXPECT_EQ(Player(0).GetScriptName(), "");
  EXPECT_EQ(Player(1).GetScriptName(), "");
  EXPECT_EQ(History(), Lines{"0:pg\\title.txt:scene"});
}

// ---- host scenes ---------------------------------------------------------------------------

TEST_F(GameSystemTest, HostScenesStartTheirScripts) {
  // Written by hand because Make() is not used here: each host scene builds a game system of its
  // own and needs the settings in place by then.
  ASSERT_TRUE(game.WriteFile("cfg/init.ini", kSettings));
  struct Case {
    int id;
    const char* history;
  };
  for (const Case& c : {Case{0, "0:pg\\main.txt:scene"}, Case{3, "0:pg\\main.txt:scene"},
                        Case{1, "0:scene\\main.txt:main"}, Case{4, "0:scene\\main.txt:main"}}) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<CGameSystemHostScene> scene(CGameSystemHostScene::Create(c.id, GameSystemDevices{}));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetId(), c.id);
    // Cleared after the scene is created, so the commands compared below are those of Start().
    SceneJournal().clear();
    scene->Start();
    EXPECT_EQ(With("ctl "), (Lines{"ctl Jump 0", "ctl StartTransition 0 0"}));
    // A reference into the host scene's own game system. It is last used before End().
    CGameSystem& s = scene->GetGameSystem();
    EXPECT_EQ(s.GetGameStateRecord().GetHistory().size(), 1u);
    // History() reads the fixture's own system, which is not made in this test, so the same form
    // is put together here from the entry's kind and the current script.
    EXPECT_EQ(std::to_string(s.GetGameStateRecord().GetHistory().back().kind) + ":" + s.GetCurrentScriptFile() + ":" +
                  s.GetCurrentFunction(),
              c.history);
    scene->Update();
    EXPECT_EQ(s.GetSceneController()->GetCurrentSceneId(), kSceneNormal);
    scene->End();
  }
  // Ids that belong to no host scene give a null pointer, negative ones included, so the caller
  // has to test the result.
  for (int id : {2, 5, -1, 20}) EXPECT_EQ(CGameSystemHostScene::Create(id, GameSystemDevices{}), nullptr) << id;
}

// The game saves its own system data when it ends, after the host scene and
// its game system are gone: what the player changed inside the game system
// reaches the game's data then, and the game system starts from the game's.
TEST_F(GameSystemTest, AHostSceneStartsFromTheGamesSystemDataAndHandsItsOwnBack) {
  ASSERT_TRUE(game.WriteFile("cfg/init.ini", kSettings));
  CSystemData owner;
  owner.ConfigData[13] = 0;
  owner.GlobalString[2] = "from the title";
  owner.GetReadRangeTable().SetRead("scr\\a.txt", 4, true);
  GameSystemDevices devices;
  // The devices carry a pointer, not a copy, so owner is declared before the scenes and outlives
  // them. It is both the source at the start and the place the data goes back to.
  devices.systemData = &owner;
  std::unique_ptr<CGameSystemHostScene> scene(CGameSystemHostScene::Create(0, devices));
  ASSERT_TRUE(scene);
  scene->Start();
  // These values live apart from owner's. The changes below go into the game system's own data,
  // which is why owner still reads 0 after an update.
  CSystemData& own = scene->GetGameSystem().GetSystemData();
  EXPECT_EQ(own.ConfigData[13], 0);
  EXPECT_EQ(own.GlobalString[2], "from the title");
  EXPECT_TRUE(own.GetReadRangeTable().IsRead("scr\\a.txt", 4));
  own.GlobalData[5] = 7;
  own.ConfigData[9] = 30;
  // The table of read lines travels with the arrays. It came over from owner at the start, and
  // this new mark must be in owner's table after the end.
  own.GetReadRangeTable().SetRead("scr\\b.txt", 2, true);
  scene->Update();
  EXPECT_EQ(owner.GlobalData[5], 0);  // handed back at the end, not before
  scene->End();
  scene.reset();
  EXPECT_EQ(owner.GlobalData[5], 7);
  EXPECT_EQ(owner.ConfigData[9], 30);
  EXPECT_EQ(owner.ConfigData[13], 0);
  EXPECT_TRUE(owner.GetReadRangeTable().IsRead("scr\\b.txt", 2));

  // A host scene that never started leaves the game's data alone.
  std::unique_ptr<CGameSystemHostScene> idle(CGameSystemHostScene::Create(0, devices));
  // Changed after the idle scene was created. If destroying a scene that was not started handed
  // data back, this 8 would be replaced, for instance by the 7 from before.
  owner.GlobalData[5] = 8;
  idle.reset();
  EXPECT_EQ(owner.GlobalData[5], 8);
}

}  // namespace
