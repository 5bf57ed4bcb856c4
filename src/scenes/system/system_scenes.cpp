#include "scenes/system/system_scenes.h"

#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/data_scene.h"
#include "scripting/game_system_test_hooks.h"
#include "scripting/system_scene_factory.h"

CSystemSceneBase* CreateSystemMenuScene(CGameSystem*, int kind) {
  switch (kind) {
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
