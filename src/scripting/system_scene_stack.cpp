// The game system's scene stack: jumps, calls and returns recorded in the
// history of the game-state record and queued on the controller, the start,
// and the saving and loading of a game.
#include <climits>
#include <memory>
#include <vector>

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/scene_controller.h"
#include "app/script_tool_link.h"
#include "foundation/logger.h"
#include "scripting/game_system.h"
#include "scripting/system_scene_factory.h"

namespace {

constexpr int kFirstMenuScene = kSceneConfig;
constexpr int kLastMenuScene = kSceneCgViewInner;
constexpr int kTitleTransition = 1;
constexpr int kTitleFrames = 60;
constexpr int kLoadTransition = 1;
constexpr int kLoadFrames = 40;

bool IsMenuScene(int id) { return id >= kFirstMenuScene && id <= kLastMenuScene; }

CHistoryEntry Entry(int kind, const std::string& file = std::string(), const std::string& function = std::string()) {
  CHistoryEntry e;
  e.kind = kind;
  e.first = file;
  e.second = function;
  return e;
}

// A user scene n has the scene id -n; -INT_MIN wraps to itself, which no
// factory makes.
int UserSceneId(int n) { return int(0u - unsigned(n)); }

}  // namespace

// The entry of a system scene kind. A script scene opened by its kind
// ("Normal") runs the current script, and its entry names it like every
// script scene's: with two empty names a Return onto it, or a game saved
// over it, would make a script scene that runs nothing.
CHistoryEntry CGameSystem::SystemEntry(int kind) const {
  if (kind == kSceneNormal) return Entry(kind, m_CurrentScriptFile, m_CurrentFunction);
  return Entry(kind);
}

void CGameSystem::CheckThumbnail(int sceneId) {
  if (!IsMenuScene(sceneId) || !m_pSceneController) return;
  if (!IsMenuScene(m_pSceneController->GetCurrentSceneId())) CaptureSaveThumbnail();
}

void CGameSystem::Queue(Command command, int sceneId, int t, int f) {
  CSceneController* controller = m_pSceneController.get();
  if (!controller) return;
  switch (command) {
    case Command::kJump:
      controller->Jump(sceneId);
      break;
    case Command::kCall:
      controller->Call(sceneId);
      break;
    case Command::kCallKeep:
      controller->CallKeep(sceneId);
      break;
    case Command::kReturn:
      controller->Return();
      break;
  }
  controller->StartTransition(t, f);
}

void CGameSystem::SetCurrentScript(const std::string& file, const std::string& function) {
  m_CurrentScriptFile = file;
  m_CurrentFunction = function;
}

void CGameSystem::StartGame() {
  if (!m_pSceneController) {
    // Without "cfg\init.ini" nothing can run: the host draws black and the
    // application is asked to end.
    LogPrintf("CGameSystem::StartGame() シーンを開始できないため終了します。");
    if (m_pApp) m_pApp->Quit();
    return;
  }
  CScriptToolLink* link = GetScriptToolLink();
  if (link && link->IsToolMode())
    JumpSystemScene(kSceneScriptTool, 0, 0);
  else
    JumpScriptScene(m_StartScriptFile, m_StartFunction, 0, 0);
}

void CGameSystem::JumpScriptScene(const std::string& file, const std::string& function, int t, int f) {
  m_PlayRecord.ReplaceLastHistory(Entry(kSceneNormal, file, function));
  SetCurrentScript(file, function);
  Queue(Command::kJump, kSceneNormal, t, f);
}

void CGameSystem::JumpSystemScene(int kind, int t, int f) {
  CheckThumbnail(kind);
  m_PlayRecord.ReplaceLastHistory(SystemEntry(kind));
  Queue(Command::kJump, kind, t, f);
}

void CGameSystem::JumpUserScene(int n, int t, int f) {
  const int id = UserSceneId(n);
  CheckThumbnail(id);
  m_PlayRecord.ReplaceLastHistory(Entry(id));
  Queue(Command::kJump, id, t, f);
}

void CGameSystem::CallScriptScene(const std::string& file, const std::string& function, int t, int f) {
  m_PlayRecord.PushHistory(Entry(kSceneNormal, file, function));
  SetCurrentScript(file, function);
  Queue(Command::kCall, kSceneNormal, t, f);
}

void CGameSystem::CallTalkScene(const std::string& script, bool replay, int t, int f) {
  PlayTalkScript(script, replay);
  const int kind = replay ? kSceneTalkPlayView : kSceneTalk;
  m_PlayRecord.PushHistory(Entry(kind));
  Queue(Command::kCall, kind, t, f);
}

void CGameSystem::CallSystemScene(int kind, int t, int f) {
  CheckThumbnail(kind);
  m_PlayRecord.PushHistory(SystemEntry(kind));
  Queue(Command::kCall, kind, t, f);
}

void CGameSystem::CallUserScene(int n, int t, int f) {
  const int id = UserSceneId(n);
  CheckThumbnail(id);
  m_PlayRecord.PushHistory(Entry(id));
  Queue(Command::kCall, id, t, f);
}

void CGameSystem::CallFastScriptScene(const std::string& file, const std::string& function, int t, int f) {
  m_PlayRecord.PushHistory(Entry(kSceneNormal, file, function));
  SetCurrentScript(file, function);
  Queue(Command::kCallKeep, kSceneNormal, t, f);
}

void CGameSystem::CallFastTalkScene(const std::string& script, bool replay, int t, int f) {
  PlayTalkScript(script, replay);
  const int kind = replay ? kSceneTalkPlayView : kSceneTalk;
  m_PlayRecord.PushHistory(Entry(kind));
  Queue(Command::kCallKeep, kind, t, f);
}

void CGameSystem::CallFastSystemScene(int kind, int t, int f) {
  CheckThumbnail(kind);
  m_PlayRecord.PushHistory(SystemEntry(kind));
  Queue(Command::kCallKeep, kind, t, f);
}

void CGameSystem::CallFastUserScene(int n, int t, int f) {
  const int id = UserSceneId(n);
  CheckThumbnail(id);
  m_PlayRecord.PushHistory(Entry(id));
  Queue(Command::kCallKeep, id, t, f);
}

void CGameSystem::ReturnScene(int t, int f) {
  m_PlayRecord.PopHistory();
  if (const CHistoryEntry* last = m_PlayRecord.GetLastHistory()) SetCurrentScript(last->first, last->second);
  Queue(Command::kReturn, 0, t, f);
}

void CGameSystem::JumpTitle() { JumpSystemScene(kSceneClearJumpTitle, kTitleTransition, kTitleFrames); }

// ---- saving and loading ---------------------------------------------------------

bool CGameSystem::SaveGame(const std::string& path) {
  if (CScriptPlayer* player = GetScriptPlayer()) m_PlayRecord.GetScriptPlayerState() = player->CaptureState();
  return m_PlayRecord.SaveToFile(path);
}

bool CGameSystem::IsHistoryValid(const std::list<CHistoryEntry>& history) {
  if (history.size() > size_t(kMaxHistory)) return false;
  for (const CHistoryEntry& e : history) {
    // System kinds, or the negative ids of user scenes.
    if (e.kind >= kSystemSceneCount || e.kind == INT_MIN) return false;
  }
  return true;
}

bool CGameSystem::IsLoadable(const CGameStateRecord& record) {
  // Every save is made from a scene, so its history holds at least one entry.
  return record.m_Used && !record.GetHistory().empty() && IsHistoryValid(record.GetHistory());
}

bool CGameSystem::LoadGame(const std::string& path) {
  // Read aside first: a slot that does not load leaves the running game, its
  // record and its scene stack as they were.
  std::unique_ptr<CGameStateRecord> loaded = std::make_unique<CGameStateRecord>();
  if (!loaded->LoadFromFile(path)) {
    LogPrintf("CGameSystem::LoadGame() セーブデータを読めません。[file:%s]", path.c_str());
    return false;
  }
  if (!IsLoadable(*loaded)) {
    // The history drives the controller: a damaged one rebuilds nothing.
    LogPrintf("CGameSystem::LoadGame() セーブデータのシーン履歴が不正です。[file:%s][used:%d][count:%d]", path.c_str(),
              int(loaded->m_Used), int(loaded->GetHistory().size()));
    return false;
  }
  m_PlayRecord.CopyFrom(*loaded);
  loaded.reset();
  if (CScriptPlayer* player = GetScriptPlayer()) player->RestoreState(m_PlayRecord.GetScriptPlayerState());
  if (const CHistoryEntry* last = m_PlayRecord.GetLastHistory()) {
    if (last->kind == kSceneLoad || last->kind == kSceneSave) m_PlayRecord.PopHistory();
  }
  // The newest script scene's entry gives the current script, so a history
  // of a script scene under a Talk scene names that script (the Talk entry
  // carries none).
  const std::list<CHistoryEntry>& history = m_PlayRecord.GetHistory();
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    if (it->kind == kSceneNormal) {
      SetCurrentScript(it->first, it->second);
      break;
    }
  }
  if (!history.empty() && m_pSceneController) {
    std::vector<int> kinds;
    for (const CHistoryEntry& e : history) kinds.push_back(e.kind);
    m_pSceneController->ClearCommands();
    m_pSceneController->ClearReturnStack();
    // The scene that asked for the load goes too, so the stack holds the
    // loaded history and nothing below it.
    m_pSceneController->Clear();
    m_pSceneController->CallSequence(int(kinds.size()), kinds.data());
    m_pSceneController->StartTransition(kLoadTransition, kLoadFrames);
  }
  return true;
}
