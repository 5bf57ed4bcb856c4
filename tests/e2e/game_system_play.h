// The steps of a play-through of the game system: host scene 0 of the game's
// controller runs the demo's scene script "pg\main.txt", whose menu opens
// every system menu. The game's own flow never enters the game system, so a
// play script reaches it by a jump of the game's controller.
//
//   EnterGameSystem(p)       jumps to host scene 0 and waits until the
//                            script's menu shows (its buttons loaded, no
//                            transition running); false when it does not.
//   OpenSystemMenu(p, m)     clicks the menu's button for m and waits until
//                            the scene it opens is current on the game
//                            system's stack and its transition has ended.
//   ReturnToMenu(p)          a right click (the menus' cancel), then waits
//                            for the script's menu again.
//   UntilScriptMenu(p, n)    waits up to n frames for the script's menu.
//   ScriptSceneShows(p, s)   the current scene runs the script s, has loaded
//                            its first button (id 10) and no transition runs.
//   UntilSystemScene(p, k, n) waits up to n frames until kind k is current
//                            and no transition runs.
//   GameSystem(p), SystemScene(p), CurrentSystemScene(p), ScriptScene(p)
//                            the host scene's game system, the kind current
//                            on its stack (-1 without one), that scene's
//                            object, and it as a script scene (null when the
//                            current scene runs no script).
//
// Menu buttons, their places and the scenes they open are those of
// demo/pg/main.txt (two columns of five, 240 x 48).
#pragma once

#include <string>

#include "app/scene_controller.h"
#include "app/stage.h"
#include "play_fixture.h"
#include "scenes/system/normal_scene.h"
#include "scripting/game_system.h"
#include "scripting/game_system_scene.h"
#include "scripting/system_scene_factory.h"

namespace e2e {

// The menu's entries in the order of demo/pg/main.txt.
enum class SystemMenu {
  kTalk,       // the story through script player 0 ("Talk")
  kCgView,     // picture gallery
  kViewer,     // single-picture viewer ("CgView_Inner")
  kSave,
  kLoad,
  kConfig,
  kSoundView,  // music room
  kPlayView,   // scene replay
  kSubScene,   // the further script "pg\sub.txt" (a Normal scene over the menu)
  kRestart,    // "Clear_JumpInitScene": resets the play, starts the entry-point script
};

struct SystemMenuButton {
  int x, y;  // the button's centre, client pixels
  int kind;  // the system scene kind it opens
};

inline SystemMenuButton MenuButton(SystemMenu which) {
  const int i = static_cast<int>(which);
  static const int kinds[] = {kSceneTalk,      kSceneCgView,    kSceneCgViewInner, kSceneSave,   kSceneLoad,
                              kSceneConfig,    kSceneSoundView, kScenePlayView,    kSceneNormal, kSceneClearJumpInit};
  return SystemMenuButton{(i < 5 ? 140 : 420) + 120, 170 + (i % 5) * 76 + 24, kinds[i]};
}

constexpr char kMenuScript[] = "pg\\main.txt";
constexpr char kSubScript[] = "pg\\sub.txt";
// The game's scene id of the host scene.
constexpr int kHostScene = 0;

inline CGameSystem* GameSystem(Play& p) {
  CSceneController* top = p.Game() ? p.Game()->m_pSceneController : nullptr;
  if (!top || top->GetCurrentSceneId() != kHostScene) return nullptr;
  auto* host = dynamic_cast<CGameSystemHostScene*>(top->GetStage().Find(kHostScene));
  return host ? &host->GetGameSystem() : nullptr;
}

inline int SystemScene(Play& p) {
  CGameSystem* system = GameSystem(p);
  CSceneController* c = system ? system->GetSceneController() : nullptr;
  return c && !c->IsEmpty() ? c->GetCurrentSceneId() : -1;
}

inline CStageObject* CurrentSystemScene(Play& p) {
  CGameSystem* system = GameSystem(p);
  CSceneController* c = system ? system->GetSceneController() : nullptr;
  return c && !c->IsEmpty() ? c->GetStage().Find(c->GetCurrentSceneId()) : nullptr;
}

inline CNormalScene* ScriptScene(Play& p) { return dynamic_cast<CNormalScene*>(CurrentSystemScene(p)); }

inline bool SystemInTransition(Play& p) {
  CGameSystem* system = GameSystem(p);
  return p.InTransition() || (system && system->IsInTransition());
}

inline bool UntilSystemScene(Play& p, int kind, int limit) {
  return p.Until([&] { return SystemScene(p) == kind && CurrentSystemScene(p) && !SystemInTransition(p); }, limit);
}

// The script scene current on the stack runs `script` and has loaded its
// first button.
inline bool ScriptSceneShows(Play& p, const std::string& script) {
  CNormalScene* scene = ScriptScene(p);
  return scene && !SystemInTransition(p) && scene->GetScriptFile() == script &&
         scene->Sandbox().FindButtonSprite(10) != nullptr;
}

inline bool UntilScriptMenu(Play& p, int limit = 600) {
  return p.Until([&] { return ScriptSceneShows(p, kMenuScript); }, limit);
}

inline bool EnterGameSystem(Play& p) {
  if (!p.Game()) p.Frames(1);
  if (!p.Game()) return false;
  p.Game()->Jump(kHostScene, 0, 0);
  if (!p.UntilScene(kHostScene, 600)) return false;
  return UntilScriptMenu(p);
}

inline bool OpenSystemMenu(Play& p, SystemMenu which) {
  const SystemMenuButton b = MenuButton(which);
  p.MoveTo(b.x, b.y);
  p.Frames(2);
  p.Click(b.x, b.y);
  if (which == SystemMenu::kSubScene)
    return p.Until([&] { return ScriptSceneShows(p, kSubScript); }, 600);
  return UntilSystemScene(p, b.kind, 600);
}

inline bool ReturnToMenu(Play& p) {
  p.RightClick(400, 300);
  return UntilScriptMenu(p);
}

}  // namespace e2e
