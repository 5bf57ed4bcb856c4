// The game's menu and developer scenes by scene id, for the main loop's scene
// factory: 2 frame dumper, 5 movie samples, 6 animation viewer, 7 image test,
// 8 logo, 9 title, 10 load, 11 save, 12-14 empty, 15 configuration. Null for
// any other id. Window thread only (the scenes load pictures as they are
// built).
#pragma once

class CGameMain;
class CStageObject;

CStageObject* CreateMenuScene(CGameMain* owner, int id);
