/*
 * Maps a scene id to a newly allocated scene; no pointer is kept here, so deleting the scene is up
 * to the caller.
 */
#include "scenes/game/menu_scene_factory.h"

#include "scenes/game/config_menu_scene.h"
#include "scenes/game/developer_scenes.h"
#include "scenes/game/logo_scene.h"
#include "scenes/game/save_load_scene.h"
#include "scenes/game/title_scene.h"

CStageObject* CreateMenuScene(CGameMain* owner, int id) {
  switch (id) {
    case 2: return new CScriptTestScene(owner);
    case 5: return new CMovieSampleScene(owner);
    case 6: return new CAnimeViewerScene(owner);
    case 7: return new CImageTestScene(owner);
    case 8: return new CLogoScene(owner);
    case 9: return new CTitleScene(owner);
    // One class serves both screens; the flag is its loadMode, true for 10 and false for 11.
    case 10: return new CSaveLoadScene(owner, true);
    case 11: return new CSaveLoadScene(owner, false);
    case 12: case 13: case 14: return new CEmptyScene;
    case 15: return new CConfigMenuScene(owner);
    default: return nullptr;
  }
}
