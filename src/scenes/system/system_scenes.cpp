/*
 * Turns a scene kind into a newly allocated scene object through one switch, and registers that
 * function with the scene factory. A new kind for this folder needs its include and its case here.
 */
#include "scenes/system/system_scenes.h"

#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/config_scene.h"
#include "scenes/system/data_scene.h"
#include "scenes/system/normal_scene.h"
#include "scenes/system/play_view_scene.h"
#include "scenes/system/script_tool_scene.h"
#include "scenes/system/sound_view_scene.h"
#include "scenes/system/talk_scene.h"
#include "scripting/game_system.h"
#include "scripting/system_scene_factory.h"

// Nothing here keeps the pointer, so the caller has to take over the object.
CSystemSceneBase* CreateSystemMenuScene(CGameSystem* system, int kind) {
  switch (kind) {
    // The braces are required: without them the later case labels would jump past the
    // initialisation of scene, which C++ rejects.
    case kSceneNormal: {
      // The script scene runs the game system's current script.
      auto* scene = new CNormalScene;
      scene->SetScript(system->GetCurrentScriptFile(), system->GetCurrentFunction());
      return scene;
    }
    // Two kinds share one class and differ in the constructor flag, as save and load do below.
    case kSceneTalk:
      return new CTalkScene(false);
    case kSceneTalkPlayView:
      return new CTalkScene(true);
    case kSceneScriptTool:
      return new CScriptToolScene;
    case kSceneConfig:
      return new CConfigScene;
    case kSceneSoundView:
      return new CSoundViewScene;
    case kScenePlayView:
      return new CPlayViewScene;
    case kSceneCgView:
      return new CCgViewScene;
    case kSceneSave:
      return new CDataScene(false);
    case kSceneLoad:
      return new CDataScene(true);
    case kSceneCgViewInner:
      return new CCgViewSceneInner;
    default:
      return nullptr;
  }
}

void InstallSystemScenes() { SetSystemSceneMaker(&CreateSystemMenuScene); }
