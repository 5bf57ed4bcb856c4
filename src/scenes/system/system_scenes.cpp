#include "scenes/system/system_scenes.h"

#include "scripting/game_system_test_hooks.h"
#include "scripting/system_scene_factory.h"

CSystemSceneBase* CreateSystemMenuScene(CGameSystem*, int kind) {
  switch (kind) {
    default:
      return nullptr;
  }
}

void InstallSystemScenes() { SetSystemSceneMaker(&CreateSystemMenuScene); }
