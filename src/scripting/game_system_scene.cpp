/*
 * Runs a complete game system as one scene of the application. The host's system data is copied in
 * before the game starts and copied back on destruction, so settings and read ranges carry over
 * although each side has its own object.
 */
#include "scripting/game_system_scene.h"

#include "files/system_data.h"

namespace {

void CopySystemData(CSystemData& to, CSystemData& from) {
  to.CopyFrom(from);
  to.GetReadRangeTable() = from.GetReadRangeTable();
}

}  // namespace

// Has to list the same ids as the switch in Create.
bool CGameSystemHostScene::IsHostSceneId(int id) { return id == 0 || id == 1 || id == 3 || id == 4; }

CGameSystemHostScene* CGameSystemHostScene::Create(int id, const GameSystemDevices& devices) {
  switch (id) {
    case 0:
    case 3:
      return new CGameSystemScene(id, devices);
    case 1:
    case 4:
      return new CGameSystemToolScene(id, devices);
    default:
      return nullptr;
  }
}

// The copy back needs m_System alive, so it is done in this body, before the members are
// destroyed. A scene that was never started has not received the host's data and gives nothing
// back.
CGameSystemHostScene::~CGameSystemHostScene() {
  // A game system without "cfg\init.ini" loaded nothing and has nothing to
  // give back.
  if (m_Started && m_Devices.systemData && m_System.IsReady())
    CopySystemData(*m_Devices.systemData, m_System.GetSystemData());
}

void CGameSystemHostScene::Start() {
  if (m_Devices.systemData && m_System.IsReady()) CopySystemData(m_System.GetSystemData(), *m_Devices.systemData);
  m_Started = true;
  m_System.Start();
  m_System.SetApp(m_Devices.app);
  m_System.SetRenderer(m_Devices.renderer);
  m_System.SetKeyboard(m_Devices.keyboard);
  m_System.SetMouse(m_Devices.mouse);
  m_System.SetActionMap(m_Devices.actionMap);
  // Loaded before the first scene is queued, so it can play them at once.
  m_System.LoadCursorSound("sys\\004.ogg");
  m_System.LoadDecideSound("sys\\001.ogg");
  m_System.LoadCancelSound("sys\\002.ogg");
  // StartGame uses the start script, so the choice has to come first.
  ChooseStartScript();
  m_System.StartGame();
}

void CGameSystemHostScene::End() {
  if (m_Id == 0 || m_Id == 1) m_System.End();
}

void CGameSystemScene::ChooseStartScript() { GetGameSystem().SetStartScript("pg\\main.txt", "scene"); }
