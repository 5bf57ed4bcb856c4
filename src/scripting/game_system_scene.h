// The host scenes: scenes of the top-level controller that each carry a whole
// game system. Ids 0 and 3 make a CGameSystemScene, which starts the script
// "pg\main.txt" with its function "scene"; ids 1 and 4 a
// CGameSystemToolScene, which keeps the game system's start script
// ("scene\main.txt" with "main"). In script-tool mode both open the
// script-tool scene instead. Ids 0 and 1 pass End to the game system, 3 and 4
// do not (the game system's End does nothing, so the pairs behave alike).
//
// The game's scene factory gives a host scene its devices at construction;
// they must outlive the scene. Construction builds the game system (which
// reads "cfg\init.ini"); destruction destroys it (which saves its system
// data). Window thread only.
//
// The game keeps system data of its own and saves it when it ends, after its
// scenes are gone; the game system saves its copy when it dies. So that what
// the player changed in either copy survives, a started host scene takes the
// game's data (settings, flags, read record) into its game system at Start
// and hands the game system's back to the game when it is destroyed.
#pragma once

#include "app/stage_object.h"
#include "scripting/game_system.h"

class IApp;
class CRendererFacade;
class CKeyboard;
class CMouse;
class CInputActionMap;
class CSystemData;

// The top-level object's devices that a host scene hands its game system.
struct GameSystemDevices {
  IApp* app = nullptr;
  CRendererFacade* renderer = nullptr;
  CKeyboard* keyboard = nullptr;
  CMouse* mouse = nullptr;
  CInputActionMap* actionMap = nullptr;
  // The game's own system data (null: the game system keeps to its copy).
  CSystemData* systemData = nullptr;
};

class CGameSystemHostScene : public CStageObject {
 public:
  // True for the ids 0, 1, 3 and 4.
  static bool IsHostSceneId(int id);
  // The host scene of the id, or null for an id that has none.
  static CGameSystemHostScene* Create(int id, const GameSystemDevices& devices);

  // Takes the game's system data, hands over the devices, loads the three
  // system sounds, chooses the start script (CGameSystemScene only) and
  // starts the game system.
  ~CGameSystemHostScene() override;

  void Start() override;
  void Update() override { m_System.Update(); }
  void Draw() override { m_System.Draw(); }
  void Restore() override { m_System.Restore(); }
  void Pause() override { m_System.Pause(); }
  void Resume() override { m_System.Resume(); }
  void End() override;
  void DrawDefault() override { Draw(); }

  int GetId() const { return m_Id; }
  CGameSystem& GetGameSystem() { return m_System; }

 protected:
  CGameSystemHostScene(int id, const GameSystemDevices& devices) : m_Id(id), m_Devices(devices) {}
  // Between the sounds and the start: the scene's own choice of script.
  virtual void ChooseStartScript() {}

 private:
  int m_Id;
  GameSystemDevices m_Devices;
  bool m_Started = false;
  CGameSystem m_System;
};

class CGameSystemScene : public CGameSystemHostScene {
 public:
  CGameSystemScene(int id, const GameSystemDevices& devices) : CGameSystemHostScene(id, devices) {}

 protected:
  void ChooseStartScript() override;
};

class CGameSystemToolScene : public CGameSystemHostScene {
 public:
  CGameSystemToolScene(int id, const GameSystemDevices& devices) : CGameSystemHostScene(id, devices) {}
};
