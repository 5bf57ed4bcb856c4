#include "scripting/system_scene_factory.h"

#include <algorithm>
#include <cstdint>

#include "scripting/clear_jump_scene.h"

const SystemSceneRecord SystemSceneTable[kSystemSceneCount] = {
    {kSceneNormal, "Normal"},
    {kSceneTalk, "Talk"},
    {kSceneTalkPlayView, "Talk_PlayView"},
    {kSceneConfig, "Config"},
    {kSceneCgView, "CgView"},
    {kScenePlayView, "PlayView"},
    {kSceneSoundView, "SoundView"},
    {kSceneSave, "Save"},
    {kSceneLoad, "Load"},
    {kSceneCgViewInner, "CgView_Inner"},
    {kSceneScriptTool, "ScriptTool"},
    {kSceneClearJumpInit, "Clear_JumpInitScene"},
    {kSceneClearJumpTitle, "Clear_JumpTitleScene"},
};

namespace {

SystemSceneMaker g_SceneMaker = nullptr;

}  // namespace

void SetSystemSceneMaker(SystemSceneMaker maker) { g_SceneMaker = maker; }

int FindSystemSceneKind(const std::string& name) {
  // A script's string may hold a zero byte: the whole text must match.
  for (const SystemSceneRecord& r : SystemSceneTable)
    if (name == std::string(r.name)) return r.kind;
  return -1;
}

CSystemSceneBase* CSystemSceneFactory::CreateKind(int kind) {
  if (g_SceneMaker) {
    if (CSystemSceneBase* scene = g_SceneMaker(m_pGameSystem, kind)) return scene;
  }
  switch (kind) {
    case kSceneClearJumpInit:
      return new CClearJumpScene(false);
    case kSceneClearJumpTitle:
      return new CClearJumpScene(true);
    default:
      // The script, talk, menu and script-tool scenes are not built here
      // yet. The script scene, when it is, takes the game system's current
      // script file and function at its creation.
      return nullptr;
  }
}

CStageObject* CSystemSceneFactory::Create(int id) {
  if (id < 0) {
    ISceneFactory* user = m_pGameSystem ? m_pGameSystem->GetUserSceneFactory() : nullptr;
    // -INT_MIN does not exist: that id makes nothing.
    return user && id != INT32_MIN ? user->Create(-id) : nullptr;
  }
  if (id >= kSystemSceneCount) return nullptr;
  CSystemSceneBase* scene = CreateKind(id);
  if (!scene) return nullptr;
  scene->SetGameSystem(m_pGameSystem);
  m_Scenes.push_back(scene);
  return scene;
}

void CSystemSceneFactory::Destroy(CStageObject* scene) {
  if (!scene) return;
  auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(),
                         [scene](CSystemSceneBase* s) { return static_cast<CStageObject*>(s) == scene; });
  if (it != m_Scenes.end()) {
    CSystemSceneBase* own = *it;
    m_Scenes.erase(it);
    delete own;
    return;
  }
  if (ISceneFactory* user = m_pGameSystem ? m_pGameSystem->GetUserSceneFactory() : nullptr) user->Destroy(scene);
}
