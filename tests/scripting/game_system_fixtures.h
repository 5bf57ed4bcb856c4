// A game system in a temporary game folder with a controller that writes
// every command into a journal, stand-in scenes for the system scene kinds
// not built here (each journals its life; kind 0 runs the game system's
// current script in a sandbox with the scene-script functions, as the
// Normal scene does), and saved data in a folder of the test's own. Time is a
// manual clock unless a test turns it off. Frames are driven on the test's
// thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_controller.h"
#include "foundation/path_utils.h"
#include "platform/win32/clock.h"
#include "scripting/game_system.h"
#include "scripting/game_system_test_hooks.h"
#include "scripting/script_sandbox.h"
#include "scripting/system_scene_factory.h"
#include "support/game_folder.h"

namespace game_system_test {

inline std::vector<std::string>& SceneJournal() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Note(const std::string& line) { SceneJournal().push_back(line); }
// Journal lines that start with prefix.
inline std::vector<std::string> With(const std::string& prefix) {
  std::vector<std::string> r;
  for (const std::string& l : SceneJournal())
    if (l.compare(0, prefix.size(), prefix) == 0) r.push_back(l);
  return r;
}

// Every command a game system queues, as "Jump 3", "StartTransition 1 20",
// "CallSequence 0 1" ..., passed on to the real controller.
class CRecordingController : public CSceneController {
 public:
  void Jump(int id) override {
    Pass("Jump " + std::to_string(id));
    CSceneController::Jump(id);
  }
  void Call(int id) override {
    Pass("Call " + std::to_string(id));
    CSceneController::Call(id);
  }
  void CallKeep(int id) override {
    Pass("CallKeep " + std::to_string(id));
    CSceneController::CallKeep(id);
  }
  void Return() override {
    Pass("Return");
    CSceneController::Return();
  }
  void Clear() override {
    Pass("Clear");
    CSceneController::Clear();
  }
  void CallSequence(int count, const int* ids) override {
    std::string line = "CallSequence";
    for (int i = 0; i < count; ++i) line += " " + std::to_string(ids[i]);
    Pass(line);
    CSceneController::CallSequence(count, ids);
  }
  void StartTransition(int t, int f) override {
    Pass("StartTransition " + std::to_string(t) + " " + std::to_string(f));
    CSceneController::StartTransition(t, f);
  }
  void ClearCommands() override {
    Pass("ClearCommands");
    CSceneController::ClearCommands();
  }
  void ClearReturnStack() override {
    Pass("ClearReturnStack");
    CSceneController::ClearReturnStack();
  }

 private:
  static void Pass(const std::string& line) { Note("ctl " + line); }
};

// What a stand-in scene of a kind does at its n-th update (from 1).
inline std::map<int, std::function<void(CGameSystem*, int)>>& OnUpdate() {
  static std::map<int, std::function<void(CGameSystem*, int)>> hooks;
  return hooks;
}

class CStandInScene : public CSystemSceneBase {
 public:
  explicit CStandInScene(int kind) : m_Kind(kind) {}
  ~CStandInScene() override { Say("delete"); }
  void Start() override { Say("start"); }
  void Update() override {
    Say("update");
    auto hook = OnUpdate().find(m_Kind);
    if (hook != OnUpdate().end()) hook->second(m_pGameSystem, ++m_Updates);
  }
  void Draw() override {}
  void Restore() override {}
  void Pause() override { Say("pause"); }
  void Resume() override { Say("resume"); }
  void End() override { Say("end"); }

 protected:
  void Say(const std::string& what) { Note(what + " " + std::to_string(m_Kind)); }
  int m_Kind;
  int m_Updates = 0;
};

// Kind 0: the current script of the game system runs in a sandbox with the
// scene-script functions, compiled at Start and woken once per update.
class CStandInScriptScene : public CStandInScene {
 public:
  explicit CStandInScriptScene(CGameSystem* system)
      : CStandInScene(kSceneNormal), m_File(system->GetCurrentScriptFile()), m_Function(system->GetCurrentFunction()) {}
  void Start() override {
    Say("start");
    Note("script " + m_File + " " + m_Function);
    m_Sandbox.OpenVM(1024);
    m_pGameSystem->RegisterScriptFunctions(m_Sandbox.GetVM());
    m_Sandbox.CompileFile(m_File.c_str());
    m_Sandbox.CallFunction(m_Function.c_str());
  }
  void Update() override {
    CStandInScene::Update();
    m_Sandbox.Update();
  }
  void End() override {
    Say("end");
    m_Sandbox.CloseVM();
  }
  CScriptSandbox& GetSandbox() { return m_Sandbox; }

 private:
  std::string m_File;
  std::string m_Function;
  CScriptSandbox m_Sandbox;
};

inline CSystemSceneBase* MakeStandIn(CGameSystem* system, int kind) {
  if (kind == kSceneNormal) return new CStandInScriptScene(system);
  // The clear-jump scenes are the real ones.
  if (kind == kSceneClearJumpInit || kind == kSceneClearJumpTitle) return nullptr;
  return new CStandInScene(kind);
}

inline CSceneController* MakeRecordingController() { return new CRecordingController; }

const char* const kSettings =
    "EntryPointScriptFilename\tpg\\entry.txt\n"
    "TitleSceneScriptFilename\tpg\\title.txt\n"
    "SaveSmallImageSizeW\t100\n"
    "SaveSmallImageSizeH\t75\n"
    "PhaseWinPosX\t12\n"
    "PhaseWinPosY\t480\n"
    "#PhaseWinFilename\n"
    "sys\\phase0.bmp\n"
    "sys\\phase1.bmp\n"
    "sys\\phase2.bmp\n"
    "##\n";

// The fixture: a game folder (the current directory) with "cfg\init.ini",
// saved data under its own user folder, the hooks installed.
class GameSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (useManualClock) clock = std::make_unique<win32::ManualClock>(1000);
    setenv("XDG_DATA_HOME", game.Root().c_str(), 1);
    SetSettingStringReader(
        [](const char* key) { return std::string(key == std::string("UserDataDirectory") ? "user" : ""); });
    SetSceneControllerMaker(&MakeRecordingController);
    SetSystemSceneMaker(&MakeStandIn);
    SceneJournal().clear();
    OnUpdate().clear();
  }
  void TearDown() override {
    system.reset();
    OnUpdate().clear();
    SetSystemSceneMaker(nullptr);
    SetSceneControllerMaker(nullptr);
    SetSettingStringReader(nullptr);
    unsetenv("XDG_DATA_HOME");
    clock.reset();
  }
  void Make(const char* settings = kSettings) {
    if (settings) {
      ASSERT_TRUE(game.WriteFile("cfg/init.ini", settings));
    }
    system = std::make_unique<CGameSystem>();
  }
  // One frame of the host scene; the journal it wrote.
  std::vector<std::string> Frame() {
    SceneJournal().clear();
    system->Update();
    return SceneJournal();
  }
  // The history as "kind:file:function" entries, oldest first.
  std::vector<std::string> History() {
    std::vector<std::string> r;
    for (const CHistoryEntry& e : system->GetGameStateRecord().GetHistory())
      r.push_back(std::to_string(e.kind) + ":" + e.first + ":" + e.second);
    return r;
  }
  CSceneController& Controller() { return *system->GetSceneController(); }

  // Off for game systems with script players: their loader threads pause
  // between passes in real time.
  bool useManualClock = true;
  std::unique_ptr<win32::ManualClock> clock;
  GameFolder game;
  std::unique_ptr<CGameSystem> system;
};

}  // namespace game_system_test
