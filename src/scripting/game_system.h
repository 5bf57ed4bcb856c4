// CGameSystem: the self-contained scene system a host scene carries. It owns
// a scene stack of its own (a CSceneController fed by a CSystemSceneFactory,
// with a CTransitionFactory), its own system data and game-state record (whose
// history list mirrors the stack, one entry per scene), three system sounds,
// two script players, an image cache, the save thumbnail, the phase-window
// table and the names of the scripts the scene scripts start from. Every
// system scene reaches its devices and services through the game system that
// owns it.
//
// Construction reads "cfg\init.ini" and then loads the system data; without
// that file there is no scene stack: the failure is logged, Draw clears to
// black, StartGame asks the application to quit, and destruction saves
// nothing (data that was never loaded is never written over the stored one).
// Otherwise destruction saves the system data, then deletes the controller
// (which ends and destroys every scene still on its stage).
//
// The devices (application, renderer, keyboard, mouse, action map) are
// borrowed from the host and must outlive the game system. Setting both the
// mouse and the action map makes the two script players.
//
// Window thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "files/game_state_record.h"
#include "files/system_data.h"
#include "image/image_cache.h"
#include "image/soft_image.h"
#include "sound/sound_object.h"

class IApp;
class CRendererFacade;
class CKeyboard;
class CMouse;
class CInputActionMap;
class CSceneController;
class CSystemSceneFactory;
class CTransitionFactory;
class CScriptPlayer;
class CSquirrelVM;
class CGameSystem;

// The base of every object a game system owns that must reach it.
class CGameSystemChild {
 public:
  virtual ~CGameSystemChild() = default;
  void SetGameSystem(CGameSystem* system) { m_pGameSystem = system; }
  CGameSystem* GetGameSystem() const { return m_pGameSystem; }

 protected:
  CGameSystem* m_pGameSystem = nullptr;
};

class CGameSystem : public CStageObject {
 public:
  static constexpr int kPhaseWindowCount = 200;
  // A saved history longer than this is refused by LoadGame.
  static constexpr int kMaxHistory = 256;
  // Thumbnail size when "SaveSmallImageSizeW"/"H" are missing: a fifth of
  // the 800 x 600 screen.
  static constexpr int kDefaultThumbnailWidth = 160;
  static constexpr int kDefaultThumbnailHeight = 120;

  CGameSystem();
  ~CGameSystem() override;
  CGameSystem(const CGameSystem&) = delete;
  CGameSystem& operator=(const CGameSystem&) = delete;

  // The host scene's frame. Start and End do nothing; Update runs the
  // controller, then follows a display-mode change made outside the scenes.
  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}
  void DrawDefault() override;

  // ---- devices and services ----------------------------------------------
  void SetApp(IApp* app) { m_pApp = app; }
  void SetRenderer(CRendererFacade* renderer) { m_pRenderer = renderer; }
  void SetKeyboard(CKeyboard* keyboard) { m_pKeyboard = keyboard; }
  // Either one, once both are set: the script players are made (player 0
  // with replay flag 0, player 1 with 1), then ApplyPhaseWindow.
  void SetMouse(CMouse* mouse);
  void SetActionMap(CInputActionMap* map);
  IApp* GetApp() const { return m_pApp; }
  CRendererFacade* GetRenderer() const { return m_pRenderer; }
  CKeyboard* GetKeyboard() const { return m_pKeyboard; }
  CMouse* GetMouse() const { return m_pMouse; }
  CInputActionMap* GetActionMap() const { return m_pActionMap; }

  CImageCache& GetImageCache() { return m_ImageCache; }
  // Null until the mouse and the action map are set.
  CScriptPlayer* GetScriptPlayer() const { return m_pScriptPlayer[0].get(); }
  CScriptPlayer* GetReplayScriptPlayer() const { return m_pScriptPlayer[1].get(); }
  CSystemData& GetSystemData() { return m_SystemData; }
  CGameStateRecord& GetGameStateRecord() { return m_PlayRecord; }
  void AddSystemDataListener(ISystemDataListener* listener) { m_SystemData.AddListener(listener); }
  void RemoveSystemDataListener(ISystemDataListener* listener) { m_SystemData.RemoveListener(listener); }
  // The controller runs a transition or has one queued (false without one).
  bool IsInTransition();
  // Null when "cfg\init.ini" could not be read.
  CSceneController* GetSceneController() const { return m_pSceneController.get(); }
  CSystemSceneFactory* GetSceneFactory() const { return m_pSceneFactory.get(); }
  // Makes the negative scene ids; none is installed in this system. Borrowed.
  void SetUserSceneFactory(ISceneFactory* factory) { m_pUserSceneFactory = factory; }
  ISceneFactory* GetUserSceneFactory() const { return m_pUserSceneFactory; }

  // Open the file into the sound (failures are the sound layer's).
  void LoadCursorSound(const char* path) { m_CursorSound.Open(path); }
  void LoadDecideSound(const char* path) { m_DecideSound.Open(path); }
  void LoadCancelSound(const char* path) { m_CancelSound.Open(path); }
  // Volume ConfigData[9] x 500 / 100, pan 0, played once from the start.
  void PlayCursorSound() { PlaySystemSound(m_CursorSound); }
  void PlayDecideSound() { PlaySystemSound(m_DecideSound); }
  void PlayCancelSound() { PlaySystemSound(m_CancelSound); }
  CSoundObject& GetCursorSound() { return m_CursorSound; }
  CSoundObject& GetDecideSound() { return m_DecideSound; }
  CSoundObject& GetCancelSound() { return m_CancelSound; }

  // Switches the application's window to ConfigData[0] when it differs,
  // then tells every system-data listener.
  void ApplyDisplayMode();
  // Gives both players the plate named by LocalSystemData[6] (an index
  // outside 0..199 names the empty file) unless a player shows it already.
  void ApplyPhaseWindow();
  // Both players: every sound faded out over 1000 ms, voices stopped.
  void ResetScriptPlayers();
  // Draws the scene stack and reduces the frame into the save thumbnail;
  // nothing without a renderer device. A thumbnail size larger than the
  // screen is clamped to it (logged once).
  void CaptureSaveThumbnail();
  // A 24-bit BMP of the save thumbnail; false when it is empty or unwritten.
  bool SaveThumbnail(const std::string& path);
  CSoftImage& GetSaveThumbnail() { return m_SaveThumbnail; }

  // ---- scripts -------------------------------------------------------------
  void SetStartScript(const std::string& file, const std::string& function);
  const std::string& GetStartScriptFile() const { return m_StartScriptFile; }
  const std::string& GetStartFunction() const { return m_StartFunction; }
  const std::string& GetCurrentScriptFile() const { return m_CurrentScriptFile; }
  const std::string& GetCurrentFunction() const { return m_CurrentFunction; }
  const std::string& GetEntryPointScriptFile() const { return m_EntryPointScriptFile; }
  const std::string& GetEntryPointFunction() const { return m_EntryPointFunction; }
  const std::string& GetTitleScriptFile() const { return m_TitleScriptFile; }
  const std::string& GetTitleFunction() const { return m_TitleFunction; }
  int GetThumbnailWidth() const { return m_ThumbnailWidth; }
  int GetThumbnailHeight() const { return m_ThumbnailHeight; }
  int GetPhaseWindowX() const { return m_PhaseWindowX; }
  int GetPhaseWindowY() const { return m_PhaseWindowY; }
  // The empty name for an index outside 0..199.
  const std::string& GetPhaseWindowFile(int index) const;
  // False when "cfg\init.ini" could not be read.
  bool IsReady() const { return m_pSceneController != nullptr; }

  // ---- the scene stack (t: transition id, f: frames) ------------------------
  // Each records the history, then queues the command and the transition.
  // In script-tool mode the script-tool scene, else the start script; without
  // a scene stack the application is asked to quit.
  void StartGame();
  void JumpScriptScene(const std::string& file, const std::string& function, int t, int f);
  void JumpSystemScene(int kind, int t, int f);
  void JumpUserScene(int n, int t, int f);
  void CallScriptScene(const std::string& file, const std::string& function, int t, int f);
  void CallTalkScene(const std::string& script, bool replay, int t, int f);
  void CallSystemScene(int kind, int t, int f);
  void CallUserScene(int n, int t, int f);
  void CallFastScriptScene(const std::string& file, const std::string& function, int t, int f);
  void CallFastTalkScene(const std::string& script, bool replay, int t, int f);
  void CallFastSystemScene(int kind, int t, int f);
  void CallFastUserScene(int n, int t, int f);
  void ReturnScene(int t, int f);
  // The title clear-jump scene with transition 1 over 60 frames.
  void JumpTitle();
  // Script player 0's state into the record, the record into the file.
  bool SaveGame(const std::string& path);
  // Reads the record aside; when it is loadable, it replaces the running
  // record, script player 0 is restored from it and the stack is rebuilt from
  // its history. False (logged; the running record, players and stack kept)
  // when the file cannot be read or the record is not loadable.
  bool LoadGame(const std::string& path);
  // A record read from a slot is one this system can have made: marked used,
  // with a history of 1 to kMaxHistory entries of kinds it knows. The load
  // screen shows only such slots as loadable.
  static bool IsLoadable(const CGameStateRecord& record);

  // ---- scene-script functions ------------------------------------------------
  typedef int (CGameSystem::*Native)(CSquirrelVM& vm);
  struct ScriptFunctionRow {
    const char* name;
    Native native;
  };
  static constexpr int kScriptFunctionCount = 24;
  // The functions in registration order.
  static const ScriptFunctionRow* GetScriptFunctionTable();
  // Adds the 24 functions to the machine's root table (bound to this).
  void RegisterScriptFunctions(CSquirrelVM& vm);

 private:
  enum class Command { kJump, kCall, kCallKeep, kReturn };

  void ReadSettings();
  void MakeScriptPlayers();
  void PlaySystemSound(CSoundObject& sound);
  int CurrentDisplayDepth();
  // A menu scene (3..9) opened from outside the menus captures the picture.
  void CheckThumbnail(int sceneId);
  CHistoryEntry SystemEntry(int kind) const;
  void Queue(Command command, int sceneId, int t, int f);
  void SetCurrentScript(const std::string& file, const std::string& function);
  void PlayTalkScript(const std::string& script, bool replay);
  static bool IsHistoryValid(const std::list<CHistoryEntry>& history);

  // Scene stack natives.
  int NativeJumpScene(CSquirrelVM& vm);
  int NativeJumpUserScene(CSquirrelVM& vm);
  int NativeCallScene(CSquirrelVM& vm);
  int NativeCallUserScene(CSquirrelVM& vm);
  int NativeCallTalkScene(CSquirrelVM& vm);
  int NativeCallFastScene(CSquirrelVM& vm);
  int NativeCallFastUserScene(CSquirrelVM& vm);
  int NativeCallFastTalkScene(CSquirrelVM& vm);
  int NativeReturnScene(CSquirrelVM& vm);
  int NativeIsTransition(CSquirrelVM& vm);
  // Data accessors.
  int NativeSetGlobalData(CSquirrelVM& vm);
  int NativeGetGlobalData(CSquirrelVM& vm);
  int NativeSetGlobalString(CSquirrelVM& vm);
  int NativeGetGlobalString(CSquirrelVM& vm);
  int NativeSetConfigData(CSquirrelVM& vm);
  int NativeGetConfigData(CSquirrelVM& vm);
  int NativeSetLocalSystemData(CSquirrelVM& vm);
  int NativeGetLocalSystemData(CSquirrelVM& vm);
  int NativeSetLocalSenarioData(CSquirrelVM& vm);
  int NativeGetLocalSenarioData(CSquirrelVM& vm);
  int NativeSetLocalSystemString(CSquirrelVM& vm);
  int NativeGetLocalSystemString(CSquirrelVM& vm);
  int NativeSetLocalSenarioString(CSquirrelVM& vm);
  int NativeGetLocalSenarioString(CSquirrelVM& vm);

  std::string m_StartScriptFile;
  std::string m_StartFunction;
  std::string m_CurrentScriptFile;
  std::string m_CurrentFunction;
  std::string m_EntryPointScriptFile;
  std::string m_EntryPointFunction;
  std::string m_TitleScriptFile;
  std::string m_TitleFunction;
  int32_t m_ThumbnailWidth = kDefaultThumbnailWidth;
  // The clamp of a thumbnail larger than the screen is logged once a run.
  bool m_ThumbnailClampLogged = false;
  int32_t m_ThumbnailHeight = kDefaultThumbnailHeight;
  int32_t m_PhaseWindowX = 0;
  int32_t m_PhaseWindowY = 0;
  std::vector<std::string> m_PhaseWindowFiles;
  std::unique_ptr<CSceneController> m_pSceneController;
  std::unique_ptr<CTransitionFactory> m_pTransitionFactory;
  CSystemData m_SystemData;
  // Set once Load ran: only data that was loaded is saved back.
  bool m_SystemDataLoaded = false;
  CGameStateRecord m_PlayRecord;
  IApp* m_pApp = nullptr;
  CRendererFacade* m_pRenderer = nullptr;
  CKeyboard* m_pKeyboard = nullptr;
  CMouse* m_pMouse = nullptr;
  CInputActionMap* m_pActionMap = nullptr;
  CImageCache m_ImageCache;
  CSoftImage m_SaveThumbnail;
  CSoundObject m_CursorSound;
  CSoundObject m_DecideSound;
  CSoundObject m_CancelSound;
  std::unique_ptr<CScriptPlayer> m_pScriptPlayer[2];
  std::unique_ptr<CSystemSceneFactory> m_pSceneFactory;
  ISceneFactory* m_pUserSceneFactory = nullptr;
};
